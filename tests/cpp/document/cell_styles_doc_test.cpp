// Named cell styles: the record's forms, and loading the stored texts of
// "custom_cell_styles" under their entry keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/keys.h"
#include "document/workbook_document.h"
#include "document/workbook_records_doc.h"
#include "json/spec.h"

namespace {

using crdt::Any;

TEST(CellStyles, StoredTextsLoadUnderTheirKeys) {
  auto s = document::init_workbook_document(std::make_unique<crdt::Doc>(8));
  EXPECT_TRUE(document::read_custom_cell_styles(s.workbook).empty());
  {
    auto txn = s.doc->transact();
    s.workbook.set(*txn, document::key::kCustomCellStyles,
                   Any(crdt::AnyObject{{"k", Any(R"({"id":"k","name":"n","format":{}})")}}));
    txn->commit();
  }
  EXPECT_TRUE(document::read_custom_cell_styles(s.workbook).empty());  // a plain map is no styles map

  auto txn = s.doc->transact();
  crdt::MapRef styles = s.workbook.set_map(*txn, document::key::kCustomCellStyles);
  styles.set(*txn, "K", Any(R"({"id":"J","name":"Good","category":null,"format":{},"extra":[1]})"));
  styles.set(*txn, "arr4", Any(R"(["a","A","Cat",{}])"));
  styles.set(*txn, "arr3", Any(R"(["a","A","Cat"])"));
  styles.set(*txn, "noformat", Any(R"({"id":"x","name":"y"})"));
  styles.set(*txn, "trailing", Any(R"({"id":"x","name":"y","format":{}} x)"));
  styles.set(*txn, "number", Any(3.0));
  styles.set_map(*txn, "nested", crdt::PrelimMap{{{"id", crdt::Input(Any("x"))}}});
  txn->commit();
  auto loaded = document::read_custom_cell_styles(s.workbook);
  std::sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].first, "K");
  EXPECT_EQ(loaded[0].second.id, "J");
  EXPECT_FALSE(loaded[0].second.category.has_value());
  EXPECT_FALSE(loaded[0].second.built_in);
  EXPECT_EQ(loaded[1].first, "arr4");
  EXPECT_EQ(loaded[1].second.category, "Cat");
  // Written form: no category member when none, builtIn always.
  const std::string written = json::to_json(loaded[0].second);
  EXPECT_TRUE(written.starts_with(R"({"id":"J","name":"Good","format":)")) << written;
  EXPECT_TRUE(written.ends_with(R"(,"builtIn":false})")) << written;
}

}  // namespace
