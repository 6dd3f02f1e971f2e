// Syntax messages and places of the cursor, number forms, the value tree,
// the writers and whole-argument reading.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/argument.h"
#include "json/cursor.h"
#include "json/value.h"
#include "json/writer.h"

using namespace json;

namespace {
std::string parse_error(std::string_view text) {
  auto v = parse_value(text);
  return v ? std::string("ok") : v.error().text();
}
std::string skip_error(std::string_view text) {
  Cursor c(text);
  auto r = c.skip_value();
  if (r) r = c.finish();
  return r ? std::string("ok") : r.error().text();
}
}  // namespace

// Column = bytes from the line start up to and including the byte where the
// fault was seen; the end of the text counts its bytes.
TEST(Cursor, SyntaxMessagesWithPlaces) {
  struct Case {
    std::string text, want;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"abc", "expected value at line 1 column 1"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
      {R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"tru e", "expected ident at line 1 column 4"},
      {"[fals]", "expected ident at line 1 column 6"},
      {"[x]", "expected value at line 1 column 2"},
      {R"("a\qb")", "invalid escape at line 1 column 4"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"[1.e]", "invalid number at line 1 column 4"},
      {"[1e]", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"[-1e400]", "number out of range at line 1 column 7"},
      {R"("\uD800")", "lone leading surrogate in hex escape at line 1 column 7"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {R"("\uDC00")", "invalid unicode code point at line 1 column 7"},
      {R"("\u12")", "unexpected end of hex escape at line 1 column 6"},
      {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
      {R"("\u12)" "3", "EOF while parsing a string at line 1 column 6"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\xff\"", "invalid unicode code point at line 1 column 3"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"  {}  \n", "ok"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"[\n1,\n  x]", "expected value at line 3 column 3"},
      {"[1,\n", "EOF while parsing a value at line 2 column 0"},
      {R"(["\u00e9\ud83d\ude00\/"])", "ok"},
      {"-0", "ok"},
      {"1e-400", "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_error(c.text), c.want) << c.text;
    // Skipping checks the text exactly as strictly.
    EXPECT_EQ(skip_error(c.text), c.want) << "skip: " << c.text;
  }
}

TEST(Cursor, DepthLimitIs127LevelsSkippedValuesIncluded) {
  auto nest = [](int n, char open, char close) { return std::string(n, open) + std::string(n, close); };
  EXPECT_EQ(parse_error(nest(127, '[', ']')), "ok");
  EXPECT_EQ(parse_error(nest(128, '[', ']')), "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(skip_error(nest(127, '[', ']')), "ok");
  EXPECT_EQ(skip_error(nest(128, '[', ']')), "recursion limit exceeded at line 1 column 128");
  std::string objects;
  for (int i = 0; i < 128; ++i) objects += R"({"a":)";
  EXPECT_EQ(parse_error(objects), "recursion limit exceeded at line 1 column 636");
  // Deep text far past the limit fails cleanly, with no recursion to blow.
  EXPECT_EQ(parse_error(std::string(1'000'000, '[')), "recursion limit exceeded at line 1 column 128");
}

TEST(Cursor, NumbersByLexicalForm) {
  struct Case {
    std::string text;
    Number::Form form;
    std::string found;
  };
  const Case cases[] = {
      {"0", Number::Form::UInt, "integer `0`"},
      {"-0", Number::Form::UInt, "integer `0`"},
      {"18446744073709551615", Number::Form::UInt, "integer `18446744073709551615`"},
      {"-9223372036854775808", Number::Form::Int, "integer `-9223372036854775808`"},
      {"18446744073709551616", Number::Form::Float, "floating point `1.8446744073709552e+19`"},
      {"-9223372036854775809", Number::Form::Float, "floating point `-9.223372036854776e+18`"},
      {"3000000000", Number::Form::UInt, "integer `3000000000`"},
      {"1.5", Number::Form::Float, "floating point `1.5`"},
      {"1.0", Number::Form::Float, "floating point `1.0`"},
      {"1e2", Number::Form::Float, "floating point `100.0`"},
      {"-2E-3", Number::Form::Float, "floating point `-0.002`"},
  };
  for (const auto& c : cases) {
    Cursor cur(c.text);
    auto n = cur.read_number();
    ASSERT_TRUE(n) << c.text;
    EXPECT_EQ(n->form, c.form) << c.text;
    EXPECT_EQ(n->found(), c.found) << c.text;
  }
}

TEST(Cursor, PullsTokensWithEscapesResolved) {
  Cursor c(R"( {"k\"ey": [true, null, "a\nb\u00e9", -7, 2.5], "z": {}} )");
  ASSERT_TRUE(c.begin_object());
  auto key = c.next_key();
  ASSERT_TRUE(key && *key);
  EXPECT_EQ(**key, "k\"ey");
  ASSERT_TRUE(c.begin_array());
  ASSERT_TRUE(*c.next_element());
  EXPECT_EQ(*c.read_bool(), true);
  ASSERT_TRUE(*c.next_element());
  EXPECT_EQ(*c.peek(), Kind::Null);
  ASSERT_TRUE(c.read_null());
  ASSERT_TRUE(*c.next_element());
  EXPECT_EQ(*c.read_string(), "a\nb\xc3\xa9");
  ASSERT_TRUE(*c.next_element());
  EXPECT_EQ(c.read_number()->i, -7);
  ASSERT_TRUE(*c.next_element());
  EXPECT_EQ(c.read_number()->d, 2.5);
  EXPECT_FALSE(*c.next_element());
  key = c.next_key();
  ASSERT_TRUE(key && *key);
  EXPECT_EQ(**key, "z");
  ASSERT_TRUE(c.skip_value());
  key = c.next_key();
  ASSERT_TRUE(key);
  EXPECT_FALSE(*key);
  EXPECT_TRUE(c.finish());
}

TEST(Writer, ShortestRoundTripDoubles) {
  struct Case {
    double value;
    std::string plus, bare;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {3.0, "3.0", "3.0"},
      {11.0, "11.0", "11.0"},
      {0.0, "0.0", "0.0"},
      {-0.0, "-0.0", "-0.0"},
      {0.1, "0.1", "0.1"},
      {0.001, "0.001", "0.001"},
      {-12345.678, "-12345.678", "-12345.678"},
      {1e15, "1000000000000000.0", "1000000000000000.0"},
      {9007199254740993.0, "9007199254740992.0", "9007199254740992.0"},
      {1e16, "1e+16", "1e16"},
      {1.2345678901234568e17, "1.2345678901234568e+17", "1.2345678901234568e17"},
      {1e21, "1e+21", "1e21"},
      {0.00001, "0.00001", "0.00001"},
      {0.000015, "0.000015", "0.000015"},
      {1e-6, "1e-6", "1e-6"},
      {1.5e-7, "1.5e-7", "1.5e-7"},
      {5e-324, "5e-324", "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308", "1.7976931348623157e308"},
      {std::nan(""), "null", "null"},
      {inf, "null", "null"},
      {-inf, "null", "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_double(c.value, ExponentForm::Plus), c.plus) << c.plus;
    EXPECT_EQ(format_double(c.value, ExponentForm::Bare), c.bare) << c.bare;
    if (std::isfinite(c.value)) {
      auto back = parse_value(c.plus);
      ASSERT_TRUE(back) << c.plus;
      EXPECT_EQ(back->as_double(), c.value) << c.plus;
    }
  }
}

TEST(Writer, Escaping) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"a\"b", R"("a\"b")"},
      {"back\\slash", R"("back\\slash")"},
      {"\n\t\r\b\f", R"("\n\t\r\b\f")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"/ \x7f \xc3\xa9 \xf0\x9f\x98\x80", "\"/ \x7f \xc3\xa9 \xf0\x9f\x98\x80\""},
  };
  for (const auto& c : cases) {
    std::string out;
    append_escaped(out, c.in);
    EXPECT_EQ(out, c.out);
    Cursor back(out);
    EXPECT_EQ(*back.read_string(), c.in);
  }
}

