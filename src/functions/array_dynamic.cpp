// Dynamic-array functions: SORT, SORTBY, UNIQUE, FILTER and SEQUENCE. Sorts
// reorder entry numbers and read key values in place; every result cell is
// copied once.
#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/hash.h"
#include "base/saturating_cast.h"
#include "functions/internal/array_args.h"
#include "functions/internal/array_families.h"
#include "functions/registry.h"
#include "values/compare.h"

namespace functions::internal {
namespace {

using values::ValueTag;

// One sort key: value i of entry i sits at values[i * stride].
struct SortKey {
  const CellValue* values;
  std::size_t stride;
  std::int32_t sort_order;
  // Prepared forms that give lookup_order_compare's answer without redoing
  // its work at every comparison: the 15-digit rounded numbers when every
  // value is a Number, the lower-cased characters when every value is a Text.
  std::vector<double> rounded;
  std::vector<char32_t> chars;
  std::vector<std::size_t> text_start;  // n + 1 offsets into chars

  const CellValue& at(std::size_t i) const { return values[i * stride]; }
};

bool all_of_kind(const SortKey& key, std::size_t n, ValueTag tag) {
  for (std::size_t i = 0; i < n; ++i)
    if (key.at(i).tag() != tag) return false;
  return true;
}

void prepare_key(SortKey& key, std::size_t n) {
  if (n < 2) return;
  if (all_of_kind(key, n, ValueTag::Number)) {
    key.rounded.resize(n);
    for (std::size_t i = 0; i < n; ++i) key.rounded[i] = values::round_to_15_significant(key.at(i).as_number());
  } else if (all_of_kind(key, n, ValueTag::Text)) {
    key.text_start.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
      key.text_start.push_back(key.chars.size());
      values::LowercaseWalk walk(key.at(i).text_view());
      for (char32_t c; (c = values::next_lowercase_char(walk)) != values::kLowercaseEnd;) key.chars.push_back(c);
    }
    key.text_start.push_back(key.chars.size());
  }
}

// The lower-cased texts of entries a and b compared by code point, a shorter
// prefix first.
int compare_prepared_texts(const SortKey& key, std::size_t a, std::size_t b) {
  const char32_t* x = key.chars.data() + key.text_start[a];
  const char32_t* y = key.chars.data() + key.text_start[b];
  const std::size_t nx = key.text_start[a + 1] - key.text_start[a], ny = key.text_start[b + 1] - key.text_start[b];
  const std::size_t common = std::min(nx, ny);
  for (std::size_t i = 0; i < common; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return nx < ny ? -1 : (nx > ny ? 1 : 0);
}

// Empty values go last ascending, before the direction is applied, so a
// descending key puts them first.
int compare_for_sort(const std::vector<SortKey>& keys, std::size_t a, std::size_t b) {
  for (const SortKey& key : keys) {
    int c;
    if (!key.rounded.empty()) {
      const double x = key.rounded[a], y = key.rounded[b];
      c = x < y ? -1 : (x > y ? 1 : 0);
    } else if (!key.text_start.empty()) {
      c = compare_prepared_texts(key, a, b);
    } else {
      const CellValue& x = key.at(a);
      const CellValue& y = key.at(b);
      if (x.is_null() && y.is_null()) continue;
      if (x.is_null()) {
        c = 1;
      } else if (y.is_null()) {
        c = -1;
      } else {
        auto o = values::lookup_order_compare(x, y);
        c = o < 0 ? -1 : (o > 0 ? 1 : 0);
      }
    }
    if (c == 0) continue;
    return key.sort_order < 0 ? -c : c;
  }
  return 0;
}

std::vector<std::uint32_t> sorted_entries(std::vector<SortKey>& keys, std::size_t n) {
  for (SortKey& key : keys) prepare_key(key, n);
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return compare_for_sort(keys, a, b) < 0; });
  return order;
}

// The rows of `a` in the given order.
CellValue rows_in_order(const CellArray& a, const std::vector<std::uint32_t>& rows) {
  std::vector<CellValue> out;
  out.reserve(rows.size() * a.cols());
  for (std::uint32_t r : rows) {
    auto row = a.row(r);
    out.insert(out.end(), row.begin(), row.end());
  }
  return array_result(std::move(out), a.cols());
}

