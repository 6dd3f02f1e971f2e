#include "scheduler/prepass.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <boost/unordered/unordered_flat_map.hpp>

#include "base/hash.h"
#include "base/unicode.h"
#include "functions/collect.h"
#include "functions/criteria_rows.h"
#include "values/compensated_sum.h"

namespace scheduler {
namespace {

using formula::ASTNode;
using functions::CriteriaKey;
namespace node = formula::node;

struct Cell {
  SheetId sheet;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

std::optional<Cell> locate_target(const formula::CellRefTarget& t, SheetId sheet, const mirror::CellMirror& mirror) {
  if (const auto* p = std::get_if<formula::PositionalTarget>(&t)) return Cell{p->sheet.value_or(sheet), p->row, p->col};
  auto loc = mirror.locate(std::get<formula::ResolvedTarget>(t).id);
  if (!loc) return std::nullopt;
  return Cell{loc->sheet, loc->row, loc->col};
}

std::optional<ColumnSlice> read_range(const ASTNode& n, SheetId sheet, const mirror::CellMirror& mirror) {
  if (const auto* sr = n.get_if<node::SheetRef>()) return sr->inner ? read_range(*sr->inner, sr->sheet, mirror) : std::nullopt;
  const auto* r = n.get_if<node::Range>();
  if (!r) return std::nullopt;
  auto a = locate_target(r->range.start, sheet, mirror);
  auto b = locate_target(r->range.end, sheet, mirror);
  if (!a || !b || a->sheet != b->sheet || a->col != b->col) return std::nullopt;
  if (r->range.range_type == formula::RangeType::ColumnRange) return ColumnSlice{a->sheet, a->col, 0, kSliceToEnd};
  if (r->range.range_type != formula::RangeType::CellRange || b->row < a->row) return std::nullopt;
  return ColumnSlice{a->sheet, a->col, a->row, b->row + 1};
}

// A criterion value that plain key equality answers exactly as the criteria
// matcher does. Empty criteria, numeric texts, escapes and errors are left
// to the ordinary path.
bool criterion_value_keyable(const CellValue& v) {
  if (v.is_number()) return std::isfinite(v.as_number());
  if (v.is_boolean()) return true;
  if (!v.is_text()) return false;
  const std::string text = v.display_text();
  if (text.empty() || text.find('~') != std::string::npos) return false;
  if (functions::criteria_key(v).kind() != CriteriaKey::Kind::Text) return false;
  return functions::criterion_is_plain_value(v);
}

// The key of a criteria column value when it says exactly which keyable
// criteria match it; none for numeric texts, errors and arrays.
std::optional<CriteriaKey> data_value_key(const CellValue& v) {
  if (v.is_error() || v.is_array() || (v.is_number() && !std::isfinite(v.as_number()))) return std::nullopt;
  CriteriaKey k = functions::criteria_key(v);
  if (v.is_text() && k.kind() != CriteriaKey::Kind::Text) return std::nullopt;
  return k;
}

std::optional<CriterionSpec> read_criterion(const ASTNode& n, SheetId sheet, std::uint32_t own_row,
                                            const mirror::CellMirror& mirror) {
  if (const auto* sr = n.get_if<node::SheetRef>()) return sr->inner ? read_criterion(*sr->inner, sr->sheet, own_row, mirror) : std::nullopt;
  if (const auto* ref = n.get_if<node::CellReference>()) {
    auto c = locate_target(ref->ref.reference, sheet, mirror);
    if (!c) return std::nullopt;
    if (ref->ref.abs_row) return crit::Fixed{c->sheet, c->row, c->col};
    if (c->row != own_row) return std::nullopt;
    return crit::Dynamic{c->sheet, c->col};
  }
  CellValue v;
  if (const auto* num = n.get_if<node::Number>()) v = CellValue::number(num->value == 0 ? 0.0 : num->value);
  else if (const auto* b = n.get_if<node::Boolean>()) v = CellValue::boolean(b->value);
  else if (const auto* t = n.get_if<node::Text>()) v = CellValue::text(t->value);
  else return std::nullopt;
  if (!criterion_value_keyable(v)) return std::nullopt;
  return crit::Literal{functions::criteria_key(v)};
}

std::optional<AggPattern> classify_call(const ASTNode& n, SheetId sheet, std::uint32_t own_row,
                                        const mirror::CellMirror& mirror) {
  const auto* f = n.get_if<node::Function>();
  if (!f) return std::nullopt;
  const std::string name = base::to_upper(f->name.view());
  const std::size_t argc = f->args.size();
  AggPattern p;
  std::size_t first_pair = 0;  // index of the first criteria range argument
  std::optional<std::size_t> value_arg;
  if (name == "COUNTIF" && argc == 2) p.kind = AggKind::CountIf;
  else if (name == "COUNTIFS" && argc >= 2 && argc % 2 == 0) p.kind = AggKind::CountIfs;
  else if ((name == "SUMIF" || name == "AVERAGEIF") && (argc == 2 || argc == 3)) {
    p.kind = name == "SUMIF" ? AggKind::SumIf : AggKind::AverageIf;
    value_arg = argc == 3 ? 2 : 0;
  } else if ((name == "SUMIFS" || name == "AVERAGEIFS" || name == "MAXIFS" || name == "MINIFS") && argc >= 3 &&
             argc % 2 == 1) {
    p.kind = name == "SUMIFS" ? AggKind::SumIfs
             : name == "AVERAGEIFS" ? AggKind::AverageIfs
             : name == "MAXIFS" ? AggKind::MaxIfs
                                : AggKind::MinIfs;
    value_arg = 0;
    first_pair = 1;
  } else return std::nullopt;
  for (const auto& arg : f->args)
    if (!arg) return std::nullopt;
  if (value_arg) {
    p.values = read_range(*f->args[*value_arg], sheet, mirror);
    if (!p.values) return std::nullopt;
  }
  for (std::size_t i = first_pair; i + 1 < argc; i += 2) {
    auto range = read_range(*f->args[i], sheet, mirror);
    auto criterion = range ? read_criterion(*f->args[i + 1], sheet, own_row, mirror) : std::nullopt;
    if (!criterion) return std::nullopt;
    p.criteria.push_back({std::move(*criterion), *range});
  }
  // Ranges of different extents are the ordinary path's business (it pads or errs).
  const ColumnSlice& lead = p.criteria.front().range;
  auto same_rows = [&](const ColumnSlice& s) { return s.first_row == lead.first_row && s.end_row == lead.end_row; };
  if (p.values && !same_rows(*p.values)) return std::nullopt;
  for (const CriteriaPair& c : p.criteria)
    if (!same_rows(c.range)) return std::nullopt;
  return p;
}

// The sheet's rows that a slice covers.
std::optional<std::pair<std::uint32_t, std::uint32_t>> slice_rows(const ColumnSlice& s, const mirror::CellMirror& m) {
  auto extent = m.row_count(s.sheet);
  if (!extent || !m.sheet(s.sheet)) return std::nullopt;
  return std::pair{s.first_row, std::max(s.first_row, std::min(s.end_row, *extent))};
}

bool pending(const Scheduler& s, const IdSet& handled, std::optional<CellId> id) {
  return id && s.formulas.contains(*id) && !handled.contains(*id);
}

bool cell_ready(const Scheduler& s, const mirror::CellMirror& m, const IdSet& handled, SheetId sheet, std::uint32_t row,
                std::uint32_t col) {
  if (pending(s, handled, m.cell_id_at(sheet, row, col))) return false;
  auto hit = mirror::find_projection_at(m.projections(), sheet, row, col);
  return !hit || !pending(s, handled, hit->source);
}

const CellValue kEmpty;

bool record_slot(const mirror::ColumnVec* col, std::uint32_t row) {
  return col && row < col->kinds.size() && col->kinds[row] == mirror::SlotKind::Record;
}

// The slot where it holds the value; the mirror's general read where the record decides.
const CellValue& column_value(const mirror::CellMirror& m, const ColumnSlice& s, const mirror::ColumnVec* col,
                              std::uint32_t row) {
  if (record_slot(col, row)) {
    const CellValue* v = m.value_at(s.sheet, row, s.col);
    return v ? *v : kEmpty;
  }
  return col && row < col->values.size() ? col->values[row] : kEmpty;
}

struct RowKey {
  std::vector<CriteriaKey> keys;
  friend bool operator==(const RowKey&, const RowKey&) = default;
};
struct RowKeyHash {
  std::size_t operator()(const RowKey& k) const noexcept {
    std::uint64_t h = k.keys.size();
    for (const CriteriaKey& key : k.keys) h = h * 0x9E3779B97F4A7C15ull ^ key.hash();
    return static_cast<std::size_t>(h);
  }
};

struct Accumulator {
  std::uint64_t rows = 0;     // matched rows (count family)
  std::uint64_t numbers = 0;  // matched Numbers
  values::KahanSum sum;
  double best = 0;
  std::optional<values::CellErrorKind> error;  // first in row order ends the aggregate
};

functions::CriteriaAggregateKind family(AggKind k) {
  using F = functions::CriteriaAggregateKind;
  switch (k) {
    case AggKind::CountIf:
    case AggKind::CountIfs: return F::Count;
    case AggKind::SumIf:
    case AggKind::SumIfs: return F::Sum;
    case AggKind::AverageIf:
    case AggKind::AverageIfs: return F::Average;
    case AggKind::MaxIfs: return F::Max;
    case AggKind::MinIfs: return F::Min;
  }
  return F::Count;
}

CellValue finish(functions::CriteriaAggregateKind fam, const Accumulator* acc) {
  using F = functions::CriteriaAggregateKind;
  if (fam == F::Count) return CellValue::number(acc ? static_cast<double>(acc->rows) : 0.0);
  if (acc && acc->error) return CellValue::error(*acc->error);
  switch (fam) {
    case F::Sum: return functions::number_result(acc ? acc->sum.s : 0.0);
    case F::Average:
      if (!acc || acc->numbers == 0)
        return CellValue::error(values::CellErrorKind::Div0, functions::kCriteriaAverageNoNumbers);
      return functions::number_result(acc->sum.s / static_cast<double>(acc->numbers));
    default: return functions::number_result(acc && acc->numbers ? acc->best : 0.0);
  }
}

// The wrapper as the ordinary arithmetic computes it; none declines.
std::optional<CellValue> wrap(const ResultWrapper& w, CellValue a, const mirror::CellMirror& m) {
  if (w.op == WrapOp::None || a.is_error()) return a;
  double x;
  if (const auto* n = std::get_if<double>(&w.operand)) x = *n;
  else {
    const auto& c = std::get<crit::Fixed>(w.operand);
    const CellValue* v = m.value_at(c.sheet, c.row, c.col);
    if (!v || !v->is_number()) return std::nullopt;  // coercions stay with the ordinary path
    x = v->as_number();
  }
  const double y = a.as_number();
  double r;
  switch (w.op) {
    case WrapOp::Add: r = y + x; break;
    case WrapOp::Sub: r = y - x; break;
    case WrapOp::Mul: r = y * x; break;
    default:
      if (x == 0) return CellValue::error(values::CellErrorKind::Div0);
      r = y / x;
  }
  return functions::number_result(r);
}

}  // namespace

std::optional<AggPattern> classify_formula_pattern(const ASTNode& tree, SheetId own_sheet, std::uint32_t own_row,
                                                   const mirror::CellMirror& mirror) {
  if (auto p = classify_call(tree, own_sheet, own_row, mirror)) return p;
  const auto* op = tree.get_if<node::BinaryOp>();
  if (!op || !op->left || !op->right) return std::nullopt;
  WrapOp w;
  switch (op->op) {
    case formula::BinaryOperator::Add: w = WrapOp::Add; break;
    case formula::BinaryOperator::Sub: w = WrapOp::Sub; break;
    case formula::BinaryOperator::Mul: w = WrapOp::Mul; break;
    case formula::BinaryOperator::Div: w = WrapOp::Div; break;
    default: return std::nullopt;
  }
  auto p = classify_call(*op->left, own_sheet, own_row, mirror);
  if (!p) return std::nullopt;
  p->wrapper.op = w;
  const ASTNode* right = op->right.get();
  SheetId sheet = own_sheet;
  if (const auto* sr = right->get_if<node::SheetRef>()) {
    if (!sr->inner || !sr->inner->is<node::CellReference>()) return std::nullopt;
    sheet = sr->sheet;
    right = sr->inner.get();
  }
  if (const auto* n = right->get_if<node::Number>()) {
    p->wrapper.operand = n->value;
  } else if (const auto* ref = right->get_if<node::CellReference>()) {
    if (!ref->ref.abs_row || !ref->ref.abs_col) return std::nullopt;
    auto c = locate_target(ref->ref.reference, sheet, mirror);
    if (!c) return std::nullopt;
    p->wrapper.operand = crit::Fixed{c->sheet, c->row, c->col};
  } else return std::nullopt;
  return p;
}

std::vector<PatternGroup> find_pattern_groups(const Scheduler& s, const mirror::CellMirror& mirror,
                                              const IdSet& candidates) {
  struct Candidate {
    AggPattern pattern;
    CellId cell;
    SheetId sheet;
    std::uint32_t row, col;
  };
  std::vector<Candidate> found;
  for (CellId cell : candidates) {
    auto it = s.formulas.find(cell);
    if (it == s.formulas.end() || !it->second.tree || it->second.is_array) continue;
    auto loc = mirror.locate(cell);
    if (!loc) continue;
    if (auto p = classify_formula_pattern(*it->second.tree, loc->sheet, loc->row, mirror))
      found.push_back({std::move(*p), cell, loc->sheet, loc->row, loc->col});
  }
  std::stable_sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    if (a.sheet != b.sheet) return a.sheet < b.sheet;
    return a.col != b.col ? a.col < b.col : a.row < b.row;
  });
  std::vector<PatternGroup> groups;
  for (std::size_t i = 0; i < found.size();) {
    std::size_t j = i + 1;
    while (j < found.size() && found[j].sheet == found[i].sheet && found[j].col == found[i].col &&
           found[j].row == found[j - 1].row + 1 && found[j].pattern == found[i].pattern)
      ++j;
    if (j - i >= 2) {
      PatternGroup g{found[i].pattern, found[i].sheet, found[i].col, found[i].row, found[j - 1].row + 1, {}};
      for (std::size_t k = i; k < j; ++k) g.members.push_back(found[k].cell);
      groups.push_back(std::move(g));
    }
    i = j;
  }
  return groups;
}

