// Workbook protection, defined names, document properties and page breaks:
// entry lists in stored order, readers of both stored forms, and the texts
// the npm yjs peer sees.
#include <gtest/gtest.h>

#include "crdt/peer.h"
#include "document/keys.h"
#include "document/workbook_document.h"
#include "document/workbook_records_doc.h"

namespace {

using model::DefinedName;
using model::DocumentProperties;
using model::HashAlgorithm;
using model::WorkbookProtection;

DefinedName name_of(std::string id, std::string name, std::string refers_to) {
  DefinedName d;
  d.id = std::move(id);
  d.name = std::move(name);
  d.refers_to = std::move(refers_to);
  return d;
}

std::vector<std::string> keys_of(const crdt::PrelimMap& m) {
  std::vector<std::string> out;
  for (const auto& [k, v] : m.entries) out.push_back(k);
  return out;
}
const crdt::Any& value_of(const crdt::PrelimMap& m, std::string_view k) {
  for (const auto& [key, v] : m.entries)
    if (key == k) return std::get<crdt::Any>(v.value);
  throw std::runtime_error("no entry " + std::string(k));
}

class RecordsDocTest : public ::testing::Test {
 protected:
  void SetUp() override { storage_ = document::init_workbook_document(std::make_unique<crdt::Doc>(41)); }
  // Stores an entry list as a nested map under the workbook and returns it.
  crdt::MapRef store(std::string_view k, crdt::PrelimMap m) {
    auto txn = storage_.doc->transact();
    auto map = storage_.workbook.set_map(*txn, k, std::move(m));
    txn->commit();
    return map;
  }
  crdt::MapRef names() { return *crdt::as_map(storage_.workbook.get(document::key::kNamedRanges)); }
  void put_name(std::string_view k, crdt::Input v) {
    auto txn = storage_.doc->transact();
    names().set(*txn, k, std::move(v));
  }
  document::WorkbookStorage storage_;
};

TEST_F(RecordsDocTest, ProtectionEntriesFollowTheTable) {
  const auto bare = document::workbook_protection_to_doc_entries(WorkbookProtection{});
  EXPECT_EQ(keys_of(bare), (std::vector<std::string>{"lockStructure", "lockWindows", "lockRevision"}));
  for (const auto& [k, v] : bare.entries) EXPECT_EQ(std::get<crdt::Any>(v.value), crdt::Any(false));

  WorkbookProtection p;
  p.lock_structure = true;
  p.workbook_algorithm_name = HashAlgorithm::Sha512;
  p.workbook_hash_value = "h==";
  p.workbook_salt_value = "s==";
  p.workbook_spin_count = 100000;
  p.revisions_algorithm_name = HashAlgorithm::None;
  p.revisions_spin_count = 0;
  p.workbook_password = "CC3D";
  p.revisions_password_character_set = "utf-8";
  const auto full = document::workbook_protection_to_doc_entries(p);
  EXPECT_EQ(keys_of(full), (std::vector<std::string>{"lockStructure", "lockWindows", "lockRevision",
                                                     "workbookAlgorithmName", "workbookHashValue", "workbookSaltValue",
                                                     "workbookSpinCount", "revisionsSpinCount", "workbookPassword",
                                                     "revisionsPasswordCharacterSet"}));
  EXPECT_EQ(value_of(full, "workbookAlgorithmName"), crdt::Any("SHA-512"));
  EXPECT_EQ(value_of(full, "workbookSpinCount"), crdt::Any(100000.0));

  const WorkbookProtection back = document::read_workbook_protection(store("prot", full));
  EXPECT_TRUE(back.lock_structure);
  EXPECT_FALSE(back.lock_windows);
  EXPECT_EQ(back.workbook_algorithm_name, HashAlgorithm::Sha512);
  EXPECT_EQ(back.revisions_algorithm_name, HashAlgorithm::None);
  EXPECT_EQ(back.workbook_hash_value, p.workbook_hash_value);
  EXPECT_EQ(back.workbook_salt_value, p.workbook_salt_value);
  EXPECT_EQ(back.workbook_spin_count, 100000u);
  EXPECT_EQ(back.revisions_spin_count, 0u);
  EXPECT_EQ(back.workbook_password, "CC3D");
  EXPECT_EQ(back.revisions_password_character_set, "utf-8");
  EXPECT_FALSE(back.revisions_hash_value.has_value());
}

TEST_F(RecordsDocTest, ProtectionReaderTakesOnlyItsKinds) {
  const auto map = store("prot", crdt::PrelimMap{{
                                     {"lockWindows", crdt::Any(1.0)},
                                     {"lockRevision", crdt::Any(true)},
                                     {"workbookAlgorithmName", crdt::Any("SHA256")},
                                     {"revisionsAlgorithmName", crdt::Any("sha-256")},
                                     {"workbookSpinCount", crdt::Any("100000")},
                                     {"revisionsSpinCount", crdt::Any(-5.5)},
                                     {"workbookHashValue", crdt::Any(3.0)},
                                 }});
  const WorkbookProtection p = document::read_workbook_protection(map);
  EXPECT_FALSE(p.lock_structure);
  EXPECT_FALSE(p.lock_windows);
  EXPECT_TRUE(p.lock_revision);
  EXPECT_EQ(p.workbook_algorithm_name, HashAlgorithm::Sha256);
  EXPECT_EQ(p.revisions_algorithm_name, HashAlgorithm::None);
  EXPECT_FALSE(p.workbook_spin_count.has_value());
  EXPECT_EQ(p.revisions_spin_count, 0u);
  EXPECT_FALSE(p.workbook_hash_value.has_value());

  const auto big = store("prot2", crdt::PrelimMap{{{"workbookSpinCount", crdt::Any(1e12)},
                                                    {"revisionsSpinCount", crdt::Any(crdt::BigInt{7})}}});
  EXPECT_EQ(document::read_workbook_protection(big).workbook_spin_count, 4294967295u);
  EXPECT_FALSE(document::read_workbook_protection(big).revisions_spin_count.has_value());
}

TEST_F(RecordsDocTest, DefinedNameEntriesAndRoundTrip) {
  DefinedName d = name_of("a1", "Total", "Sheet1!$A$1");
  const auto bare = document::defined_name_to_doc_entries(d);
  EXPECT_EQ(keys_of(bare), (std::vector<std::string>{"id", "name", "refersTo", "visible", "scope", "comment"}));
  EXPECT_EQ(value_of(bare, "scope"), crdt::Any(nullptr));
  EXPECT_EQ(value_of(bare, "comment"), crdt::Any(nullptr));

  d.visible = false;
  d.scope = "00000000000000000000000000000064";
  d.comment = "sum";
  d.order = 0;
  d.function = true;
  const auto full = document::defined_name_to_doc_entries(d);
  EXPECT_EQ(keys_of(full),
            (std::vector<std::string>{"id", "name", "refersTo", "visible", "scope", "comment", "order", "function"}));
  EXPECT_EQ(value_of(full, "order"), crdt::Any(0.0));
  EXPECT_EQ(value_of(document::defined_name_to_doc_entries(d, 9), "order"), crdt::Any(9.0));

  document::write_defined_name(*storage_.doc, storage_.workbook, d);
  auto back = document::read_defined_name(names().get(document::defined_name_key("Total", d.scope)));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->id, "a1");
  EXPECT_EQ(back->refers_to, "Sheet1!$A$1");
  EXPECT_EQ(back->scope, d.scope);
  EXPECT_EQ(back->comment, "sum");
  EXPECT_FALSE(back->visible);
  EXPECT_EQ(back->order, 0u);
  EXPECT_TRUE(back->function);
  EXPECT_FALSE(back->xlm);

