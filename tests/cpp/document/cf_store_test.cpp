// Conditional formats in the document: the stored form each writer leaves,
// the tolerant reader with its defaults, the listing order, the updates, and
// the same maps as the npm yjs peer writes and reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "crdt/peer.h"
#include "document/cf_store.h"
#include "document/keys.h"
#include "document/workbook_document.h"
#include "json/record_io.h"
#include "json/writer.h"

namespace {

namespace key = document::key;
using model::CFRule;
using model::ConditionalFormat;

const base::SheetId kSheet{0, 7};

crdt::Input prelim(std::vector<std::pair<std::string, crdt::Input>> members) {
  crdt::PrelimMap m;
  for (auto& [k, v] : members) m.entries.emplace_back(k, std::move(v));
  return m;
}
crdt::Input array(std::vector<crdt::Input> values) { return crdt::PrelimArray{std::move(values)}; }

class CfStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_ = document::init_workbook_document(std::make_unique<crdt::Doc>(41));
    auto txn = storage_.doc->transact();
    storage_.sheets.set(*txn, base::id_hex(kSheet), prelim({{std::string(key::kConditionalFormat), prelim({})}}));
  }
  crdt::MapRef cf_map() { return *document::sheet_cf_map(storage_.sheets, base::id_hex(kSheet)); }
  template <class F>
  void write(F&& f) {
    auto txn = storage_.doc->transact(crdt::Origin(std::string(key::kOriginUser)));
    ASSERT_TRUE(txn.has_value());
    f(*txn);
  }
  void put(const std::string& k, crdt::Input entry) {
    write([&](crdt::Txn& txn) { cf_map().set(txn, k, std::move(entry)); });
  }
  void store(const ConditionalFormat& f) {
    write([&](crdt::Txn& txn) { document::write_conditional_format(txn, cf_map(), f); });
  }
  std::optional<ConditionalFormat> read(const std::string& k) {
    auto m = crdt::as_map(cf_map().get(k));
    if (!m) return std::nullopt;
    return document::read_conditional_format(*m);
  }
  std::vector<std::string> listed_ids() {
    std::vector<std::string> out;
    for (const auto& f : document::read_sheet_conditional_formats(storage_.sheets, kSheet)) out.push_back(f.id);
    return out;
  }
  document::WorkbookStorage storage_;
};

// A format map with the given rule maps.
crdt::Input format_entry(const std::string& id, std::vector<crdt::Input> rules,
                         std::vector<std::pair<std::string, crdt::Input>> more = {}) {
  std::vector<std::pair<std::string, crdt::Input>> members = {
      {"id", crdt::Any(id)}, {"sheetId", crdt::Any(base::id_hex(kSheet))}, {"rules", array(std::move(rules))}};
  for (auto& m : more) members.push_back(std::move(m));
  return prelim(std::move(members));
}
crdt::Input rule_map(std::string type, std::vector<std::pair<std::string, crdt::Input>> more = {}) {
  std::vector<std::pair<std::string, crdt::Input>> members = {{"type", crdt::Any(type)}, {"id", crdt::Any("r")}};
  for (auto& m : more) members.push_back(std::move(m));
  return prelim(std::move(members));
}

CFRule rule_from(const std::string& json) {
  auto r = json::read_text<CFRule>(json);
  EXPECT_TRUE(r.has_value()) << json << ": " << (r ? "" : r.error().text());
  return r ? *r : CFRule{};
}

