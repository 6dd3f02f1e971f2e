// TREND, GROWTH, LINEST and LOGEST: one least-squares line through one list
// of x values (several known_xs columns are one list, not several
// regressors), answered as a one-row array. const and stats are accepted and
// not read: the line always has a free intercept and no statistics are added.
#include <cmath>
#include <cstdint>
#include <vector>

#include "functions/collect.h"
#include "functions/internal/common.h"
#include "functions/internal/stats_regression.h"

namespace functions::internal::regression {
namespace {

// The Number values of one argument; the first error ends it, bare.
std::expected<std::vector<double>, CellValue> sample_of(const CellValue& arg) {
  auto r = collect_numbers(flatten_value_refs(arg));
  if (!r) return std::unexpected(CellValue::error(r.error()));
  return std::move(*r);
}

// A non-finite element is #NUM! inside the row; the row itself stands.
CellValue element(double x) { return std::isfinite(x) ? number_result(x) : CellValue::error(CellErrorKind::Num); }

CellValue row_of(std::vector<CellValue> cells) {
  const auto cols = static_cast<std::uint32_t>(cells.size());
  return CellValue::array(std::move(cells), cols);
}

struct Fit {
  Line line;
  std::vector<double> new_xs;  // TREND and GROWTH only
};

// The collection and checks every trend function shares, in their order;
// `exponential` fits ln y, `with_new_xs` reads the third argument as new x.
std::expected<Fit, CellValue> fit(const char* name, Args args, bool exponential, bool with_new_xs) {
  auto ys = sample_of(args[0]);
  if (!ys) return std::unexpected(ys.error());
  if (ys->empty()) return std::unexpected(fail(CellErrorKind::Na, "{}: known_ys array is empty", name));
  if (exponential) {
    for (double y : *ys)
      if (y <= 0) return std::unexpected(fail(CellErrorKind::Num, "{}: all known_ys values must be positive", name));
    for (double& y : *ys) y = std::log(y);
  }
  std::vector<double> xs;
  if (args.size() == 1) {
    xs.reserve(ys->size());
    for (std::size_t i = 1; i <= ys->size(); ++i) xs.push_back(static_cast<double>(i));
  } else {
    auto read = sample_of(args[1]);
    if (!read) return std::unexpected(read.error());
    xs = std::move(*read);
  }
  Fit out{};
  if (with_new_xs) {
    if (args.size() <= 2) {
      out.new_xs = xs;
    } else {
      auto read = sample_of(args[2]);
      if (!read) return std::unexpected(read.error());
      out.new_xs = std::move(*read);
    }
  }
  if (xs.size() != ys->size() || xs.size() < 2)
    return std::unexpected(fail(CellErrorKind::Na,
                                "{}: known_xs length ({}) must match known_ys length ({}) and be >= 2", name, xs.size(),
                                ys->size()));
  auto line = least_squares_line(xs, *ys);
  if (!line) return std::unexpected(fail(CellErrorKind::Div0, "{}: all x values are identical", name));
  out.line = *line;
  return out;
}

template <typename Value>
CellValue along_new_xs(const char* name, Args args, bool exponential, Value&& value) {
  auto f = fit(name, args, exponential, true);
  if (!f) return f.error();
  std::vector<CellValue> cells;
  cells.reserve(f->new_xs.size());
  for (double x : f->new_xs) cells.push_back(element(value(f->line.a + f->line.b * x)));
  return row_of(std::move(cells));
}

}  // namespace

CellValue fn_trend(Args args) {
  return along_new_xs("TREND", args, false, [](double v) { return v; });
}

CellValue fn_growth(Args args) {
  return along_new_xs("GROWTH", args, true, [](double v) { return std::exp(v); });
}

CellValue fn_linest(Args args) {
  auto f = fit("LINEST", args, false, false);
  if (!f) return f.error();
  return row_of({element(f->line.b), element(f->line.a)});
}

CellValue fn_logest(Args args) {
  auto f = fit("LOGEST", args, true, false);
  if (!f) return f.error();
  return row_of({element(std::exp(f->line.b)), element(std::exp(f->line.a))});
}

}  // namespace functions::internal::regression
