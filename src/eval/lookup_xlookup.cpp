// XLOOKUP and XMATCH. Errors made here carry no message unless quoted; an
// argument's error passes with its kind only, the if-not-found value
// unchanged. In the mirror context an exact or wildcard search from first to
// last over a one-column range is first answered by the column's lookup
// index, which gives the general search's answer or declines.
#include <cmath>

#include <fmt/format.h>

#include "base/saturating_cast.h"
#include "eval/internal/lookup_handlers.h"
#include "eval/lookup_primitives.h"
#include "functions/lookup_order_search.h"
#include "functions/registry.h"
#include "values/coerce.h"

namespace eval::internal {

namespace {

namespace n = formula::node;
using mirror::LookupProbe;

CellValue err(CellErrorKind k) { return CellValue::error(k); }

bool present(const NodeList& args, std::size_t i) { return i < args.size() && !args[i]->is<n::Omitted>(); }

// A mode argument: absent or empty gives the default.
std::expected<std::expected<int, CellErrorKind>, ComputeError> read_mode(const NodeList& args, std::size_t i,
                                                                         Evaluator& ev, int fallback) {
  if (!present(args, i)) return fallback;
  ValueResult v = ev.eval_value(*args[i]);
  if (!v) return std::unexpected(std::move(v.error()));
  using Mode = std::expected<int, CellErrorKind>;
  if (v->is_error()) return Mode(std::unexpected(v->error_kind()));
  if (v->is_null()) return fallback;
  auto number = values::coerce_to_number(*v);
  if (!number) return Mode(std::unexpected(number.error()));
  return base::saturating_cast<int>(std::trunc(*number));
}

struct Modes {
  int match = 0;
  int search = 1;
};

// Both modes read and checked; an early answer otherwise.
std::expected<std::variant<CellValue, Modes>, ComputeError> read_modes(const NodeList& args, std::size_t first,
                                                                       Evaluator& ev) {
  auto match = read_mode(args, first, ev, 0);
  if (!match) return std::unexpected(std::move(match.error()));
  if (!*match) return err(match->error());
  auto search = read_mode(args, first + 1, ev, 1);
  if (!search) return std::unexpected(std::move(search.error()));
  if (!*search) return err(search->error());
  const int s = **search, m = **match;
  if (s != 1 && s != -1 && s != 2 && s != -2) return err(CellErrorKind::Value);
  if (m != -1 && m != 0 && m != 1 && m != 2) return err(CellErrorKind::Value);
  return Modes{m, s};
}

// The whole-column or whole-row range behind at most one wrapper.
bool is_full_line_range(const ASTNode& node) {
  const auto* r = lookup::range_node(node);
  return r && r->range.range_type != formula::RangeType::CellRange;
}

// The index's answer for a scalar value over a one-column range: row offset
// within the range, not found, or none (the general search decides).
struct Shortcut {
  Rect rect;
  LookupProbe probe;
};
std::optional<Shortcut> shortcut(const CellValue& x, const ASTNode& lookup_node, Modes modes, Evaluator& ev) {
  if (modes.search != 1 || (modes.match != 0 && modes.match != 2) || x.is_array()) return std::nullopt;
  mirror::LookupIndexCache* cache = ev.context().lookup_indexes();
  const mirror::CellMirror* m = ev.context().direct_mirror();
  if (!cache || !m) return std::nullopt;
  auto rect = lookup::resolve_range_rect(lookup_node, ev.context());
  if (!rect || rect->first_col != rect->last_col) return std::nullopt;
  LookupProbe probe;
  if (modes.match == 0) {
    probe = mirror::lookup_index_find(*m, cache, rect->sheet, rect->first_col, x, 0, rect->first_row, rect->last_row);
  } else {
    auto text = x.to_text();
    if (!text) return std::nullopt;
    probe = mirror::lookup_index_find_wildcard(*m, cache, rect->sheet, rect->first_col, text->view(), rect->first_row,
                                               rect->last_row);
  }
  if (probe.kind == LookupProbe::Kind::Unavailable) return std::nullopt;
  if (probe.kind == LookupProbe::Kind::Found) probe.row -= rect->first_row;
  return Shortcut{*rect, probe};
}

// The lookup array's candidates in row-major order.
std::vector<CellValue> candidates_of(const CellValue& v) {
  if (v.is_array()) return v.as_array().data();
  return {v};
}

// The return argument: a range is read cell by cell at the found place (its
// whole height and width count, also where a read would be cut to the
// sheet's values); anything else is evaluated once.
class ReturnSource {
 public:
  ReturnSource(const ASTNode& node, Evaluator& ev) : node_(node), ev_(ev) {
    rect_ = lookup::resolve_range_rect(node, ev.context());
  }
  // Evaluates a non-range source; a failure ends the call.
  std::expected<void, ComputeError> load() {
    if (rect_ || loaded_) return {};
    ValueResult v = ev_.eval_value(node_);
    if (!v) return std::unexpected(std::move(v.error()));
    value_ = std::move(*v);
    loaded_ = true;
    return {};
  }
  std::uint32_t width() const {
    if (rect_) return rect_->last_col - rect_->first_col + 1;
    return value_.is_array() ? value_.as_array().cols() : 1;
  }
  bool one_row() const {
    if (rect_) return rect_->first_row == rect_->last_row;
    return value_.is_array() && value_.as_array().rows() == 1;
  }
  CellValue at(std::size_t p) {
    if (!rect_) return functions::xlookup_return_value(value_, p);
    const Rect& r = *rect_;
    const std::uint64_t h = std::uint64_t{r.last_row} - r.first_row + 1, w = width();
    EvalContext& cx = ev_.context();
    if (h == 1) {
      if (p >= w)
        return CellValue::error(CellErrorKind::Ref, fmt::format("return array column index ({}) out of range ({})", p, w));
      return lookup::cell_at(cx, r.sheet, r.first_row, r.first_col + static_cast<std::uint32_t>(p));
    }
    if (p >= h)
      return CellValue::error(CellErrorKind::Ref, fmt::format("return array row index ({}) out of range ({})", p, h));
    const std::uint32_t row = r.first_row + static_cast<std::uint32_t>(p);
    if (w == 1) return lookup::cell_at(cx, r.sheet, row, r.first_col);
    std::vector<CellValue> cells;
    cells.reserve(w);
    for (std::uint32_t c = r.first_col; c <= r.last_col; ++c) cells.push_back(lookup::cell_at(cx, r.sheet, row, c));
    return CellValue::array(std::move(cells), static_cast<std::uint32_t>(w));
  }