TEST_F(CfStoreTest, ReadingDropsAndDefaults) {
  put("f", format_entry("f",
                        {crdt::Any("text"), crdt::Any(1.0), prelim({{"id", crdt::Any("x")}, {"rank", crdt::Any(3.0)}}),
                         rule_map("cellIs"),
                         rule_map("top10", {{"priority", crdt::Any(3.9)}}),
                         prelim({{"type", crdt::Any("top10")}}),  // no id
                         rule_map("dataBar", {{"dataBar", crdt::Any("{not json")}}),
                         rule_map("duplicateValues")},
                        {{"ranges", crdt::Any("not json")}, {"pivot", crdt::Any("yes")}}));
  auto f = read("f");
  ASSERT_TRUE(f.has_value());
  EXPECT_TRUE(f->ranges.empty());
  EXPECT_FALSE(f->pivot.has_value());
  EXPECT_FALSE(f->range_identities.has_value());
  ASSERT_EQ(f->rules.size(), 2u);
  const auto& top = std::get<CFRule::Top10>(f->rules[0]);
  EXPECT_EQ(top.rank, 10u);
  EXPECT_EQ(top.priority, 3);
  EXPECT_FALSE(top.stop_if_true || top.percent || top.bottom);
  EXPECT_EQ(top.style, model::CFStyle{});
  EXPECT_TRUE(std::holds_alternative<CFRule::DuplicateValues>(f->rules[1]));

  struct Number {
    crdt::Any stored;
    std::int32_t priority;
  };
  const std::vector<Number> priorities = {{crdt::Any(3.9), 3},           {crdt::Any(-2.5), -2},
                                          {crdt::Any(1e12), 2147483647}, {crdt::Any(-1e12), -2147483647 - 1},
                                          {crdt::Any("5"), 0},           {crdt::Any(std::nan("")), 0}};
  for (const auto& p : priorities) {
    put("p", format_entry("p", {rule_map("duplicateValues", {{"priority", p.stored}})}));
    EXPECT_EQ(read("p")->rules.at(0).priority(), p.priority) << crdt::to_canonical_json(p.stored);
  }
  for (const auto& [stored, rank] : std::vector<std::pair<crdt::Any, std::uint32_t>>{
           {crdt::Any(-5.0), 0}, {crdt::Any(7.9), 7}, {crdt::Any(1e11), 4294967295u}, {crdt::Any("7"), 10}}) {
    put("p", format_entry("p", {rule_map("top10", {{"rank", stored}})}));
    EXPECT_EQ(std::get<CFRule::Top10>(read("p")->rules.at(0)).rank, rank);
  }

  put("d", format_entry("d", {rule_map("aboveAverage", {{"stdDev", crdt::Any(-1.5)}}), rule_map("containsBlanks"),
                              rule_map("containsErrors", {{"errors", crdt::Any(false)}}),
                              rule_map("containsText", {{"operator", crdt::Any("contains")}}),
                              rule_map("containsText"), rule_map("cellValue", {{"operator", crdt::Any("equal")}}),
                              rule_map("timePeriod"), rule_map("formula", {{"formula", crdt::Any(1.0)}}),
                              rule_map("colorScale"), rule_map("iconSet", {{"iconSet", crdt::Any("{\"iconSetName\":\"x\"}")}})}));
  auto d = read("d");
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->rules.size(), 6u);
  const auto& avg = std::get<CFRule::AboveAverage>(d->rules[0]);
  EXPECT_TRUE(avg.above_average);
  EXPECT_EQ(avg.std_dev, -1);
  EXPECT_TRUE(std::get<CFRule::ContainsBlanks>(d->rules[1]).blanks);
  EXPECT_FALSE(std::get<CFRule::ContainsErrors>(d->rules[2]).errors);
  EXPECT_EQ(std::get<CFRule::ContainsText>(d->rules[3]).text, "");
  const auto& cell = std::get<CFRule::CellValue>(d->rules[4]);
  EXPECT_TRUE(cell.value1.is_null());
  EXPECT_FALSE(cell.value2.has_value());
  EXPECT_EQ(std::get<CFRule::IconSet>(d->rules[5]).icon_set.icon_set_name, "x");

  // Either identity missing: the format reads as nothing.
  put("n", prelim({{"id", crdt::Any("n")}, {"ranges", crdt::Any("[]")}}));
  EXPECT_FALSE(read("n").has_value());
  put("n", prelim({{"id", crdt::Any(1.0)}, {"sheetId", crdt::Any("s")}}));
  EXPECT_FALSE(read("n").has_value());
  put("n", prelim({{"id", crdt::Any("n")}, {"sheetId", crdt::Any("s")}, {"rules", crdt::Any("[]")},
                   {"rangeIdentities", crdt::Any("[{\"topLeftCellId\":\"a\"}]")}}));
  EXPECT_TRUE(read("n")->rules.empty());
  EXPECT_FALSE(read("n")->range_identities.has_value());
}

