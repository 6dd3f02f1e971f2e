#include "scheduler/lookup_readers.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "eval/lookup_primitives.h"
#include "eval/mirror_context.h"
#include "mirror/column_lookup.h"
#include "values/coerce.h"
#include "values/compare.h"

namespace scheduler {

namespace {

namespace n = formula::node;
using formula::ASTNode;
using Location = mirror::CellMirror::Location;

// Whether an exact search for x can find (or stop finding) a cell holding v:
// the scans' equality decides; keys it does not follow always can.
bool key_can_match(const CellValue& x, const CellValue& v) {
  if (!(x.is_number() || x.is_text() || x.is_boolean()) || values::has_unescaped_wildcards(x)) return true;
  if (v.is_null()) return false;  // the search passes empty cells over
  if (v.is_array()) return true;
  return values::compare_for_equality(x, v) == 0;
}

// An exact VLOOKUP(x, range, n, FALSE) or MATCH(x, range, 0), written with
// a constant column number; none for any other call.
struct ExactLookup {
  const ASTNode* x = nullptr;
  const ASTNode* table = nullptr;
  const n::Range* range = nullptr;
  double column = 0;  // 0 for MATCH
};
std::optional<ExactLookup> exact_lookup(const n::Function& f) {
  const std::string_view name = f.name.view();
  const bool v = name == "VLOOKUP" && f.args.size() == 4;
  if (!v && !(name == "MATCH" && f.args.size() == 3)) return std::nullopt;
  const ASTNode& flag = *f.args[v ? 3 : 2];
  const auto* zero = flag.get_if<n::Number>();
  const auto* no = flag.get_if<n::Boolean>();
  if (!((zero && zero->value == 0) || (v && no && !no->value))) return std::nullopt;
  const auto* column = v ? f.args[2]->get_if<n::Number>() : nullptr;
  if (v && (!column || !(column->value >= 1))) return std::nullopt;
  const n::Range* range = eval::lookup::range_node(*f.args[1]);
  if (!range) return std::nullopt;
  return ExactLookup{f.args[0].get(), f.args[1].get(), range, v ? std::trunc(column->value) : 0};
}

// Functions that read cells their arguments do not name (a spill's area, a
// reference made from text or an offset, a data table's model, a pivot's
// output): what they read is not told here.
bool reads_beyond_arguments(const n::Function& f) {
  const std::string_view name = f.name.view();
  return name == "ANCHORARRAY" || name == "INDIRECT" || name == "OFFSET" || name == "TABLE" ||
         name == "GETPIVOTDATA";
}

// Walks constants and operators itself and hands functions to `on_function`;
// false for any other node.
template <class Walk, class OnFunction>
bool walk_operators(const ASTNode& node, Walk&& walk, OnFunction&& on_function) {
  if (node.get_if<n::Number>() || node.get_if<n::Text>() || node.get_if<n::Boolean>() || node.get_if<n::Error>() ||
      node.get_if<n::Omitted>())
    return true;
  if (const auto* b = node.get_if<n::BinaryOp>()) {
    walk(*b->left);
    walk(*b->right);
  } else if (const auto* u = node.get_if<n::UnaryOp>()) {
    walk(*u->operand);
  } else if (const auto* p = node.get_if<n::Paren>()) {
    walk(*p->inner);
  } else if (const auto* f = node.get_if<n::Function>()) {
    on_function(*f);
  } else {
    return false;
  }
  return true;
}

// Whether an exact lookup is anywhere in the tree (only one can leave an
// edit of its table unseen).
bool holds_exact_lookup(const ASTNode& node) {
  bool found = false;
  std::function<void(const ASTNode&)> walk = [&](const ASTNode& node) {
    if (found) return;
    auto on_function = [&](const n::Function& f) {
      if (exact_lookup(f)) found = true;
      for (const auto& arg : f.args) walk(*arg);
    };
    if (walk_operators(node, walk, on_function)) return;
    if (const auto* s = node.get_if<n::SheetRef>()) return walk(*s->inner);
    if (const auto* c = node.get_if<n::CallExpression>()) {
      walk(*c->callee);
      for (const auto& arg : c->args) walk(*arg);
    }
  };
  walk(node);
  return found;
}

bool contains(const eval::Rect& r, const Location& at) {
  return r.sheet == at.sheet && r.first_row <= at.row && at.row <= r.last_row && r.first_col <= at.col &&
         at.col <= r.last_col;
}

}  // namespace

// One walk of a reader's formula for one change.
struct LookupReaderFilter::Walk {
  LookupReaderFilter& filter;
  CellId reader;
  const Location& at;
  const Change& change;
  std::optional<SheetId> sheet = std::nullopt;
  bool sees = false;

