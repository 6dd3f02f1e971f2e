// The record, enumeration and union engine over text, buffered content and
// value trees, on a toy set of specs.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/id.h"
#include "json/custom_codec.h"
#include "json/spec.h"

namespace toy {

struct Viewport {
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
};
const json::RecordSpec<Viewport>& json_spec(json::Tag<Viewport>) {
  static const json::RecordSpec<Viewport> spec("Viewport", {
                                                               json::field("startRow", &Viewport::start_row),
                                                               json::field("startCol", &Viewport::start_col),
                                                               json::field("endRow", &Viewport::end_row),
                                                               json::field("endCol", &Viewport::end_col),
                                                           });
  return spec;
}

struct RecalcOptions {
  bool force = false;
  std::optional<std::uint32_t> limit;
};
const json::RecordSpec<RecalcOptions>& json_spec(json::Tag<RecalcOptions>) {
  static const json::RecordSpec<RecalcOptions> spec("RecalcOptions", {
                                                                         json::field("force", &RecalcOptions::force).defaults(),
                                                                         json::field("limit", &RecalcOptions::limit).defaults(),
                                                                     });
  return spec;
}

// The three presence kinds side by side.
struct Mixed {
  std::uint32_t a = 0;
  std::optional<std::string> b;
  std::int32_t c = 0;
};
const json::RecordSpec<Mixed>& json_spec(json::Tag<Mixed>) {
  static const json::RecordSpec<Mixed> spec("Mixed", {
                                                         json::field("a", &Mixed::a),
                                                         json::field("b", &Mixed::b),
                                                         json::field("c", &Mixed::c).defaults(5),
                                                     });
  return spec;
}

// A default before a required field: the short array names the required one.
struct LateRequired {
  std::uint32_t x = 0, y = 0;
};
const json::RecordSpec<LateRequired>& json_spec(json::Tag<LateRequired>) {
  static const json::RecordSpec<LateRequired> spec("LateRequired", {
                                                                       json::field("x", &LateRequired::x).defaults(9u),
                                                                       json::field("y", &LateRequired::y),
                                                                   });
  return spec;
}

enum class SortOrder { Asc, Desc };
const json::EnumSpec<SortOrder>& json_spec(json::Tag<SortOrder>) {
  static const json::EnumSpec<SortOrder> spec("SortOrder", {"asc", "desc"});
  return spec;
}
enum class Only { One };
const json::EnumSpec<Only>& json_spec(json::Tag<Only>) {
  static const json::EnumSpec<Only> spec("Only", {"one"});
  return spec;
}
enum class DateGrouping { Year, Quarter, Month, Week, Day, Hour, Minute, Second };
const json::EnumSpec<DateGrouping>& json_spec(json::Tag<DateGrouping>) {
  static const json::EnumSpec<DateGrouping> spec("DateGrouping",
                                                 {"year", "quarter", "month", "week", "day", "hour", "minute", "second"});
  return spec;
}

// Externally tagged, with a record variant of one field.
struct InsertRows {
  std::string sheet_id;
  std::uint32_t at = 0, count = 0;
};
const json::RecordSpec<InsertRows>& json_spec(json::Tag<InsertRows>) {
  static const json::RecordSpec<InsertRows> spec(json::struct_variant("StructureChange", "InsertRows"),
                                                 {
                                                     json::field("sheet_id", &InsertRows::sheet_id),
                                                     json::field("at", &InsertRows::at),
                                                     json::field("count", &InsertRows::count),
                                                 });
  return spec;
}
struct RemapPositions {
  std::vector<std::uint32_t> positions;
};
const json::RecordSpec<RemapPositions>& json_spec(json::Tag<RemapPositions>) {
  static const json::RecordSpec<RemapPositions> spec(json::struct_variant("StructureChange", "RemapPositions"),
                                                     {json::field("positions", &RemapPositions::positions)});
  return spec;
}
struct Recalc {};
struct StructureChange : std::variant<InsertRows, RemapPositions, Recalc> {
  using variant::variant;
};
const json::UnionSpec<StructureChange>& json_spec(json::Tag<StructureChange>) {
  static const json::UnionSpec<StructureChange> spec("StructureChange", json::external_tag,
                                                     {
                                                         json::variant<InsertRows>("InsertRows"),
                                                         json::variant<RemapPositions>("RemapPositions"),
                                                         json::unit<Recalc>("Recalc"),
                                                     });
  return spec;
}

// Internally tagged by "type".
struct TimePeriod {
  std::string id;
  std::uint32_t priority = 0;
  bool stop_if_true = false;
  DateGrouping period = DateGrouping::Year;
};
const json::RecordSpec<TimePeriod>& json_spec(json::Tag<TimePeriod>) {
  static const json::RecordSpec<TimePeriod> spec(json::struct_variant("CFRule", "TimePeriod"),
                                                 {
                                                     json::field("id", &TimePeriod::id),
                                                     json::field("priority", &TimePeriod::priority),
                                                     json::field("stop_if_true", &TimePeriod::stop_if_true).defaults(),
                                                     json::field("period", &TimePeriod::period),
                                                 });
  return spec;
}
struct Blanks {
  std::string id;
};
const json::RecordSpec<Blanks>& json_spec(json::Tag<Blanks>) {
  static const json::RecordSpec<Blanks> spec(json::struct_variant("CFRule", "ContainsBlanks"),
                                             {json::field("id", &Blanks::id)});
  return spec;
}
struct NoRule {};
struct CFRule : std::variant<TimePeriod, Blanks, NoRule> {
  using variant::variant;
};
const json::UnionSpec<CFRule>& json_spec(json::Tag<CFRule>) {
  static const json::UnionSpec<CFRule> spec("CFRule", json::internal_tag("type"),
                                            {
                                                json::variant<TimePeriod>("timePeriod"),
                                                json::variant<Blanks>("containsBlanks"),
                                                json::unit<NoRule>("none"),
                                            });
  return spec;
}

// Untagged: a number, or one of two words.
enum class BoundWord { Auto, Same };
const json::EnumSpec<BoundWord>& json_spec(json::Tag<BoundWord>) {
  static const json::EnumSpec<BoundWord> spec("BoundWord", {"auto", "same"});
  return spec;
}
struct AxisBound : std::variant<double, BoundWord> {
  using variant::variant;
};
const json::UnionSpec<AxisBound>& json_spec(json::Tag<AxisBound>) {
  static const json::UnionSpec<AxisBound> spec("AxisBound", json::untagged,
                                               {json::variant<double>("Number"), json::variant<BoundWord>("Word")});
  return spec;
}

// A record with a flattened union and every codec.
struct Placement {
  std::string field_id;
  CFRule rule;
};
const json::RecordSpec<Placement>& json_spec(json::Tag<Placement>) {
  static const json::RecordSpec<Placement> spec("Placement", {
                                                                 json::field("fieldId", &Placement::field_id),
                                                                 json::field("rule", &Placement::rule).flatten(),
                                                             });
  return spec;
}

struct Everything {
  bool flag = false;
  std::uint8_t small = 0;
  std::int32_t signed32 = 0;
  std::uint64_t count = 0;
  std::int64_t big = 0;
  double ratio = 0;
  std::string name;
  std::optional<std::string> note;
  std::vector<std::int16_t> list;
  std::pair<std::uint32_t, std::uint32_t> span{};
  Viewport view;
  SortOrder order = SortOrder::Asc;
  StructureChange change;
  AxisBound bound;
  json::Value extra;
  std::vector<std::string> tags;
  bool pt = false;
  std::uint32_t min = 0;
};
const json::RecordSpec<Everything>& json_spec(json::Tag<Everything>) {
  using E = Everything;
  static const json::RecordSpec<Everything> spec(
      "Everything", {
                        json::field("flag", &E::flag).defaults(),
                        json::field("small", &E::small).defaults(),
                        json::field("signed32", &E::signed32).defaults(),
                        json::field("count", &E::count).defaults().codec(json::usize_codec()),
                        json::field("big", &E::big).defaults(),
                        json::field("ratio", &E::ratio).defaults(),
                        json::field("name", &E::name).defaults().alias("label"),
                        json::field("note", &E::note).defaults().write(json::WriteRule::NullIfAbsent),
                        json::field("list", &E::list).defaults(),
                        json::field("span", &E::span).defaults(),
                        json::field("view", &E::view).defaults(),
                        json::field("order", &E::order).defaults(),
                        json::field("change", &E::change).defaults(),
                        json::field("bound", &E::bound).defaults(),
                        json::field("extra", &E::extra).defaults(),
                        json::field("tags", &E::tags).defaults().write(json::WriteRule::OmitIfEmpty),
                        json::field("pt", &E::pt).defaults().write(json::WriteRule::OnlyIfTrue),
                        json::field("min", &E::min).defaults().omit_if([](const std::uint32_t& v) { return v == 0; }),
                    });
  return spec;
}

// Identity text through the member's own parser.
std::expected<void, std::string> parse_id(std::string_view text, base::Id128& out) {
  auto id = base::parse_uuid(text);
  if (!id) return std::unexpected(id.error());
  out = *id;
  return {};
}
void format_id(const base::Id128& id, std::string& out) { out = base::id_hex(id); }
struct SheetRef {
  base::Id128 sheet{};
};
const json::RecordSpec<SheetRef>& json_spec(json::Tag<SheetRef>) {
  static const json::RecordSpec<SheetRef> spec(
      "SheetRef", {json::field("sheetId", &SheetRef::sheet).codec(json::text_codec<base::Id128, parse_id, format_id>())});
  return spec;
}

}  // namespace toy