  const DefinedName workbook_level = name_of("b", "x", "1");
  document::write_defined_name(*storage_.doc, storage_.workbook, workbook_level);
  auto wb = document::read_defined_name(names().get("X"));
  ASSERT_TRUE(wb.has_value());
  EXPECT_FALSE(wb->scope.has_value());
  EXPECT_FALSE(wb->order.has_value());
}

TEST_F(RecordsDocTest, DefinedNameKeyFoldsCaseAndCarriesScope) {
  EXPECT_EQ(document::defined_name_key("straße", std::nullopt), "STRASSE");
  EXPECT_EQ(document::defined_name_key("Total", std::string("s1")), "TOTAL:s1");
  document::write_defined_name(*storage_.doc, storage_.workbook, name_of("1", "Total", "1"));
  document::write_defined_name(*storage_.doc, storage_.workbook, name_of("2", "TOTAL", "2"));
  const auto all = document::read_defined_names(storage_.workbook);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].id, "2");
}

TEST_F(RecordsDocTest, NameEntryReaderIsLenientPerKind) {
  auto entry = [](crdt::Any visible, crdt::Any order) {
    return crdt::PrelimMap{{{"id", crdt::Any("i")}, {"name", crdt::Any("n")}, {"refersTo", crdt::Any("1")},
                            {"visible", std::move(visible)}, {"scope", crdt::Any(5.0)}, {"order", std::move(order)}}};
  };
  put_name("A", entry(crdt::Any("no"), crdt::Any(3.9)));
  auto a = document::read_defined_name(names().get("A"));
  ASSERT_TRUE(a.has_value());
  EXPECT_TRUE(a->visible);
  EXPECT_EQ(a->order, 3u);
  EXPECT_FALSE(a->scope.has_value());

  put_name("B", crdt::PrelimMap{{{"id", crdt::Any("i")}, {"name", crdt::Any("n")}}});
  EXPECT_FALSE(document::read_defined_name(names().get("B")).has_value());
  EXPECT_FALSE(document::read_defined_name(crdt::Out{crdt::Any(1.0)}).has_value());

  // The JSON-text forms.
  auto object = document::read_defined_name(
      crdt::Out{crdt::Any(R"({"id":"i","name":"n","refersTo":"1","scope":null,"order":4,"extra":1})")});
  ASSERT_TRUE(object.has_value());
  EXPECT_TRUE(object->visible);
  EXPECT_EQ(object->order, 4u);
  auto array = document::read_defined_name(crdt::Out{crdt::Any(R"(["i","n","1","s",null,false])")});
  ASSERT_TRUE(array.has_value());
  EXPECT_EQ(array->scope, "s");
  EXPECT_FALSE(array->visible);
  for (const char* bad : {R"({"id":"i","name":"n"})", R"({"id":"i","id":"j","name":"n","refersTo":"1"})",
                          R"({"id":"i","name":"n","refersTo":"1","xlm":null})", R"(["i","n","1"])", "nonsense"})
    EXPECT_FALSE(document::read_defined_name(crdt::Out{crdt::Any(bad)}).has_value()) << bad;
}

