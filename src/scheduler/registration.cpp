#include "scheduler/registration.h"

#include <cmath>
#include <deque>

#include <tbb/parallel_invoke.h>

#include "base/unicode.h"
#include "formula/formula_shape.h"
#include "formula/identity_form.h"
#include "formula/normalize.h"
#include "formula/parser.h"
#include "functions/registry.h"
#include "graph/extraction.h"
#include "mirror/projections.h"
#include "mirror/resolvers.h"
#include "mirror/sheet_names.h"
#include "scheduler/parallel_levels.h"

namespace scheduler {
namespace {

using graph::PrecedentEntry;
using mirror::RangeKey;

// Binds references while a formula is registered: a reference to an empty
// position gets its identity at once, recorded wherever identities live.
class MintingResolver final : public formula::ReferenceResolver {
 public:
  MintingResolver(Scheduler& s, mirror::CellMirror& mirror, SheetId current)
      : s_(s), mirror_(mirror), current_(current) {}
  formula::CellRefTarget resolve_cell(std::optional<SheetId> sheet, std::uint32_t row, std::uint32_t col) override {
    const SheetId target = sheet.value_or(current_);
    if (auto id = mirror_.cell_id_at(target, row, col)) return formula::ResolvedTarget{*id};
    if (mirror_.sheet(target) != nullptr) {
      auto id = mirror::cell_id_at_or_create(mirror_, target, row, col, *s_.id_allocator, s_.identity_record);
      if (id) return formula::ResolvedTarget{*id};
    }
    return formula::PositionalTarget{sheet, row, col};
  }
  std::optional<SheetId> sheet_id_by_name(std::string_view name) override {
    return mirror::resolve_sheet_id_by_name(mirror_, name);
  }
  std::optional<SheetId> current_sheet() override { return current_; }

