// Formulas parsed per second (items_per_second), over a mix of everyday forms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "formula/parser.h"

namespace {

const std::vector<std::string>& mix() {
  static const std::vector<std::string> formulas = {
      "=A1+B1",
      "=SUM(A1:A100)",
      "=IF(A2>0,B2*1.08,0)",
      "=VLOOKUP($A2,Data!$A:$D,4,FALSE)",
      "=IFERROR(INDEX(Prices!B:B,MATCH(A2,Prices!A:A,0)),\"missing\")",
      "=SUMIFS(Sales[Amount],Sales[Region],\"East\",Sales[Month],\">=\"&DATE(2024,1,1))",
      "='Q1 Sales'!B2*(1-$E$1)",
      "=TEXT(A1,\"yyyy-mm-dd\")&\" - \"&UPPER(B1)",
      "=LET(x,A1*2,y,B1+1,IF(x>y,x,y))",
      "=SUMPRODUCT((A1:A1000=\"x\")*(B1:B1000))",
      "={1,2,3;4,5,6}",
      "=(A1:B2,C3:D4) B2",
      "=-2^2+5%",
      "=COUNTIF(A:A,\"*apple*\")/ROWS(A:A)",
      "=MAP(A1:A5,LAMBDA(v,v*2))",
      "=Sales[@[Unit Price]]*Sales[@Qty]",
  };
  return formulas;
}

void BM_ParseMix(benchmark::State& state) {
  const auto& formulas = mix();
  std::int64_t parsed = 0;
  for (auto _ : state) {
    for (const auto& f : formulas) {
      auto r = formula::parse_formula(f);
      benchmark::DoNotOptimize(r);
      ++parsed;
    }
  }
  state.SetItemsProcessed(parsed);
}
BENCHMARK(BM_ParseMix);

void BM_ParseLongChain(benchmark::State& state) {
  std::string f = "=A1";
  for (int i = 2; i <= 500; ++i) f += "+A" + std::to_string(i);
  for (auto _ : state) {
    auto r = formula::parse_formula(f);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseLongChain);

}  // namespace