using namespace toy;

namespace {

template <class T>
std::string text_err(std::string_view text) {
  auto v = json::read_text<T>(text);
  return v ? std::string("ok") : v.error().text();
}
// Buffered content: the same text, first read as a tree with every member
// kept; errors sit at the place given (here behind the whole text).
template <class T>
std::string buffer_err(std::string_view text) {
  auto tree = json::parse_value(text, json::Duplicates::Keep);
  EXPECT_TRUE(tree) << text;
  auto v = json::read_buffer<T>(*tree, json::Position{1, 99});
  return v ? std::string("ok") : v.error().text();
}
template <class T>
std::string tree_err(std::string_view text) {
  auto tree = json::parse_value(text, json::Duplicates::Keep);
  EXPECT_TRUE(tree) << text;
  auto v = json::read_tree<T>(*tree);
  return v ? std::string("ok") : v.error().text();
}

}  // namespace

TEST(Records, FormsAndTypeFaults) {
  EXPECT_EQ(text_err<Viewport>(R"("abc")"), R"(invalid type: string "abc", expected struct Viewport at line 1 column 5)");
  EXPECT_EQ(text_err<Viewport>("null"), "invalid type: null, expected struct Viewport at line 1 column 4");
  EXPECT_EQ(text_err<Viewport>("7"), "invalid type: integer `7`, expected struct Viewport at line 1 column 1");
  EXPECT_EQ(text_err<Viewport>(""), "EOF while parsing a value at line 1 column 0");
  EXPECT_EQ(text_err<Viewport>("nul"), "EOF while parsing a value at line 1 column 3");
  EXPECT_EQ(text_err<Viewport>("nulx"), "expected ident at line 1 column 4");
  EXPECT_EQ(text_err<Viewport>("x"), "expected value at line 1 column 1");
  EXPECT_EQ(text_err<std::optional<Viewport>>("null"), "ok");
  EXPECT_EQ(text_err<std::optional<Viewport>>(" nul"), "EOF while parsing a value at line 1 column 4");
  EXPECT_EQ(text_err<std::optional<Viewport>>("nill"), "expected ident at line 1 column 2");
  EXPECT_EQ(text_err<Viewport>("[1,2,3,4]"), "ok");
  auto v = json::read_text<Viewport>(R"({"endCol":4,"startRow":1,"other":[{"deep":[1]}],"startCol":2,"endRow":3})");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->start_row * 1000 + v->start_col * 100 + v->end_row * 10 + v->end_col, 1234u);
  // Tree forms name the same things and carry no place.
  EXPECT_EQ(tree_err<Viewport>(R"("abc")"), R"(invalid type: string "abc", expected struct Viewport)");
  EXPECT_EQ(buffer_err<Viewport>("null"), "invalid type: null, expected struct Viewport at line 1 column 99");
}