 private:
  Scheduler& s_;
  mirror::CellMirror& mirror_;
  SheetId current_;
};

bool inside(const RangeKey& k, SheetId sheet, std::uint32_t row, std::uint32_t col) {
  return k.sheet == sheet && k.first_row <= row && row <= k.last_row && k.first_col <= col && col <= k.last_col;
}

// Whether `reader`'s stored precedents name `cell` (directly or by a range
// over its position).
bool reads_cell(const graph::DependencyGraph& g, CellId reader, CellId cell, const std::optional<mirror::CellMirror::Location>& at) {
  auto list = g.precedents(reader);
  if (!list) return false;
  for (const PrecedentEntry& e : *list) {
    if (e.is_cell() && e.cell_id() == cell) return true;
    if (e.is_range() && at && inside(e.range_key(), at->sheet, at->row, at->col)) return true;
  }
  return false;
}

// A cycle exists when the new precedents name a cell that already reads the
// registered cell, directly or through others. The readers are found from
// the graph's dependents and range index, so the cost follows the readers of
// the cell, not the size of the graph.
bool creates_cycle(const Scheduler& s, const mirror::CellMirror& mirror, CellId cell,
                   const std::vector<PrecedentEntry>& entries) {
  for (const PrecedentEntry& e : entries)
    if (e.is_cell() && e.cell_id() == cell) return true;
  const graph::DependencyGraph& g = s.graph;
  boost::unordered_flat_set<CellId, base::IdHash> reached;
  std::deque<CellId> queue{cell};
  auto reach = [&](CellId d) {
    if (d != cell && reached.insert(d).second) queue.push_back(d);
  };
  while (!queue.empty()) {
    const CellId n = queue.front();
    queue.pop_front();
    if (const auto* deps = g.dependents(n)) deps->for_each(reach);
    auto at = mirror.locate(n);
    if (!at) continue;
    if (const auto* tree = g.range_tree(at->sheet))
      for (const RangeKey* key : tree->query_point(at->row, at->col))
        if (const auto* readers = g.range_dependents(*key)) readers->for_each(reach);
  }
  if (reached.empty()) return false;
  const auto self_at = mirror.locate(cell);
  for (const PrecedentEntry& e : entries) {
    if (e.is_cell()) {
      if (reached.contains(e.cell_id())) return true;
      continue;
    }
    const RangeKey key = e.range_key();
    for (CellId r : reached) {
      auto at = mirror.locate(r);
      if (!at || !inside(key, at->sheet, at->row, at->col)) continue;
      // A lookup range over a neighbour that reads this cell is not a cycle
      // unless an unmarked range of this formula also covers the neighbour.
      if (e.selective() && reads_cell(g, r, cell, self_at)) {
        bool plain = false;
        for (const PrecedentEntry& o : entries)
          if (o.is_range() && !o.selective() && inside(o.range_key(), at->sheet, at->row, at->col)) plain = true;
        if (!plain) continue;
      }
      return true;
    }
  }
  return false;
}

std::vector<std::string> sheet_names(const mirror::CellMirror& mirror) {
  std::vector<std::string> names;
  for (const auto& [id, sm] : mirror.sheets()) names.push_back(sm->name);
  return names;
}

// =[@Price] inside table Sales reads as =Sales[@Price].
std::string qualify_this_row_refs(std::string_view text, std::string_view table) {
  std::string out;
  out.reserve(text.size() + table.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      std::size_t j = i + 1;
      while (j < text.size()) {
        if (text[j] == '"') {
          if (j + 1 < text.size() && text[j + 1] == '"') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      const std::size_t end = std::min(j + 1, text.size());
      out.append(text.substr(i, end - i));
      i = end - 1;
      continue;
    }
    if (c == '[' && i + 1 < text.size() && text[i + 1] == '@') {
      const bool bound = i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_' ||
                                   text[i - 1] == '.');
      if (!bound) out.append(table);
    }
    out.push_back(c);
  }
  return out;
}

void forget_tree(Scheduler& s, CellId cell) {
  s.formulas.erase(cell);
  s.range_rects.erase(cell);
}

// Resolves only to identities that exist and notes any place that would get
// a new one: a parse that needed none equals the parse that mints.
class ExistingResolver final : public formula::ReferenceResolver {
 public:
  ExistingResolver(const mirror::CellMirror& mirror, SheetId current) : mirror_(mirror), current_(current) {}
  formula::CellRefTarget resolve_cell(std::optional<SheetId> sheet, std::uint32_t row, std::uint32_t col) override {
    const SheetId target = sheet.value_or(current_);
    if (auto id = mirror_.cell_id_at(target, row, col)) return formula::ResolvedTarget{*id};
    if (mirror_.sheet(target) != nullptr) missed = true;
    return formula::PositionalTarget{sheet, row, col};
  }
  std::optional<SheetId> sheet_id_by_name(std::string_view name) override {
    return mirror::resolve_sheet_id_by_name(mirror_, name);
  }
  std::optional<SheetId> current_sheet() override { return current_; }
  bool missed = false;

 private:
  const mirror::CellMirror& mirror_;
  SheetId current_;
};

class ExistingBinder final : public formula::IdentityBinder {
 public:
  ExistingBinder(const mirror::CellMirror& mirror, SheetId current) : mirror_(mirror), current_(current) {}
  CellId bind_cell(SheetId sheet, std::uint32_t row, std::uint32_t col) override {
    if (auto id = mirror_.cell_id_at(sheet, row, col)) return *id;
    missed = true;
    return CellId{};
  }
  std::optional<formula::RowId> row_id_at(SheetId sheet, std::uint32_t row) override {
    return mirror_.row_id_at(sheet, row);
  }
  std::optional<formula::ColId> col_id_at(SheetId sheet, std::uint32_t col) override {
    return mirror_.col_id_at(sheet, col);
  }
  std::optional<SheetId> sheet_id_by_name(std::string_view name) override {
    return mirror::resolve_sheet_id_by_name(mirror_, name);
  }
  SheetId current_sheet() override { return current_; }
  bool missed = false;

