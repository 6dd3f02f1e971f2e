// The workbook settings reader: defaults for what is missing or of another
// kind, the accepted forms of the enter-key direction and sheet list, and
// protection and custom settings from their nested maps.
#include <gtest/gtest.h>

#include "document/keys.h"
#include "document/workbook_document.h"
#include "document/workbook_settings_doc.h"
#include "json/spec.h"
#include "json/writer.h"

#include <cmath>

namespace {

using crdt::Any;

struct Fixture {
  document::WorkbookStorage s = document::init_workbook_document(std::make_unique<crdt::Doc>(6));
  crdt::MapRef settings() { return *crdt::as_map(s.workbook.get(document::key::kWorkbookSettings)); }
  void put(std::string_view k, Any v) {
    auto txn = s.doc->transact();
    settings().set(*txn, k, std::move(v));
    txn->commit();
  }
  crdt::MapRef put_map(std::string_view k, crdt::PrelimMap entries) {
    auto txn = s.doc->transact();
    crdt::MapRef m = settings().set_map(*txn, k, std::move(entries));
    txn->commit();
    return m;
  }
  model::WorkbookSettings read() { return document::read_workbook_settings_map(s.workbook); }
};

TEST(WorkbookSettingsDoc, DefaultsForMissingAndWrongKinds) {
  Fixture f;
  const std::string defaults = json::to_json(model::WorkbookSettings{});
  EXPECT_EQ(json::to_json(f.read()), defaults);
  f.put("showFormulaBar", Any(0.0));
  f.put("showTabStrip", Any("false"));
  f.put("allowCellDragDrop", Any(true));
  f.put("date1904", Any(true));
  f.put("culture", Any(1.0));
  f.put("themeId", Any("dark"));
  auto w = f.read();
  EXPECT_TRUE(w.show_formula_bar && w.show_tab_strip && w.allow_cell_drag_drop && w.date1904);
  EXPECT_EQ(w.culture, "en-US");
  EXPECT_EQ(w.theme_id, "dark");
  // Settings kept as a plain map are no settings map.
  auto txn = f.s.doc->transact();
  f.s.workbook.set(*txn, document::key::kWorkbookSettings, Any(crdt::AnyObject{{"date1904", Any(true)}}));
  txn->commit();
  EXPECT_EQ(json::to_json(f.read()), defaults);
}

TEST(WorkbookSettingsDoc, EnterKeyDirectionAndSheetListForms) {
  using D = model::EnterKeyDirection;
  const std::vector<std::pair<Any, D>> cases = {
      {Any("right"), D::Right}, {Any("Right"), D::Down}, {Any(2.0), D::Down}, {Any("\"up\""), D::Up},
      {Any(R"({"left":null})"), D::Left}, {Any(crdt::AnyObject{{"none", Any(nullptr)}}), D::None},
      {Any(crdt::AnyList{Any("left")}), D::Down},
  };
  Fixture f;
  for (const auto& [stored, want] : cases) {
    f.put("enterKeyDirection", stored);
    EXPECT_EQ(f.read().enter_key_direction, want) << crdt::to_canonical_json(stored);
  }
  const std::vector<std::string> ids = {"a1", "b2"};
  f.put("selectedSheetIds", Any(crdt::AnyList{Any("a1"), Any("b2")}));
  EXPECT_EQ(f.read().selected_sheet_ids, ids);
  f.put("selectedSheetIds", Any(R"(["a1","b2"] )"));
  EXPECT_EQ(f.read().selected_sheet_ids, ids);
  for (Any bad : {Any(crdt::AnyList{Any("a"), Any(1.0)}), Any(R"(["a"] x)"), Any(crdt::AnyObject{})}) {
    f.put("selectedSheetIds", bad);
    EXPECT_FALSE(f.read().selected_sheet_ids.has_value());
  }
}

TEST(WorkbookSettingsDoc, ProtectionAndCustomSettingsFromTheirNestedMaps) {
  Fixture f;
  f.put("isWorkbookProtected", Any(true));  // the writer's entry is not read
  f.put("calculationSettings", Any(R"({"maxIterations":7})"));
  f.put("defaultSlicerStyle", Any("SlicerStyleLight1"));
  auto w = f.read();
  EXPECT_FALSE(w.is_workbook_protected);
  EXPECT_FALSE(w.workbook_protection_options.has_value());
  ASSERT_TRUE(w.calculation_settings.has_value());
  EXPECT_EQ(w.calculation_settings->max_iterations, 7u);
  EXPECT_EQ(document::read_text_setting(f.settings(), "defaultSlicerStyle"), "SlicerStyleLight1");
  EXPECT_FALSE(document::read_text_setting(f.settings(), "showTabStrip").has_value());

  f.put_map("protection", crdt::PrelimMap{{{"isProtected", Any(true)}, {"workbookHashValue", Any("h")}}});
  f.put_map("customSettings", crdt::PrelimMap{{{"a", Any("x")}, {"n", Any(3.0)}}});
  w = f.read();
  EXPECT_TRUE(w.is_workbook_protected);
  EXPECT_EQ(w.workbook_protection_password_hash, "h");
  ASSERT_TRUE(w.workbook_protection_options.has_value());
  EXPECT_FALSE(w.workbook_protection_options->structure);
  ASSERT_TRUE(w.custom_settings.has_value());
  EXPECT_EQ(w.custom_settings->size(), 1u);
  EXPECT_EQ(w.custom_settings->at("a").as_string(), "x");
  f.put_map("customSettings", crdt::PrelimMap{{{"n", Any(3.0)}}});
  EXPECT_FALSE(f.read().custom_settings.has_value());
}

// The writer: stored kinds, optional fields kept when absent, custom
// settings into their nested map, and JSON values as plain nested values.
TEST(WorkbookSettingsDoc, WriterStoresPlainKindsAndKeepsAbsentOptionals) {
  Fixture f;
  auto write = [&](std::string_view text) {
    auto w = json::read_text<model::WorkbookSettings>(text);
    ASSERT_TRUE(w.has_value()) << w.error().text();
    auto txn = f.s.doc->transact();
    document::write_workbook_settings(*txn, f.s.workbook, *w);
    txn->commit();
  };
  write(R"({"enterKeyDirection":"right","themeFontsId":"f1","selectedSheetIds":["a"],
            "calculationSettings":{"calcMode":"autoNoTable","maxIterations":7},
            "workbookProtectionOptions":{"structure":false},"customSettings":{"k":"v","n":[1]}})");
  const auto canon = [&](std::string_view k) { return crdt::to_canonical_json(*crdt::as_any(f.settings().get(k))); };
  EXPECT_EQ(canon("enterKeyDirection"), "\"right\"");
  EXPECT_EQ(canon("selectedSheetIds"), R"({"$list":["a"]})");
  EXPECT_EQ(canon("workbookProtectionOptions"), R"({"$obj":{"structure":false}})");
  const crdt::Any calc = *crdt::as_any(f.settings().get("calculationSettings"));
  ASSERT_TRUE(calc.is<crdt::AnyObject>());
  EXPECT_EQ(calc.as<crdt::AnyObject>()[1], (std::pair<std::string, Any>{"maxIterations", Any(7.0)}));
  EXPECT_EQ(calc.as<crdt::AnyObject>()[3], (std::pair<std::string, Any>{"calcMode", Any("autoNoTable")}));
  auto custom = crdt::as_map(f.settings().get("customSettings"));
  ASSERT_TRUE(custom.has_value());
  EXPECT_EQ(custom->size(), 2u);