  const mirror::CellMirror& mirror() const { return filter.mirror_; }
  // The reader's sheet is looked up only for what needs it.
  eval::MirrorAccess access() {
    if (!sheet) sheet = mirror().sheet_of(reader).value_or(at.sheet);
    return eval::MirrorAccess{reader, *sheet, &mirror()};
  }

  // A table written as a range, as the lookups resolve it; ranges between
  // two cell identities are resolved once per closure.
  std::optional<eval::Rect> rect_of(const ASTNode& node) {
    const n::Range* range = eval::lookup::range_node(node);
    std::optional<eval::Rect> rect;
    if (range) {
      const auto* a = std::get_if<formula::ResolvedTarget>(&range->range.start);
      const auto* b = std::get_if<formula::ResolvedTarget>(&range->range.end);
      rect = a && b ? filter.table_rect(range->range, at.sheet) : eval::lookup::resolve_range_rect(node, eval::MirrorContext(access()));
    }
    if (!rect) sees = true;
    return rect;
  }

  // The value of a lookup value written as a constant or one cell; none for
  // anything else.
  std::optional<CellValue> key_of(const ASTNode& node) {
    if (const auto* v = node.get_if<n::Number>()) return CellValue::number(v->value);
    if (const auto* v = node.get_if<n::Text>()) return CellValue::text(v->value);
    if (const auto* v = node.get_if<n::Boolean>()) return CellValue::boolean(v->value);
    if (const auto* r = node.get_if<n::CellReference>()) {
      cell(*r);
      eval::MirrorContext context(access());
      return context.cell_value(r->ref.reference);
    }
    return std::nullopt;
  }

  void cell(const n::CellReference& r) {
    auto pos = access().resolve_target(r.ref.reference);
    if (!pos || (pos->sheet == at.sheet && pos->row == at.row && pos->col == at.col)) sees = true;
  }

  // The key column's change as the lookup value sees it.
  bool key_change_seen(const CellValue& x) const {
    return !change.before || !change.now || key_can_match(x, *change.before) || key_can_match(x, *change.now);
  }

  // The row an exact search for x finds in the column's rows lo..hi now; none
  // when the column's index cannot tell.
  std::optional<mirror::LookupProbe> found_row(const CellValue& x, SheetId sheet, std::uint32_t col,
                                               std::uint32_t lo, std::uint32_t hi) {
    if (!(x.is_number() || x.is_text()) || values::has_unescaped_wildcards(x)) return std::nullopt;
    auto index = mirror().lookup_store().find(mirror::SheetCol{sheet, col}, mirror().column_version(sheet, col));
    if (!index) return std::nullopt;
    auto probe = index->exact(x, lo, hi);
    if (probe.kind == mirror::LookupProbe::Kind::Unavailable) return std::nullopt;
    return probe;
  }

  // An exact lookup: its table holds the change where its key column or
  // its returned cell does.
  void lookup(const ExactLookup& l) {
    auto x = key_of(*l.x);
    if (!x) {
      walk(*l.x);
      walk(*l.table);
      return;
    }
    auto rect = rect_of(*l.table);
    if (!rect || !contains(*rect, at)) return;
    if (l.column == 0 && rect->first_col != rect->last_col) {
      sees = true;
    } else if (at.col == rect->first_col) {
      if (key_change_seen(*x)) sees = true;
    } else if (at.col == rect->first_col + l.column - 1) {
      auto found = found_row(*x, rect->sheet, rect->first_col, rect->first_row, rect->last_row);
      if (!found || (found->kind == mirror::LookupProbe::Kind::Found && found->row == at.row)) sees = true;
    }
  }

