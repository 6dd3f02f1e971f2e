// Imported data validations written into a sheet's "meta" with their derived
// range schemas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/data_validation_doc.h"
#include "document/keys.h"
#include "document/schema_doc.h"
#include "document/workbook_document.h"

namespace {

namespace key = document::key;
using namespace model;

struct Sheet {
  document::WorkbookStorage storage = document::init_workbook_document(std::make_unique<crdt::Doc>(45));
  crdt::MapRef meta, schemas;
  Sheet() {
    auto txn = storage.doc->transact();
    crdt::MapRef sheet = storage.sheets.set_map(*txn, "s");
    meta = sheet.set_map(*txn, key::kMeta);
    schemas = sheet.set_map(*txn, key::kRangeSchemas);
  }
  void hydrate(const std::vector<ValidationSpec>& v, bool disable, std::optional<std::uint32_t> x,
               std::optional<std::uint32_t> y) {
    auto txn = storage.doc->transact();
    document::hydrate_data_validations(*txn, meta, schemas, v, disable, x, y);
  }
  std::vector<crdt::MapRef> stored() const {
    std::vector<crdt::MapRef> out;
    if (auto a = crdt::as_array(meta.get(key::kDataValidations)))
      for (const crdt::Out& e : a->to_vector())
        if (auto m = crdt::as_map(e)) out.push_back(*m);
    return out;
  }
};

std::optional<crdt::Any> any_at(const crdt::MapRef& m, std::string_view k) {
  const crdt::Out out = m.get(k);
  if (const crdt::Any* v = crdt::as_any(out)) return *v;
  return std::nullopt;
}

ValidationSpec validation(ValidationRule rule, std::vector<std::string> ranges) {
  ValidationSpec v;
  v.rule = std::move(rule);
  v.ranges = std::move(ranges);
  v.show_error = true;
  return v;
}

TEST(DataValidationDoc, NoValidationsWriteNothing) {
  Sheet s;
  s.hydrate({}, true, 5, 6);
  EXPECT_TRUE(s.meta.keys().empty());
  EXPECT_TRUE(s.schemas.keys().empty());
}

TEST(DataValidationDoc, MapsSchemasAndSheetKeys) {
  using namespace validation_rule;
  Sheet s;
  ValidationSpec whole = validation(WholeNumber{ValidationOperator::Between, "1", "10"}, {"A1:A10"});
  whole.error_title = "Bad";
  whole.uid = "{U}";
  ValidationSpec list = validation(List{"\"Yes,No\"", true}, {"B1"});
  s.hydrate({validation(None{""}, {"ZZ"}), whole, list}, true, std::nullopt, 7);

  EXPECT_EQ(any_at(s.meta, key::kDvDisablePrompts), crdt::Any(true));
  EXPECT_FALSE(s.meta.contains(key::kDvXWindow));
  EXPECT_EQ(any_at(s.meta, key::kDvYWindow), crdt::Any(7.0));

  const auto maps = s.stored();
  ASSERT_EQ(maps.size(), 3u);  // the one without a readable range is kept too
  EXPECT_EQ(any_at(maps[0], key::kDvRuleType), crdt::Any(std::string("none")));
  EXPECT_FALSE(maps[0].contains(key::kDvFormula1));
  EXPECT_FALSE(maps[0].contains(key::kDvOperator));
  EXPECT_EQ(any_at(maps[0], key::kDvRanges), crdt::Any(std::string(R"(["ZZ"])")));
  const std::vector<std::pair<std::string_view, crdt::Any>> expected = {
      {key::kDvRuleType, crdt::Any(std::string("wholeNumber"))}, {key::kDvOperator, crdt::Any(std::string("between"))},
      {key::kDvFormula1, crdt::Any(std::string("1"))},          {key::kDvFormula2, crdt::Any(std::string("10"))},
      {key::kDvErrorStyle, crdt::Any(std::string("stop"))},     {key::kDvShowError, crdt::Any(true)},
      {key::kDvShowPrompt, crdt::Any(false)},                  {key::kDvAllowBlank, crdt::Any(false)},
      {key::kDvErrorTitle, crdt::Any(std::string("Bad"))},      {key::kDvUid, crdt::Any(std::string("{U}"))},
  };
  for (const auto& [k, v] : expected) EXPECT_EQ(any_at(maps[1], k), v) << k;
  for (auto k : {key::kDvErrorMessage, key::kDvPromptTitle, key::kDvPromptMessage, key::kDvShowDropdown})
    EXPECT_FALSE(maps[1].contains(k)) << k;
  EXPECT_EQ(any_at(maps[2], key::kDvShowDropdown), crdt::Any(true));
  EXPECT_FALSE(maps[2].contains(key::kDvOperator));

  // Schemas keep their validation's position: none for position 0.
  EXPECT_FALSE(s.schemas.contains("dv-import-0"));
  auto first = document::read_range_schema_entry(s.schemas.get("dv-import-1"));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->schema.type, SchemaValueType::Integer);
  EXPECT_EQ(first->ranges, (std::vector<IdentityRangeSchemaRef>{{"0:0", "9:0", std::nullopt}}));
  ASSERT_TRUE(first->ui && first->ui->error_message);
  EXPECT_EQ(first->ui->error_message->title, "Bad");
  auto second = document::read_range_schema_entry(s.schemas.get("dv-import-2"));
  ASSERT_TRUE(second && second->ui);
  EXPECT_EQ(second->ui->show_dropdown, true);
  EXPECT_EQ(second->schema.constraints->enum_values, (std::vector<std::string>{"Yes", "No"}));
}

}  // namespace
