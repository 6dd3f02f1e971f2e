// The stored text of identity reference lists.
#include <gtest/gtest.h>

#include "formula/identity_refs.h"

using namespace formula;

namespace {
const std::string kA = "000000000000000a000000000000000b";
const std::string kB = "00000000000000010000000000000002";
const CellId kCellA{10, 11};
const CellId kCellB{1, 2};

bool reads(const std::string& text) { return read_identity_refs(text).has_value(); }
}  // namespace

TEST(IdentityRefs, WrittenForm) {
  std::vector<IdentityRef> refs{IdentityCellRef{kCellA, true, false},
                                IdentityRangeRef{kCellA, kCellB, false, true, true, false},
                                IdentityFullRowRef{RowId{0, 5}, true},
                                IdentityRowRangeRef{RowId{0, 5}, RowId{0, 6}, false, true},
                                IdentityFullColRef{ColId{0, 2}, false},
                                IdentityColRangeRef{ColId{0, 2}, ColId{0, 3}, true, true}};
  std::string text = write_identity_refs(refs);
  const std::string head = "[{\"Cell\":{\"id\":\"" + kA + "\",\"row_absolute\":true,\"col_absolute\":false}},"
                           "{\"Range\":{\"start_id\":\"" + kA + "\",\"end_id\":\"" + kB +
                           "\",\"start_row_absolute\":false,\"start_col_absolute\":true,\"end_row_absolute\":true,"
                           "\"end_col_absolute\":false}},";
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_NE(text.find("{\"FullRow\":{\"row_id\":\"00000000000000000000000000000005\",\"absolute\":true}}"), std::string::npos);
  EXPECT_NE(text.find("{\"ColRange\":{\"start_col_id\":"), std::string::npos);
  EXPECT_EQ(write_identity_refs({}), "[]");
  auto back = read_identity_refs(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, refs);
}

TEST(IdentityRefs, ReaderAcceptsEquivalentForms) {
  std::vector<IdentityRef> range{IdentityRangeRef{kCellA, kCellB, false, true, true, false}};
  const std::string forms[] = {
      "[{\"Range\":{\"end_col_absolute\":false,\"end_row_absolute\":true,\"start_col_absolute\":true,"
      "\"start_row_absolute\":false,\"end_id\":\"" + kB + "\",\"start_id\":\"" + kA + "\"}}]",
      " [ { \"Range\" : [\"" + kA + "\", \"" + kB + "\", false, true, true, false] } ] ",
      "[{\"Range\":{\"x\":{\"deep\":[1,{\"y\":null}]},\"start_id\":\"0000000a-0000-0000-0000-00000000000B\",\"end_id\":"
      "\"{00000000-0000-0001-0000-000000000002}\",\"start_row_absolute\":false,\"start_col_absolute\":true,"
      "\"end_row_absolute\":true,\"end_col_absolute\":false}}]",
  };
  // Unknown members (any value) are skipped; ids in other UUID forms read too.
  EXPECT_EQ(*read_identity_refs(forms[0]), range);
  EXPECT_EQ(*read_identity_refs(forms[1]), range);
  EXPECT_TRUE(reads(forms[2]));
  for (const std::string id : {"000000000000000a000000000000000b", "00000000-0000-000a-0000-00000000000b",
                               "{00000000-0000-000A-0000-00000000000B}", "urn:uuid:00000000-0000-000a-0000-00000000000b",
                               "000000000000000A000000000000000B"}) {
    auto r = read_identity_refs("[{\"Cell\":{\"id\":\"" + id + "\",\"row_absolute\":false,\"col_absolute\":false}}]");
    ASSERT_TRUE(r) << id;
    EXPECT_EQ(std::get<IdentityCellRef>((*r)[0]).id, kCellA) << id;
  }
  EXPECT_TRUE(read_identity_refs("[]")->empty());
}

TEST(IdentityRefs, ReaderRejections) {
  const std::string cell = "{\"id\":\"" + kA + "\",\"row_absolute\":false,\"col_absolute\":false}";
  for (const std::string bad : {
           std::string(""), std::string("null"), std::string("{}"),
           "[{\"Cell\":{\"id\":\"" + kA + "\",\"row_absolute\":false}}]",  // missing col_absolute
           std::string("[{\"FullRow\":{\"absolute\":true}}]"),
           "[{\"Cell\":{\"id\":\"" + kA.substr(1) + "\",\"row_absolute\":false,\"col_absolute\":false}}]",  // 31 digits
           "[{\"Cell\":{\"id\":\"" + kA + "\",\"row_absolute\":1,\"col_absolute\":false}}]",
           "[{\"Cell\":{\"id\":\"" + kA + "\",\"row_absolute\":\"true\",\"col_absolute\":false}}]",
           "[{\"Cell\":{\"id\":\"" + kA + "\",\"id\":\"" + kA + "\",\"row_absolute\":false,\"col_absolute\":false}}]",
           std::string("[\"Cell\"]"),
           "[{\"cell\":" + cell + "}]",
           "[{\"Cell\":" + cell + ",\"Range\":" + cell + "}]",
           "[{\"Cell\":[\"" + kA + "\",false]}]",
           "[{\"Cell\":[\"" + kA + "\",false,false,true]}]",
           "[{\"Cell\":" + cell + "}] []",
           "[{\"Cell\":" + cell + "}]x",
           std::string(200, '[') + std::string(200, ']'),
       })
    EXPECT_FALSE(reads(bad)) << bad;
}