  void walk(const ASTNode& node) {
    if (sees) return;
    auto on_function = [&](const n::Function& f) {
      if (auto l = exact_lookup(f)) return lookup(*l);
      if (reads_beyond_arguments(f)) sees = true;
      for (const auto& arg : f.args) walk(*arg);
    };
    if (walk_operators(node, [&](const ASTNode& child) { walk(child); }, on_function)) return;
    if (const auto* r = node.get_if<n::CellReference>()) return cell(*r);
    if (node.get_if<n::Range>()) {
      if (auto rect = rect_of(node); rect && contains(*rect, at)) sees = true;
      return;
    }
    if (const auto* s = node.get_if<n::SheetRef>()) {
      if (s->inner->get_if<n::Range>()) {
        if (auto rect = rect_of(node); rect && contains(*rect, at)) sees = true;
        return;
      }
      if (s->inner->get_if<n::CellReference>()) return walk(*s->inner);
      sees = true;
      return;
    }
    if (const auto* a = node.get_if<n::Array>()) {
      for (const auto& row : a->rows)
        for (const auto& e : row) walk(*e);
      return;
    }
    // Names, structured references, calls and reference operators: whatever
    // they read is not told here.
    sees = true;
  }
};

// Sorts one reader: the exact lookups of a formula that reads cells through
// nothing else, each with a constant lookup value and a table between two
// cell identities; none for any other formula.
struct LookupReaderFilter::Sorting {
  LookupReaderFilter& filter;
  SheetId fallback;
  struct Found {
    formula::RangeRef ends;
    eval::Rect rect;
    mirror::LookupKey key;
    std::uint32_t returned_col;
  };
  std::vector<Found> found;
  bool plain = true;

  bool lookup(const n::Function& f) {
    auto l = exact_lookup(f);
    if (!l || !std::holds_alternative<formula::ResolvedTarget>(l->range->range.start) ||
        !std::holds_alternative<formula::ResolvedTarget>(l->range->range.end))
      return false;
    std::optional<CellValue> x;
    if (const auto* num = l->x->get_if<n::Number>()) x = CellValue::number(num->value);
    else if (const auto* text = l->x->get_if<n::Text>()) x = CellValue::text(text->value);
    if (!x || values::has_unescaped_wildcards(*x)) return false;
    auto key = mirror::lookup_key(*x);
    auto rect = filter.table_rect(l->range->range, fallback);
    if (!key || !rect || (l->column == 0 && rect->first_col != rect->last_col)) return false;
    const double returned = l->column == 0 ? -1 : rect->first_col + l->column - 1;
    const std::uint32_t col = returned >= 0 && returned <= rect->last_col ? static_cast<std::uint32_t>(returned)
                                                                          : LookupReaderIndex::kNone;
    found.push_back({l->range->range, *rect, std::move(*key), col});
    return true;
  }