 private:
  const mirror::CellMirror& mirror_;
  SheetId current_;
};

// The text the parser reads: this-row references inside a table qualified,
// then normalized.
std::string registered_text(const mirror::CellMirror& mirror, CellId cell, SheetId sheet, std::string text,
                            const std::vector<std::string>& names) {
  // Without tables there is nothing to qualify (and no position to look up).
  if (mirror.table_defs().empty() || text.empty() || text[0] != '=')
    return formula::normalize_formula_text(text, names);
  if (auto pos = mirror.position_of(cell)) {
    for (const auto& t : mirror.table_defs()) {
      if (t.sheet == sheet && t.start_row <= pos->row && pos->row <= t.end_row && t.start_col <= pos->col &&
          pos->col <= t.end_col) {
        if (!t.name.empty()) text = qualify_this_row_refs(text, t.name);
        break;
      }
    }
  }
  return formula::normalize_formula_text(text, names);
}

using ParseOutcome = std::expected<formula::ParsedFormula, formula::ParseError>;
using IdentityOutcome = std::expected<formula::IdentityFormula, formula::ParseError>;

// What registration derives from a parsed tree by reading the mirror alone.
struct TreeFacts {
  graph::FormulaPrecedents precedents;
  bool is_array = false;
  std::vector<RangeKey> rects;
};

TreeFacts tree_facts(const formula::ASTNode& root, const mirror::CellMirror& mirror, CellId cell, SheetId sheet,
                     std::optional<std::uint32_t> row) {
  return {graph::collect_formula_precedents(root, sheet, mirror, row), formula_is_array(root),
          formula_range_rects(root, mirror, cell)};
}

// Everything after the parse; the identity form and the tree's facts are
// made here unless given.
void register_parsed(Scheduler& s, mirror::CellMirror& mirror, CellId cell, SheetId sheet, std::string normalized,
                     ParseOutcome parsed, std::optional<IdentityOutcome> identity, bool rebuilding,
                     std::optional<TreeFacts> facts = std::nullopt) {
  if (!parsed) {
    // The identity form of an earlier text must not come back as this one's.
    mirror.set_formula(cell, nullptr);
    mirror.set_value(cell, CellValue::error(values::CellErrorKind::Name));
    s.graph.remove_precedents(cell);
    forget_tree(s, cell);
    s.formula_texts.insert_or_assign(cell, std::move(normalized));
    return;
  }
  if (!identity) {
    mirror::MirrorCellBinder binder(mirror, sheet, *s.id_allocator, s.identity_record);
    identity = formula::parse_to_identity_formula(normalized, binder);
  }
  mirror.set_formula(cell, *identity ? std::make_shared<const formula::IdentityFormula>(std::move(**identity))
                                     : nullptr);
  if (!facts) {
    std::optional<std::uint32_t> row;
    if (auto pos = mirror.position_of(cell)) row = pos->row;
    facts = tree_facts(*parsed->root, mirror, cell, sheet, row);
  }
  graph::FormulaPrecedents& precedents = facts->precedents;

  // A formula that reads itself shows #REF!, but keeps its tree and
  // precedents: it stays part of the graph and recovers once the cycle is
  // broken.
  const bool cycle = !rebuilding && creates_cycle(s, mirror, cell, precedents.entries);
  // In a batch the interval trees wait for one rebuild at the end (the full
  // recalculation does it), instead of one rebuild per formula.
  s.graph.remove_precedents(cell);
  s.graph.set_precedents(cell, std::move(precedents.entries), !rebuilding);
  s.graph.set_marks(cell, precedents.is_volatile, precedents.reads_hidden_rows);

  if (facts->rects.empty()) s.range_rects.erase(cell);
  else s.range_rects.insert_or_assign(cell, std::move(facts->rects));
  s.formulas.insert_or_assign(cell, FormulaEntry{std::move(parsed->root), facts->is_array});
  s.formula_texts.insert_or_assign(cell, std::move(normalized));
  if (cycle) mirror.set_value(cell, CellValue::error(values::CellErrorKind::Ref));
}

// Identities and places from the mirror, for moving a shape's references.
class MirrorShapeCells final : public formula::ShapeCells {
 public:
  explicit MirrorShapeCells(const mirror::CellMirror& mirror) : mirror_(mirror) {}
  std::optional<formula::ShapePlace> place_of(CellId cell) override {
    auto at = mirror_.locate(cell);
    if (!at) return std::nullopt;
    return formula::ShapePlace{at->sheet, at->row, at->col};
  }
  std::optional<CellId> cell_at(SheetId sheet, std::uint32_t row, std::uint32_t col) override {
    return mirror_.cell_id_at(sheet, row, col);
  }