TEST(Records, ArrayFormLengths) {
  EXPECT_EQ(text_err<Viewport>("[1,2]"), "invalid length 2, expected struct Viewport with 4 elements at line 1 column 5");
  EXPECT_EQ(tree_err<Viewport>("[1,2]"), "invalid length 2, expected struct Viewport with 4 elements");
  // One too many: text stops at the element, buffered content counts them.
  EXPECT_EQ(text_err<Viewport>("[1,2,3,4,5]"), "trailing characters at line 1 column 10");
  EXPECT_EQ(tree_err<Viewport>("[1,2,3,4,5]"), "invalid length 5, expected fewer elements in array");
  EXPECT_EQ(buffer_err<Viewport>("[1,2,3,4,5,6]"), "invalid length 6, expected 4 elements in sequence at line 1 column 99");
  EXPECT_EQ(text_err<Viewport>("[1,2,3,4,]"), "trailing comma at line 1 column 10");
  EXPECT_EQ(text_err<RemapPositions>("[]"),
            "invalid length 0, expected struct variant StructureChange::RemapPositions with 1 element at line 1 column 2");
  // Every field defaulted: any prefix, also empty, and the empty object.
  EXPECT_EQ(text_err<RecalcOptions>("[]"), "ok");
  EXPECT_EQ(text_err<RecalcOptions>("{}"), "ok");
  EXPECT_EQ(text_err<RecalcOptions>("[true]"), "ok");
  EXPECT_EQ(text_err<RecalcOptions>("[true,null,1]"), "trailing characters at line 1 column 12");
  using Pair = std::pair<std::uint32_t, std::string>;
  EXPECT_EQ(text_err<Pair>(R"([1])"), "invalid length 1, expected a tuple of size 2 at line 1 column 3");
  EXPECT_EQ(text_err<Pair>(R"({})"), "invalid type: map, expected a tuple of size 2 at line 1 column 1");
  EXPECT_EQ(tree_err<Pair>(R"([1,"a",2])"), "invalid length 3, expected fewer elements in array");
}