  void walk(const ASTNode& node) {
    if (!plain) return;
    auto on_function = [&](const n::Function& f) {
      if (lookup(f)) return;
      if (reads_beyond_arguments(f)) plain = false;
      for (const auto& arg : f.args) walk(*arg);
    };
    if (walk_operators(node, [&](const ASTNode& child) { walk(child); }, on_function)) return;
    plain = false;
  }
};

std::optional<eval::Rect> LookupReaderFilter::table_rect(const formula::RangeRef& range, SheetId fallback) {
  const RectKey key{std::get<formula::ResolvedTarget>(range.start).id, std::get<formula::ResolvedTarget>(range.end).id,
                    range.range_type};
  auto it = rects_.find(key);
  if (it != rects_.end()) return it->second;
  std::optional<eval::Rect> rect;
  // Two cell identities resolve alike from every sheet.
  if (auto found = eval::range_rect(eval::MirrorAccess{CellId{}, fallback, &mirror_}, range.start, range.end,
                                    range.range_type)) {
    found->last_row = std::min(found->last_row, formula::kLastRow);
    found->last_col = std::min(found->last_col, formula::kLastCol);
    rect = *found;
  }
  rects_.emplace(key, rect);
  return rect;
}

namespace {

bool same_rect(const eval::Rect& a, const eval::Rect& b) {
  return a.sheet == b.sheet && a.first_row == b.first_row && a.first_col == b.first_col && a.last_row == b.last_row &&
         a.last_col == b.last_col;
}

}  // namespace

const LookupReaderIndex::Readers& LookupReaderFilter::sorted_readers(const mirror::RangeKey& range,
                                                                     const graph::CellIdSet& readers) {
  if (!s_.lookup_readers) s_.lookup_readers = std::make_shared<LookupReaderIndex>();
  LookupReaderIndex& index = *s_.lookup_readers;
  if (index.generation != s_.graph.generation()) {
    index.by_range.clear();
    index.generation = s_.graph.generation();
  }
  LookupReaderIndex::Readers& sorted = index.by_range[range];
  bool current = sorted.generation == s_.graph.generation() && sorted.generation != 0;
  // A table whose ends moved sorts its readers again.
  for (const auto& t : sorted.tables) {
    if (!current) break;
    auto now = table_rect(t.ends, range.sheet);
    current = now && same_rect(*now, t.rect);
  }
  if (current) return sorted;
  sorted = LookupReaderIndex::Readers{s_.graph.generation(), {}, {}, {}};
  readers.for_each([&](CellId reader) {
    auto it = s_.formulas.find(reader);
    Sorting sorting{*this, range.sheet, {}};
    if (it != s_.formulas.end() && it->second.tree) sorting.walk(*it->second.tree);
    if (!sorting.plain || sorting.found.empty()) {
      (it != s_.formulas.end() && it->second.tree && holds_exact_lookup(*it->second.tree) ? sorted.mixed
                                                                                          : sorted.others)
          .push_back(reader);
      return;
    }
    for (auto& f : sorting.found) {
      auto t = std::find_if(sorted.tables.begin(), sorted.tables.end(),
                            [&](const LookupReaderIndex::Table& t) { return t.ends == f.ends; });
      if (t == sorted.tables.end()) {
        sorted.tables.push_back({f.ends, f.rect, f.rect.first_col, {}, {}});
        t = std::prev(sorted.tables.end());
      }
      const LookupReaderIndex::Use use{reader, f.returned_col};
      t->by_key[std::move(f.key)].push_back(use);
      t->all.push_back(use);
    }
  });
  return sorted;
}

void LookupReaderFilter::visit_readers(CellId changed, const Location& at, const mirror::RangeKey& range,
                                       const graph::CellIdSet& readers, const std::function<void(CellId)>& visit) {
  const LookupReaderIndex::Readers& sorted = sorted_readers(range, readers);
  const Change& change = changes_.at(changed);
  for (const LookupReaderIndex::Table& t : sorted.tables) {
    if (!contains(t.rect, at)) continue;
    // The lookups whose value equals `v` under the scans' equality; all of
    // them when `v` is not a value the keys tell apart.
    auto with_key = [&](const std::optional<CellValue>& v, auto&& take) {
      if (!v || v->is_array() || v->is_error()) {
        for (const auto& u : t.all) take(u);
        return;
      }
      auto key = mirror::lookup_key(*v);
      if (!key) return;  // empty cells and booleans equal no number or text
      if (auto it = t.by_key.find(*key); it != t.by_key.end())
        for (const auto& u : it->second) take(u);
    };
    if (at.col == t.key_col) {
      auto take = [&](const LookupReaderIndex::Use& u) { visit(u.reader); };
      with_key(change.before, take);
      with_key(change.now, take);
      continue;
    }
    // A returned column: the lookups whose value equals the row's key.
    std::optional<CellValue> row_key;
    if (auto index = mirror_.lookup_store().find(mirror::SheetCol{t.rect.sheet, t.key_col},
                                                  mirror_.column_version(t.rect.sheet, t.key_col)))
      row_key = index->value_at(at.row);
    with_key(row_key, [&](const LookupReaderIndex::Use& u) {
      if (u.returned_col == at.col) visit(u.reader);
    });
  }
  for (CellId reader : sorted.mixed)
    if (sees(changed, at, reader)) visit(reader);
  for (CellId reader : sorted.others) visit(reader);
}

void sort_lookup_readers(Scheduler& s, const mirror::CellMirror& mirror) {
  LookupReaderFilter filter(s, mirror, {});
  for (const auto& [range, readers] : s.graph.all_range_dependents())
    if (readers.size() >= kSortedReaders) filter.sorted_readers(range, readers);
}

LookupReaderFilter::LookupReaderFilter(Scheduler& s, const mirror::CellMirror& mirror,
                                       std::span<const CellId> changed)
    : s_(s), mirror_(mirror) {
  if (s.graph.range_trees().empty()) return;
  for (CellId cell : changed) {
    // A formula's new value is not known before it runs.
    if (s.formulas.contains(cell)) continue;
    auto at = mirror.locate(cell);
    if (!at) continue;
    Change change;
    const mirror::SheetCol column{at->sheet, at->col};
    const std::uint64_t version = mirror.column_version(at->sheet, at->col);
    change.before = mirror.lookup_store().value_at_settle(column, version, at->row);
    if (change.before)
      if (auto index = mirror.lookup_store().find(column, version)) change.now = index->value_at(at->row);
    changes_.insert_or_assign(cell, std::move(change));
  }
}

bool LookupReaderFilter::sees(CellId changed, const Location& at, CellId reader) {
  auto it = s_.formulas.find(reader);
  if (it == s_.formulas.end() || !it->second.tree) return true;
  auto change = changes_.find(changed);
  if (change == changes_.end()) return true;
  Walk walk{*this, reader, at, change->second};
  walk.walk(*it->second.tree);
  return walk.sees;
}

}  // namespace scheduler
