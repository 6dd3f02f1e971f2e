// The name tables: every name reads as its index, both accepted forms, the
// optional readers, and the reader's refusals with their exact texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/spec.h"
#include "model/name_tables.h"
#include "model/settings_records.h"
#include "model/table_column_records.h"
#include "refusals.h"

namespace {

using model_test::Bad;
using model_test::expect_refused;

// Each name at its index, as a string and as a one-key object; the unknown
// name lists them all.
template <class E>
void expect_table(const std::vector<std::string>& names, const std::string& unknown_message) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (const std::string& text : {"\"" + names[i] + "\"", " {\"" + names[i] + "\" : null} "}) {
      auto v = json::read_text<E>(text);
      ASSERT_TRUE(v.has_value()) << text << ": " << v.error().text();
      EXPECT_EQ(static_cast<std::size_t>(*v), i) << text;
    }
  }
  auto r = json::read_text<E>("\"Zz\"");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(), "unknown variant `Zz`, " + unknown_message + " at line 1 column 4");
}

TEST(NameTables, NamesInOrderAndTheUnknownNameMessage) {
  expect_table<model::SlicerCrossFilter>({"none", "showItemsWithDataAtTop", "showItemsWithNoData"},
                                         "expected one of `none`, `showItemsWithDataAtTop`, `showItemsWithNoData`");
  expect_table<model::CalcMode>({"auto", "autoNoTable", "manual"}, "expected one of `auto`, `autoNoTable`, `manual`");
  expect_table<model::ObjectFillType>({"solid", "gradient", "pattern", "pictureAndTexture", "none"},
                                      "expected one of `solid`, `gradient`, `pattern`, `pictureAndTexture`, `none`");
  expect_table<model::GradientType>({"linear", "radial"}, "expected `linear` or `radial`");
  expect_table<model::AnchorCorner>(
      {"topLeft", "top", "topRight", "left", "center", "right", "bottomLeft", "bottom", "bottomRight"},
      "expected one of `topLeft`, `top`, `topRight`, `left`, `center`, `right`, `bottomLeft`, `bottom`, "
      "`bottomRight`");
  expect_table<model::FlipAxis>({"horizontal", "vertical"}, "expected `horizontal` or `vertical`");
  expect_table<model::MoveTargetKind>({"absolute", "delta"}, "expected `absolute` or `delta`");
  expect_table<model::HeaderFooterPosition>(
      {"leftHeader", "centerHeader", "rightHeader", "leftFooter", "centerFooter", "rightFooter"},
      "expected one of `leftHeader`, `centerHeader`, `rightHeader`, `leftFooter`, `centerFooter`, `rightFooter`");
  expect_table<model::WorkbookOperation>(
      {"addSheet", "deleteSheet", "renameSheet", "moveSheet", "hideSheet", "unhideSheet", "copySheet"},
      "expected one of `addSheet`, `deleteSheet`, `renameSheet`, `moveSheet`, `hideSheet`, `unhideSheet`, "
      "`copySheet`");
  expect_table<model::SchemaEnforcement>({"none", "info", "warning", "strict"},
                                         "expected one of `none`, `info`, `warning`, `strict`");
  expect_table<model::PivotDataType>({"string", "number", "date", "boolean", "empty", "error"},
                                     "expected one of `string`, `number`, `date`, `boolean`, `empty`, `error`");
  expect_table<model::PivotFilterOperator>(
      {"equals", "notEquals", "contains", "notContains", "startsWith", "endsWith", "greaterThan",
       "greaterThanOrEqual", "lessThan", "lessThanOrEqual", "between", "notBetween", "isBlank", "isNotBlank",
       "aboveAverage", "belowAverage"},
      "expected one of `equals`, `notEquals`, `contains`, `notContains`, `startsWith`, `endsWith`, `greaterThan`, "
      "`greaterThanOrEqual`, `lessThan`, `lessThanOrEqual`, `between`, `notBetween`, `isBlank`, `isNotBlank`, "
      "`aboveAverage`, `belowAverage`");
  expect_table<model::TopBottomBy>({"items", "percent", "sum"}, "expected one of `items`, `percent`, `sum`");
}

TEST(NameTables, RefusedForms) {
  expect_refused<model::FlipAxis>({
      {R"({"vertical": true})", "invalid type: boolean `true`, expected unit at line 1 column 17"},
      {"vertical", "expected value at line 1 column 1"},
      {"1", "expected value at line 1 column 1"},
      {"null", "expected value at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"("vertical" x)", "trailing characters at line 1 column 12"},
      {"\"Vertical\"", "unknown variant `Vertical`, expected `horizontal` or `vertical` at line 1 column 10"},
  });
  expect_refused<model::PivotFilterOperator>(
      {{"\"beginsWith\"",
        "unknown variant `beginsWith`, expected one of `equals`, `notEquals`, `contains`, `notContains`, "
        "`startsWith`, `endsWith`, `greaterThan`, `greaterThanOrEqual`, `lessThan`, `lessThanOrEqual`, `between`, "
        "`notBetween`, `isBlank`, `isNotBlank`, `aboveAverage`, `belowAverage` at line 1 column 12"}});
}

TEST(NameTables, OptionalReadersTakeNullAsAbsent) {
  auto corner = json::read_text<std::optional<model::AnchorCorner>>("null");
  ASSERT_TRUE(corner.has_value());
  EXPECT_FALSE(corner->has_value());
  auto totals = json::read_text<std::optional<model::TotalsFunction>>("null");
  ASSERT_TRUE(totals.has_value());
  EXPECT_FALSE(totals->has_value());
  auto strict = json::read_text<std::optional<model::SchemaEnforcement>>(" \"strict\" ");
  ASSERT_TRUE(strict.has_value());
  EXPECT_EQ(*strict, model::SchemaEnforcement::Strict);
  expect_refused<std::optional<model::AnchorCorner>>({
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nothing", "expected ident at line 1 column 2"},
      {"\"middle\"", "unknown variant `middle`, expected one of `topLeft`, `top`, `topRight`, `left`, `center`, "
                     "`right`, `bottomLeft`, `bottom`, `bottomRight` at line 1 column 8"},
  });
}

}  // namespace