std::optional<std::vector<CellValue>> evaluate_pattern_group(const PatternGroup& g, const Scheduler& s,
                                                             const mirror::CellMirror& m, const IdSet& handled) {
  const AggPattern& p = g.pattern;
  // Data rows: every slice shares its rows (classification made sure).
  auto rows = slice_rows(p.criteria.front().range, m);
  if (!rows) return std::nullopt;
  std::vector<const ColumnSlice*> slices;
  for (const CriteriaPair& c : p.criteria) slices.push_back(&c.range);
  if (p.values) slices.push_back(&*p.values);
  std::vector<const mirror::ColumnVec*> cols;
  for (const ColumnSlice* sl : slices) {
    const mirror::SheetMirror* sh = m.sheet(sl->sheet);
    // Spilled values are read through the projections; leave those sheets to the ordinary path.
    if (!sh || !m.row_count(sl->sheet) || m.projections().sheet_list(sl->sheet)) return std::nullopt;
    const mirror::ColumnVec* col = sh->column(sl->col);
    // Only record slots can hold formulas.
    for (std::uint32_t r = rows->first; r < rows->second; ++r)
      if (record_slot(col, r) && pending(s, handled, m.cell_id_at(sl->sheet, r, sl->col))) return std::nullopt;
    cols.push_back(col);
  }
  // Member criteria must be final and keyable.
  const std::size_t n = g.members.size();
  std::vector<RowKey> member_keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t row = g.first_row + static_cast<std::uint32_t>(i);
    for (const CriteriaPair& c : p.criteria) {
      if (const auto* lit = std::get_if<crit::Literal>(&c.criterion)) {
        member_keys[i].keys.push_back(lit->key);
        continue;
      }
      Cell at;
      if (const auto* d = std::get_if<crit::Dynamic>(&c.criterion)) at = {d->sheet, row, d->col};
      else {
        const auto& f = std::get<crit::Fixed>(c.criterion);
        at = {f.sheet, f.row, f.col};
      }
      if (!m.sheet(at.sheet) || !cell_ready(s, m, handled, at.sheet, at.row, at.col)) return std::nullopt;
      const CellValue* v = m.value_at(at.sheet, at.row, at.col);
      if (!v || !criterion_value_keyable(*v)) return std::nullopt;
      member_keys[i].keys.push_back(functions::criteria_key(*v));
    }
  }
  if (const auto* f = std::get_if<crit::Fixed>(&p.wrapper.operand); f && p.wrapper.op != WrapOp::None)
    if (!m.sheet(f->sheet) || !cell_ready(s, m, handled, f->sheet, f->row, f->col)) return std::nullopt;

  // One scan: every row keyed by its criteria values.
  boost::unordered_flat_map<RowKey, Accumulator, RowKeyHash> groups;
  for (const RowKey& k : member_keys) groups.try_emplace(k);
  const auto fam = family(p.kind);
  const std::size_t nc = p.criteria.size();
  RowKey key;
  key.keys.reserve(nc);
  for (std::uint32_t r = rows->first; r < rows->second; ++r) {
    key.keys.clear();
    for (std::size_t c = 0; c < nc; ++c) {
      auto k = data_value_key(column_value(m, p.criteria[c].range, cols[c], r));
      if (!k) return std::nullopt;
      key.keys.push_back(std::move(*k));
    }
    auto it = groups.find(key);
    if (it == groups.end()) continue;  // no member asks for this row
    Accumulator& acc = it->second;
    ++acc.rows;
    if (fam == functions::CriteriaAggregateKind::Count || acc.error) continue;
    const CellValue& v = column_value(m, *p.values, cols[nc], r);
    if (v.is_error()) acc.error = v.error_kind();
    else if (v.is_number()) {
      const double x = v.as_number();
      if (fam == functions::CriteriaAggregateKind::Max) acc.best = acc.numbers ? std::max(acc.best, x) : x;
      else if (fam == functions::CriteriaAggregateKind::Min) acc.best = acc.numbers ? std::min(acc.best, x) : x;
      else acc.sum.add(x);
      ++acc.numbers;
    }
  }
  std::vector<CellValue> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    auto it = groups.find(member_keys[i]);
    auto v = wrap(p.wrapper, finish(fam, it == groups.end() ? nullptr : &it->second), m);
    if (!v) return std::nullopt;
    out.push_back(std::move(*v));
  }
  return out;
}

std::vector<std::pair<CellId, CellValue>> agg_prepass(const Scheduler& s, const mirror::CellMirror& mirror,
                                                      const IdSet& candidates, const IdSet& handled) {
  std::vector<std::pair<CellId, CellValue>> result;
  for (const PatternGroup& g : find_pattern_groups(s, mirror, candidates)) {
    auto values = evaluate_pattern_group(g, s, mirror, handled);
    if (!values) continue;
    for (std::size_t i = 0; i < g.members.size(); ++i) result.emplace_back(g.members[i], std::move((*values)[i]));
  }
  return result;
}

}  // namespace scheduler