TEST(Records, PresenceKindsInBothForms) {
  struct Case {
    std::string text, want;
  };
  const Case cases[] = {
      // Object form: optional and defaulted members may be absent; null is absent for the optional one.
      {R"({"a":1})", "ok"},
      {R"({"a":1,"b":null})", "ok"},
      {R"({"b":"x"})", "missing field `a` at line 1 column 9"},
      {R"({"a":1,"c":null})", "invalid type: null, expected i32 at line 1 column 15"},
      {R"({"a":null})", "invalid type: null, expected u32 at line 1 column 9"},
      // Array form: the optional member without a default must hold its place.
      {"[]", "invalid length 0, expected struct Mixed with 3 elements at line 1 column 2"},
      {"[1]", "invalid length 1, expected struct Mixed with 3 elements at line 1 column 3"},
      {"[1,null]", "ok"},
      {R"([1,"x",7])", "ok"},
      {R"([1,"x",7,8])", "trailing characters at line 1 column 10"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_err<Mixed>(c.text), c.want) << c.text;
  auto m = json::read_text<Mixed>("[1,null]");
  EXPECT_EQ(m->c, 5);
  EXPECT_FALSE(m->b);
  EXPECT_EQ(text_err<LateRequired>("[]"), "invalid length 1, expected struct LateRequired with 2 elements at line 1 column 2");
  EXPECT_EQ(json::read_text<LateRequired>("[3,4]")->x, 3u);
  EXPECT_EQ(json::read_text<LateRequired>(R"({"y":4})")->x, 9u);
}

TEST(Records, KeysDuplicatesAndMissing) {
  // Unknown keys are skipped whatever they hold; still well-formed JSON.
  EXPECT_EQ(text_err<Viewport>(R"({"startrow":9,"startRow":1,"startCol":2,"endRow":3,"endCol":4})"), "ok");
  EXPECT_EQ(text_err<Viewport>(R"({"zz":[1,}})"), "expected value at line 1 column 10");
  EXPECT_EQ(text_err<Viewport>(R"({"zz":[1,]})"), "trailing comma at line 1 column 10");
  // The repeat fails at its key, before its value, even when equal.
  EXPECT_EQ(text_err<Viewport>(R"({"startRow":1,"startRow":1})"), "duplicate field `startRow` at line 1 column 24");
  EXPECT_EQ(text_err<Viewport>(R"({"startRow":null,"startRow":1})"),
            "invalid type: null, expected u32 at line 1 column 16");
  EXPECT_EQ(tree_err<Viewport>(R"({"startRow":1,"startRow":1})"), "duplicate field `startRow`");
  // Only the first absent required key, in declaration order, after the brace.
  EXPECT_EQ(text_err<Viewport>(R"({"endRow":1})"), "missing field `startRow` at line 1 column 12");
  EXPECT_EQ(text_err<Viewport>(R"({"startRow":1,"endRow":1})"), "missing field `startCol` at line 1 column 25");
  EXPECT_EQ(text_err<Viewport>("{\n}"), "missing field `startRow` at line 2 column 1");
  // Aliases read; the canonical name is written.
  auto e = json::read_text<Everything>(R"({"label":"x"})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "x");
  EXPECT_EQ(text_err<Everything>(R"({"label":"x","name":"y"})"), "duplicate field `name` at line 1 column 19");
}

TEST(Records, IntegerWidthsAndFloats) {
  struct Case {
    std::string text, want;
  };
  const Case cases[] = {
      {R"({"signed32":3000000000})", "invalid value: integer `3000000000`, expected i32 at line 1 column 22"},
      {R"({"signed32":-2147483648})", "ok"},
      {R"({"signed32":-2147483649})", "invalid value: integer `-2147483649`, expected i32 at line 1 column 23"},
      {R"({"signed32":1.5})", "invalid type: floating point `1.5`, expected i32 at line 1 column 15"},
      {R"({"signed32":1e3})", "invalid type: floating point `1000.0`, expected i32 at line 1 column 15"},
      {R"({"small":256})", "invalid value: integer `256`, expected u8 at line 1 column 12"},
      {R"({"small":-1})", "invalid value: integer `-1`, expected u8 at line 1 column 11"},
      {R"({"count":-1})", "invalid value: integer `-1`, expected usize at line 1 column 11"},
      {R"({"count":18446744073709551615})", "ok"},
      {R"({"count":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e+19`, expected usize at line 1 column 29"},
      {R"({"big":-9223372036854775808})", "ok"},
      {R"({"big":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 26"},
      {R"({"list":[1,70000]})", "invalid value: integer `70000`, expected i16 at line 1 column 16"},
      {R"({"ratio":3})", "ok"},
      {R"({"ratio":"3"})", R"(invalid type: string "3", expected f64 at line 1 column 12)"},
      {R"({"flag":1})", "invalid type: integer `1`, expected a boolean at line 1 column 9"},
      {R"({"name":["a"]})", "invalid type: sequence, expected a string at line 1 column 9"},
      {R"({"list":{}})", "invalid type: map, expected a sequence at line 1 column 9"},
      {R"({"view":[1,"x"]})", R"(invalid type: string "x", expected u32 at line 1 column 14)"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_err<Everything>(c.text), c.want) << c.text;
  EXPECT_EQ(json::read_text<Everything>(R"({"ratio":3})")->ratio, 3.0);
  EXPECT_EQ(tree_err<Everything>(R"({"signed32":3000000000})"), "invalid value: integer `3000000000`, expected i32");
}

TEST(Records, NestedFaultsNameTheNestedRecord) {
  EXPECT_EQ(text_err<Everything>(R"({"view":{"startRow":1}})"), "missing field `startCol` at line 1 column 22");
  EXPECT_EQ(text_err<Everything>(R"({"view":"v"})"), R"(invalid type: string "v", expected struct Viewport at line 1 column 11)");
  EXPECT_EQ(text_err<std::vector<Viewport>>(R"([[1,2,3,4],[1]])"),
            "invalid length 1, expected struct Viewport with 4 elements at line 1 column 14");
}

TEST(Records, DepthLimitCountsSkippedAndNestedValues) {
  auto nest = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  // The record is level 1; its unknown member's value opens the rest.
  EXPECT_EQ(text_err<Viewport>(R"({"x":)" + nest(126) + R"(,"startRow":1,"startCol":2,"endRow":3,"endCol":4})"), "ok");
  EXPECT_EQ(text_err<Viewport>(R"({"x":)" + nest(127) + "}"), "recursion limit exceeded at line 1 column 132");
  EXPECT_EQ(text_err<Everything>(R"({"extra":)" + nest(127) + "}"), "recursion limit exceeded at line 1 column 136");
  EXPECT_EQ(text_err<json::Value>(nest(127)), "ok");
}

TEST(Enums, NamesAndObjectForms) {
  struct Case {
    std::string text, text_want, tree_want;
  };
  const Case cases[] = {
      {R"("asc")", "ok", "ok"},
      {R"({"desc":null})", "ok", "ok"},
      {R"("Asc")", "unknown variant `Asc`, expected `asc` or `desc` at line 1 column 5", "unknown variant `Asc`, expected `asc` or `desc`"},
      {R"("asc ")", "unknown variant `asc `, expected `asc` or `desc` at line 1 column 6", "unknown variant `asc `, expected `asc` or `desc`"},
      {R"({"asc":1})", "invalid type: integer `1`, expected unit at line 1 column 8", "invalid type: integer `1`, expected unit variant"},
      // Buffered content also takes an empty object as the unit value.
      {R"({"asc":{}})", "invalid type: map, expected unit at line 1 column 8", "ok"},
      {R"({"asc":null,"b":1})", "expected value at line 1 column 12", "invalid value: map, expected map with a single key"},
      {R"({})", "expected value at line 1 column 2", "invalid value: map, expected map with a single key"},
      {"5", "expected value at line 1 column 1", "invalid type: integer `5`, expected string or map"},
      {"null", "expected value at line 1 column 1", "invalid type: null, expected string or map"},
      {R"({"asc" null})", "expected `:` at line 1 column 8", ""},
      {R"({"asc":null)", "EOF while parsing an object at line 1 column 11", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_err<SortOrder>(c.text), c.text_want) << c.text;
    if (!c.tree_want.empty()) {
      EXPECT_EQ(tree_err<SortOrder>(c.text), c.tree_want) << c.text;
    }
  }
  EXPECT_EQ(*json::read_text<SortOrder>(R"({"desc":null})"), SortOrder::Desc);
  EXPECT_EQ(text_err<Only>(R"("two")"), "unknown variant `two`, expected `one` at line 1 column 5");
  EXPECT_EQ(text_err<DateGrouping>(R"("decade")"),
            "unknown variant `decade`, expected one of `year`, `quarter`, `month`, `week`, `day`, `hour`, `minute`, "
            "`second` at line 1 column 8");
  EXPECT_EQ(text_err<std::optional<SortOrder>>("null"), "ok");
}

// A field that takes the name string only.
struct NameOnly {
  SortOrder order = SortOrder::Asc;
};
const json::RecordSpec<NameOnly>& json_spec(json::Tag<NameOnly>) {
  static const json::RecordSpec<NameOnly> spec(
      "NameOnly", {json::field("order", &NameOnly::order).codec(json::enum_name_codec<SortOrder>())});
  return spec;
}

TEST(Enums, NameOnlyFields) {
  EXPECT_EQ(text_err<NameOnly>(R"({"order":"desc"})"), "ok");
  EXPECT_EQ(text_err<NameOnly>(R"({"order":null})"), "invalid type: null, expected variant identifier at line 1 column 13");
  EXPECT_EQ(text_err<NameOnly>(R"({"order":{"asc":null}})"), "invalid type: map, expected variant identifier at line 1 column 10");
  EXPECT_EQ(text_err<NameOnly>(R"({"order":"up"})"), "unknown variant `up`, expected `asc` or `desc` at line 1 column 13");
  EXPECT_EQ(json::to_json(*json::read_text<NameOnly>(R"(["desc"])")), R"({"order":"desc"})");
}

TEST(Unions, ExternallyTagged) {
  struct Case {
    std::string text, want;
  };
  const Case cases[] = {
      {R"({"InsertRows":{"sheet_id":"s","at":1,"count":2}})", "ok"},
      {R"({"InsertRows":["s",1,2]})", "ok"},
      {R"({"RemapPositions":[[1,2]]})", "ok"},
      {R"("Recalc")", "ok"},
      {R"({"Recalc":null})", "ok"},
      {R"("InsertRows")", "invalid type: unit variant, expected struct variant at line 1 column 12"},
      {R"({"InsertRows":["s",1]})", "invalid length 2, expected struct variant StructureChange::InsertRows with 3 elements at line 1 column 21"},
      {R"({"RemapPositions":[]})", "invalid length 0, expected struct variant StructureChange::RemapPositions with 1 element at line 1 column 20"},
      {R"({"Insert":{}})", "unknown variant `Insert`, expected one of `InsertRows`, `RemapPositions`, `Recalc` at line 1 column 9"},
      {R"({"Recalc":null,"x":1})", "expected value at line 1 column 15"},
      {"[1]", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_err<StructureChange>(c.text), c.want) << c.text;
  EXPECT_EQ(tree_err<StructureChange>("[1]"), "invalid type: sequence, expected string or map");
  EXPECT_EQ(tree_err<StructureChange>(R"({"Recalc":null,"x":1})"), "invalid value: map, expected map with a single key");
  auto v = json::read_text<StructureChange>(R"({"InsertRows":["s",1,2]})");
  ASSERT_TRUE(v);
  EXPECT_EQ(std::get<InsertRows>(*v).count, 2u);
}

// Externally tagged with a carried number (a newtype variant).
struct Minimize {};
struct Maximize {};
struct Objective : std::variant<double, Minimize, Maximize> {
  using variant::variant;
};
const json::UnionSpec<Objective>& json_spec(json::Tag<Objective>) {
  static const json::UnionSpec<Objective> spec("Objective", json::external_tag,
                                               {json::variant<double>("Target"), json::unit<Minimize>("Minimize"),
                                                json::unit<Maximize>("Maximize")});
  return spec;
}

TEST(Unions, NewtypeVariantCarriesAValue) {
  EXPECT_EQ(std::get<double>(*json::read_text<Objective>(R"({"Target":5})")), 5.0);
  EXPECT_EQ(text_err<Objective>(R"("Target")"), "invalid type: unit variant, expected newtype variant at line 1 column 8");
  EXPECT_EQ(text_err<Objective>(R"({"Target":"5"})"), R"(invalid type: string "5", expected f64 at line 1 column 13)");
  EXPECT_EQ(text_err<Objective>(R"({"Minimize":1})"), "invalid type: integer `1`, expected unit at line 1 column 13");
  EXPECT_EQ(text_err<Objective>(R"({"Target":5,"x":1})"), "expected value at line 1 column 12");
  EXPECT_EQ(text_err<Objective>(R"("Maximize")"), "ok");
  EXPECT_EQ(json::to_json(Objective{2.5}), R"({"Target":2.5})");
  EXPECT_EQ(json::to_json(Objective{Maximize{}}), R"("Maximize")");
}

TEST(Unions, InternallyTaggedBuffersTheObject) {
  struct Case {
    std::string text, want;
  };
  const Case cases[] = {
      {R"({"id":"r","priority":1,"period":"day","type":"timePeriod"})", "ok"},
      {R"(["timePeriod","r",1,false,"day"])", "ok"},
      {R"(["timePeriod","r",1])", "invalid length 3, expected struct variant CFRule::TimePeriod with 4 elements at line 1 column 20"},
      {R"({"type":"none"})", "ok"},
      {R"({"id":"r"})", "missing field `type` at line 1 column 10"},
      {R"({"type":"timePeriod","id":"r","priority":1})", "missing field `period` at line 1 column 43"},
      {R"({"type":"TimePeriod"})", "unknown variant `TimePeriod`, expected one of `timePeriod`, `containsBlanks`, `none` at line 1 column 21"},
      {R"({"type":1})", "invalid type: integer `1`, expected variant identifier at line 1 column 10"},
      {R"({"type":"none","type":"none"})", "duplicate field `type` at line 1 column 29"},
      {R"({"type":"containsBlanks","id":"a","id":"b"})", "duplicate field `id` at line 1 column 43"},
      {R"({"type":"timePeriod","id":"r","priority":1,"period":"Day"})",
       "unknown variant `Day`, expected one of `year`, `quarter`, `month`, `week`, `day`, `hour`, `minute`, `second` at line 1 column 58"},
      {R"({"type":"timePeriod","id":"r","priority":1,"period":{"day":{}}})", "ok"},
      {R"(["timePeriod","r",1,false,"day",5])", "invalid length 5, expected 4 elements in sequence at line 1 column 34"},
      {R"("none")", R"(invalid type: string "none", expected internally tagged enum CFRule at line 1 column 6)"},
      {R"({"type":"none")", "EOF while parsing an object at line 1 column 14"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_err<CFRule>(c.text), c.want) << c.text;
  EXPECT_EQ(tree_err<CFRule>(R"({"id":"r"})"), "missing field `type`");
  auto r = json::read_text<CFRule>(R"({"id":"r","priority":2,"period":"week","type":"timePeriod"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(std::get<TimePeriod>(*r).period, DateGrouping::Week);
}

TEST(Unions, UntaggedAndFlatten) {
  EXPECT_EQ(text_err<AxisBound>("1.5"), "ok");
  EXPECT_EQ(text_err<AxisBound>(R"("same")"), "ok");
  EXPECT_EQ(text_err<AxisBound>(R"("other")"), "data did not match any variant of untagged enum AxisBound at line 1 column 7");
  EXPECT_EQ(tree_err<AxisBound>("true"), "data did not match any variant of untagged enum AxisBound");
  EXPECT_EQ(std::get<BoundWord>(*json::read_text<AxisBound>(R"("same")")), BoundWord::Same);

  auto p = json::read_text<Placement>(R"({"type":"containsBlanks","fieldId":"f","id":"r"})");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->field_id, "f");
  EXPECT_EQ(std::get<Blanks>(p->rule).id, "r");
  EXPECT_EQ(json::to_json(*p), R"({"fieldId":"f","type":"containsBlanks","id":"r"})");
  EXPECT_EQ(text_err<Placement>(R"({"fieldId":"f","id":"r"})"), "missing field `type` at line 1 column 24");
  EXPECT_EQ(text_err<Placement>(R"({"fieldId":"f","fieldId":"g"})"), "duplicate field `fieldId` at line 1 column 24");
  EXPECT_EQ(text_err<Placement>(R"(["f"])"), "invalid type: sequence, expected struct Placement at line 1 column 1");
}

TEST(Records, TextCodecUsesTheMembersParser) {
  auto r = json::read_text<SheetRef>(R"({"sheetId":"67e55044-10b1-426f-9247-bb680e5fe0c8"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(json::to_json(*r), R"({"sheetId":"67e5504410b1426f9247bb680e5fe0c8"})");
  const std::string bad = text_err<SheetRef>(R"({"sheetId":"xyz"})");
  EXPECT_EQ(bad, base::parse_uuid("xyz").error() + " at line 1 column 16");
  EXPECT_EQ(text_err<SheetRef>(R"({"sheetId":7})"), "invalid type: integer `7`, expected a string at line 1 column 12");
}

TEST(Records, MapsByTextAndIntegerKeys) {
  using ByName = std::map<std::string, std::uint32_t>;
  using ByRow = std::map<std::uint32_t, std::string>;
  auto m = json::read_text<ByName>(R"({"b":2,"a":1,"b":3})");
  ASSERT_TRUE(m);
  EXPECT_EQ(json::to_json(*m), R"({"a":1,"b":3})");
  EXPECT_EQ(text_err<ByName>(R"({"a":-1})"), "invalid value: integer `-1`, expected u32 at line 1 column 7");
  EXPECT_EQ(text_err<ByName>("[]"), "invalid type: sequence, expected a map at line 1 column 1");
  auto rows = json::read_text<ByRow>(R"({"10":"x","2":"y"})");
  ASSERT_TRUE(rows);
  EXPECT_EQ(json::to_json(*rows), R"({"2":"y","10":"x"})");
  for (std::string bad : {R"({"x":"a"})", R"({"-1":"a"})", R"({"1.5":"a"})", R"({"4294967296":"a"})", R"({" 1":"a"})"})
    EXPECT_EQ(text_err<ByRow>(bad).substr(0, 52), "invalid value: expected key to be a number in quotes") << bad;
  EXPECT_EQ(tree_err<ByRow>(R"({"x":"a"})"), "invalid value: expected key to be a number in quotes");
}

TEST(Writers, ProfilesRulesAndForms) {
  Everything e;
  e.name = "q\"";
  e.ratio = 1e16;
  e.list = {1, -2};
  e.span = {3, 4};
  e.order = SortOrder::Desc;
  e.change = InsertRows{"s", 1, 2};
  e.bound = BoundWord::Auto;
  e.extra = *json::parse_value(R"({"k":[1.0,null]})");
  const std::string base =
      R"({"flag":false,"small":0,"signed32":0,"count":0,"big":0,"ratio":1e+16,"name":"q\"","note":null,"list":[1,-2],)"
      R"("span":[3,4],"view":{"startRow":0,"startCol":0,"endRow":0,"endCol":0},"order":"desc",)"
      R"("change":{"InsertRows":{"sheet_id":"s","at":1,"count":2}},"bound":"auto","extra":{"k":[1.0,null]}})";
  EXPECT_EQ(json::to_json(e), base);
  e.tags = {"t"};
  e.pt = true;
  e.min = 3;
  e.note = "n";
  e.bound = 2.0;
  e.change = Recalc{};
  const std::string full =
      R"({"flag":false,"small":0,"signed32":0,"count":0,"big":0,"ratio":1e16,"name":"q\"","note":"n","list":[1,-2],)"
      R"("span":[3,4],"view":{"startRow":0,"startCol":0,"endRow":0,"endCol":0},"order":"desc",)"
      R"("change":"Recalc","bound":2.0,"extra":{"k":[1.0,null]},"tags":["t"],"pt":true,"min":3})";
  EXPECT_EQ(json::to_json(e, {}, json::ExponentForm::Bare), full);
  // The tree writer builds the same value; it reads back to the same record.
  const json::Value tree = json::to_tree(e);
  EXPECT_EQ(json::to_text(tree, json::ExponentForm::Bare), full);
  auto back = json::read_tree<Everything>(tree);
  ASSERT_TRUE(back);
  EXPECT_EQ(json::to_json(*back, {}, json::ExponentForm::Bare), full);

  // Absent optional members: left out, or null under the null profile.
  RecalcOptions o;
  EXPECT_EQ(json::to_json(o), R"({"force":false})");
  EXPECT_EQ(json::to_json(o, json::WriteProfile{.absent_as_null = true}), R"({"force":false,"limit":null})");
  CFRule rule = TimePeriod{"r", 1, true, DateGrouping::Day};
  EXPECT_EQ(json::to_json(rule), R"({"type":"timePeriod","id":"r","priority":1,"stop_if_true":true,"period":"day"})");
  EXPECT_EQ(json::to_json(CFRule{NoRule{}}), R"({"type":"none"})");
}

TEST(Arguments, HostMessagesWithProvidedFields) {
  EXPECT_EQ(json::read_argument_as<Viewport>(R"({"a":1})").error(),
            "missing field `startRow` at line 1 column 7. Provided fields: [a]");
  EXPECT_EQ(json::read_argument_as<Viewport>("{}").error(), "missing field `startRow` at line 1 column 2. No fields were provided");
  EXPECT_EQ(json::read_argument_as<std::vector<Viewport>>(R"([{"a":1}])").error(), "missing field `startRow` at line 1 column 8");
  EXPECT_EQ(json::read_argument_as<Viewport>(R"({"view":{"a":1},"q":2})").error(),
            "missing field `startRow` at line 1 column 22. Provided fields: [view, q]");
  EXPECT_EQ(json::read_argument_as<Viewport>("[1,2,3,4] x").error(), "trailing characters at line 1 column 11");
  EXPECT_EQ(json::read_argument_as<Viewport>("bad json").error(), "expected value at line 1 column 1");
  EXPECT_EQ(json::read_argument_as<Viewport>("not json").error(), "expected ident at line 1 column 2");
}

TEST(Catalogue, EveryRegisteredSpecIsSound) {
  const std::vector<json::CatalogueEntry> catalogue = {
      json::catalogue_entry<Viewport>(),       json::catalogue_entry<RecalcOptions>(),
      json::catalogue_entry<Mixed>(),          json::catalogue_entry<LateRequired>(),
      json::catalogue_entry<SortOrder>(),      json::catalogue_entry<Only>(),
      json::catalogue_entry<DateGrouping>(),   json::catalogue_entry<InsertRows>(),
      json::catalogue_entry<RemapPositions>(), json::catalogue_entry<StructureChange>(),
      json::catalogue_entry<TimePeriod>(),     json::catalogue_entry<Blanks>(),
      json::catalogue_entry<CFRule>(),         json::catalogue_entry<BoundWord>(),
      json::catalogue_entry<AxisBound>(),      json::catalogue_entry<Placement>(),
      json::catalogue_entry<Everything>(),     json::catalogue_entry<SheetRef>(),
      json::catalogue_entry<NameOnly>(),       json::catalogue_entry<Objective>(),
  };
  EXPECT_EQ(json::check_catalogue(catalogue), std::vector<std::string>{});
}

// A broken table is caught: a repeated key and a struct variant misnamed.
struct Broken {
  std::uint32_t a = 0, b = 0;
};
const json::RecordSpec<Broken>& json_spec(json::Tag<Broken>) {
  static const json::RecordSpec<Broken> spec("Broken", {json::field("a", &Broken::a), json::field("a", &Broken::b)});
  return spec;
}
struct Misnamed : std::variant<InsertRows> {
  using variant::variant;
};
const json::UnionSpec<Misnamed>& json_spec(json::Tag<Misnamed>) {
  static const json::UnionSpec<Misnamed> spec("Misnamed", json::external_tag, {json::variant<InsertRows>("InsertRows")});
  return spec;
}

TEST(Catalogue, ReportsBrokenTables) {
  const auto problems = json::check_catalogue({json::catalogue_entry<Broken>(), json::catalogue_entry<Misnamed>()});
  ASSERT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
  EXPECT_EQ(problems[0], "struct Broken: key used twice: a");
  EXPECT_NE(problems[2].find("Misnamed::InsertRows: its record is named struct variant StructureChange::InsertRows"),
            std::string::npos);
}

// Damaged texts: the tree parser and the skipper agree, and no reader crashes.
TEST(Robustness, DamagedTextsNeverCrash) {
  const std::string samples[] = {
      R"({"flag":true,"small":3,"name":"a\nb","note":null,"list":[1,2],"span":[1,2],"view":[1,2,3,4],"order":"asc",)"
      R"("change":{"InsertRows":["s",1,2]},"bound":"auto","extra":{"k":[1.5,"\u00e9"]},"tags":["t"]})",
      R"({"type":"timePeriod","id":"r","priority":1,"period":{"day":null}})",
      R"([{"type":"containsBlanks","fieldId":"f","id":"r"},["timePeriod","r",1,true,"week"]])",
  };
  const std::uint64_t seed = 20261217;
  std::uint64_t state = seed;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  const char alphabet[] = "{}[],:\"\\nulltruefalse-0123456789.eE \t\n";
  for (int round = 0; round < 3000; ++round) {
    std::string text = samples[next() % 3];
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = next() % text.size();
      switch (next() % 3) {
        case 0: text[at] = alphabet[next() % (sizeof alphabet - 1)]; break;
        case 1: text.erase(at, 1); break;
        default: text.resize(at); break;
      }
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round) + ": " + text);
    auto tree = json::parse_value(text, json::Duplicates::Keep);
    json::Cursor c(text);
    auto skipped = c.skip_value();
    if (skipped) skipped = c.finish();
    ASSERT_EQ(tree.has_value(), skipped.has_value());
    if (!tree) {
      ASSERT_EQ(tree.error().text(), skipped.error().text());
    }
    (void)json::read_text<Everything>(text);
    (void)json::read_text<CFRule>(text);
    (void)json::read_text<std::vector<Placement>>(text);
    if (tree) {
      (void)json::read_tree<Everything>(*tree);
      (void)json::read_tree<std::vector<CFRule>>(*tree);
      EXPECT_EQ(json::parse_value(json::to_text(*tree), json::Duplicates::Keep).value(), *tree);
    }
  }
}

namespace custom {

// A member that only a hand-written codec can read: a number given either as
// a JSON number or as its decimal text.
struct Loose {
  double v = 0;
};
struct HoldsLoose {
  Loose a;
};

std::expected<void, json::Error> read_loose(json::Source& src, void* out) {
  auto kind = src.peek();
  if (!kind) return std::unexpected(kind.error());
  auto& l = *static_cast<Loose*>(out);
  if (*kind == json::Kind::String) {
    auto s = src.read_string();
    if (!s) return std::unexpected(s.error());
    l.v = std::stod(std::string(*s));
    return {};
  }
  auto n = src.read_number();
  if (!n) return std::unexpected(n.error());
  l.v = n->as_double();
  return {};
}
void write_loose(json::Sink& sink, const void* in) { sink.number(static_cast<const Loose*>(in)->v); }

const json::Codec& loose_codec() {
  static const json::Codec c{.shape = json::Codec::Shape::Custom,
                             .custom_read = &read_loose,
                             .custom_write = &write_loose,
                             .custom_name = "a loose number"};
  return c;
}

const json::RecordSpec<HoldsLoose>& json_spec(json::Tag<HoldsLoose>) {
  static const json::RecordSpec<HoldsLoose> spec("HoldsLoose", {json::field("a", &HoldsLoose::a).codec(loose_codec())});
  return spec;
}

TEST(CustomCodec, ReadsEveryFormAndWrites) {
  auto from_text = json::read_argument_as<HoldsLoose>(R"({"a":"2.5"})");
  ASSERT_TRUE(from_text) << from_text.error();
  EXPECT_EQ(from_text->a.v, 2.5);
  auto from_number = json::read_argument_as<HoldsLoose>(R"({"a":4})");
  ASSERT_TRUE(from_number);
  EXPECT_EQ(from_number->a.v, 4);
  EXPECT_EQ(json::to_json(*from_number), R"({"a":4.0})");
  auto bad = json::read_argument_as<HoldsLoose>(R"({"a":true})");
  EXPECT_FALSE(bad);
}

}  // namespace custom

namespace order {

// Keys in and out of declaration order, and a spec whose alias is another
// field's name: the first field that a key names wins, as without the hint.
struct Pair {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
};
const json::RecordSpec<Pair>& json_spec(json::Tag<Pair>) {
  static const json::RecordSpec<Pair> spec("Pair", {
                                                       json::field("a", &Pair::a).defaults().alias("b"),
                                                       json::field("b", &Pair::b).defaults(),
                                                   });
  return spec;
}

TEST(RecordKeys, AnyOrderAndFirstFieldWins) {
  struct Case {
    std::string text;
    std::string result;  // the record written back, or the error
  };
  const Case cases[] = {
      {R"({"b":2,"a":1})", R"(duplicate field `a` at line 1 column 10)"},
      {R"({"a":1,"b":2})", R"(duplicate field `a` at line 1 column 10)"},
      {R"({"b":2})", R"({"a":2,"b":0})"},
      {R"({"a":5})", R"({"a":5,"b":0})"},
  };
  for (const auto& c : cases) {
    auto v = json::read_text<Pair>(c.text);
    EXPECT_EQ(v ? json::to_json(*v) : v.error().text(), c.result) << c.text;
  }
  const std::vector<std::string> problems = json::check_catalogue({json::catalogue_entry<Pair>()});
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0], "struct Pair: key used twice: b");

  const std::vector<std::pair<std::string, std::string>> others = {
      {R"({"endCol":4,"startRow":1,"endRow":3,"startCol":2})", "ok"},
      {R"({"startRow":1,"startCol":2,"startRow":2})", "duplicate field `startRow` at line 1 column 37"},
      {R"({"flag":true,"label":"x","small":1,"name":"y"})", "duplicate field `name` at line 1 column 41"},
  };
  for (const auto& [text, want] : others) {
    auto outcome = [](const auto& v) { return v ? std::string("ok") : v.error().text(); };
    EXPECT_EQ(text.find("flag") != std::string::npos ? outcome(json::read_text<toy::Everything>(text))
                                                     : outcome(json::read_text<toy::Viewport>(text)),
              want)
        << text;
  }
}

TEST(RecordKeys, SameKeyEveryLength) {
  const std::string text = "abcdefghijklmnopqrstu";
  for (std::size_t n = 0; n <= 20; ++n) {
    const std::string k = text.substr(0, n);
    EXPECT_TRUE(json::RecordSpecBase::same_key(k, std::string(k))) << n;
    if (n == 0) continue;
    std::string first = k, last = k;
    first.front() = 'Z';
    last.back() = 'Z';
    EXPECT_FALSE(json::RecordSpecBase::same_key(k, first)) << n;
    EXPECT_FALSE(json::RecordSpecBase::same_key(k, last)) << n;
    EXPECT_FALSE(json::RecordSpecBase::same_key(k, k + "a")) << n;
  }
}

}  // namespace order