 private:
  const mirror::CellMirror& mirror_;
};

struct ShapeSlotHash {
  std::size_t operator()(const std::pair<SheetId, std::string_view>& k) const noexcept {
    return base::IdHash{}(k.first) ^ (boost::hash<std::string_view>{}(k.second) * 0x9E3779B97F4A7C15ull);
  }
};

// Batches at least this large parse on the pool first.
constexpr std::size_t kParallelRegistration = 256;

// A formula of a batch as the pool prepared it.
struct Early {
  std::string normalized;
  std::optional<formula::ShapeKey> key;
  std::optional<mirror::GridPos> pos;
  std::optional<ParseOutcome> parsed;
  std::optional<IdentityOutcome> identity;
  std::optional<TreeFacts> facts;
};

// Registers the first `count` formulas of a rebuild's batch, all prepared,
// at once: the same tables as one register_parsed each, with the graph and
// the scheduler's maps filled side by side. Stops early at a cell the graph
// already holds or one named twice (those go one by one); returns how many
// it registered.
std::size_t register_prepared(Scheduler& s, mirror::CellMirror& mirror, std::vector<FormulaToRegister>& formulas,
                              std::vector<Early>& early, std::size_t count) {
  boost::unordered_flat_set<CellId, base::IdHash> seen;
  seen.reserve(count);
  std::size_t n = 0;
  while (n < count && early[n].facts && !s.graph.is_registered(formulas[n].cell) &&
         seen.insert(formulas[n].cell).second)
    ++n;
  if (n < kParallelRegistration) return 0;
  for_each_on_pool(n, [&](std::size_t i) { graph::dedupe_precedents(early[i].facts->precedents.entries); });
  std::vector<CellId> cells(n);
  std::vector<graph::PrecedentList> lists(n);
  for (std::size_t i = 0; i < n; ++i) {
    cells[i] = formulas[i].cell;
    lists[i] = early[i].facts->precedents.entries;
  }
  std::vector<mirror::FormulaPtr> identities(n);
  for_each_on_pool(n, [&](std::size_t i) {
    if (*early[i].identity) identities[i] = std::make_shared<const formula::IdentityFormula>(std::move(**early[i].identity));
  });
  tbb::parallel_invoke(
      [&] { s.graph.set_deduped_precedents_batch(cells, lists); },
      [&] {
        for (std::size_t i = 0; i < n; ++i) mirror.set_formula(cells[i], std::move(identities[i]));
      },
      [&] {
        s.formulas.reserve(s.formulas.size() + n);
        for (std::size_t i = 0; i < n; ++i)
          s.formulas.insert_or_assign(cells[i], FormulaEntry{std::move((*early[i].parsed)->root), early[i].facts->is_array});
      },
      [&] {
        s.formula_texts.reserve(s.formula_texts.size() + n);
        for (std::size_t i = 0; i < n; ++i) s.formula_texts.insert_or_assign(cells[i], std::move(early[i].normalized));
      },
      [&] {
        for (std::size_t i = 0; i < n; ++i) {
          auto& rects = early[i].facts->rects;
          if (rects.empty()) s.range_rects.erase(cells[i]);
          else s.range_rects.insert_or_assign(cells[i], std::move(rects));
        }
      });
  // The marks read the lists the graph now holds; the entries are dropped after.
  for (std::size_t i = 0; i < n; ++i) {
    const graph::FormulaPrecedents& p = early[i].facts->precedents;
    s.graph.set_marks(cells[i], p.is_volatile, p.reads_hidden_rows);
  }
  return n;
}

}  // namespace

bool remove_spill(Scheduler& s, mirror::CellMirror& mirror, CellId source) {
  auto removed = mirror.projections().remove_projection(source);
  if (!removed) return false;
  const CellValue* before = mirror.record_value(source);
  const CellValue* shown = before ? mirror::top_left_or_self(*before) : nullptr;
  s.broken_spills.push_back({*removed, shown ? *shown : CellValue()});
  mirror.clear_rect(removed->sheet, removed->start_row, removed->start_col, removed->rows, removed->cols);
  return true;
}

std::vector<CellId> blocked_spills_at(const Scheduler& s, SheetId sheet, std::uint32_t row, std::uint32_t col,
                                      CellId cell) {
  std::vector<CellId> out;
  for (const auto& [source, rect] : s.blocked_spills)
    if (source != cell && inside(rect, sheet, row, col) && s.formulas.contains(source)) out.push_back(source);
  return out;
}

std::optional<CellId> break_spill_at(Scheduler& s, mirror::CellMirror& mirror, SheetId sheet, std::uint32_t row,
                                     std::uint32_t col, CellId cell) {
  auto hit = mirror::find_projection_at(mirror.projections(), sheet, row, col);
  if (!hit || hit->source == cell || !remove_spill(s, mirror, hit->source)) return std::nullopt;
  mirror.set_value(hit->source, CellValue::error(values::CellErrorKind::Spill));
  return hit->source;
}

bool formula_is_array(const formula::ASTNode& root) {
  using namespace formula::node;
  const auto& registry = functions::FunctionRegistry::instance();
  auto is_range = [](const formula::ASTNode* n) {
    while (n) {
      if (const auto* p = n->get_if<Paren>()) n = p->inner.get();
      else if (const auto* q = n->get_if<SheetRef>()) n = q->inner.get();
      else if (const auto* u = n->get_if<UnresolvedSheetRef>()) n = u->inner.get();
      else break;
    }
    return n && (n->is<Range>() || n->is<RangeOp>() || n->is<StructuredRef>());
  };
  std::vector<const formula::ASTNode*> stack{&root};
  while (!stack.empty()) {
    const formula::ASTNode* n = stack.back();
    stack.pop_back();
    if (!n) continue;
    if (const auto* f = n->get_if<Function>()) {
      const std::string upper = base::to_upper(f->name.view());
      if (upper == "MAP" || upper == "SCAN" || upper == "BYROW" || upper == "BYCOL" || upper == "MAKEARRAY" ||
          upper == "ANCHORARRAY")
        return true;
      if (const auto* entry = registry.get(upper); entry && entry->returns_array()) return true;
      for (const auto& a : f->args) stack.push_back(a.get());
    } else if (const auto* b = n->get_if<BinaryOp>()) {
      if (is_range(b->left.get()) || is_range(b->right.get())) return true;
      stack.push_back(b->left.get());
      stack.push_back(b->right.get());
    } else if (const auto* u = n->get_if<UnaryOp>()) {
      if (is_range(u->operand.get())) return true;
      stack.push_back(u->operand.get());
    } else if (const auto* p = n->get_if<Paren>()) {
      stack.push_back(p->inner.get());
    } else if (const auto* q = n->get_if<SheetRef>()) {
      stack.push_back(q->inner.get());
    } else if (const auto* us = n->get_if<UnresolvedSheetRef>()) {
      stack.push_back(us->inner.get());
    } else if (const auto* arr = n->get_if<Array>()) {
      for (const auto& row : arr->rows)
        for (const auto& e : row) stack.push_back(e.get());
    } else if (const auto* r = n->get_if<RangeOp>()) {
      stack.push_back(r->start.get());
      stack.push_back(r->end.get());
    } else if (const auto* un = n->get_if<Union>()) {
      for (const auto& m : un->ranges) stack.push_back(m.get());
    } else if (const auto* call = n->get_if<CallExpression>()) {
      stack.push_back(call->callee.get());
      for (const auto& a : call->args) stack.push_back(a.get());
    }
  }
  return false;
}

std::vector<RangeKey> formula_range_rects(const formula::ASTNode& root, const mirror::CellMirror& mirror,
                                          CellId cell) {
  auto sheet = mirror.sheet_of(cell);
  if (!sheet) return {};
  mirror::RangeKeySet rects;
  mirror::RangeWalk walk{*sheet, mirror, rects};
  mirror::collect_range_rects(walk, root);
  return {rects.begin(), rects.end()};
}

void register_cell_formula(Scheduler& s, mirror::CellMirror& mirror, CellId cell, SheetId sheet, std::string text,
                           bool rebuilding) {
  std::string normalized = registered_text(mirror, cell, sheet, std::move(text), sheet_names(mirror));
  MintingResolver resolver(s, mirror, sheet);
  auto parsed = formula::parse_formula(normalized, &resolver);
  register_parsed(s, mirror, cell, sheet, std::move(normalized), std::move(parsed), std::nullopt, rebuilding);
}

void register_cell_formulas(Scheduler& s, mirror::CellMirror& mirror, std::vector<FormulaToRegister> formulas,
                            bool rebuilding) {
  if (formulas.size() < kParallelRegistration) {
    for (auto& f : formulas) register_cell_formula(s, mirror, f.cell, f.sheet, std::move(f.text), rebuilding);
    return;
  }
  // Parsed on the pool against the mirror as it is; a formula whose parse
  // would give some place a new identity is parsed again in its turn, since
  // identities are made in registration order. Formulas of one shape (equal
  // text up to the offsets of their relative references) are parsed once;
  // the others take a moved copy of that parse.
  std::vector<Early> early(formulas.size());
  const mirror::CellMirror& reader = mirror;
  const std::vector<std::string> names = sheet_names(reader);
  for_each_on_pool(formulas.size(), [&](std::size_t i) {
    const FormulaToRegister& f = formulas[i];
    Early& e = early[i];
    e.normalized = registered_text(reader, f.cell, f.sheet, f.text, names);
    e.pos = reader.position_in_sheet(f.sheet, f.cell);
    if (e.pos) e.key = formula::shape_key(e.normalized, e.pos->row, e.pos->col);
  });
  auto parse_alone = [&](std::size_t i) {
    const FormulaToRegister& f = formulas[i];
    Early& e = early[i];
    ExistingResolver resolver(reader, f.sheet);
    auto parsed = formula::parse_formula(e.normalized, &resolver);
    if (resolver.missed || !parsed) return;
    ExistingBinder binder(reader, f.sheet);
    auto identity = formula::parse_to_identity_formula(e.normalized, binder);
    if (binder.missed) return;
    e.parsed = std::move(parsed);
    e.identity = std::move(identity);
  };
  // The first formula of each shape on each sheet stands for it; the others
  // note the shape's slot.
  constexpr std::size_t kAlone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> shape_of(formulas.size(), kAlone);
  std::vector<std::size_t> firsts;
  {
    boost::unordered_flat_map<std::pair<SheetId, std::string_view>, std::size_t, ShapeSlotHash> slots;
    slots.reserve(formulas.size() / 4 + 1);
    for (std::size_t i = 0; i < formulas.size(); ++i) {
      if (!early[i].key) continue;
      auto [it, fresh] = slots.try_emplace({formulas[i].sheet, early[i].key->text}, firsts.size());
      if (fresh) firsts.push_back(i);
      else shape_of[i] = it->second;
    }
  }
  for_each_on_pool(firsts.size(), [&](std::size_t k) { parse_alone(firsts[k]); });
  std::vector<std::optional<formula::FormulaShape>> shapes(firsts.size());
  for_each_on_pool(firsts.size(), [&](std::size_t k) {
    const Early& e = early[firsts[k]];
    if (!e.parsed || !*e.identity) return;
    MirrorShapeCells cells(reader);
    shapes[k] = formula::make_shape(*(*e.parsed)->root, **e.identity, e.pos->row, e.pos->col, e.key->refs, cells);
  });
  for_each_on_pool(formulas.size(), [&](std::size_t i) {
    Early& e = early[i];
    if (e.parsed) return;
    const std::size_t slot = shape_of[i];
    if (slot == kAlone) {
      if (!e.key) parse_alone(i);  // the firsts were parsed above
      return;
    }
    if (shapes[slot]) {
      MirrorShapeCells cells(reader);
      if (auto copy = formula::instantiate(*shapes[slot], e.pos->row, e.pos->col, cells)) {
        // The texts differ only inside references, so the body ends as far from the text's end.
        const Early& model = early[firsts[slot]];
        const std::size_t tail = model.normalized.size() - (*model.parsed)->span_end;
        e.parsed = ParseOutcome(formula::ParsedFormula{std::move(copy->root), (*model.parsed)->span_start,
                                                       static_cast<std::uint32_t>(e.normalized.size() - tail)});
        e.identity = IdentityOutcome(std::move(copy->identity));
        return;
      }
    }
    parse_alone(i);
  });
  // The facts read the mirror, which changes only where a formula is parsed
  // again in its turn (it may give places identities): up to the first such
  // formula they are found here on the pool.
  std::size_t prepared = 0;
  while (prepared < formulas.size() && early[prepared].parsed) ++prepared;
  for_each_on_pool(prepared, [&](std::size_t i) {
    Early& e = early[i];
    if (!*e.parsed) return;
    std::optional<std::uint32_t> row;
    if (e.pos) row = e.pos->row;
    e.facts = tree_facts(*(*e.parsed)->root, reader, formulas[i].cell, formulas[i].sheet, row);
  });
  std::size_t from = 0;
  if (rebuilding) from = register_prepared(s, mirror, formulas, early, prepared);
  s.formulas.reserve(s.formulas.size() + formulas.size() - from);
  s.formula_texts.reserve(s.formula_texts.size() + formulas.size() - from);
  for (std::size_t i = from; i < formulas.size(); ++i) {
    FormulaToRegister& f = formulas[i];
    Early& e = early[i];
    if (e.parsed)
      register_parsed(s, mirror, f.cell, f.sheet, std::move(e.normalized), std::move(*e.parsed),
                      std::move(e.identity), rebuilding, std::move(e.facts));
    else
      register_cell_formula(s, mirror, f.cell, f.sheet, std::move(f.text), rebuilding);
  }
}

void unregister_formula(Scheduler& s, mirror::CellMirror& mirror, CellId cell) {
  if (s.formulas.contains(cell)) {
    s.graph.remove_precedents(cell);
    s.graph.set_precedents(cell, {}, true);
  }
  s.graph.set_marks(cell, false, false);
  s.blocked_spills.erase(cell);
  s.formulas.erase(cell);
  s.formula_texts.erase(cell);
  s.range_rects.erase(cell);
  if (mirror.record_of(cell) != nullptr) mirror.set_formula(cell, nullptr);
}

std::vector<CellId> register_cell_input(Scheduler& s, mirror::CellMirror& mirror, SheetId sheet, CellId cell,
                                        std::uint32_t row, std::uint32_t col, const CellInput& input,
                                        bool rebuilding) {
  std::vector<CellId> again = blocked_spills_at(s, sheet, row, col, cell);
  if (auto source = break_spill_at(s, mirror, sheet, row, col, cell)) again.push_back(*source);
  remove_spill(s, mirror, cell);

  if (input.formula) {
    std::string text(base::trim_white_space(*input.formula));
    if (!text.empty()) {
      if (text[0] != '=') text.insert(text.begin(), '=');
      mirror.write_cell(sheet, cell, row, col, CellValue(), nullptr);
      register_cell_formula(s, mirror, cell, sheet, std::move(text), rebuilding);
      return again;
    }
  }
  CellValue value = input.value;
  if (value.is_number()) {
    // Not a number a cell can hold; -0 shows as 0.
    if (!std::isfinite(value.as_number())) value = CellValue::error(values::CellErrorKind::Num);
    else if (value.as_number() == 0.0) value = CellValue::number(0.0);
  }
  mirror.write_cell(sheet, cell, row, col, std::move(value), nullptr);
  unregister_formula(s, mirror, cell);
  return again;
}

}  // namespace scheduler
