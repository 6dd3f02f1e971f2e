// Byte fixtures measured with npm yjs 13.6.33 (fixed client ids), and the
// number rule of the Any encoding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "crdt/internal/codec.h"
#include "helpers.h"

using namespace crdt;
using crdt_test::hex;
using crdt_test::unhex;

TEST(AnyCodec, NumbersAndKindsEncodeAsThePeerDoes) {
  struct Case {
    Any value;
    const char* bytes;
  };
  const Case cases[] = {
      {Any(2147483648.0), "7c 4f 00 00 00"},
      {Any(1e10), "7c 50 15 02 f9"},
      {Any(9007199254740992.0), "7c 5a 00 00 00"},
      {Any(0.5), "7c 3f 00 00 00"},
      {Any(0.1), "7b 3f b9 99 99 99 99 99 9a"},
      {Any(-0.0), "7d 40"},
      {Any(-1.0), "7d 41"},
      {Any(64.0), "7d 80 01"},
      {Any(-64.0), "7d c0 01"},
      {Any(2147483647.0), "7d bf ff ff ff 0f"},
      {Any(BigInt{5}), "7a 00 00 00 00 00 00 00 05"},
      {Any("é"), "77 02 c3 a9"},
      {Any(AnyList{Any(1), Any("a")}), "75 02 7d 01 77 01 61"},
      {Any(Bytes{1, 2}), "74 02 01 02"},
      {Any(AnyObject{{"2", Any(2)}, {"b", Any(1)}, {"a", Any(3)}}), "76 03 01 32 7d 02 01 62 7d 01 01 61 7d 03"},
      {Any(std::numeric_limits<double>::infinity()), "7c 7f 80 00 00"},
      {Any(Undefined{}), "7f"},
      {Any(nullptr), "7e"},
      {Any(true), "78"},
      {Any(false), "79"},
  };
  for (const Case& c : cases) {
    internal::Encoder e;
    e.any(c.value);
    EXPECT_EQ(hex(e.buf), c.bytes) << to_canonical_json(c.value);
    internal::Decoder d(e.buf);
    auto back = d.any();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.value) << c.bytes;
  }
  internal::Encoder e;
  e.any(Any(std::nan("")));
  EXPECT_EQ(static_cast<unsigned char>(e.buf[0]), 123);
}

TEST(AnyCodec, RejectsBadInput) {
  const char* cases[] = {
      "77 02 c3",        // string cut short
      "77 02 c0 80",     // overlong UTF-8
      "77 03 ed a0 80",  // encoded surrogate
      "70",              // unknown tag
      "75 ff ff ff 0f",  // count beyond the bytes
      "7d ff ff ff ff ff ff ff ff 7f",  // integer beyond 2^53
  };
  for (const char* c : cases) {
    std::string b = unhex(c);
    internal::Decoder d(b);
    EXPECT_FALSE(d.any().has_value()) << c;
  }
  std::string deep(300, '\x75');
  for (char& ch : deep) ch = 0x75;
  std::string nested;
  for (int i = 0; i < 300; ++i) nested += unhex("75 01");
  nested += unhex("7e");
  internal::Decoder d(nested);
  EXPECT_FALSE(d.any().has_value());
}

namespace {
std::string last_update;
Subscription track(Doc& doc) {
  return doc.on_update([](const std::string& u, const Origin&) { last_update = u; });
}
}  // namespace

