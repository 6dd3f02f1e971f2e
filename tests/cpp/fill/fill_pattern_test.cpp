#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "fill/fill_pattern.h"
#include "values/dates.h"

namespace fill {
namespace {

using values::CellValue;
using Item = std::variant<double, std::string>;

std::vector<CellValue> vals(std::initializer_list<Item> items) {
  std::vector<CellValue> out;
  for (const Item& i : items)
    out.push_back(std::holds_alternative<double>(i) ? CellValue::number(std::get<double>(i))
                                                    : CellValue::text(std::get<std::string>(i)));
  return out;
}

std::string show(const CellValue& v) {
  if (v.is_text()) return std::string(v.text_view());
  if (v.is_error()) return v.display_text();
  if (v.is_number()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v.as_number());
    return buf;
  }
  return "?";
}

std::vector<std::string> shown(const std::vector<CellValue>& vs) {
  std::vector<std::string> out;
  for (const CellValue& v : vs) out.push_back(show(v));
  return out;
}

const std::vector<CustomList> kLists = {{"team", {"North", "East", "South", "North", "West"}}};

FillPattern detect(std::vector<CellValue> v) { return detect_fill_pattern(v, kLists, english_name_lists()); }

double serial(int y, unsigned m, unsigned d) { return values::ymd_to_serial(y, m, d); }

TEST(DetectFillPattern, RecognisesEachKindInOrder) {
  struct Case {
    const char* what;
    std::vector<CellValue> values;
    FillPatternKind kind;
    std::optional<double> step;
    std::optional<std::int64_t> start = std::nullopt;
  };
  const std::vector<Case> cases = {
      {"single number", vals({5.0}), FillPatternKind::Copy, {}},
      {"single boolean", {CellValue::boolean(true)}, FillPatternKind::Copy, {}},
      {"single error", {CellValue::error(values::CellErrorKind::Na)}, FillPatternKind::Copy, {}},
      {"single empty", {CellValue::null()}, FillPatternKind::Copy, {}},
      {"serials as dates", vals({1.0, 2.0, 3.0}), FillPatternKind::Date, 1.0},
      {"zero leaves the date range", vals({0.0, 1.0, 2.0}), FillPatternKind::Linear, 1.0},
      {"friday to monday", vals({5.0, 8.0}), FillPatternKind::Date, 3.0},
      {"fractions with whole parts apart", vals({1.5, 2.5}), FillPatternKind::Date, 1.0},
      {"six hours", vals({0.25, 0.5}), FillPatternKind::Time, 6.0},
      {"one minute", vals({0.5, 0.5 + 1.0 / 1440}), FillPatternKind::Time, 1.0},
      {"equal fractions", vals({0.5, 0.5}), FillPatternKind::Linear, 0.0},
      {"growth", vals({-2.0, -4.0, -8.0}), FillPatternKind::Growth, {}},
      {"equal numbers", vals({-5.0, -5.0}), FillPatternKind::Linear, 0.0},
      {"mixed numbers and text", vals({1.0, "a"}), FillPatternKind::Copy, {}},
      {"short day names", vals({"Mon", "Tue"}), FillPatternKind::WeekdayShort, {}, 1},
      {"day names wrap", vals({"Saturday", " sunday "}), FillPatternKind::Weekday, {}, 6},
      {"mixed day forms", vals({"Mon", "Tuesday"}), FillPatternKind::Copy, {}},
      {"day gap", vals({"Monday", "Wednesday"}), FillPatternKind::Copy, {}},
      {"month names", vals({"May", "June"}), FillPatternKind::Month, {}, 4},
      {"May is a full name first", vals({"May", "Jun"}), FillPatternKind::Copy, {}},
      {"single short month", vals({"dec"}), FillPatternKind::MonthShort, {}, 11},
      {"quarters", vals({"Q1", "Q2"}), FillPatternKind::Quarter, {}, 0},
      {"quarters wrap, lower case", vals({"q4", "q1"}), FillPatternKind::Quarter, {}, 3},
      {"single quarter is text with number", vals({"Q1"}), FillPatternKind::TextWithNumber, 1.0},
      {"custom list from first occurrence", vals({"north", "East"}), FillPatternKind::CustomList, {}, 0},
      {"custom list wraps", vals({"West", "North", "East"}), FillPatternKind::CustomList, {}, 4},
      {"custom list second occurrence only", vals({"North", "West"}), FillPatternKind::Copy, {}},
      {"ordinals", vals({"1st", "3rd"}), FillPatternKind::Ordinal, 2.0, 1},
      {"single ordinal", vals({" 12TH"}), FillPatternKind::Ordinal, 1.0, 12},
      {"wrong suffix", vals({"1th"}), FillPatternKind::Copy, {}},
      {"ordinal overflow", vals({"99999999999999999999th"}), FillPatternKind::Copy, {}},
      {"text with number", vals({"Item 1", "Item 3"}), FillPatternKind::TextWithNumber, 2.0},
      {"prefixes differ in case", vals({"Item 1", "item 2"}), FillPatternKind::Copy, {}},
      {"digits only", vals({"7"}), FillPatternKind::TextWithNumber, 1.0},
      {"text number too long", vals({"x99999999999999999999"}), FillPatternKind::Copy, {}},
  };
  for (const Case& c : cases) {
    const FillPattern p = detect(c.values);
    EXPECT_EQ(p.kind, c.kind) << c.what;
    EXPECT_EQ(p.step, c.step) << c.what;
    if (c.start) EXPECT_EQ(p.start, c.start) << c.what;
  }
}

TEST(DetectFillPattern, UnitsAndFields) {
  EXPECT_EQ(detect(vals({5.0, 8.0})).date_unit, DateUnit::Weekday);
  EXPECT_EQ(detect(vals({4.0, 7.0})).date_unit, DateUnit::Day);  // Thursday to Sunday
  EXPECT_EQ(detect(vals({0.25, 0.5})).time_unit, TimeUnit::Hour);
  EXPECT_EQ(detect(vals({0.5, 0.5 + 1.0 / 1440})).time_unit, TimeUnit::Minute);
  EXPECT_DOUBLE_EQ(*detect(vals({2.0e-3, 4.0e-3, 8.0e-3})).ratio, 2.0);

  // Day differences of 31 are equal with two values; three make months.
  const FillPattern two = detect(vals({serial(2021, 1, 15), serial(2021, 2, 15)}));
  EXPECT_EQ(two.date_unit, DateUnit::Day);
  EXPECT_EQ(two.step, 31.0);
  const FillPattern three = detect(vals({serial(2021, 1, 15), serial(2021, 2, 15), serial(2021, 3, 15)}));
  EXPECT_EQ(three.date_unit, DateUnit::Month);
  EXPECT_EQ(three.step, 1.0);
  const FillPattern years = detect(vals({serial(2019, 1, 15), serial(2020, 1, 15), serial(2021, 1, 15)}));
  EXPECT_EQ(years.date_unit, DateUnit::Year);
  EXPECT_EQ(years.step, 1.0);
  const FillPattern even = detect(vals({serial(2021, 1, 15), serial(2022, 1, 15), serial(2023, 1, 15)}));
  EXPECT_EQ(even.date_unit, DateUnit::Day);
  EXPECT_EQ(even.step, 365.0);

  struct Pad {
    std::vector<CellValue> values;
    std::optional<std::uint32_t> width;
  };
  for (const Pad& c : std::vector<Pad>{{vals({"Item 08", "Item 09"}), 2},
                                        {vals({"Item 8", "Item 9"}), std::nullopt},
                                        {vals({"Item 9", "Item 10"}), std::nullopt},
                                        {vals({"Item 10"}), 2},
                                        {vals({"Item 007"}), 3}})
    EXPECT_EQ(detect(c.values).pad_width, c.width) << show(c.values[0]);
  const FillPattern a1 = detect(vals({"A1"}));
  EXPECT_EQ(a1.prefix, "A");
  EXPECT_EQ(detect(vals({"north", "East"})).list_name, "team");
}

TEST(FillPatternKind, ReportedNamesAndCopyPattern) {
  const std::vector<std::string> names = {"copy",         "linear",  "growth",     "date",    "time",
                                          "weekday",      "weekdayShort", "month", "monthShort", "quarter",
                                          "ordinal",      "textWithNumber", "customList"};
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(fill_pattern_kind_name(static_cast<FillPatternKind>(i)), names[i]);
  EXPECT_EQ(FillPattern{}, FillPattern{.kind = FillPatternKind::Copy});
}

std::vector<std::string> series(const FillPattern& p, std::vector<CellValue> v, std::uint64_t n, int sign) {
  return shown(generate_fill_series(p, v, n, sign, english_name_lists(), kLists));
}

FillPattern kind(FillPatternKind k, std::optional<double> step = std::nullopt) {
  FillPattern p;
  p.kind = k;
  p.step = step;
  return p;
}

TEST(GenerateFillSeries, BothSignsPerKind) {
  using V = std::vector<std::string>;
  EXPECT_EQ(series(kind(FillPatternKind::Linear, 1), vals({1.0, 2.0, 3.0}), 3, 1), (V{"4", "5", "6"}));
  EXPECT_EQ(series(kind(FillPatternKind::Linear, 1), vals({1.0, 2.0, 3.0}), 3, -1), (V{"0", "-1", "-2"}));
  FillPattern g = kind(FillPatternKind::Growth);
  g.ratio = 2;
  EXPECT_EQ(series(g, vals({2.0, 4.0, 8.0}), 3, 1), (V{"16", "32", "64"}));
  EXPECT_EQ(series(g, vals({2.0, 4.0, 8.0}), 3, -1), (V{"1", "0.5", "0.25"}));
  EXPECT_EQ(series(kind(FillPatternKind::Linear, 1e308), vals({1e308}), 3, 1), (V{"#VALUE!", "#VALUE!", "#VALUE!"}));
  EXPECT_EQ(series(kind(FillPatternKind::Linear, 1), vals({"x"}), 2, 1), (V{"x", "x"}));
  EXPECT_EQ(series(kind(FillPatternKind::Copy), vals({1.0, "a"}), 3, -1), (V{"1", "a", "1"}));
  FillPattern t = kind(FillPatternKind::Time, 6);
  t.time_unit = TimeUnit::Hour;
  EXPECT_EQ(series(t, vals({0.25, 0.5}), 2, 1), (V{"0.75", "1"}));
  t.step = 30;
  t.time_unit = TimeUnit::Minute;
  EXPECT_EQ(series(t, vals({0.5}), 1, -1), (V{"0.4791666667"}));

  EXPECT_EQ(series(kind(FillPatternKind::Weekday), vals({"monday"}), 2, 1), (V{"Tuesday", "Wednesday"}));
  EXPECT_EQ(series(kind(FillPatternKind::Weekday), vals({"Sunday"}), 2, -1), (V{"Saturday", "Friday"}));
  EXPECT_EQ(series(kind(FillPatternKind::Weekday), vals({" monday"}), 2, 1), (V{" monday", " monday"}));
  EXPECT_EQ(series(kind(FillPatternKind::MonthShort), vals({"Nov"}), 3, 1), (V{"Dec", "Jan", "Feb"}));

  FillPattern q = kind(FillPatternKind::Quarter);
  q.start = 2;
  EXPECT_EQ(series(q, vals({"Q3", "Q4"}), 2, 1), (V{"Q1", "Q2"}));
  q.start = 0;
  EXPECT_EQ(series(q, vals({"Q1", "Q2"}), 2, -1), (V{"Q4", "Q3"}));

  EXPECT_EQ(series(kind(FillPatternKind::Ordinal, 1), vals({"12th"}), 2, 1), (V{"13th", "14th"}));
  EXPECT_EQ(series(kind(FillPatternKind::Ordinal, 1), vals({"21st"}), 2, 1), (V{"22nd", "23rd"}));
  EXPECT_EQ(series(kind(FillPatternKind::Ordinal, 1), vals({"0th"}), 2, -1), (V{"-1st", "-2nd"}));
  EXPECT_EQ(series(kind(FillPatternKind::Ordinal, 1), vals({"3xx"}), 1, 1), (V{"3xx"}));

  FillPattern tn = kind(FillPatternKind::TextWithNumber, 1);
  tn.prefix = "Item ";
  EXPECT_EQ(series(tn, vals({"Item 9"}), 2, 1), (V{"Item 10", "Item 11"}));
  tn.pad_width = 3;
  EXPECT_EQ(series(tn, vals({"Item 007"}), 1, 1), (V{"Item 008"}));
  tn.pad_width = 2;
  EXPECT_EQ(series(tn, vals({"Item 01"}), 2, -1), (V{"Item 00", "Item -1"}));
  tn.pad_width = 3;
  EXPECT_EQ(series(tn, vals({"Item 000"}), 1, -1), (V{"Item -01"}));
  tn.pad_width = 2;
  EXPECT_EQ(series(tn, vals({"Item 10"}), 2, -1), (V{"Item 09", "Item 08"}));

  FillPattern cl = kind(FillPatternKind::CustomList);
  cl.list_name = "team";
  EXPECT_EQ(series(cl, vals({"west"}), 2, 1), (V{"North", "East"}));
  EXPECT_EQ(series(cl, vals({"East"}), 2, -1), (V{"North", "West"}));
  cl.list_name = "none";
  EXPECT_EQ(series(cl, vals({"East"}), 1, 1), (V{"East"}));

  EXPECT_TRUE(series(kind(FillPatternKind::Linear, 1), vals({1.0}), 0, 1).empty());
  EXPECT_TRUE(series(kind(FillPatternKind::Linear, 1), {}, 3, 1).empty());
}

TEST(GenerateFillSeries, Dates) {
  auto ymd = [](const CellValue& v) {
    const values::Ymd d = values::serial_to_ymd(v.as_number());
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
  };
  FillPattern months = kind(FillPatternKind::Date, 1);
  months.date_unit = DateUnit::Month;
  const auto m = generate_fill_series(months, vals({serial(2023, 1, 31) + 0.5}), 3, 1, english_name_lists(), {});
  EXPECT_EQ(ymd(m[0]), "2023-2-28");
  EXPECT_EQ(ymd(m[1]), "2023-3-28");
  EXPECT_EQ(m[2].as_number(), serial(2023, 4, 28));  // time of day dropped
  const auto leap = generate_fill_series(months, vals({serial(2024, 1, 31)}), 1, 1, english_name_lists(), {});
  EXPECT_EQ(ymd(leap[0]), "2024-2-29");
  const auto back = generate_fill_series(months, vals({serial(2024, 1, 15)}), 1, -1, english_name_lists(), {});
  EXPECT_EQ(ymd(back[0]), "2023-12-15");
  FillPattern years = months;
  years.date_unit = DateUnit::Year;
  EXPECT_EQ(ymd(generate_fill_series(years, vals({serial(2024, 2, 29)}), 1, 1, english_name_lists(), {})[0]),
            "2025-2-28");
  // Leaving the calendar ends the series.
  const auto end = generate_fill_series(years, vals({serial(9999, 6, 1)}), 2, 1, english_name_lists(), {});
  EXPECT_EQ(shown(end), (std::vector<std::string>{"#VALUE!", "#VALUE!"}));

  FillPattern days = kind(FillPatternKind::Date, 2);
  days.date_unit = DateUnit::Day;
  EXPECT_EQ(generate_fill_series(days, vals({10.25}), 1, -1, english_name_lists(), {})[0].as_number(), 8.25);

  FillPattern work = kind(FillPatternKind::Date, 1);
  work.date_unit = DateUnit::Weekday;
  const double friday = serial(2024, 1, 5);  // a Friday
  const auto w = generate_fill_series(work, vals({friday + 0.5}), 2, 1, english_name_lists(), {});
  EXPECT_EQ(w[0].as_number(), friday + 3.5);  // Monday, time kept
  EXPECT_EQ(w[1].as_number(), friday + 4.5);
  const auto wb = generate_fill_series(work, vals({friday + 3}), 1, -1, english_name_lists(), {});
  EXPECT_EQ(wb[0].as_number(), friday);
  work.step = 12;  // whole weeks at once
  EXPECT_EQ(generate_fill_series(work, vals({friday}), 1, 1, english_name_lists(), {})[0].as_number(),
            friday + 18);
}

TEST(GenerateFillSeries, IntegerSeriesEndAtTheEdgeOf64Bits) {
  using V = std::vector<std::string>;
  const double huge = std::numeric_limits<double>::infinity();
  struct Case {
    FillPattern pattern;
    const char* base;
    int sign;
    V expected;
  };
  FillPattern tn = kind(FillPatternKind::TextWithNumber, 1);
  tn.prefix = "n";
  FillPattern tn_huge = tn;
  tn_huge.step = huge;  // saturates to the largest step
  FillPattern ord = kind(FillPatternKind::Ordinal, 1);
  FillPattern ord_nan = kind(FillPatternKind::Ordinal, std::nan(""));
  FillPattern ord_neg = kind(FillPatternKind::Ordinal, -huge);
  const std::vector<Case> cases = {
      {tn, "n9223372036854775806", 1, V{"n9223372036854775807", "#VALUE!", "#VALUE!"}},
      {tn_huge, "n1", 1, V{"#VALUE!", "#VALUE!"}},
      {tn_huge, "n0", -1, V{"n-9223372036854775807", "#VALUE!"}},
      {ord, "9223372036854775807th", 1, V{"#VALUE!"}},
      {ord, "-9223372036854775807th", -1, V{"-9223372036854775808th", "#VALUE!"}},
      {ord_nan, "5th", 1, V{"5th", "5th"}},  // a step of nothing stays put
      {ord_neg, "5th", -1, V{"#VALUE!"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(series(c.pattern, vals({std::string(c.base)}), c.expected.size(), c.sign), c.expected) << c.base;
}

}  // namespace
}  // namespace fill