TEST_F(RecordsDocTest, NamesSortOrderedFirstThenByName) {
  auto entry = [](const char* name, std::optional<double> order) {
    crdt::PrelimMap m{{{"id", crdt::Any(name)}, {"name", crdt::Any(name)}, {"refersTo", crdt::Any("1")}}};
    if (order) m.entries.emplace_back("order", crdt::Any(*order));
    return m;
  };
  put_name("k1", entry("two", 2));
  put_name("k2", entry("beta", std::nullopt));
  put_name("k3", entry("zero", 0));
  put_name("k4", entry("Alpha", std::nullopt));
  put_name("k5", crdt::Any(R"({"id":"t","name":"Text","refersTo":"1","order":0})"));
  put_name("k6", entry("", std::nullopt));
  std::vector<std::string> got;
  for (const auto& d : document::read_defined_names(storage_.workbook)) got.push_back(d.name);
  EXPECT_EQ(got, (std::vector<std::string>{"zero", "two", "", "Alpha", "Text", "beta"}));
}

TEST_F(RecordsDocTest, DocumentPropertiesEntriesAndReader) {
  const auto none = document::document_properties_to_doc_entries(DocumentProperties{});
  ASSERT_EQ(none.entries.size(), 9u);
  for (const auto& [k, v] : none.entries) EXPECT_EQ(std::get<crdt::Any>(v.value), crdt::Any(nullptr)) << k;
  const DocumentProperties empty = document::read_document_properties(store("dp0", none));
  EXPECT_FALSE(empty.title.has_value());
  EXPECT_TRUE(empty.custom.empty());

  DocumentProperties p;
  p.title = "Q3";
  p.created = "not a date";
  p.last_modified_by = "Ann";
  p.custom = {{"Dept", "R&D"}, {"Ref", ""}};
  const auto full = document::document_properties_to_doc_entries(p);
  EXPECT_EQ(keys_of(full).back(), "custom");
  EXPECT_EQ(value_of(full, "custom"), crdt::Any(R"([["Dept","R&D"],["Ref",""]])"));
  const DocumentProperties back = document::read_document_properties(store("dp1", full));
  EXPECT_EQ(back.title, "Q3");
  EXPECT_EQ(back.created, "not a date");
  EXPECT_EQ(back.last_modified_by, "Ann");
  EXPECT_FALSE(back.creator.has_value());
  EXPECT_EQ(back.custom, p.custom);
}