// Every row of `a` with its cells in the given column order.
CellValue columns_in_order(const CellArray& a, const std::vector<std::uint32_t>& cols) {
  std::vector<CellValue> out;
  out.reserve(static_cast<std::size_t>(a.rows()) * cols.size());
  for (std::uint32_t r = 0; r < a.rows(); ++r)
    for (std::uint32_t c : cols) out.push_back(a.at(r, c));
  return array_result(std::move(out), cols.size());
}

// ---- UNIQUE ----

std::uint64_t hash_cell_values(const CellValue* first, std::size_t stride, std::size_t count) {
  base::FxHasher h;
  h.add(count);
  for (std::size_t i = 0; i < count; ++i) {
    const CellValue& v = first[i * stride];
    h.add(static_cast<std::uint64_t>(v.tag()));
    switch (v.tag()) {
      case ValueTag::Number: h.add(std::bit_cast<std::uint64_t>(v.as_number())); break;
      case ValueTag::Text: {
        values::LowercaseWalk walk(v.text_view());
        for (char32_t c; (c = values::next_lowercase_char(walk)) != values::kLowercaseEnd;) h.add(c);
        h.add(values::kLowercaseEnd);
        break;
      }
      case ValueTag::Boolean: h.add(v.as_boolean() ? 1 : 0); break;
      case ValueTag::Error: h.add(static_cast<std::uint64_t>(v.error_kind())); break;
      case ValueTag::Array: h.add(v.as_array().size()); break;
      case ValueTag::Null: break;
    }
  }
  // A final avalanche so that the map's low bits are well spread.
  std::uint64_t x = h.state;
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return x;
}

// Sameness of two cells: numbers by their bit patterns, texts ignoring case
// as the lookup order compares them, errors by kind, arrays by cell count.
bool same_cell(const CellValue& a, const CellValue& b) {
  if (a.tag() != b.tag()) return false;
  switch (a.tag()) {
    case ValueTag::Number: return std::bit_cast<std::uint64_t>(a.as_number()) == std::bit_cast<std::uint64_t>(b.as_number());
    case ValueTag::Text: return values::lookup_order_compare(a, b) == 0;
    case ValueTag::Boolean: return a.as_boolean() == b.as_boolean();
    case ValueTag::Error: return a.error_kind() == b.error_kind();
    case ValueTag::Array: return a.as_array().size() == b.as_array().size();
    case ValueTag::Null: return true;
  }
  return false;
}

struct Entries {
  const CellArray& a;
  bool by_col;
  std::size_t count() const { return by_col ? a.cols() : a.rows(); }
  std::size_t length() const { return by_col ? a.rows() : a.cols(); }
  std::size_t stride() const { return by_col ? a.cols() : 1; }
  const CellValue* first(std::size_t e) const { return a.data().data() + (by_col ? e : e * a.cols()); }
  bool same(std::size_t x, std::size_t y) const {
    const CellValue *p = first(x), *q = first(y);
    const std::size_t s = stride();
    for (std::size_t i = 0; i < length(); ++i)
      if (!same_cell(p[i * s], q[i * s])) return false;
    return true;
  }
  std::uint64_t hash(std::size_t e) const { return hash_cell_values(first(e), stride(), length()); }
};

// Entries grouped by hash: the group's first entry in `head`, the rest
// chained through `next`.
struct RowGroups {
  static constexpr std::uint32_t kEnd = 0xFFFFFFFF;
  boost::unordered_flat_map<std::uint64_t, std::uint32_t> head;
  std::vector<std::uint32_t> next;
  explicit RowGroups(std::size_t n) : next(n, kEnd) { head.reserve(n); }
  void add(std::uint64_t h, std::uint32_t e) {
    auto [it, inserted] = head.try_emplace(h, e);
    if (!inserted) {
      next[e] = it->second;
      it->second = e;
    }
  }
  std::uint32_t first(std::uint64_t h) const {
    auto it = head.find(h);
    return it == head.end() ? kEnd : it->second;
  }
};