 private:
  const ASTNode& node_;
  Evaluator& ev_;
  std::optional<Rect> rect_;
  CellValue value_;
  bool loaded_ = false;
};

// Not found: empty for an empty value over whole lines, else the
// if-not-found value unchanged, else #N/A.
ValueResult not_found(const CellValue& x, const NodeList& args, Evaluator& ev) {
  if (x.is_null() && is_full_line_range(*args[1])) return CellValue();
  if (present(args, 3)) return ev.eval_value(*args[3]);
  return err(CellErrorKind::Na);
}

ValueResult xlookup_each(const CellValue& x, const NodeList& args, Modes modes, Evaluator& ev) {
  const values::CellArray& keys = x.as_array();
  if (keys.rows() > 1 && keys.cols() > 1) return err(CellErrorKind::Value);
  // Through the index when it answers every element, else the general search.
  std::vector<std::optional<std::size_t>> found(keys.size());
  bool indexed = !keys.empty();
  for (std::size_t i = 0; i < keys.size() && indexed; ++i) {
    auto hit = shortcut(keys.data()[i], *args[1], modes, ev);
    if (!hit)
      indexed = false;
    else if (hit->probe.kind == LookupProbe::Kind::Found)
      found[i] = hit->probe.row;
  }
  if (!indexed) {
    ValueResult lookup_array = ev.eval_value(*args[1]);
    if (!lookup_array) return lookup_array;
    if (lookup_array->is_error()) return err(lookup_array->error_kind());
    const std::vector<CellValue> candidates = candidates_of(*lookup_array);
    for (std::size_t i = 0; i < keys.size(); ++i)
      found[i] = lookup::find_match_index(keys.data()[i], candidates, modes.match, modes.search);
  }
  ReturnSource source(*args[2], ev);
  if (auto loaded = source.load(); !loaded) return std::unexpected(std::move(loaded.error()));
  const std::uint32_t w = source.width();
  // A found element of a one-row return gives one value and a missing one w:
  // no shape holds both.
  if (w >= 2 && source.one_row()) return err(CellErrorKind::Value);
  if (std::uint64_t{keys.size()} * w > kMaxRangeCells) return err(CellErrorKind::Calc);
  std::vector<CellValue> out;
  out.reserve(keys.size() * w);
  bool missing = false;
  for (const std::optional<std::size_t>& p : found) {
    if (!p) {
      missing = true;
      out.insert(out.end(), w, err(CellErrorKind::Na));
      continue;
    }
    CellValue r = source.at(*p);
    if (r.is_array())
      out.insert(out.end(), r.as_array().data().begin(), r.as_array().data().end());
    else
      out.push_back(std::move(r));
  }
  if (missing && present(args, 3)) {
    ValueResult fallback = ev.eval_value(*args[3]);
    if (!fallback) return fallback;
    for (CellValue& v : out)
      if (v.is_error() && v.error_kind() == CellErrorKind::Na) v = *fallback;
  }
  if (keys.empty()) return CellValue::array({}, 0);
  const std::uint32_t cols = w >= 2 ? w : keys.cols();
  if (cols == 0 || out.size() % cols != 0) return err(CellErrorKind::Value);
  return CellValue::array(std::move(out), cols);
}

struct Head {
  CellValue x;
  Modes modes;
};

// The count check, the lookup value and both modes (from argument
// `first_mode`, 0-based); an early answer otherwise.
std::expected<std::variant<CellValue, Head>, ComputeError> read_head(const NodeList& args, Evaluator& ev,
                                                                     std::size_t min_args, std::size_t first_mode) {
  if (args.size() < min_args || args.size() > first_mode + 2) return err(CellErrorKind::Value);
  ValueResult x = ev.eval_value(*args[0]);
  if (!x) return std::unexpected(std::move(x.error()));
  if (x->is_error()) return err(x->error_kind());
  auto modes = read_modes(args, first_mode, ev);
  if (!modes) return std::unexpected(std::move(modes.error()));
  if (auto* early = std::get_if<CellValue>(&*modes)) return std::move(*early);
  return Head{std::move(*x), std::get<Modes>(*modes)};
}

}  // namespace

ValueResult fn_xlookup(std::string_view, const NodeList& args, Evaluator& ev) {
  auto head = read_head(args, ev, 3, 4);
  if (!head) return std::unexpected(std::move(head.error()));
  if (auto* early = std::get_if<CellValue>(&*head)) return std::move(*early);
  auto& [x_value, modes] = std::get<Head>(*head);
  const CellValue* x = &x_value;
  if (x->is_array()) return xlookup_each(*x, args, modes, ev);
  if (auto hit = shortcut(*x, *args[1], modes, ev)) {
    if (hit->probe.kind == LookupProbe::Kind::NotFound) return not_found(*x, args, ev);
    ReturnSource source(*args[2], ev);
    if (auto loaded = source.load(); !loaded) return std::unexpected(std::move(loaded.error()));
    return source.at(hit->probe.row);
  }
  ValueResult lookup_array = ev.eval_value(*args[1]);
  if (!lookup_array) return lookup_array;
  if (lookup_array->is_error()) return err(lookup_array->error_kind());
  ReturnSource source(*args[2], ev);
  if (auto loaded = source.load(); !loaded) return std::unexpected(std::move(loaded.error()));
  auto p = lookup::find_match_index(*x, candidates_of(*lookup_array), modes.match, modes.search);
  if (!p) return not_found(*x, args, ev);
  return source.at(*p);
}

ValueResult fn_xmatch(std::string_view, const NodeList& args, Evaluator& ev) {
  auto head = read_head(args, ev, 2, 2);
  if (!head) return std::unexpected(std::move(head.error()));
  if (auto* early = std::get_if<CellValue>(&*head)) return std::move(*early);
  auto& [x_value, modes] = std::get<Head>(*head);
  const CellValue* x = &x_value;
  if (auto hit = shortcut(*x, *args[1], modes, ev)) {
    // The registered function's own answer, message included.
    if (hit->probe.kind == LookupProbe::Kind::NotFound)
      return CellValue::error(CellErrorKind::Na, "XMATCH: lookup value not found");
    return CellValue::number(static_cast<double>(hit->probe.row) + 1);
  }
  ValueResult lookup_array = ev.eval_value(*args[1]);
  if (!lookup_array) return lookup_array;
  std::vector<CellValue> call{*x, std::move(*lookup_array)};
  if (args.size() >= 3) call.push_back(CellValue::number(modes.match));
  if (args.size() >= 4) call.push_back(CellValue::number(modes.search));
  return functions::call_function_by_name("XMATCH", call);
}

}  // namespace eval::internal