TEST(Writer, TextAndTreeWritersAgree) {
  auto emit = [](Sink& s) {
    s.begin_object();
    s.key("n");
    s.number(3.0);
    s.key("big");
    s.number(1e16);
    s.key("bad");
    s.number(std::nan(""));
    s.key("i");
    s.integer(-4);
    s.key("list");
    s.begin_array();
    s.boolean(true);
    s.null();
    s.string("x\ny");
    s.begin_object();
    s.end_object();
    s.end_array();
    s.key("n");
    s.uinteger(7);
    s.end_object();
  };
  std::string text;
  TextWriter tw(text);
  emit(tw);
  EXPECT_EQ(text, R"({"n":3.0,"big":1e+16,"bad":null,"i":-4,"list":[true,null,"x\ny",{}],"n":7})");
  TreeWriter tree;
  emit(tree);
  // The tree replaces a repeated key at its first position.
  EXPECT_EQ(to_text(tree.take(), ExponentForm::Bare), R"({"n":7,"big":1e16,"bad":null,"i":-4,"list":[true,null,"x\ny",{}]})");
}

TEST(Value, DuplicateKeyModesAndOrder) {
  const std::string text = R"({"b":1,"a":2,"b":3.0,"c":{"x":[1,"s"]}})";
  auto last = parse_value(text);
  ASSERT_TRUE(last);
  EXPECT_EQ(to_text(*last), R"({"b":3.0,"a":2,"c":{"x":[1,"s"]}})");
  auto keep = parse_value(text, Duplicates::Keep);
  ASSERT_TRUE(keep);
  EXPECT_EQ(to_text(*keep), text);
  // Large objects take the hashed path.
  std::string big = "{";
  for (int i = 0; i < 40; ++i) big += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  big += R"("k3":"again"})";
  auto v = parse_value(big);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->members().size(), 40u);
  EXPECT_EQ(v->members()[3].value.as_string(), "again");
  EXPECT_EQ(v->find("k39")->as_uint(), 39u);
}