std::vector<std::uint32_t> unique_entries(const Entries& entries, bool exactly_once) {
  const std::size_t n = entries.count();
  RowGroups groups(n);
  std::vector<std::uint32_t> chosen;
  if (!exactly_once) {
    for (std::uint32_t e = 0; e < n; ++e) {
      const std::uint64_t h = entries.hash(e);
      bool seen = false;
      for (std::uint32_t o = groups.first(h); o != RowGroups::kEnd && !seen; o = groups.next[o])
        seen = entries.same(o, e);
      if (seen) continue;
      groups.add(h, e);
      chosen.push_back(e);
    }
    return chosen;
  }
  std::vector<std::uint64_t> hashes(n);
  for (std::uint32_t e = 0; e < n; ++e) groups.add(hashes[e] = entries.hash(e), e);
  for (std::uint32_t e = 0; e < n; ++e) {
    std::size_t same = 0;
    for (std::uint32_t o = groups.first(hashes[e]); o != RowGroups::kEnd && same < 2; o = groups.next[o])
      if (o == e || entries.same(o, e)) ++same;
    if (same == 1) chosen.push_back(e);
  }
  return chosen;
}

// ---- SORTBY ----

// A sort_order argument of SORTBY: only a value the number conversion takes.
std::optional<std::int32_t> sortby_order(const CellValue& v) {
  if (v.is_error() || v.is_array()) return std::nullopt;
  auto x = number_arg(v);
  if (!x) return std::nullopt;
  return trunc_i32(*x);
}

// ---- FILTER ----

bool selects(const CellValue& v) {
  if (v.is_boolean()) return v.as_boolean();
  if (v.is_number()) return v.as_number() != 0.0;
  return false;
}

}  // namespace

CellValue fn_sort(Args args) {
  auto src = arg_to_cell_array(args[0]);
  if (!src) return CellValue::error(src.error());
  const CellArray& a = src->as_array();
  if (a.empty()) return *src;
  std::int32_t sort_index = 1, sort_order = 1;
  bool by_col = false;
  if (args.size() > 1) {
    auto x = number_arg(args[1]);
    if (!x) return x.error();
    sort_index = trunc_i32(*x);
  }
  if (args.size() > 2) {
    auto x = number_arg(args[2]);
    if (!x) return x.error();
    sort_order = trunc_i32(*x);
  }
  if (args.size() > 3) {
    auto f = flag_arg(args[3]);
    if (!f) return f.error();
    by_col = *f;
  }
  // sort_index - 1 in 32-bit arithmetic: the smallest index wraps to the largest.
  const auto k = static_cast<std::int32_t>(static_cast<std::uint32_t>(sort_index) - 1u);
  std::vector<SortKey> keys;
  if (!by_col) {
    if (k < 0 || static_cast<std::uint32_t>(k) >= a.cols())
      return fail(CellErrorKind::Value, "SORT: sort_index ({}) exceeds number of columns ({})", sort_index, a.cols());
    keys.push_back(SortKey{a.data().data() + k, a.cols(), sort_order, {}, {}, {}});
    return rows_in_order(a, sorted_entries(keys, a.rows()));
  }
  if (k < 0 || static_cast<std::uint32_t>(k) >= a.rows())
    return fail(CellErrorKind::Value, "SORT: sort_index ({}) exceeds number of rows ({})", sort_index, a.rows());
  keys.push_back(SortKey{a.data().data() + static_cast<std::size_t>(k) * a.cols(), 1, sort_order, {}, {}, {}});
  return columns_in_order(a, sorted_entries(keys, a.cols()));
}

CellValue fn_sortby(Args args) {
  auto src = arg_to_cell_array(args[0]);
  if (!src) return CellValue::error(src.error());
  const CellArray& a = src->as_array();
  if (a.empty()) return *src;
  std::vector<SortKey> keys;
  std::vector<std::size_t> counts;
  for (std::size_t i = 1; i < args.size();) {
    auto values = flatten_value_refs(args[i]);
    std::int32_t order = 1;
    std::size_t step = 1;
    if (i + 1 < args.size()) {
      if (auto o = sortby_order(args[i + 1])) {
        order = *o;
        step = 2;
      }
    }
    keys.push_back(SortKey{values.data(), 1, order, {}, {}, {}});
    counts.push_back(values.size());
    i += step;
  }
  const bool horizontal =
      a.rows() == 1 && a.cols() >= 2 && std::all_of(counts.begin(), counts.end(), [&](std::size_t c) { return c == a.cols(); });
  if (horizontal) {
    auto order = sorted_entries(keys, a.cols());
    return columns_in_order(a, order);
  }
  for (std::size_t c : counts)
    if (c != a.rows())
      return fail(CellErrorKind::Value, "SORTBY: by_array length ({}) does not match array row count ({})", c, a.rows());
  return rows_in_order(a, sorted_entries(keys, a.rows()));
}