TEST_F(RecordsDocTest, MalformedCustomListIsDroppedWhole) {
  for (const char* bad : {R"([["a","b"],["c"]])", R"([["a","b","x"]])", R"([["a",1]])", R"([{"a":"b"}])",
                          R"({"a":"b"})", "", R"([["a","b"]] x)"}) {
    const auto map = store("dp", crdt::PrelimMap{{{"title", crdt::Any("t")}, {"custom", crdt::Any(bad)}}});
    const DocumentProperties p = document::read_document_properties(map);
    EXPECT_TRUE(p.custom.empty()) << bad;
    EXPECT_EQ(p.title, "t");
  }
  const auto repeated = store("dp", crdt::PrelimMap{{{"title", crdt::Any(5.0)},
                                                     {"custom", crdt::Any(R"( [ ["a","b"] , ["a","c"] ] )")}}});
  const DocumentProperties p = document::read_document_properties(repeated);
  EXPECT_FALSE(p.title.has_value());
  EXPECT_EQ(p.custom, (std::vector<std::pair<std::string, std::string>>{{"a", "b"}, {"a", "c"}}));
  const auto nested = store("dp", crdt::PrelimMap{{{"custom", crdt::PrelimArray{}}}});
  EXPECT_TRUE(document::read_document_properties(nested).custom.empty());
}

TEST(CalculationSettingsEntry, TextAndPlainFormsRead) {
  auto read = [](crdt::Any a) { return document::read_calculation_settings(crdt::Out{std::move(a)}); };
  const auto defaults = read(crdt::Any("{}"));
  ASSERT_TRUE(defaults.has_value());
  EXPECT_FALSE(defaults->enable_iterative_calculation);
  EXPECT_EQ(defaults->max_iterations, 100u);
  EXPECT_EQ(defaults->max_change, 0.001);
  EXPECT_EQ(defaults->calc_mode, model::CalcMode::Auto);
  EXPECT_TRUE(defaults->full_precision);
  EXPECT_FALSE(defaults->r1c1_mode);
  EXPECT_FALSE(defaults->full_calc_on_load);

  const auto array = read(crdt::Any(" [true, 50] "));
  ASSERT_TRUE(array.has_value());
  EXPECT_TRUE(array->enable_iterative_calculation);
  EXPECT_EQ(array->max_iterations, 50u);

  // A plain document number 100.0 is the integer 100; the text 100.0 is not.
  const auto plain = read(crdt::Any(crdt::AnyObject{{"maxIterations", crdt::Any(100.0)},
                                                    {"calcMode", crdt::Any(crdt::AnyObject{{"manual", crdt::Any(nullptr)}})},
                                                    {"maxChange", crdt::Any(1.0)}}));
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->max_iterations, 100u);
  EXPECT_EQ(plain->calc_mode, model::CalcMode::Manual);
  EXPECT_EQ(plain->max_change, 1.0);
  EXPECT_TRUE(read(crdt::Any(crdt::AnyList{crdt::Any(false), crdt::Any(7.0)})).has_value());

  for (const char* bad : {R"({"maxIterations":100.0})", R"({"calcMode":"Auto"})", R"({"maxIterations":-1})",
                          R"([true,1,0.1,"auto",true,false,false,1])", R"({"r1c1Mode":true,"r1c1Mode":false})"})
    EXPECT_FALSE(read(crdt::Any(bad)).has_value()) << bad;
  EXPECT_FALSE(read(crdt::Any(5.0)).has_value());
  EXPECT_FALSE(read(crdt::Any(crdt::AnyObject{{"maxIterations", crdt::Any(100.5)}})).has_value());
  EXPECT_FALSE(document::read_calculation_settings(crdt::Out{}).has_value());
}