TEST(UpdateBytes, WorkedExamples) {
  Doc doc(1);
  auto sub = track(doc);
  auto m = doc.map("m");
  { auto t = doc.transact(); m.set(*t, "a", Any(1)); }
  EXPECT_EQ(hex(last_update), "01 01 01 00 28 01 01 6d 01 61 01 7d 01 00");
  EXPECT_EQ(hex(doc.encode_state_vector()), "01 01 01");
  { auto t = doc.transact(); m.set(*t, "a", Any("xy")); }
  EXPECT_EQ(hex(doc.encode_full_state()),
            "01 02 01 00 21 01 01 6d 01 61 01 a8 01 00 01 77 02 78 79 01 01 01 00 01");
  { auto t = doc.transact(); m.remove(*t, "a"); }
  EXPECT_EQ(hex(doc.encode_full_state()), "01 01 01 00 21 01 01 6d 01 61 02 01 01 01 00 02");

  Doc d3(3);
  auto sheets = d3.map("sheets");
  { auto t = d3.transact(); sheets.set(*t, "s1", PrelimMap{{{"v", Any(5)}}}); }
  EXPECT_EQ(hex(d3.encode_full_state()),
            "01 02 03 00 27 01 06 73 68 65 65 74 73 02 73 31 01 28 00 03 00 01 76 01 7d 05 00");
  { auto t = d3.transact(); sheets.set(*t, "s1", Any("x")); }
  // The replaced map is Deleted(1); its child a GC struct.
  EXPECT_EQ(hex(d3.encode_full_state()),
            "01 03 03 00 21 01 06 73 68 65 65 74 73 02 73 31 01 00 01 a8 03 00 01 77 01 78 01 03 01 00 02");

  Doc d2(2);
  auto arr = d2.array("arr");
  { auto t = d2.transact(); ASSERT_TRUE(arr.insert(*t, 0, {Any(1), Any("x"), Any(true)})); }
  { auto t = d2.transact(); ASSERT_TRUE(arr.remove(*t, 1)); }
  EXPECT_EQ(hex(d2.encode_full_state()),
            "01 03 02 00 08 01 03 61 72 72 01 7d 01 81 02 00 01 88 02 01 01 78 01 02 01 01 01");

  Doc d4(4);
  auto tx = d4.text("t");
  { auto t = d4.transact(); ASSERT_TRUE(tx.insert(*t, 0, "hé😀")); }
  EXPECT_EQ(hex(d4.encode_state_vector()), "01 04 04");
  EXPECT_EQ(tx.size(), 4u);
  EXPECT_EQ(tx.to_string(), "hé😀");
}

TEST(UpdateBytes, PushVersusInsertAfterTombstone) {
  for (bool push : {true, false}) {
    Doc doc(1);
    auto sub = track(doc);
    auto a = doc.array("a");
    { auto t = doc.transact(); ASSERT_TRUE(a.insert(*t, 0, {Any("a"), Any("b")})); }
    { auto t = doc.transact(); ASSERT_TRUE(a.remove(*t, 1)); }
    {
      auto t = doc.transact();
      if (push) {
        a.push_back(*t, {Any("c")});
      } else {
        ASSERT_TRUE(a.insert(*t, 1, {Any("c")}));
      }
    }
    // The struct of the last update, after its header: info byte and origins.
    EXPECT_EQ(hex(last_update).substr(12, push ? 8 : 14), push ? "88 01 01" : "c8 01 00 01 01") << push;
  }
}

TEST(UpdateBytes, DiffSlicesInsideRuns) {
  Doc doc(1);
  auto a = doc.array("a");
  { auto t = doc.transact(); ASSERT_TRUE(a.insert(*t, 0, {Any(1), Any(2), Any(3)})); }
  EXPECT_EQ(hex(doc.encode_diff(StateVector{{1, 2}})), "01 01 01 02 88 01 01 01 7d 03 00");
  Doc td(1);
  auto text = td.text("t");
  { auto t = td.transact(); ASSERT_TRUE(text.insert(*t, 0, "a😀b")); }
  EXPECT_EQ(hex(td.encode_diff(StateVector{{1, 2}})).substr(0, 35), "01 01 01 02 84 01 01 04 ef bf bd 62");
  EXPECT_EQ(hex(doc.encode_diff(doc.state_vector())), "00 00");
  EXPECT_EQ(hex(encode_state_vector(StateVector{{300, 1}, {5, 1}})), "02 ac 02 01 05 01");
}
