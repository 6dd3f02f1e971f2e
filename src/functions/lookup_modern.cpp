// The registered XMATCH and XLOOKUP: searches of a flattened list under the
// one lookup order. The evaluator's XMATCH ends here on its general path.
#include <optional>
#include <string_view>

#include "functions/internal/array_args.h"
#include "functions/internal/array_families.h"
#include "functions/internal/lookup_search.h"
#include "functions/wildcard.h"
#include "values/compare.h"

namespace functions::internal {
namespace {

struct Modes {
  int match = 0;
  int search = 1;
};

// A mode argument at `index` (its default when fewer arguments were given);
// an error is the conversion's kind without message.
std::expected<int, CellValue> mode_arg(Args args, std::size_t index, int fallback) {
  if (args.size() <= index) return fallback;
  auto x = values::coerce_to_number(args[index]);
  if (!x) return std::unexpected(CellValue::error(x.error()));
  return trunc_i32(*x);
}

std::expected<Modes, CellValue> read_modes(Args args, std::size_t first, std::string_view name) {
  auto match = mode_arg(args, first, 0);
  if (!match) return std::unexpected(match.error());
  auto search = mode_arg(args, first + 1, 1);
  if (!search) return std::unexpected(search.error());
  if (*search != 1 && *search != -1 && *search != 2 && *search != -2)
    return std::unexpected(
        fail(CellErrorKind::Value, "{}: invalid search_mode ({}), must be 1, -1, 2, or -2", name, *search));
  if (*match != 0 && *match != -1 && *match != 1 && *match != 2)
    return std::unexpected(
        fail(CellErrorKind::Value, "{}: invalid match_mode ({}), must be 0, -1, 1, or 2", name, *match));
  return Modes{*match, *search};
}

// Exact, else the nearest larger (next_larger) or smaller element, visiting
// in the search direction; the first of equally near candidates wins.
std::optional<std::size_t> approximate_scan(std::span<const CellValue> list, const CellValue& v, bool next_larger,
                                            bool reverse) {
  const std::size_t n = list.size();
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t p = reverse ? n - 1 - i : i;
    const CellValue& x = list[p];
    const std::weak_ordering o = values::lookup_order_compare(x, v);
    if (o == 0) return p;
    if (next_larger ? o < 0 : o > 0) continue;
    if (!best) {
      best = p;
      continue;
    }
    const std::weak_ordering to_best = values::lookup_order_compare(x, list[*best]);
    if (next_larger ? to_best < 0 : to_best > 0) best = p;
  }
  return best;
}

std::optional<std::size_t> exact_scan(std::span<const CellValue> list, const CellValue& v, bool reverse) {
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t p = reverse ? n - 1 - i : i;
    if (values::lookup_order_compare(v, list[p]) == 0) return p;
  }
  return std::nullopt;
}

// The search of match mode 2; an Array lookup value is refused.
std::expected<std::optional<std::size_t>, CellValue> wildcard_scan(std::span<const CellValue> list,
                                                                   const CellValue& v, bool reverse) {
  auto pattern_text = v.to_text();
  if (!pattern_text) return std::unexpected(CellValue::error(CellErrorKind::Value));
  const WildcardPattern pattern = compile_wildcard(pattern_text->view());
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t p = reverse ? n - 1 - i : i;
    auto text = list[p].to_text();
    if (text && wildcard_matches(pattern, text->view())) return p;
  }
  return std::optional<std::size_t>();
}

std::expected<std::optional<std::size_t>, CellValue> search(std::span<const CellValue> list, const CellValue& v,
                                                            Modes modes) {
  const bool binary = modes.search == 2 || modes.search == -2;
  const bool reverse = modes.search == -1;
  switch (modes.match) {
    case 0:
      if (binary) return binary_search_exact(list, v, modes.search == 2);
      return exact_scan(list, v, reverse);
    case 1:
    case -1:
      if (binary) return binary_search_approximate(list, v, modes.search == 2, modes.match == 1);
      return approximate_scan(list, v, modes.match == 1, reverse);
    default: return wildcard_scan(list, v, reverse);
  }
}

// The match position for both functions, or the early answer.
std::expected<std::optional<std::size_t>, CellValue> find(Args args, std::size_t first_mode, std::string_view name) {
  if (args[0].is_error()) return std::unexpected(args[0]);
  const std::vector<CellValue> list = flatten_values(args.subspan(1, 1));
  auto modes = read_modes(args, first_mode, name);
  if (!modes) return std::unexpected(modes.error());
  return search(list, args[0], *modes);
}

}  // namespace

CellValue fn_xmatch(Args args) {
  auto p = find(args, 2, "XMATCH");
  if (!p) return p.error();
  if (!*p) return fail(CellErrorKind::Na, "XMATCH: lookup value not found");
  return CellValue::number(static_cast<double>(**p) + 1);
}

CellValue fn_xlookup(Args args) {
  auto p = find(args, 4, "XLOOKUP");
  if (!p) return p.error();
  if (*p) return xlookup_return_value(args[2], **p);
  if (args.size() == 3) return fail(CellErrorKind::Na, "XLOOKUP: lookup value not found");
  return args[3];
}

}  // namespace functions::internal