TEST(Value, LongKeysCopiesAndGrowth) {
  const std::string long_key(40, 'k');
  auto v = parse_value("{\"" + long_key + "\":1,\"short\":[],\"" + long_key + "\":{\"identityFormula\":2}}");
  ASSERT_TRUE(v);
  ASSERT_EQ(v->size(), 2u);
  EXPECT_EQ(v->members()[0].key.view(), long_key);
  Value copy = *v;
  EXPECT_EQ(copy, *v);
  EXPECT_EQ(to_text(copy), "{\"" + long_key + "\":{\"identityFormula\":2},\"short\":[]}");
  Value list = Value::array();
  for (int i = 0; i < 100; ++i) list.push_back(Value::integer(i));
  Value& inner = list.push_back(Value::object());
  inner.insert(long_key, Value::string("x"));
  inner.append(long_key, Value::boolean(true));
  EXPECT_EQ(list.size(), 101u);
  EXPECT_EQ(list.items()[99].as_uint(), 99u);
  EXPECT_EQ(to_text(list.items()[100]), "{\"" + long_key + "\":\"x\",\"" + long_key + "\":true}");
  list = std::move(list.items()[100]);  // a value taken out of itself
  EXPECT_TRUE(list.is_object());
}

TEST(Value, FoundTextsAndKinds) {
  auto v = parse_value(R"([null,true,-3,4,1.5,"q\"",[],{}])");
  ASSERT_TRUE(v);
  std::vector<std::string> found;
  for (const auto& item : v->items()) found.push_back(item.found());
  EXPECT_EQ(found, (std::vector<std::string>{"null", "boolean `true`", "integer `-3`", "integer `4`", "floating point `1.5`",
                                             R"(string "q\"")", "sequence", "map"}));
  EXPECT_TRUE(Value::number(std::numeric_limits<double>::infinity()).is_null());
}

TEST(Argument, ProvidedFieldsEnrichment) {
  const std::string missing = "missing field `b` at line 1 column 8";
  EXPECT_EQ(describe_missing_field_error(missing, R"({"a":1})"), missing + ". Provided fields: [a]");
  EXPECT_EQ(describe_missing_field_error(missing, R"({"z":1,"a":{"q":1},"z":2})"), missing + ". Provided fields: [z, a]");
  EXPECT_EQ(describe_missing_field_error(missing, "{}"), missing + ". No fields were provided");
  EXPECT_EQ(describe_missing_field_error(missing, R"([{"a":1}])"), missing);
  EXPECT_EQ(describe_missing_field_error(missing, R"({"a":1)"), missing);
  EXPECT_EQ(describe_missing_field_error("expected value at line 1 column 1", "{}"), "expected value at line 1 column 1");

  auto read_string = [](Cursor& c) -> std::expected<std::string, Error> {
    auto s = c.read_string();
    if (!s) return std::unexpected(s.error());
    return std::string(*s);
  };
  EXPECT_EQ(*read_argument<std::string>(R"( "x" )", read_string), "x");
  EXPECT_EQ(read_argument<std::string>(R"("x" "y")", read_string).error(), "trailing characters at line 1 column 5");
  EXPECT_EQ(read_argument<std::string>("7", read_string).error(), "invalid type: integer `7`, expected a string at line 1 column 1");
  EXPECT_EQ(read_argument<std::string>("", read_string).error(), "EOF while parsing a value at line 1 column 0");
  EXPECT_EQ(read_argument<std::string>("abc", read_string).error(), "expected value at line 1 column 1");
}

namespace {

// Repeated keys that share a length and first byte, empty keys and long
// integers: the same results whichever shortcut the parser takes.
TEST(Value, RepeatedKeysAndLongIntegers) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"ab":1,"ac":2,"ab":3})", R"({"ab":3,"ac":2})"},
      {R"({"":1,"a":2,"":3})", R"({"":3,"a":2})"},
      {R"({"A":1,"b":2,"A":[],"b":{}})", R"({"A":[],"b":{}})"},
      {R"({"x":{"":1},"y":{"":1}})", R"({"x":{"":1},"y":{"":1}})"},
      {"[99999999999999999999,-99999999999999999999,1844674407370955161,18446744073709551610]",
       "[1e+20,-1e+20,1844674407370955161,18446744073709551610]"},
  };
  for (const auto& [text, want] : cases) {
    auto v = parse_value(text);
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(to_text(*v), want) << text;
  }
  Key a("k"), b(std::move(a));
  EXPECT_EQ(a, Key());
  EXPECT_EQ(b, Key("k"));
  Key c(std::string(20, 'z'));
  c = Key("k");
  EXPECT_EQ(c, b);
  // Every key length around the inline limit keeps its bytes and compares by them.
  const std::string letters = "abcdefghijklmnopqrstu";
  for (std::size_t n = 0; n <= 20; ++n) {
    const std::string k = letters.substr(0, n);
    EXPECT_EQ(Key(k).view(), k);
    EXPECT_EQ(Key(k), Key(std::string_view(k)));
    if (n > 0) EXPECT_FALSE(Key(k) == Key(letters.substr(0, n - 1) + "z")) << n;
  }
}

}  // namespace
