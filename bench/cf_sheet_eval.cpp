// Conditional formats over a sheet: a column of 1,000,000 numbers under a
// three-colour scale, a top-10-percent rule and a formula rule, against a
// plain pass over the same values (counter "ratio" = rules / plain pass); and
// a whole-column rule over 1,000 filled cells against the same rule over just
// those rows (counter "ratio" = whole column / filled rows).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "cf/sheet_eval.h"
#include "json/record_io.h"
#include "mirror/cell_mirror.h"

namespace {

constexpr std::uint32_t kRows = 1'000'000;
constexpr std::uint32_t kSparse = 1'000;
constexpr std::uint32_t kSheetRows = 1'048'576;

cf::CfEvalRule rule(const std::string& text, base::SheetId sheet, std::uint32_t last_row) {
  auto wire = json::read_text<model::CFRuleWire>(text);
  wire->ranges = {model::RangePos{sheet, 0, 0, last_row, 0}};
  return *cf::convert_cf_rule(std::move(*wire));
}

struct Book {
  mirror::CellMirror mirror;
  base::SheetId sheet;
  std::vector<cf::CfEvalRule> rules;
  Book(std::uint32_t sheet_rows, std::uint32_t filled, std::uint64_t tag) : sheet(0x5EE7, tag) {
    mirror.insert_sheet(sheet, "Sheet" + std::to_string(tag), sheet_rows, 1);
    mirror.reserve_cells(sheet, filled);
    for (std::uint32_t r = 0; r < filled; ++r)
      mirror.write_cell(sheet, base::CellId(0xCE11 + tag, r + 1), r, 0,
                        values::CellValue::number(static_cast<double>((r * 7919u) % 1000u)), nullptr);
  }
};

const char* kScale =
    R"({"ruleType":"colorScale","priority":1,"colorScale":{"minPoint":{"type":"min","color":"#f8696b"},)"
    R"("midPoint":{"type":"percentile","value":"50","color":"#ffeb84"},"maxPoint":{"type":"max","color":"#63be7b"}}})";
const char* kTop = R"({"ruleType":"top10","priority":2,"rank":10,"percent":true,"style":{"bold":true}})";
const char* kFormula = R"({"ruleType":"expression","priority":3,"formula":"A1>500","style":{"italic":true}})";
const char* kAbove = R"({"ruleType":"cellValue","priority":1,"operator":"greaterThan","values":["5"],"style":{"bold":true}})";

Book& dense() {
  static Book* b = [] {
    auto* x = new Book(kRows, kRows, 1);
    for (const char* t : {kScale, kTop, kFormula}) x->rules.push_back(rule(t, x->sheet, kRows - 1));
    return x;
  }();
  return *b;
}

cf::CfEvalOptions options() {
  cf::CfEvalOptions o;
  o.today = {2026, 1, 1};
  return o;
}

std::size_t evaluate(const Book& b, const std::vector<cf::CfEvalRule>& rules) {
  return cf::evaluate_conditional_formats(b.mirror, b.sheet, rules, options()).size();
}

double plain_pass(const Book& b) {
  double sum = 0;
  for (std::uint32_t r = 0; r < kRows; ++r)
    if (const values::CellValue* v = b.mirror.value_at(b.sheet, r, 0); v && v->is_number()) sum += v->as_number();
  return sum;
}

template <class A, class B>
void ratio(benchmark::State& state, A&& slow, B&& fast) {
  using clock = std::chrono::steady_clock;
  clock::duration a{}, b{};
  for (auto _ : state) {
    auto t0 = clock::now();
    benchmark::DoNotOptimize(slow());
    auto t1 = clock::now();
    benchmark::DoNotOptimize(fast());
    auto t2 = clock::now();
    a += t1 - t0;
    b += t2 - t1;
  }
  state.counters["ratio"] = std::chrono::duration<double>(a).count() / std::chrono::duration<double>(b).count();
}

void BM_CfThreeRulesOverMillion(benchmark::State& state) {
  Book& b = dense();
  for (auto _ : state) benchmark::DoNotOptimize(evaluate(b, b.rules));
}
BENCHMARK(BM_CfThreeRulesOverMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CfRatioToPlainPass(benchmark::State& state) {
  Book& b = dense();
  ratio(state, [&] { return evaluate(b, b.rules); }, [&] { return plain_pass(b); });
}
BENCHMARK(BM_CfRatioToPlainPass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CfWholeColumnRatioToFilledRows(benchmark::State& state) {
  static Book* b = new Book(kSheetRows, kSparse, 2);
  const std::vector<cf::CfEvalRule> whole{rule(kAbove, b->sheet, kSheetRows - 1)};
  const std::vector<cf::CfEvalRule> filled{rule(kAbove, b->sheet, kSparse - 1)};
  ratio(state, [&] { return evaluate(*b, whole); }, [&] { return evaluate(*b, filled); });
}
BENCHMARK(BM_CfWholeColumnRatioToFilledRows)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
namespace {
void BM_CfEachRule(benchmark::State& state) {
  Book& b = dense();
  const std::vector<cf::CfEvalRule> one{b.rules[static_cast<std::size_t>(state.range(0))]};
  for (auto _ : state) benchmark::DoNotOptimize(evaluate(b, one));
}
BENCHMARK(BM_CfEachRule)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);
}  // namespace
