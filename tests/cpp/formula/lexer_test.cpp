// Token recognisers: what each consumes and what it leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formula/function_names.h"
#include "formula/lexer.h"
#include "formula/references.h"

using namespace formula;

TEST(Lexer, NumberLiterals) {
  struct Case {
    const char* text;
    double value;
    const char* left;
  };
  const Case cases[] = {
      {"1.5e-3", 0.0015, ""}, {".5", 0.5, ""},     {"12", 12, ""},         {"1E10", 1e10, ""},
      {"1.", 1, "."},         {"1e+", 1, "e+"},     {"1e", 1, "e"},         {"2.5x", 2.5, "x"},
      {"18446744073709551616", 18446744073709551616.0, ""},
      {"18446744073709551615", 18446744073709551615.0, ""},
      {"0.1", 0.1, ""},       {"1e-400", 0, ""},   {"0e999", 0, ""},
  };
  for (const auto& c : cases) {
    Cursor cur(c.text);
    auto v = number_literal(cur);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
    EXPECT_EQ(cur.rest(), c.left) << c.text;
  }
  for (const char* inf : {"1e999", "123456789e400", "0.00001e1000"}) {
    Cursor cur(inf);
    auto v = number_literal(cur);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, std::numeric_limits<double>::infinity()) << inf;
  }
  for (const char* bad : {"-1", ".", "e5", "x"}) {
    Cursor cur(bad);
    EXPECT_FALSE(number_literal(cur)) << bad;
    EXPECT_EQ(cur.rest(), bad);
  }
}

TEST(Lexer, StringsErrorsBooleans) {
  Cursor s("\"a\"\"b\"rest");
  EXPECT_EQ(string_literal(s, '"'), "a\"b");
  EXPECT_EQ(s.rest(), "rest");
  Cursor open("\"abc");
  EXPECT_FALSE(string_literal(open, '"'));
  EXPECT_EQ(open.rest(), "\"abc");
  Cursor sheet("'It''s'!A1");
  EXPECT_EQ(string_literal(sheet, '\''), "It's");

  Cursor na("#n/a");
  EXPECT_EQ(error_literal(na), CellErrorKind::Na);
  Cursor nul("#NULL!x");
  EXPECT_EQ(error_literal(nul), CellErrorKind::Null);
  EXPECT_EQ(nul.rest(), "x");
  Cursor gd("#getting_data");
  EXPECT_EQ(error_literal(gd), CellErrorKind::GettingData);
  Cursor ref("#REF!A1:#REF!+1");
  EXPECT_EQ(error_literal(ref), CellErrorKind::Ref);
  EXPECT_EQ(ref.rest(), "+1");
  Cursor ref2("#REF!$B$2:C3:D");
  EXPECT_EQ(error_literal(ref2), CellErrorKind::Ref);
  EXPECT_EQ(ref2.rest(), "");
  Cursor ref3("#REF!:+");
  error_literal(ref3);
  EXPECT_EQ(ref3.rest(), ":+");
  Cursor unknown("#WHAT");
  EXPECT_FALSE(error_literal(unknown));

  for (const char* t : {"true", "TRUE", "True", "FALSE+1"}) {
    Cursor c(t);
    EXPECT_TRUE(boolean_literal(c)) << t;
  }
  for (const char* t : {"TRUEX", "TRUE1", "TRUE_", "TRUE(", "TRU"}) {
    Cursor c(t);
    EXPECT_FALSE(boolean_literal(c)) << t;
    EXPECT_EQ(c.rest(), t);
  }
}

TEST(Lexer, LettersDigitsNames) {
  auto col = [](const char* t) {
    Cursor c(t);
    return column_letters(c);
  };
  EXPECT_EQ(col("A"), 1u);
  EXPECT_EQ(col("z"), 26u);
  EXPECT_EQ(col("AA"), 27u);
  EXPECT_EQ(col("XFD"), 16384u);
  EXPECT_EQ(col("XFE"), 16385u);
  EXPECT_EQ(col("MWLQKWU"), 4294967295u);  // the largest 32-bit value
  EXPECT_FALSE(col("MWLQKWV"));
  EXPECT_FALSE(col("1"));

  Cursor r("4294967295x");
  EXPECT_EQ(row_digits(r), 4294967295u);
  Cursor big("4294967296");
  EXPECT_FALSE(row_digits(big));
  EXPECT_EQ(big.rest(), "4294967296");

  Cursor name("_x.y1+2");
  EXPECT_EQ(name_token(name), "_x.y1");
  Cursor back("\\a");
  EXPECT_EQ(name_token(back), "\\a");
  Cursor digit("1a");
  EXPECT_FALSE(name_token(digit));
}

TEST(Lexer, ArrayElements) {
  for (const char* ok : {"-1", "+2", " 3", "\"x\"", "#DIV/0!", "true", ".5"}) {
    Cursor c(ok);
    EXPECT_TRUE(array_element(c)) << ok;
  }
  for (const char* bad : {"- 1", "A1", "SUM(1)", "{1}", "x"}) {
    Cursor c(bad);
    EXPECT_FALSE(array_element(c)) << bad;
    EXPECT_EQ(c.rest(), bad);
  }
}

TEST(Names, SheetNameQuoting) {
  for (const char* plain : {"Sheet1", "_x", "a_1"}) EXPECT_FALSE(sheet_name_needs_quotes(plain)) << plain;
  for (const char* quoted : {"1Sheet", "My Sheet", "Données", "a-b", "", "a.b"})
    EXPECT_TRUE(sheet_name_needs_quotes(quoted)) << quoted;
}

TEST(Names, FunctionInterning) {
  auto names = interned_function_names();
  EXPECT_EQ(names.size(), 148u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (auto n : names) {
    auto interned = intern_function_name(n);
    EXPECT_TRUE(interned.is_static());
    EXPECT_EQ(interned.view().data(), n.data());  // the table's own text
  }
  auto v = intern_function_name("vlookup");
  EXPECT_TRUE(v.is_static());
  EXPECT_EQ(v, "VLOOKUP");
  auto e = intern_function_name("error.type");
  EXPECT_EQ(e, "ERROR.TYPE");
  auto mine = intern_function_name("myfunc");
  EXPECT_FALSE(mine.is_static());
  EXPECT_EQ(mine, "MYFUNC");
  EXPECT_EQ(intern_function_name("Straße"), "STRAßE");
  EXPECT_FALSE(intern_function_name("SUMX").is_static());
  EXPECT_FALSE(intern_function_name("").is_static());
}