TEST_F(CfStoreTest, RuleValues) {
  struct Case {
    crdt::Any stored;
    std::string json;  // "absent" when none
  };
  const std::vector<Case> cases = {
      {crdt::Any("[1,2]"), "[1,2]"},
      {crdt::Any(" {\"a\":true} "), R"({"a":true})"},
      {crdt::Any("5"), R"("5")"},
      {crdt::Any("\"q\""), R"("\"q\"")"},
      {crdt::Any("true"), R"("true")"},
      {crdt::Any("{never closed"), R"("{never closed")"},
      {crdt::Any(12.0), "12.0"},
      {crdt::Any(INFINITY), "0"},
      {crdt::Any(std::nan("")), "0"},
      {crdt::Any(nullptr), "null"},
      {crdt::Any(false), "false"},
      {crdt::Any(crdt::BigInt{5}), "absent"},
      {crdt::Any(crdt::Undefined{}), "absent"},
      {crdt::Any(crdt::AnyList{crdt::Any(1.0)}), "absent"},
  };
  for (const auto& c : cases) {
    put("v", format_entry("v", {rule_map("cellValue", {{"operator", crdt::Any("equal")}, {"value1", c.stored},
                                                        {"value2", c.stored}})}));
    const auto f = read("v");
    const auto& r = std::get<CFRule::CellValue>(f->rules.at(0));
    EXPECT_EQ(r.value2 ? json::to_text(*r.value2) : "absent", c.json) << crdt::to_canonical_json(c.stored);
    EXPECT_EQ(json::to_text(r.value1), c.json == "absent" ? "null" : c.json);
  }
  // A nested shared type is no rule value either.
  put("v", format_entry("v", {rule_map("cellValue", {{"operator", crdt::Any("equal")}, {"value2", prelim({})}})}));
  EXPECT_FALSE(std::get<CFRule::CellValue>(read("v")->rules.at(0)).value2.has_value());
  // The style text falls back to nothing set; the rule stays.
  put("v", format_entry("v", {rule_map("cellValue", {{"operator", crdt::Any("equal")},
                                                      {"style", crdt::Any("{\"bold\":true}x")}})}));
  EXPECT_EQ(std::get<CFRule::CellValue>(read("v")->rules.at(0)).style, model::CFStyle{});
}

// Every kind written and read back whole, and the entries the writer leaves.
TEST_F(CfStoreTest, WriteReadRoundTrip) {
  const std::string pt = R"({"type":"percent","value":50,"color":"#f00","colorTint":-0.25,"colorTheme":4})";
  ConditionalFormat f{.id = "cf-1", .sheet_id = base::id_hex(kSheet), .pivot = false,
                      .ranges = {{0, 0, 9, 1}, {20, 3, 20, 3}},
                      .range_identities = std::vector<model::CellIdRange>{}};
  for (const std::string& r : std::vector<std::string>{
           R"({"type":"cellValue","id":"a","priority":2,"stop_if_true":true,"operator":"between","value1":[1,"x"],)"
           R"("value2":"7","style":{"bold":true,"dxfId":3},"text":"t"})",
           R"({"type":"formula","id":"b","priority":1,"formula":"=A1>0","style":{}})",
           R"({"type":"colorScale","id":"c","priority":-1,"color_scale":{"minPoint":)" + pt + R"(,"maxPoint":)" + pt + "}}",
           R"({"type":"dataBar","id":"d","priority":1,"data_bar":{"minPoint":)" + pt + R"(,"maxPoint":)" + pt +
               R"(,"positiveColor":"#00f","gradient":false,"extId":"{E}"}})",
           std::string(R"({"type":"iconSet","id":"e","priority":1,"icon_set":{"iconSetName":"3Arrows",)"
                       R"("thresholds":[{"type":"percent","value":"33","gte":true}],"customIcons":[null,{"iconSet":"3Flags","iconId":1}]}})"),
           std::string(R"({"type":"top10","id":"f","priority":1,"rank":5,"bottom":true,"style":{}})"),
           std::string(R"({"type":"aboveAverage","id":"g","priority":1,"above_average":false,"std_dev":2,"style":{}})"),
           std::string(R"({"type":"duplicateValues","id":"h","priority":1,"unique":false,"style":{}})"),
           std::string(R"({"type":"containsText","id":"i","priority":1,"operator":"beginsWith","text":"ab","style":{},"formula":"F"})"),
           std::string(R"({"type":"containsBlanks","id":"j","priority":1,"blanks":false,"style":{}})"),
           std::string(R"({"type":"containsErrors","id":"k","priority":1,"errors":true,"style":{}})"),
           std::string(R"({"type":"timePeriod","id":"l","priority":9,"time_period":"thisWeek","style":{"italic":true}})"),
       })
    f.rules.push_back(rule_from(r));
  store(f);
  auto back = read("cf-1");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, f);

  // The rule maps as stored: the header always, null for unset members that
  // the kind always keeps, nothing for the optional texts.
  auto rules = *crdt::as_array(crdt::as_map(cf_map().get("cf-1"))->get(key::kCfRules));
  const auto entry = [&](std::size_t i, std::string_view k) -> std::string {
    auto m = *crdt::as_map(rules.get(i));
    if (!m.contains(k)) return "absent";
    return crdt::to_canonical_json(*crdt::as_any(m.get(k)));
  };
  EXPECT_EQ(entry(0, "value1"), R"("[1,\"x\"]")");
  EXPECT_EQ(entry(0, "value2"), R"("7")");
  EXPECT_EQ(entry(0, "style"), R"("{\"bold\":true,\"dxfId\":3}")");
  EXPECT_EQ(entry(1, "stopIfTrue"), "null");
  EXPECT_EQ(entry(1, "text"), "absent");
  EXPECT_EQ(entry(1, "style"), R"("{}")");
  EXPECT_EQ(entry(2, "style"), "absent");
  EXPECT_EQ(entry(4, "iconSet"),
            R"("{\"iconSetName\":\"3Arrows\",\"thresholds\":[{\"type\":\"percent\",\"value\":\"33\",\"gte\":true}],)"
            R"(\"customIcons\":[null,{\"iconSet\":\"3Flags\",\"iconId\":1}]}")");
  EXPECT_EQ(entry(5, "percent"), "null");
  EXPECT_EQ(entry(5, "rank"), "5");
  EXPECT_EQ(entry(6, "equalAverage"), "null");
  EXPECT_EQ(entry(6, "formula"), "null");
  EXPECT_EQ(entry(7, "unique"), "false");
  EXPECT_EQ(entry(11, "timePeriod"), R"("thisWeek")");
  crdt::MapRef stored = *crdt::as_map(cf_map().get("cf-1"));
  EXPECT_EQ(crdt::to_canonical_json(*crdt::as_any(stored.get("rangeIdentities"))), R"("[]")");
  EXPECT_EQ(crdt::to_canonical_json(*crdt::as_any(stored.get("pivot"))), "false");

  // A plain format: "[]" ranges, no pivot, no identities; a value1 of null is null.
  ConditionalFormat plain{.id = "p", .sheet_id = "s"};
  plain.rules.push_back(rule_from(R"({"type":"cellValue","id":"a","priority":0,"operator":"equal","value1":null,"style":{}})"));
  store(plain);
  stored = *crdt::as_map(cf_map().get("p"));
  EXPECT_EQ(crdt::to_canonical_json(*crdt::as_any(stored.get("ranges"))), R"("[]")");
  EXPECT_FALSE(stored.contains("pivot") || stored.contains("rangeIdentities"));
  EXPECT_EQ(read("p").value(), plain);
  EXPECT_EQ(crdt::to_canonical_json(*crdt::as_any(crdt::as_map(crdt::as_array(stored.get("rules"))->get(0))->get("value1"))),
            "null");
}

TEST_F(CfStoreTest, ListingOrderAndCells) {
  const auto with_priority = [](std::string id, std::optional<double> p) {
    std::vector<crdt::Input> rules;
    if (p) rules.push_back(rule_map("duplicateValues", {{"priority", crdt::Any(*p)}}));
    return format_entry(id, std::move(rules), {{"ranges", crdt::Any(R"([{"startRow":2,"startCol":1,"endRow":4,"endCol":3}])")}});
  };
  for (const auto& [k, p] : std::vector<std::pair<std::string, std::optional<double>>>{
           {"cf-parse-10", 0}, {"cf-parse-2", 9}, {"host", 1}, {"cf-10-b", 0}, {"cf-9-a", 0}, {"cf-abc", 0},
           {"cf-1-z", 0}, {"cf-parse-x", 0}, {"cf-parse-", 0}, {"cf-parse-+3", 5}, {"empty", std::nullopt},
           {"low", -4}, {"cf-9-0", 0}})
    put(k, with_priority(k, p));
  put("text", crdt::Any("not a map"));
  put("nosheet", prelim({{"id", crdt::Any("nosheet")}}));
  EXPECT_EQ(listed_ids(), (std::vector<std::string>{"cf-parse-2", "cf-parse-+3", "cf-parse-10", "low", "cf-abc",
                                                    "cf-parse-", "cf-parse-x", "cf-1-z", "cf-9-0", "cf-9-a",
                                                    "cf-10-b", "host", "empty"}));

  EXPECT_EQ(document::conditional_formats_at_cell(storage_.sheets, kSheet, 4, 3).size(), 13u);
  EXPECT_TRUE(document::conditional_formats_at_cell(storage_.sheets, kSheet, 5, 3).empty());
  EXPECT_TRUE(document::conditional_formats_at_cell(storage_.sheets, kSheet, 2, 0).empty());
  EXPECT_TRUE(document::read_sheet_conditional_formats(storage_.sheets, base::SheetId{0, 99}).empty());

  std::vector<CFRule> rules;
  for (auto [id, p] : std::vector<std::pair<const char*, int>>{{"a", 2}, {"b", 1}, {"c", 2}, {"d", 1}})
    rules.push_back(CFRule::DuplicateValues{.id = id, .priority = p});
  document::sort_rules_by_priority(rules);
  std::string ids;
  for (const auto& r : rules) ids += r.id();
  EXPECT_EQ(ids, "bdac");
}

TEST_F(CfStoreTest, MissingMapsAreNotCreated) {
  const base::SheetId bare{0, 8};
  write([&](crdt::Txn& txn) { storage_.sheets.set(txn, base::id_hex(bare), prelim({})); });
  EXPECT_TRUE(document::read_sheet_conditional_formats(storage_.sheets, bare).empty());
  write([&](crdt::Txn& txn) {
    EXPECT_FALSE(document::set_cf_ranges(txn, storage_.sheets, "f", bare, {{0, 0, 1, 1}}));
    EXPECT_FALSE(document::update_cf_rules(txn, storage_.sheets, "f", bare, json::Value::object()));
  });
  EXPECT_FALSE(crdt::as_map(storage_.sheets.get(base::id_hex(bare)))->contains(key::kConditionalFormat));
}

TEST_F(CfStoreTest, RangeUpdates) {
  ConditionalFormat f{.id = "f", .sheet_id = "s", .ranges = {{1, 1, 2, 2}},
                      .range_identities = std::vector<model::CellIdRange>{{"a", "b"}}};
  f.rules.push_back(CFRule::Top10{.id = "r", .priority = 3, .rank = 2});
  store(f);
  write([&](crdt::Txn& txn) {
    EXPECT_TRUE(document::set_cf_ranges(txn, storage_.sheets, "f", kSheet, {{5, 5, 6, 6}, {0, 0, 0, 0}}));
    EXPECT_FALSE(document::set_cf_ranges(txn, storage_.sheets, "none", kSheet, {{5, 5, 6, 6}}));
  });
  auto now = read("f");
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(now->ranges, (std::vector<model::SheetRangeRaw>{{5, 5, 6, 6}, {0, 0, 0, 0}}));
  EXPECT_EQ(now->range_identities, f.range_identities);
  EXPECT_EQ(now->rules, f.rules);
  EXPECT_FALSE(cf_map().contains("none"));
  write([&](crdt::Txn& txn) { EXPECT_TRUE(document::set_cf_ranges(txn, storage_.sheets, "f", kSheet, {})); });
  EXPECT_TRUE(listed_ids().empty());
}

TEST_F(CfStoreTest, MergedUpdates) {
  const auto two_rules = [&](std::string id, int n) {
    ConditionalFormat f{.id = id, .sheet_id = "s", .ranges = {{0, 0, 3, 3}}};
    for (int i = 0; i < n; ++i)
      f.rules.push_back(CFRule::Top10{.id = "old" + std::to_string(i), .priority = 10 + i, .rank = 1});
    store(f);
  };
  const auto update = [&](std::string id, const std::string& updates) {
    bool done = false;
    write([&](crdt::Txn& txn) {
      done = document::update_cf_rules(txn, storage_.sheets, id, kSheet, json::parse_value(updates).value());
    });
    return done;
  };
  const std::string new_rules =
      R"({"rules":[{"type":"top10","rank":1,"style":{}},{"type":"top10","rank":2,"style":{},"id":"mine"},)"
      R"({"type":"duplicateValues","style":{}}]})";
  two_rules("two", 2);
  ASSERT_TRUE(update("two", new_rules));
  auto two = read("two");
  ASSERT_EQ(two->rules.size(), 3u);
  EXPECT_EQ(two->rules[0].id(), "old0");
  EXPECT_EQ(two->rules[0].priority(), 10);
  EXPECT_EQ(two->rules[1].id(), "mine");
  EXPECT_EQ(two->rules[1].priority(), 11);
  EXPECT_EQ(two->rules[2].id(), "cf-rule-two-2");
  EXPECT_EQ(two->rules[2].priority(), 2);
  EXPECT_EQ(two->ranges, (std::vector<model::SheetRangeRaw>{{0, 0, 3, 3}}));

  two_rules("three", 3);
  ASSERT_TRUE(update("three", new_rules));
  EXPECT_EQ(read("three")->rules[2].id(), "old2");
  EXPECT_EQ(read("three")->rules[2].priority(), 12);

  // A new id moves the format; refused updates change nothing.
  ASSERT_TRUE(update("three", R"({"id":"moved","pivot":true})"));
  EXPECT_FALSE(cf_map().contains("three"));
  EXPECT_EQ(read("moved")->pivot, true);
  EXPECT_EQ(read("moved")->rules.size(), 3u);
  const auto before = read("two");
  EXPECT_FALSE(update("two", "[1]"));
  EXPECT_FALSE(update("two", R"({"ranges":"A1:B2"})"));
  EXPECT_FALSE(update("two", R"({"rules":[{"type":"top10"}]})"));  // no rank
  EXPECT_FALSE(update("none", "{}"));
  EXPECT_EQ(read("two"), before);

  std::vector<json::Value> rules;
  for (const char* r : {R"({"priority":3,"n":0})", R"({"n":1})", R"({"priority":1,"n":2})", R"({"priority":1.5,"n":3})",
                        R"({"priority":1,"n":4})", "7", R"({"priority":-2,"n":6})", R"({"priority":9223372036854775808,"n":7})"})
    rules.push_back(json::parse_value(r).value());
  document::sort_cf_rules_by_priority(rules);
  std::string order;
  for (const auto& r : rules) order += r.is_object() ? json::to_text(*r.find("n")) : "x";
  EXPECT_EQ(order, "624013x7");
}

// The peer reads our stored form, and a format the peer writes reads here.
TEST_F(CfStoreTest, PeerSharesTheStoredForm) {
  if (auto why = crdt_test::YjsPeer::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  crdt_test::YjsPeer peer;
  if (!peer.error().empty()) GTEST_SKIP() << peer.error();
  ConditionalFormat f{.id = "f", .sheet_id = "s", .ranges = {{1, 2, 3, 4}}};
  f.rules.push_back(rule_from(R"({"type":"top10","id":"r","priority":-1,"rank":3,"style":{"bold":true}})"));
  store(f);
  peer.new_doc("p", 97);
  peer.apply("p", storage_.doc->encode_full_state());
  const std::string dump = peer.json("p", R"({"sheets":"map"})");
  EXPECT_NE(dump.find(R"("ranges":"[{\"startRow\":1,\"startCol\":2,\"endRow\":3,\"endCol\":4}]")"), std::string::npos)
      << dump;
  EXPECT_NE(dump.find(R"("priority":-1)"), std::string::npos) << dump;
  EXPECT_NE(dump.find(R"("stopIfTrue":null)"), std::string::npos) << dump;

  const std::string path = R"(["map","sheets",")" + base::id_hex(kSheet) + R"(","conditionalFormat"])";
  peer.edit("p", R"([{"op":"map.set","path":)" + path + R"(,"key":"g","value":{"$map":[["id","g"],["sheetId","s"],)"
                 R"(["ranges","[{\"startRow\":0,\"startCol\":0,\"endRow\":0,\"endCol\":0}]"],["rules",{"$array":[)"
                 R"({"$map":[["type","containsText"],["id","t"],["priority",2.7],["operator","contains"],["text","ab"]]},)"
                 R"("junk",{"$map":[["type","cellValue"],["id","v"],["operator","equal"],["value1","[1,2]"]]}]}]]}}])");
  ASSERT_TRUE(storage_.doc->apply_update(peer.diff("p", storage_.doc->encode_state_vector())).has_value());
  auto theirs = read("g");
  ASSERT_TRUE(theirs.has_value());
  ASSERT_EQ(theirs->rules.size(), 2u);
  EXPECT_EQ(theirs->rules[0].priority(), 2);
  EXPECT_EQ(std::get<CFRule::ContainsText>(theirs->rules[0]).text, "ab");
  EXPECT_EQ(json::to_text(std::get<CFRule::CellValue>(theirs->rules[1]).value1), "[1,2]");
  EXPECT_EQ(listed_ids(), (std::vector<std::string>{"f", "g"}));
}

}  // namespace
