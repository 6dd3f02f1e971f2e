#include "scheduler/prepass.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include <boost/unordered/unordered_flat_map.hpp>

#include "base/ascii.h"
#include "base/hash.h"
#include "base/unicode.h"
#include "eval/operators.h"
#include "functions/collect.h"
#include "functions/function_caches.h"
#include "scheduler/internal/prepass_support.h"
#include "scheduler/parallel_levels.h"

namespace scheduler {
namespace internal {

namespace {
const CellValue kEmpty;
std::atomic<bool> g_prepass_on{true};
}  // namespace

const CellValue& ColumnReader::at(std::uint32_t row) const {
  if (vec && row < vec->kinds.size() && vec->kinds[row] == mirror::SlotKind::Record) {
    const CellValue* v = mirror->value_at(sheet, row, col);
    return v ? *v : kEmpty;
  }
  return vec && row < vec->values.size() ? vec->values[row] : kEmpty;
}

std::optional<ColumnReader> open_column(const mirror::CellMirror& m, SheetId sheet, std::uint32_t col) {
  const mirror::SheetMirror* sh = m.sheet(sheet);
  if (!sh || !m.row_count(sheet) || m.projections().sheet_list(sheet)) return std::nullopt;
  return ColumnReader{&m, sheet, col, sh->column(col)};
}

bool cell_pending(const Scheduler& s, Readiness ready, std::optional<CellId> id) {
  if (!id || ready.handled.contains(*id)) return false;
  return ready.dirty ? ready.dirty->contains(*id) : s.formulas.contains(*id);
}

bool cell_ready(const Scheduler& s, const mirror::CellMirror& m, Readiness ready, SheetId sheet, std::uint32_t row,
                std::uint32_t col) {
  if (cell_pending(s, ready, m.cell_id_at(sheet, row, col))) return false;
  auto hit = mirror::find_projection_at(m.projections(), sheet, row, col);
  return !hit || !cell_pending(s, ready, hit->source);
}

bool rows_ready(const Scheduler& s, const mirror::CellMirror& m, Readiness ready, const ColumnReader& col,
                std::uint32_t first, std::uint32_t end) {
  // Only record slots can hold formulas.
  end = std::min(end, static_cast<std::uint32_t>(col.vec ? col.vec->kinds.size() : 0));
  for (std::uint32_t r = first; r < end; ++r)
    if (col.vec->kinds[r] == mirror::SlotKind::Record && cell_pending(s, ready, m.cell_id_at(col.sheet, r, col.col)))
      return false;
  return true;
}

bool criterion_value_keyable(const CellValue& v) {
  if (v.is_number()) return std::isfinite(v.as_number());
  if (v.is_boolean()) return true;
  if (!v.is_text()) return false;
  const std::string_view text = v.text_view();
  if (text.empty() || text.find('~') != std::string_view::npos) return false;
  if (functions::criteria_key(v).kind() != functions::CriteriaKey::Kind::Text) return false;
  return functions::criterion_is_plain_value(v);
}

RowFilter RowFilter::of(const CellValue& criterion) {
  RowFilter f;
  f.plain = functions::criterion_is_plain_value(criterion);
  if (f.plain) f.key = functions::criteria_key(criterion);
  else f.matcher = functions::parse_criteria(criterion);
  return f;
}

bool RowFilter::accepts(const CellValue& v) const {
  if (!plain) return matcher(v);
  const functions::CriteriaKey k = functions::criteria_key(v);
  if (k == key) return true;
  // The empty text also selects empty cells.
  return k.kind() == functions::CriteriaKey::Kind::Empty && key.kind() == functions::CriteriaKey::Kind::Text &&
         key.text().empty();
}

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

CellValue finish_aggregate(functions::CriteriaAggregateKind fam, const Accumulator* acc, std::string_view no_numbers) {
  using F = functions::CriteriaAggregateKind;
  if (fam == F::Count) return CellValue::number(acc ? static_cast<double>(acc->rows) : 0.0);
  if (acc && acc->error) return CellValue::error(*acc->error);
  switch (fam) {
    case F::Sum: return functions::number_result(acc ? acc->sum.s : 0.0);
    case F::Average:
      if (!acc || acc->numbers == 0)
        return CellValue::error(values::CellErrorKind::Div0, no_numbers);
      return functions::number_result(acc->sum.s / static_cast<double>(acc->numbers));
    default: return functions::number_result(acc && acc->numbers ? acc->best : 0.0);
  }
}

std::optional<CellValue> apply_wrapper(const ResultWrapper& w, CellValue a, const mirror::CellMirror& m) {
  if (w.op == WrapOp::None) return a;
  CellValue operand;
  if (const auto* n = std::get_if<double>(&w.operand)) operand = CellValue::number(*n);
  else {
    const auto& c = std::get<crit::Fixed>(w.operand);
    const CellValue* v = m.value_at(c.sheet, c.row, c.col);
    if (!v || !v->is_number()) return std::nullopt;  // coercions stay with the ordinary path
    operand = *v;
  }
  using Op = formula::BinaryOperator;
  const Op op = w.op == WrapOp::Add ? Op::Add : w.op == WrapOp::Sub ? Op::Sub : w.op == WrapOp::Mul ? Op::Mul : Op::Div;
  return eval::apply_binary_operator(op, a, operand);
}

bool wrapper_ready(const ResultWrapper& w, const Scheduler& s, const mirror::CellMirror& m, Readiness ready) {
  const auto* f = std::get_if<crit::Fixed>(&w.operand);
  if (!f || w.op == WrapOp::None) return true;
  return m.sheet(f->sheet) && cell_ready(s, m, ready, f->sheet, f->row, f->col);
}

}  // namespace internal

namespace {

using formula::ASTNode;
using functions::CriteriaKey;
using internal::ColumnReader;
namespace node = formula::node;

struct Cell {
  SheetId sheet;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
};

// The mirror's positions of identities, remembered for one classification
// pass: filled-down formulas share most of their references.
class Locator {
 public:
  explicit Locator(const mirror::CellMirror& m) : mirror_(m) {}
  std::optional<Cell> locate(CellId id) {
    if (auto it = memo_.find(id); it != memo_.end()) return it->second;
    std::optional<Cell> out;
    if (auto loc = mirror_.locate(id)) out = Cell{loc->sheet, loc->row, loc->col};
    memo_.emplace(id, out);
    return out;
  }