class ThemeDocTest : public RecordsDocTest {
 protected:
  // Stores raw text under "data" of a fresh "theme" map.
  void store_theme_text(std::string text) {
    store(document::key::kTheme, crdt::PrelimMap{{{std::string(document::key::kThemeData), crdt::Any(std::move(text))}}});
  }
  std::string stored_text() {
    auto theme = crdt::as_map(storage_.workbook.get(document::key::kTheme));
    if (!theme) return "<no theme map>";
    const crdt::Out out = theme->get(document::key::kThemeData);
    const crdt::Any* data = crdt::as_any(out);
    return data && data->is<std::string>() ? data->as<std::string>() : "<no text>";
  }
};

TEST_F(ThemeDocTest, WrittenTextAndItsReaders) {
  model::ThemeData theme;
  theme.colors = {{"accent1", "#112233", std::nullopt},
                  {"dk1", "#000000", model::ThemeColorSource(model::ThemeSysClr{"windowText", "000000"})},
                  {"lt1", "#FFFFFF", model::ThemeColorSource(model::ThemeSrgb{})},
                  {"accent1", "#445566", std::nullopt}};
  {
    auto txn = storage_.doc->transact();
    // Set-up makes no "theme" map; the writer makes one rather than drop the theme.
    ASSERT_FALSE(crdt::as_map(storage_.workbook.get(document::key::kTheme)).has_value());
    document::write_theme_data_json(*txn, storage_.workbook, theme);
  }
  EXPECT_EQ(stored_text(),
            R"({"colors":[{"name":"accent1","color":"#112233"},{"name":"dk1","color":"#000000","source":{"type":"sysClr","val":"windowText","last_clr":"000000"}},{"name":"lt1","color":"#FFFFFF","source":{"type":"srgb"}},{"name":"accent1","color":"#445566"}],"majorFont":null,"minorFont":null})");
  const auto map = document::read_theme_color_map(storage_.workbook);
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at("accent1"), "#445566");
  auto exported = document::read_export_theme(storage_.workbook);
  ASSERT_TRUE(exported.has_value());
  EXPECT_EQ(exported->colors.size(), 4u);
  EXPECT_FALSE(exported->name.has_value());

  theme.colors.resize(1);
  theme.major_font = "Calibri Light";
  theme.name = "Office";
  {
    auto txn = storage_.doc->transact();
    document::write_theme_data_json(*txn, storage_.workbook, theme);
  }
  EXPECT_EQ(stored_text(),
            R"({"colors":[{"name":"accent1","color":"#112233"}],"majorFont":"Calibri Light","minorFont":null,"name":"Office"})");
  EXPECT_EQ(document::read_export_theme(storage_.workbook)->name, "Office");
}

TEST_F(ThemeDocTest, ReadersOfStoredTexts) {
  struct Case {
    const char* text;
    std::size_t map_size;          // colours in the colour map
    int exported_colors;           // -1: no export theme
    bool exported_major = false;
  };
  const Case cases[] = {
      {R"({"colors":[{"name":"a","color":"1","source":null},{"name":"b","color":"2"}],"majorFont":null})", 2, 2},
      {R"({"colors":[{"name":"a","color":"1","source":{"val":"v","last_clr":"c","type":"sysClr"}}]})", 1, 1},
      {R"({"colors":[{"name":"a","color":"1","source":{"type":"srgb","val":"x"}}]})", 1, 1},
      {R"({"colors":[{"name":"a","color":"1","source":{"type":"SRGB"}}]})", 0, -1},
      {R"({"color_palette":[{"name":"a","color":"1"}],"major_font":"M"})", 0, 1, true},
      {R"({"colors":[],"name":"Only a name"})", 0, -1},
      {R"({"colors":[],"color_palette":[{"name":"a","color":"1"}]})", 0, 1},
      {R"({"colors":[{"name":"a","color":"1"}],"color_palette":[{"name":"b","color":"2"},{"name":"c","color":"3"}]})", 1, 1},
      {R"({"color_palette":null,"major_font":"M"})", 0, -1},
      {R"({"major_font":"M","major_font":"N"})", 0, -1},
      {"{}", 0, -1},
      {R"([[{"name":"a","color":"1"}],"M",null])", 1, 1, true},
      {R"([[]])", 0, -1},
  };
  for (const Case& c : cases) {
    store_theme_text(c.text);
    EXPECT_EQ(document::read_theme_color_map(storage_.workbook).size(), c.map_size) << c.text;
    auto exported = document::read_export_theme(storage_.workbook);
    if (c.exported_colors < 0) {
      EXPECT_FALSE(exported.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(exported.has_value()) << c.text;
    EXPECT_EQ(exported->colors.size(), static_cast<std::size_t>(c.exported_colors)) << c.text;
    EXPECT_EQ(exported->major_font.has_value(), c.exported_major) << c.text;
  }
  // A "theme" that is a plain value, or "data" that is no text.
  store(document::key::kTheme, crdt::PrelimMap{{{std::string(document::key::kThemeData), crdt::Any(1.0)}}});
  EXPECT_TRUE(document::read_theme_color_map(storage_.workbook).empty());
  {
    auto txn = storage_.doc->transact();
    storage_.workbook.set(*txn, document::key::kTheme, crdt::Any(crdt::AnyObject{{"data", crdt::Any("{\"colors\":[]}")}}));
  }
  EXPECT_TRUE(document::read_theme_color_map(storage_.workbook).empty());
  EXPECT_FALSE(document::read_export_theme(storage_.workbook).has_value());
}

TEST(PageBreakText, OmitsZeroMinAndFalsePt) {
  EXPECT_EQ(document::serialize_page_breaks({}), "[]");
  const std::vector<model::PageBreakEntry> breaks{{.id = 5, .min = 0, .max = 16383, .manual = true, .pt = false},
                                                  {.id = 9, .min = 2, .max = 7, .manual = false, .pt = true}};
  EXPECT_EQ(document::serialize_page_breaks(breaks),
            R"([{"id":5,"max":16383,"manual":true},{"id":9,"min":2,"max":7,"manual":false,"pt":true}])");
}

TEST_F(RecordsDocTest, PeerReadsTheStoredForms) {
  if (auto why = crdt_test::YjsPeer::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  crdt_test::YjsPeer peer;
  if (!peer.error().empty()) GTEST_SKIP() << peer.error();
  WorkbookProtection p;
  p.lock_structure = true;
  p.workbook_algorithm_name = HashAlgorithm::Sha512;
  p.workbook_spin_count = 100000;
  store("prot", document::workbook_protection_to_doc_entries(p));
  document::write_defined_name(*storage_.doc, storage_.workbook, name_of("a1", "Total", "$A$1"));
  DocumentProperties props;
  props.title = "T";
  props.custom = {{"Dept", "R&D"}};
  store("dp", document::document_properties_to_doc_entries(props));

  peer.new_doc("p", 98);
  peer.apply("p", storage_.doc->encode_full_state());
  const std::string dump = peer.json("p", R"({"workbook":"map"})");
  for (const char* want :
       {R"("prot":{"$map":{"lockRevision":false,"lockStructure":true,"lockWindows":false,"workbookAlgorithmName":"SHA-512","workbookSpinCount":100000}})",
        R"("TOTAL":{"$map":{"comment":null,"id":"a1","name":"Total","refersTo":"$A$1","scope":null,"visible":true}})",
        R"("custom":"[[\"Dept\",\"R&D\"]]")", R"("creator":null)", R"("title":"T")"})
    EXPECT_NE(dump.find(want), std::string::npos) << want << "\n" << dump;
}

}  // namespace