CellValue fn_unique(Args args) {
  auto src = arg_to_cell_array(args[0]);
  if (!src) return CellValue::error(src.error());
  const CellArray& a = src->as_array();
  if (a.empty()) return *src;
  bool by_col = false, exactly_once = false;
  if (args.size() > 1) {
    auto f = flag_arg(args[1]);
    if (!f) return f.error();
    by_col = *f;
  }
  if (args.size() > 2) {
    auto f = flag_arg(args[2]);
    if (!f) return f.error();
    exactly_once = *f;
  }
  const Entries entries{a, by_col};
  auto chosen = unique_entries(entries, exactly_once);
  if (chosen.empty())
    return fail(CellErrorKind::Calc, "UNIQUE: no unique {} found", by_col ? "columns" : "rows");
  return by_col ? columns_in_order(a, chosen) : rows_in_order(a, chosen);
}

CellValue fn_filter(Args args) {
  auto src = arg_to_cell_array(args[0]);
  if (!src) return CellValue::error(src.error());
  auto inc = arg_to_cell_array(args[1]);
  if (!inc) return CellValue::error(inc.error());
  const CellArray& a = src->as_array();
  const CellArray& f = inc->as_array();
  if (a.empty()) return *src;
  const std::uint32_t R = a.rows(), C = a.cols(), r = f.rows(), c = f.cols();
  std::vector<std::uint32_t> chosen;
  bool by_rows = true;
  if (c == 1 && r == R) {
    for (std::uint32_t i = 0; i < R; ++i)
      if (selects(f.at(i, 0))) chosen.push_back(i);
  } else if (r == 1 && c == C) {
    by_rows = false;
    for (std::uint32_t j = 0; j < C; ++j)
      if (selects(f.at(0, j))) chosen.push_back(j);
  } else if (r == R && c == C) {
    for (std::uint32_t i = 0; i < R; ++i) {
      auto row = f.row(i);
      if (std::any_of(row.begin(), row.end(), selects)) chosen.push_back(i);
    }
  } else {
    return fail(CellErrorKind::Value, "FILTER: include array dimensions ({}x{}) do not match data array ({}x{})", r, c,
                R, C);
  }
  if (chosen.empty()) {
    if (args.size() > 2) return args[2];
    return fail(CellErrorKind::Calc, "FILTER: no {} matched the filter criteria", by_rows ? "rows" : "columns");
  }
  return by_rows ? rows_in_order(a, chosen) : columns_in_order(a, chosen);
}

CellValue fn_sequence(Args args) {
  double d[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < args.size() && i < 4; ++i) {
    auto x = number_arg(args[i]);
    if (!x) return x.error();
    d[i] = *x;
  }
  const auto rows = base::saturating_cast<std::int64_t>(d[0]);
  const auto cols = base::saturating_cast<std::int64_t>(d[1]);
  if (rows < 1 || cols < 1)
    return fail(CellErrorKind::Calc, "SEQUENCE: rows ({}) and columns ({}) must be positive", rows, cols);
  if (exceeds_cell_cap(static_cast<std::uint64_t>(rows), static_cast<std::uint64_t>(cols)))
    return too_many_cells("SEQUENCE");
  const std::size_t n = static_cast<std::size_t>(rows * cols);
  std::vector<CellValue> out;
  out.reserve(n);
  // Repeated addition, as specified: rounding accumulates along the array.
  double v = d[2];
  for (std::size_t i = 0; i < n; ++i, v += d[3]) out.push_back(number_result(v));
  return array_result(std::move(out), static_cast<std::size_t>(cols));
}

}  // namespace functions::internal