  write(R"({"customSettings":{"n":"x"}})");
  EXPECT_EQ(canon("themeFontsId"), "\"f1\"");
  EXPECT_EQ(canon("enterKeyDirection"), "\"down\"");
  EXPECT_TRUE(f.read().calculation_settings.has_value());
  // The given custom settings replace the map's entries, in the same map.
  EXPECT_EQ(custom->keys(), std::vector<std::string>{"n"});
  EXPECT_EQ(f.read().custom_settings->at("n").as_string(), "x");
}

TEST(WorkbookSettingsDoc, SingleEntriesMoveAsJson) {
  Fixture f;
  auto round = [&](std::string_view text) -> std::string {
    auto v = json::parse_value(text);
    EXPECT_TRUE(v.has_value());
    auto txn = f.s.doc->transact();
    document::write_workbook_setting(*txn, f.s.workbook, "x", *v);
    txn->commit();
    auto back = document::read_workbook_setting(f.s.workbook, "x");
    return back ? json::to_text(*back) : "none";
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"5", "5.0"}, {"[5, 1.5, -2]", "[5,1.5,-2]"}, {"null", "none"}, {"\"a\"", "\"a\""}, {"true", "true"},
      {R"({"b":1,"a":[{"c":null}],"b":2})", R"({"b":2,"a":[{"c":null}]})"}, {"18446744073709551615", "1.8446744073709552e+19"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(round(in), want) << in;
  // A string first, then true: the kind follows the last write.
  round("\"s\"");
  EXPECT_EQ(round("true"), "true");
  EXPECT_EQ(crdt::to_canonical_json(*crdt::as_any(f.settings().get("x"))), "true");
  for (Any unreadable : {Any(crdt::BigInt{3}), Any(crdt::Bytes{1}), Any(crdt::Undefined{}), Any(std::nan(""))}) {
    f.put("x", unreadable);
    EXPECT_FALSE(document::read_workbook_setting(f.s.workbook, "x").has_value());
  }
  f.put_map("x", {});
  EXPECT_FALSE(document::read_workbook_setting(f.s.workbook, "x").has_value());
  EXPECT_FALSE(document::read_workbook_setting(f.s.workbook, "never").has_value());
}

TEST(WorkbookSettingsDoc, ANonMapSettingsEntryIsReplacedByAMap) {
  Fixture f;
  auto txn = f.s.doc->transact();
  f.s.workbook.set(*txn, document::key::kWorkbookSettings, Any("text"));
  document::write_workbook_setting(*txn, f.s.workbook, "k", json::Value::boolean(true));
  txn->commit();
  EXPECT_EQ(document::read_workbook_setting(f.s.workbook, "k"), json::Value::boolean(true));
}

}  // namespace