 private:
  const mirror::CellMirror& mirror_;
  boost::unordered_flat_map<CellId, std::optional<Cell>, base::IdHash> memo_;
};

std::optional<Cell> locate_target(const formula::CellRefTarget& t, SheetId sheet, Locator& mirror) {
  if (const auto* p = std::get_if<formula::PositionalTarget>(&t)) return Cell{p->sheet.value_or(sheet), p->row, p->col};
  return mirror.locate(std::get<formula::ResolvedTarget>(t).id);
}

std::optional<ColumnSlice> read_range(const ASTNode& n, SheetId sheet, Locator& mirror) {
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

// A constant criterion: key equality where that is exact, else the matcher.
std::optional<CriterionSpec> constant_criterion(const CellValue& v) {
  if (internal::criterion_value_keyable(v)) return crit::Literal{functions::criteria_key(v)};
  if (v.is_text() && !functions::criterion_is_plain_value(v)) return crit::Pattern{std::string(v.text_view())};
  return std::nullopt;
}

// A relative reference on the formula's own row, as (sheet, column).
std::optional<Cell> own_row_reference(const ASTNode& n, SheetId sheet, std::uint32_t own_row,
                                      Locator& mirror, bool& absolute_row) {
  const ASTNode* at = &n;
  if (const auto* sr = at->get_if<node::SheetRef>()) {
    if (!sr->inner) return std::nullopt;
    sheet = sr->sheet;
    at = sr->inner.get();
  }
  const auto* ref = at->get_if<node::CellReference>();
  if (!ref) return std::nullopt;
  auto c = locate_target(ref->ref.reference, sheet, mirror);
  if (!c) return std::nullopt;
  absolute_row = ref->ref.abs_row;
  return c;
}

std::optional<CellValue> literal_value(const ASTNode& n) {
  if (const auto* num = n.get_if<node::Number>()) return CellValue::number(num->value == 0 ? 0.0 : num->value);
  if (const auto* b = n.get_if<node::Boolean>()) return CellValue::boolean(b->value);
  if (const auto* t = n.get_if<node::Text>()) return CellValue::text(t->value);
  return std::nullopt;
}

std::optional<CriterionSpec> read_criterion(const ASTNode& n, SheetId sheet, std::uint32_t own_row,
                                            Locator& mirror) {
  bool absolute_row = false;
  if (auto c = own_row_reference(n, sheet, own_row, mirror, absolute_row)) {
    if (absolute_row) return crit::Fixed{c->sheet, c->row, c->col};
    if (c->row != own_row) return std::nullopt;
    return crit::Dynamic{c->sheet, c->col};
  }
  if (const auto* sr = n.get_if<node::SheetRef>()) {
    if (!sr->inner) return std::nullopt;
    if (auto v = literal_value(*sr->inner)) return constant_criterion(*v);
    return std::nullopt;
  }
  if (const auto* op = n.get_if<node::BinaryOp>(); op && op->op == formula::BinaryOperator::Concat) {
    if (!op->left || !op->right) return std::nullopt;
    const auto* prefix = op->left->get_if<node::Text>();
    if (!prefix) return std::nullopt;
    if (auto c = own_row_reference(*op->right, sheet, own_row, mirror, absolute_row)) {
      if (absolute_row || c->row != own_row) return std::nullopt;
      return crit::DynamicWithPrefix{prefix->value, c->sheet, c->col};
    }
    auto right = literal_value(*op->right);
    if (!right) return std::nullopt;
    // Joined as the operator joins them.
    CellValue joined = eval::apply_binary_operator(formula::BinaryOperator::Concat, CellValue::text(prefix->value), *right);
    if (!joined.is_text()) return std::nullopt;
    return constant_criterion(joined);
  }
  if (auto v = literal_value(n)) return constant_criterion(*v);
  return std::nullopt;
}

// Names of the recognised functions are 5 to 10 letters starting with one
// of these; a cheap test before the upper-casing.
bool may_be_aggregate_name(std::string_view name) {
  if (name.size() < 5 || name.size() > 10) return false;
  const char c = static_cast<char>(name[0] & ~0x20);
  return c == 'C' || c == 'S' || c == 'A' || c == 'M';
}

// The root's shape alone, before anything is looked up.
bool may_be_aggregate(const ASTNode& tree) {
  const ASTNode* call = &tree;
  if (const auto* op = tree.get_if<node::BinaryOp>()) call = op->left.get();
  const auto* f = call ? call->get_if<node::Function>() : nullptr;
  return f && may_be_aggregate_name(f->name.view());
}

std::optional<AggPattern> classify_call(const ASTNode& n, SheetId sheet, std::uint32_t own_row,
                                        Locator& mirror) {
  const auto* f = n.get_if<node::Function>();
  if (!f || !may_be_aggregate_name(f->name.view())) return std::nullopt;
  // The recognised names are ASCII: others are left to the ordinary path.
  const std::string_view raw = f->name.view();
  auto is = [&](std::string_view upper) { return base::ascii_iequals(raw, upper); };
  const std::size_t argc = f->args.size();
  AggPattern p;
  std::size_t first_pair = 0;  // index of the first criteria range argument
  std::optional<std::size_t> value_arg;
  if (is("COUNTIF") && argc == 2) p.kind = AggKind::CountIf;
  else if (is("COUNTIFS") && argc >= 2 && argc % 2 == 0) p.kind = AggKind::CountIfs;
  else if ((is("SUMIF") || is("AVERAGEIF")) && (argc == 2 || argc == 3)) {
    p.kind = is("SUMIF") ? AggKind::SumIf : AggKind::AverageIf;
    value_arg = argc == 3 ? 2 : 0;
  } else if ((is("SUMIFS") || is("AVERAGEIFS") || is("MAXIFS") || is("MINIFS")) && argc >= 3 &&
             argc % 2 == 1) {
    p.kind = is("SUMIFS") ? AggKind::SumIfs
             : is("AVERAGEIFS") ? AggKind::AverageIfs
             : is("MAXIFS") ? AggKind::MaxIfs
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
  // Ranges of different extents pair their cells by position, not by row:
  // the ordinary path's business.
  const ColumnSlice& lead = p.criteria.front().range;
  auto same_rows = [&](const ColumnSlice& s) { return s.first_row == lead.first_row && s.end_row == lead.end_row; };
  if (p.values && !same_rows(*p.values)) return std::nullopt;
  for (const CriteriaPair& c : p.criteria)
    if (!same_rows(c.range)) return std::nullopt;
  return p;
}

// The rows that the slices read: from the lead slice's first row to the end
// of the longest stored column among them, within the lead slice.
std::uint32_t span_end(const ColumnSlice& lead, std::span<const ColumnReader> cols) {
  std::uint32_t longest = 0;
  for (const ColumnReader& c : cols) longest = std::max(longest, c.length());
  return std::max(lead.first_row, std::min(longest, lead.end_row));
}

struct RowKey {
  std::vector<CriteriaKey> keys;
  friend bool operator==(const RowKey&, const RowKey&) = default;
};

// The key of a criteria column value when it says exactly which keyable
// criteria match it (a non-match for errors); none for numeric texts and
// arrays.
std::optional<CriteriaKey> data_value_key(const CellValue& v) {
  if (v.is_array() || (v.is_number() && !std::isfinite(v.as_number()))) return std::nullopt;
  CriteriaKey k = functions::criteria_key(v);
  if (v.is_text() && k.kind() != CriteriaKey::Kind::Text) return std::nullopt;
  return k;
}

// The stored rows of a column numbered by distinct value (texts by their
// characters, numbers by their bits), kept while the column is unchanged:
// a keyed scan then keys each distinct value once instead of every row.
struct ColumnNumbering {
  static constexpr std::int32_t kEmpty = -1;
  static constexpr std::int32_t kOther = -2;  // keyed row by row (records, booleans, errors, arrays)
  std::vector<std::int32_t> row_class;
  std::vector<CellValue> reps;  // one value per class
};

std::shared_ptr<const ColumnNumbering> build_numbering(const mirror::ColumnVec& vec) {
  auto out = std::make_shared<ColumnNumbering>();
  const std::size_t rows = vec.values.size();
  out->row_class.resize(rows);
  boost::unordered_flat_map<std::string_view, std::int32_t> texts;
  boost::unordered_flat_map<std::uint64_t, std::int32_t> numbers;
  for (std::size_t r = 0; r < rows; ++r) {
    const CellValue& v = vec.values[r];
    std::int32_t cls = ColumnNumbering::kOther;
    if (r < vec.kinds.size() && vec.kinds[r] == mirror::SlotKind::Record) {
    } else if (v.is_null()) {
      cls = ColumnNumbering::kEmpty;
    } else if (v.is_text()) {
      auto [it, fresh] = texts.try_emplace(v.text_view(), static_cast<std::int32_t>(out->reps.size()));
      if (fresh) out->reps.push_back(v);
      cls = it->second;
    } else if (v.is_number()) {
      auto [it, fresh] =
          numbers.try_emplace(std::bit_cast<std::uint64_t>(v.as_number()), static_cast<std::int32_t>(out->reps.size()));
      if (fresh) out->reps.push_back(v);
      cls = it->second;
    }
    out->row_class[r] = cls;
  }
  return out;
}

// A few recent columns' numberings, keyed by the mirror and the column's version.
class NumberingCache {
 public:
  std::shared_ptr<const ColumnNumbering> get(const ColumnReader& c) {
    if (!c.vec) return nullptr;
    // Every change to a column's stored values raises its version.
    const std::uint64_t version = c.mirror->column_version(c.sheet, c.col);
    const Key key{c.mirror->instance_id(), c.sheet, c.col, version, c.vec, c.vec->values.size()};
    {
      std::lock_guard lock(mutex_);
      for (const Entry& e : entries_)
        if (e.key == key) return e.numbering;
    }
    auto built = build_numbering(*c.vec);
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) {
      return e.key.instance == key.instance && e.key.sheet == key.sheet && e.key.col == key.col;
    });
    if (entries_.size() >= kEntries) entries_.erase(entries_.begin());
    entries_.push_back({key, built});
    return built;
  }

 private:
  static constexpr std::size_t kEntries = 8;
  struct Key {
    std::uint64_t instance = 0;
    SheetId sheet;
    std::uint32_t col = 0;
    std::uint64_t version = 0;
    const mirror::ColumnVec* vec = nullptr;
    std::size_t rows = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Entry {
    Key key;
    std::shared_ptr<const ColumnNumbering> numbering;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

NumberingCache& numbering_cache() {
  static NumberingCache cache;
  return cache;
}

// One keyed criteria column: the member keys at its position, numbered,
// and what data values map to (remembered per distinct text or number).
struct KeyColumn {
  static constexpr std::int32_t kNoMember = -1;
  static constexpr std::int32_t kDecline = -2;

  std::size_t col = 0;
  std::uint64_t radix = 1;
  boost::unordered_flat_map<CriteriaKey, std::int32_t, functions::CriteriaKeyHash> ids;
  boost::unordered_flat_map<std::string_view, std::int32_t> texts;
  boost::unordered_flat_map<std::uint64_t, std::int32_t> numbers;
  std::int32_t empty_id = kNoMember;  // the empty text's number: empty cells join it
  std::shared_ptr<const ColumnNumbering> numbering;
  std::vector<std::int32_t> class_ids;  // the number of each of the numbering's classes

  std::int32_t id_of_key(const std::optional<CriteriaKey>& k) const {
    if (!k) return kDecline;
    auto it = ids.find(*k);
    return it == ids.end() ? kNoMember : it->second;
  }
  std::int32_t id_of(const CellValue& v) {
    if (v.is_null()) return empty_id;
    if (v.is_text()) {
      const std::string_view t = v.text_view();
      if (auto it = texts.find(t); it != texts.end()) return it->second;
      const std::int32_t id = id_of_key(data_value_key(v));
      texts.emplace(t, id);
      return id;
    }
    if (v.is_number()) {
      const auto bits = std::bit_cast<std::uint64_t>(v.as_number());
      if (auto it = numbers.find(bits); it != numbers.end()) return it->second;
      const std::int32_t id = id_of_key(data_value_key(v));
      numbers.emplace(bits, id);
      return id;
    }
    if (v.is_error()) return kNoMember;  // no keyable criterion is an error
    return id_of_key(data_value_key(v));
  }
  std::int32_t id_at(const ColumnReader& reader, std::uint32_t row) {
    if (!numbering) return id_of(reader.at(row));
    if (row >= numbering->row_class.size()) return empty_id;
    const std::int32_t cls = numbering->row_class[row];
    if (cls >= 0) return class_ids[static_cast<std::size_t>(cls)];
    if (cls == ColumnNumbering::kEmpty) return empty_id;
    return id_of(reader.at(row));
  }
};

// Equality criteria: every row keyed by its criteria values in one scan,
// each member answered by its own key. None passes the group on.
std::optional<std::vector<CellValue>> hash_map_strategy(const PatternGroup& g, const Scheduler& s,
                                                        const mirror::CellMirror& m, Readiness ready) {
  const AggPattern& p = g.pattern;
  const std::size_t nc = p.criteria.size();
  std::vector<ColumnReader> cols;  // criteria columns, then the value column
  for (const CriteriaPair& c : p.criteria) {
    if (std::holds_alternative<crit::DynamicWithPrefix>(c.criterion)) return std::nullopt;
    auto col = internal::open_column(m, c.range.sheet, c.range.col);
    if (!col) return std::nullopt;
    cols.push_back(*col);
  }
  if (p.values) {
    auto col = internal::open_column(m, p.values->sheet, p.values->col);
    if (!col) return std::nullopt;
    cols.push_back(*col);
  }
  const ColumnSlice& lead = p.criteria.front().range;
  const std::uint32_t first = lead.first_row;
  const std::uint32_t end = span_end(lead, cols);
  for (const ColumnReader& c : cols)
    if (!internal::rows_ready(s, m, ready, c, first, end)) return std::nullopt;

  // The empty text also selects empty cells, up to the ordinary path's own
  // row count: only counting would see the difference.
  const bool empty_text_keys = internal::family(p.kind) != functions::CriteriaAggregateKind::Count;
  auto keyable = [&](const CellValue& v) {
    return internal::criterion_value_keyable(v) || (empty_text_keys && v.is_text() && v.text_view().empty());
  };
  // Constant criteria that the matcher answers filter the rows; the others key them.
  std::vector<std::optional<internal::RowFilter>> filters(nc);
  std::vector<std::optional<CriteriaKey>> constant_keys(nc);
  for (std::size_t c = 0; c < nc; ++c) {
    const CriterionSpec& spec = p.criteria[c].criterion;
    if (const auto* lit = std::get_if<crit::Literal>(&spec)) constant_keys[c] = lit->key;
    else if (const auto* pat = std::get_if<crit::Pattern>(&spec)) filters[c] = internal::RowFilter::of(CellValue::text(pat->text));
    else if (const auto* f = std::get_if<crit::Fixed>(&spec)) {
      if (!m.sheet(f->sheet) || !internal::cell_ready(s, m, ready, f->sheet, f->row, f->col)) return std::nullopt;
      const CellValue* v = m.value_at(f->sheet, f->row, f->col);
      if (!v) return std::nullopt;
      if (keyable(*v)) constant_keys[c] = functions::criteria_key(*v);
      else if (v->is_text() && !functions::criterion_is_plain_value(*v)) filters[c] = internal::RowFilter::of(*v);
      else return std::nullopt;
    }
    // Rows past the stored cells would count for a filter taking empty cells.
    if (filters[c] && filters[c]->accepts_empty()) return std::nullopt;
  }
  // Member keys; a filtering criterion keys every row alike.
  const std::size_t n = g.members.size();
  std::vector<RowKey> member_keys(n);
  for (std::size_t c = 0; c < nc; ++c) {
    const auto* d = std::get_if<crit::Dynamic>(&p.criteria[c].criterion);
    std::optional<ColumnReader> own;
    if (d) {
      // No spills on an opened sheet: only the column's own formulas can be pending.
      own = internal::open_column(m, d->sheet, d->col);
      if (!own || !internal::rows_ready(s, m, ready, *own, g.first_row, g.end_row)) return std::nullopt;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (filters[c]) member_keys[i].keys.push_back(CriteriaKey::empty());
      else if (constant_keys[c]) member_keys[i].keys.push_back(*constant_keys[c]);
      else {
        const std::uint32_t row = g.first_row + static_cast<std::uint32_t>(i);
        const CellValue& v = own->at(row);
        if (!keyable(v)) return std::nullopt;
        member_keys[i].keys.push_back(functions::criteria_key(v));
      }
    }
  }

  // Each keyed column numbers the member keys at its position; a row's code
  // mixes its columns' numbers, so one lookup finds its members' accumulator.
  std::vector<KeyColumn> keyed;
  std::uint64_t codes = 1;
  for (std::size_t c = 0; c < nc; ++c) {
    if (filters[c]) continue;
    KeyColumn kc;
    kc.col = c;
    kc.radix = codes;
    for (const RowKey& k : member_keys) kc.ids.try_emplace(k.keys[c], static_cast<std::int32_t>(kc.ids.size()));
    if (kc.ids.size() > (std::uint64_t{1} << 62) / codes) return std::nullopt;
    if (auto it = kc.ids.find(CriteriaKey::text("")); it != kc.ids.end()) kc.empty_id = it->second;
    if ((kc.numbering = numbering_cache().get(cols[c]))) {
      kc.class_ids.reserve(kc.numbering->reps.size());
      for (const CellValue& rep : kc.numbering->reps) kc.class_ids.push_back(kc.id_of_key(data_value_key(rep)));
    }
    codes *= kc.ids.size();
    keyed.push_back(std::move(kc));
  }
  auto member_code = [&](const RowKey& k) {
    std::uint64_t code = 0;
    for (const KeyColumn& kc : keyed) code += kc.radix * static_cast<std::uint64_t>(kc.ids.find(k.keys[kc.col])->second);
    return code;
  };
  boost::unordered_flat_map<std::uint64_t, std::uint32_t> slot_of;  // code -> accumulator
  std::vector<std::uint32_t> member_slot(n);
  for (std::size_t i = 0; i < n; ++i)
    member_slot[i] = slot_of.try_emplace(member_code(member_keys[i]), static_cast<std::uint32_t>(slot_of.size())).first->second;
  std::vector<internal::Accumulator> accs(slot_of.size());
  // Few codes: a table in place of the map.
  constexpr std::uint64_t kDenseCodes = 1u << 20;
  std::vector<std::int32_t> dense;
  if (codes <= kDenseCodes) {
    dense.assign(codes, -1);
    for (const auto& [code, slot] : slot_of) dense[code] = static_cast<std::int32_t>(slot);
  }

  const auto fam = internal::family(p.kind);
  // The ordinary AVERAGEIF says it in its own words for a plain criterion.
  const std::string_view no_numbers = p.kind == AggKind::AverageIf && !filters[0] ? functions::kAverageIfNoMatch
                                                                                  : functions::kCriteriaAverageNoNumbers;
  const bool any_filter = std::any_of(filters.begin(), filters.end(), [](const auto& f) { return f.has_value(); });
  const bool one_numbered = keyed.size() == 1 && keyed[0].numbering && !dense.empty() && !any_filter;
  if (one_numbered) {
    // One numbered column: a row's class leads straight to its accumulator.
    KeyColumn& kc = keyed[0];
    const ColumnReader& key_col = cols[kc.col];
    auto slot_of_id = [&](std::int32_t id) { return id < 0 ? id : dense[static_cast<std::size_t>(id)]; };
    std::vector<std::int32_t> class_slot(kc.class_ids.size());
    for (std::size_t i = 0; i < class_slot.size(); ++i) class_slot[i] = slot_of_id(kc.class_ids[i]);
    const std::int32_t empty_slot = slot_of_id(kc.empty_id);
    const std::vector<std::int32_t>& row_class = kc.numbering->row_class;
    for (std::uint32_t r = first; r < end; ++r) {
      const std::int32_t cls = r < row_class.size() ? row_class[r] : ColumnNumbering::kEmpty;
      const std::int32_t slot = cls >= 0                         ? class_slot[static_cast<std::size_t>(cls)]
                                : cls == ColumnNumbering::kEmpty ? empty_slot
                                                                 : slot_of_id(kc.id_of(key_col.at(r)));
      if (slot == KeyColumn::kDecline) return std::nullopt;
      if (slot < 0) continue;
      accs[static_cast<std::size_t>(slot)].add(fam, p.values ? cols[nc].at(r) : internal::kEmpty);
    }
  }
  // Otherwise a row's code mixes its columns' numbers.
  for (std::uint32_t r = first; !one_numbered && r < end; ++r) {
    bool keep = true;
    for (std::size_t c = 0; c < nc && keep; ++c)
      if (filters[c]) keep = filters[c]->accepts(cols[c].at(r));
    if (!keep) continue;
    std::uint64_t code = 0;
    for (KeyColumn& kc : keyed) {
      const std::int32_t id = kc.id_at(cols[kc.col], r);
      if (id == KeyColumn::kDecline) return std::nullopt;
      if (id < 0) {
        keep = false;
        break;
      }
      code += kc.radix * static_cast<std::uint64_t>(id);
    }
    if (!keep) continue;
    std::int32_t slot = -1;
    if (!dense.empty()) slot = dense[code];
    else if (auto it = slot_of.find(code); it != slot_of.end()) slot = static_cast<std::int32_t>(it->second);
    if (slot < 0) continue;  // no member asks for this row
    accs[static_cast<std::size_t>(slot)].add(fam, p.values ? cols[nc].at(r) : internal::kEmpty);
  }
  std::vector<CellValue> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    auto v = internal::apply_wrapper(p.wrapper, internal::finish_aggregate(fam, &accs[member_slot[i]], no_numbers), m);
    if (!v) return std::nullopt;
    out.push_back(std::move(*v));
  }
  return out;
}

std::optional<AggPattern> classify_with(const ASTNode& tree, SheetId own_sheet, std::uint32_t own_row,
                                       Locator& mirror) {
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

}  // namespace

std::optional<AggPattern> classify_formula_pattern(const ASTNode& tree, SheetId own_sheet, std::uint32_t own_row,
                                                   const mirror::CellMirror& mirror) {
  Locator at(mirror);
  return classify_with(tree, own_sheet, own_row, at);
}

std::vector<PatternGroup> find_pattern_groups(const Scheduler& s, const mirror::CellMirror& mirror,
                                              const IdSet& candidates) {
  struct Candidate {
    AggPattern pattern;
    CellId cell;
    SheetId sheet;
    std::uint32_t row, col;
  };
  const std::vector<CellId> cells(candidates.begin(), candidates.end());
  auto classify_part = [&](std::size_t begin, std::size_t end, std::vector<Candidate>& out) {
    Locator at(mirror);
    for (std::size_t i = begin; i < end; ++i) {
      const CellId cell = cells[i];
      // Every shape reads ranges: formulas without any are passed over first.
      if (!s.range_rects.contains(cell)) continue;
      auto it = s.formulas.find(cell);
      if (it == s.formulas.end() || !it->second.tree || it->second.is_array || !may_be_aggregate(*it->second.tree))
        continue;
      auto loc = mirror.locate(cell);
      if (!loc) continue;
      if (auto p = classify_with(*it->second.tree, loc->sheet, loc->row, at))
        out.push_back({std::move(*p), cell, loc->sheet, loc->row, loc->col});
    }
  };
  std::vector<Candidate> found;
  if (level_goes_parallel(cells.size())) {
    // Recognition only reads: parts go to the pool and join in candidate order.
    constexpr std::size_t kPart = 256;
    std::vector<std::vector<Candidate>> parts((cells.size() + kPart - 1) / kPart);
    for_each_on_pool(parts.size(), [&](std::size_t i) {
      classify_part(i * kPart, std::min(cells.size(), (i + 1) * kPart), parts[i]);
    });
    for (auto& part : parts) std::move(part.begin(), part.end(), std::back_inserter(found));
  } else {
    classify_part(0, cells.size(), found);
  }
  // Sorted by place through indices: the patterns stay where they are.
  std::vector<std::uint32_t> order(found.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    const Candidate& a = found[x];
    const Candidate& b = found[y];
    if (a.sheet != b.sheet) return a.sheet < b.sheet;
    return a.col != b.col ? a.col < b.col : a.row < b.row;
  });
  auto at = [&](std::size_t k) -> const Candidate& { return found[order[k]]; };
  std::vector<PatternGroup> groups;
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && at(j).sheet == at(i).sheet && at(j).col == at(i).col &&
           at(j).row == at(j - 1).row + 1 && at(j).pattern == at(i).pattern)
      ++j;
    if (j - i >= kMinGroupMembers) {
      PatternGroup g{at(i).pattern, at(i).sheet, at(i).col, at(i).row, at(j - 1).row + 1, {}};
      g.members.reserve(j - i);
      for (std::size_t k = i; k < j; ++k) g.members.push_back(at(k).cell);
      groups.push_back(std::move(g));
    }
    i = j;
  }
  return groups;
}

std::optional<std::vector<CellValue>> evaluate_pattern_group(const PatternGroup& g, const Scheduler& s,
                                                             const mirror::CellMirror& m, Readiness ready) {
  if (!internal::wrapper_ready(g.pattern.wrapper, s, m, ready)) return std::nullopt;
  // A member that still spills an earlier result has its spill dropped by
  // the ordinary store.
  if (m.projections().sheet_list(g.sheet))
    for (std::uint32_t row = g.first_row; row < g.end_row; ++row)
      if (auto hit = mirror::find_projection_at(m.projections(), g.sheet, row, g.col);
          hit && hit->row_offset == 0 && hit->col_offset == 0)
        return std::nullopt;
  if (auto values = hash_map_strategy(g, s, m, ready)) return values;
  return internal::sorted_range_strategy(g, s, m, ready);
}

PrepassResult agg_prepass(const Scheduler& s, const mirror::CellMirror& mirror, const IdSet& candidates,
                          Readiness ready) {
  PrepassResult result;
  for (const PatternGroup& g : find_pattern_groups(s, mirror, candidates)) {
    auto values = evaluate_pattern_group(g, s, mirror, ready);
    if (!values) continue;
    ++result.groups;
    for (std::size_t i = 0; i < g.members.size(); ++i)
      result.values.emplace_back(g.members[i], std::move((*values)[i]));
  }
  return result;
}

std::optional<LevelPrepass> LevelPrepass::plan(const Scheduler& s, const mirror::CellMirror& mirror,
                                               const IdSet& dirty, const IdSet& handled) {
  if (!agg_prepass_enabled()) return std::nullopt;
  LevelPrepass p;
  p.groups_ = find_pattern_groups(s, mirror, dirty);
  if (p.groups_.empty()) return std::nullopt;
  for (std::uint32_t i = 0; i < p.groups_.size(); ++i)
    for (CellId c : p.groups_[i].members) p.group_of_.emplace(c, i);
  p.dirty_ = &dirty;
  p.handled_ = handled;
  return p;
}

PrepassResult LevelPrepass::answer_level(const Scheduler& s, const mirror::CellMirror& mirror,
                                         std::span<const CellId> level) {
  PrepassResult result;
  boost::unordered_flat_map<std::uint32_t, std::size_t> in_level;  // group -> members in this level
  for (CellId c : level)
    if (auto it = group_of_.find(c); it != group_of_.end()) ++in_level[it->second];
  const Readiness ready{handled_, dirty_};
  auto take = [&](const PatternGroup& g) {
    auto values = evaluate_pattern_group(g, s, mirror, ready);
    if (!values) return;
    ++result.groups;
    for (std::size_t i = 0; i < g.members.size(); ++i)
      result.values.emplace_back(g.members[i], std::move((*values)[i]));
  };
  std::vector<std::uint32_t> order;
  for (const auto& [g, count] : in_level) order.push_back(g);
  std::sort(order.begin(), order.end());
  for (std::uint32_t g : order) {
    if (in_level[g] == groups_[g].members.size()) {
      take(groups_[g]);
      continue;
    }
    // Members spread over levels: the runs within this level may still group.
    IdSet here;
    for (CellId c : level)
      if (auto it = group_of_.find(c); it != group_of_.end() && it->second == g) here.insert(c);
    for (const PatternGroup& part : find_pattern_groups(s, mirror, here)) take(part);
  }
  return result;
}

namespace {

// The ranges of one SUMIF or SUMIFS call.
struct SumifsShape {
  ColumnSlice values;
  std::vector<ColumnSlice> criteria;
  friend bool operator==(const SumifsShape&, const SumifsShape&) = default;
};

// The sheet of a formula cell, looked up only for a formula that has a call.
struct LazySheet {
  const mirror::CellMirror& mirror;
  CellId cell;
  std::optional<std::optional<SheetId>> found;
  std::optional<SheetId> get() {
    if (!found) found = mirror.sheet_of(cell);
    return *found;
  }
};

void collect_nested_sumifs(const ASTNode& n, LazySheet& sheet, Locator& at, std::vector<SumifsShape>& shapes) {
  if (const auto* op = n.get_if<node::BinaryOp>()) {
    if (op->left) collect_nested_sumifs(*op->left, sheet, at, shapes);
    if (op->right) collect_nested_sumifs(*op->right, sheet, at, shapes);
    return;
  }
  if (const auto* paren = n.get_if<node::Paren>()) {
    if (paren->inner) collect_nested_sumifs(*paren->inner, sheet, at, shapes);
    return;
  }
  const auto* f = n.get_if<node::Function>();
  if (!f) return;
  for (const auto& arg : f->args)
    if (!arg) return;
  const std::string_view name = f->name.view();
  const std::size_t argc = f->args.size();
  if (base::ascii_iequals(name, "IF")) {
    for (const auto& arg : f->args) collect_nested_sumifs(*arg, sheet, at, shapes);
    return;
  }
  if (base::ascii_iequals(name, "IFNA") || base::ascii_iequals(name, "IFERROR")) {
    if (argc > 0) collect_nested_sumifs(*f->args[0], sheet, at, shapes);
    return;
  }
  const bool sumif = base::ascii_iequals(name, "SUMIF") && (argc == 2 || argc == 3);
  const bool sumifs = base::ascii_iequals(name, "SUMIFS") && argc >= 3 && argc % 2 == 1;
  if (!sumif && !sumifs) return;
  const std::optional<SheetId> own_sheet = sheet.get();
  if (!own_sheet) return;
  std::optional<ColumnSlice> values;
  std::vector<ColumnSlice> criteria;
  if (sumif) {
    auto range = read_range(*f->args[0], *own_sheet, at);
    if (!range) return;
    criteria.push_back(*range);
    values = argc == 3 ? read_range(*f->args[2], *own_sheet, at) : range;
  } else {
    values = read_range(*f->args[0], *own_sheet, at);
    for (std::size_t i = 1; i < argc; i += 2) {
      auto range = read_range(*f->args[i], *own_sheet, at);
      if (!range) return;
      criteria.push_back(*range);
    }
  }
  if (!values) return;
  SumifsShape shape{*values, std::move(criteria)};
  if (std::find(shapes.begin(), shapes.end(), shape) == shapes.end()) shapes.push_back(std::move(shape));
}

// The part of a column that the ordinary path reads in place for a slice.
std::optional<functions::StoredRange> stored_part(const mirror::CellMirror& m, const ColumnSlice& slice) {
  auto column = m.column_slice(slice.sheet, slice.col);
  if (!column) return std::nullopt;
  const std::span<const CellValue> stored = column->stored();
  const std::size_t begin = std::min<std::size_t>(slice.first_row, stored.size());
  const std::size_t end = std::min<std::size_t>(stored.size(), slice.end_row);
  return functions::StoredRange{stored.subspan(begin, std::max(begin, end) - begin),
                                m.column_version(slice.sheet, slice.col), m.instance_id()};
}

}  // namespace

functions::SumifsEntries warm_sumifs_tables(const Scheduler& s, const mirror::CellMirror& mirror,
                                            std::span<const CellId> cells) {
  if (!functions::function_caches_enabled()) return {};
  std::vector<SumifsShape> shapes;
  Locator at(mirror);
  for (CellId cell : cells) {
    if (!s.range_rects.contains(cell)) continue;  // no range, no call to warm
    auto it = s.formulas.find(cell);
    if (it == s.formulas.end() || !it->second.tree) continue;
    LazySheet sheet{mirror, cell, std::nullopt};
    collect_nested_sumifs(*it->second.tree, sheet, at, shapes);
  }
  if (shapes.empty()) return {};
  for (const SumifsShape& shape : shapes) {
    auto values = stored_part(mirror, shape.values);
    if (!values) continue;
    std::vector<functions::StoredRange> criteria;
    std::size_t rows = values->values.size();
    for (const ColumnSlice& c : shape.criteria) {
      auto part = stored_part(mirror, c);
      if (!part) break;
      rows = std::max(rows, part->values.size());
      criteria.push_back(*part);
    }
    if (criteria.size() != shape.criteria.size() || rows == 0) continue;
    const std::vector<CriteriaKey> query(criteria.size(), CriteriaKey::empty());
    (void)functions::sumifs_cached(criteria, *values, static_cast<std::uint32_t>(rows), query);
  }
  // Handed out as shared immutable tables; this thread keeps them too.
  functions::SumifsEntries entries = functions::take_sumifs_entries();
  functions::seed_sumifs_entries(entries);
  return entries;
}

void set_agg_prepass_enabled(bool on) { internal::g_prepass_on.store(on, std::memory_order_relaxed); }
bool agg_prepass_enabled() { return internal::g_prepass_on.load(std::memory_order_relaxed); }

}  // namespace scheduler
