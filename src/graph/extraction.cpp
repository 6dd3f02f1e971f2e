#include "graph/extraction.h"

#include <tbb/parallel_for.h>

#include <algorithm>

#include "formula/lexer.h"
#include "functions/registry.h"
#include "mirror/sheet_names.h"
#include "table/structured_ref.h"

namespace graph {

namespace {

using formula::ASTNode;
using formula::CellRefTarget;
namespace node = formula::node;
using mirror::CellMirror;

bool name_is(std::string_view name, std::string_view upper) { return formula::chars::equals_ascii_ci(name, upper); }

struct Walk {
  SheetId sheet;
  std::vector<PrecedentEntry>& out;
  std::optional<std::uint32_t> row;
  const CellMirror& mirror;
  // When set, `row` is found from this cell only if a structured reference
  // asks for it: most formulas never need their own position.
  std::optional<CellId> row_cell = std::nullopt;
  bool is_volatile = false;
  bool reads_hidden_rows = false;
  bool selective = false;
  bool no_projections = mirror.projections().by_source().empty();

  struct Place {
    SheetId sheet;
    std::uint32_t row, col;
    std::optional<CellId> id;  // the cell found there, when the reference named it
  };

  std::optional<Place> resolve_ref_position(const CellRefTarget& t) const {
    if (const auto* p = std::get_if<formula::PositionalTarget>(&t))
      return Place{p->sheet.value_or(sheet), p->row, p->col, std::nullopt};
    const CellId id = std::get<formula::ResolvedTarget>(t).id;
    auto at = mirror.locate(id);
    if (!at) return std::nullopt;
    return Place{at->sheet, at->row, at->col, id};
  }

  void push_projection_source(SheetId s, std::uint32_t r, std::uint32_t c, std::optional<CellId> except) {
    if (no_projections) return;
    if (auto hit = mirror::find_projection_at(mirror.projections(), s, r, c); hit && hit->source != except)
      out.push_back(PrecedentEntry::cell(hit->source));
  }

  void push_cell_precedent(const CellRefTarget& t) {
    if (const auto* r = std::get_if<formula::ResolvedTarget>(&t)) {
      out.push_back(PrecedentEntry::cell(r->id));
      // Locating costs two probes; without any spill there is nothing to find.
      if (no_projections) return;
      if (auto at = mirror.locate(r->id)) push_projection_source(at->sheet, at->row, at->col, r->id);
      return;
    }
    const auto& p = std::get<formula::PositionalTarget>(t);
    const SheetId s = p.sheet.value_or(sheet);
    out.push_back(PrecedentEntry::range(false, RangeKey{s, p.row, p.col, p.row, p.col}));
    push_projection_source(s, p.row, p.col, std::nullopt);
  }

  // The cell at each position of the rectangle, or the spill covering it.
  void expand(SheetId s, std::uint32_t r, std::uint32_t c) {
    if (auto id = mirror.cell_id_at(s, r, c)) out.push_back(PrecedentEntry::cell(*id));
    else push_projection_source(s, r, c, std::nullopt);
  }

  void range(const formula::RangeRef& ref) {
    auto a = resolve_ref_position(ref.start), b = resolve_ref_position(ref.end);
    if (!a || !b) {
      push_cell_precedent(ref.start);
      push_cell_precedent(ref.end);
      return;
    }
    const RangeKey key{a->sheet, std::min(a->row, b->row), std::min(a->col, b->col), std::max(a->row, b->row),
                       std::max(a->col, b->col)};
    out.push_back(PrecedentEntry::range(selective, key));
    if (selective) return;
    const std::uint64_t cells =
        (std::uint64_t{key.last_row} - key.first_row + 1) * (std::uint64_t{key.last_col} - key.first_col + 1);
    if (cells > kMaxExpandedCells) {
      push_cell_precedent(ref.start);
      push_cell_precedent(ref.end);
      return;
    }
    for (std::uint32_t r = key.first_row; r <= key.last_row; ++r)
      for (std::uint32_t c = key.first_col; c <= key.last_col; ++c) {
        // The corners the reference named are located already.
        if (a->id && a->row == r && a->col == c) out.push_back(PrecedentEntry::cell(*a->id));
        else if (b->id && b->sheet == key.sheet && b->row == r && b->col == c) out.push_back(PrecedentEntry::cell(*b->id));
        else expand(key.sheet, r, c);
      }
  }

  void identifier(std::string_view name) {
    const std::string key = mirror::name_key(name);
    const mirror::NameScope sheet_scope = mirror::NameScope::of_sheet(sheet);
    const mirror::NameIndex& names = mirror.names();
    mirror::NameScope scope = sheet_scope;
    const mirror::NameEntry* def = nullptr;
    if (const auto* t = names.scope_table(sheet_scope))
      if (auto it = t->find(std::string_view(key)); it != t->end()) def = &it->second;
    if (!def) {
      scope = mirror::NameScope::workbook();
      if (const auto* t = names.scope_table(scope))
        if (auto it = t->find(std::string_view(key)); it != t->end()) def = &it->second;
    }
    if (!def) {
      // A name defined later, in either scope, reaches this formula.
      out.push_back(PrecedentEntry::cell(mirror::name_node_id(sheet_scope, key)));
      out.push_back(PrecedentEntry::cell(mirror::name_node_id(scope, key)));
      return;
    }
    out.push_back(PrecedentEntry::cell(names.node_id_of(scope, key).value_or(mirror::name_node_id(scope, key))));
    for (const formula::IdentityRef& ref : def->refers_to.refs) {
      if (const auto* c = std::get_if<formula::IdentityCellRef>(&ref)) {
        out.push_back(PrecedentEntry::cell(c->id));
      } else if (const auto* r = std::get_if<formula::IdentityRangeRef>(&ref)) {
        auto a = mirror.locate(r->start_id), b = mirror.locate(r->end_id);
        if (a && b)
          out.push_back(PrecedentEntry::range(
              selective, RangeKey{a->sheet, std::min(a->row, b->row), std::min(a->col, b->col),
                                  std::max(a->row, b->row), std::max(a->col, b->col)}));
        out.push_back(PrecedentEntry::cell(r->start_id));
        out.push_back(PrecedentEntry::cell(r->end_id));
      }
    }
  }

  void structured(const formula::StructuredRef& ref) {
    const model::TableDef* t = mirror.find_table_def(ref.table_name);
    if (!t) return;
    if (row_cell) {
      const auto pos = mirror.position_of(*row_cell);
      row = pos ? std::optional(pos->row) : std::nullopt;
      row_cell.reset();
    }
    auto spans = table::resolve_structured_ref(ref.specifiers, *t, row);
    if (!spans) return;
    for (const table::StructuredRefSpan& s : *spans) {
      if (s.last_row < s.first_row || s.columns.empty()) continue;
      const std::uint64_t cells = (std::uint64_t{s.last_row} - s.first_row + 1) * s.columns.size();
      const auto [lo, hi] = std::minmax_element(s.columns.begin(), s.columns.end());
      out.push_back(PrecedentEntry::range(selective, RangeKey{t->sheet, s.first_row, *lo, s.last_row, *hi}));
      if (cells > kMaxExpandedCells || selective) continue;
      for (std::uint32_t r = s.first_row; r <= s.last_row; ++r)
        for (std::uint32_t c : s.columns) expand(t->sheet, r, c);
    }
  }

  static bool is_plain_reference(const ASTNode& n) {
    const ASTNode* p = &n;
    while (const auto* s = p->get_if<node::SheetRef>()) p = s->inner.get();
    return p->is<node::CellReference>() || p->is<node::Range>();
  }

  void function(const node::Function& f) {
    const std::string_view name = f.name.view();
    if (is_volatile_function(name)) is_volatile = true;
    if (reads_hidden_rows_function(name)) reads_hidden_rows = true;
    std::optional<std::size_t> skipped;
    if (name_is(name, "ROW") || name_is(name, "ROWS") || name_is(name, "COLUMN") || name_is(name, "COLUMNS")) {
      skipped = 0;
    } else if (name_is(name, "CELL") && f.args.size() >= 2) {
      if (const auto* t = f.args[0]->get_if<node::Text>();
          t && (name_is(t->value, "ADDRESS") || name_is(t->value, "ROW") || name_is(t->value, "COL")))
        skipped = 1;
    }
    auto is_selective = [&](std::size_t i) {
      if (name_is(name, "IFS")) return true;
      if (name_is(name, "CHOOSE") || name_is(name, "SWITCH")) return i >= 1;
      if (name_is(name, "INDEX")) return i == 0;
      if (name_is(name, "MATCH") || name_is(name, "VLOOKUP") || name_is(name, "HLOOKUP")) return i == 1;
      if (name_is(name, "LOOKUP") || name_is(name, "XLOOKUP")) return i == 1 || i == 2;
      return false;
    };
    for (std::size_t i = 0; i < f.args.size(); ++i) {
      if (skipped == i && is_plain_reference(*f.args[i])) continue;
      const bool saved = selective;
      selective = is_selective(i);
      walk(*f.args[i]);
      selective = saved;
    }
  }

  void walk(const ASTNode& n) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, node::CellReference>) {
            push_cell_precedent(v.ref.reference);
          } else if constexpr (std::is_same_v<T, node::Range>) {
            range(v.range);
          } else if constexpr (std::is_same_v<T, node::RangeOp>) {
            walk(*v.start);
            walk(*v.end);
          } else if constexpr (std::is_same_v<T, node::Union>) {
            for (const auto& m : v.ranges) walk(*m);
          } else if constexpr (std::is_same_v<T, node::SheetRef>) {
            const SheetId saved = sheet;
            sheet = v.sheet;
            walk(*v.inner);
            sheet = saved;
          } else if constexpr (std::is_same_v<T, node::UnresolvedSheetRef>) {
            // A sheet that is missing names no cell; one made since the
            // parse is read by name, as the evaluator reads it.
            if (auto found = mirror::resolve_sheet_id_by_name(mirror, v.sheet_name)) {
              const SheetId saved = sheet;
              sheet = *found;
              walk(*v.inner);
              sheet = saved;
            }
          } else if constexpr (std::is_same_v<T, node::StructuredRef>) {
            structured(v.ref);
          } else if constexpr (std::is_same_v<T, node::Identifier>) {
            identifier(v.name);
          } else if constexpr (std::is_same_v<T, node::Function>) {
            function(v);
          } else if constexpr (std::is_same_v<T, node::CallExpression>) {
            walk(*v.callee);
            for (const auto& a : v.args) walk(*a);
          } else if constexpr (std::is_same_v<T, node::BinaryOp>) {
            walk(*v.left);
            walk(*v.right);
          } else if constexpr (std::is_same_v<T, node::UnaryOp>) {
            walk(*v.operand);
          } else if constexpr (std::is_same_v<T, node::Paren>) {
            walk(*v.inner);
          } else if constexpr (std::is_same_v<T, node::Array>) {
            for (const auto& r : v.rows)
              for (const auto& e : r) walk(*e);
          }
        },
        n.v);
  }
};

}  // namespace

bool is_volatile_function(std::string_view name) {
  if (name_is(name, "NOW") || name_is(name, "TODAY") || name_is(name, "OFFSET") || name_is(name, "INDIRECT"))
    return true;
  const functions::FunctionEntry* e = functions::FunctionRegistry::instance().get(name);
  return e && e->is_volatile();
}

bool reads_hidden_rows_function(std::string_view name) { return name_is(name, "SUBTOTAL") || name_is(name, "AGGREGATE"); }

CellId defined_name_node_id(const mirror::NameScope& scope, std::string_view name) {
  return mirror::name_node_id(scope, mirror::name_key(name));
}

FormulaPrecedents collect_formula_precedents(const formula::ASTNode& root, SheetId sheet, const CellMirror& mirror,
                                             std::optional<std::uint32_t> row) {
  FormulaPrecedents result;
  Walk w{sheet, result.entries, row, mirror};
  w.walk(root);
  result.is_volatile = w.is_volatile;
  result.reads_hidden_rows = w.reads_hidden_rows;
  dedupe_precedents(result.entries);
  return result;
}

namespace {
// What a batch's formulas read, all lists in one buffer per stretch of the
// batch, so that no formula has an allocation of its own.
struct ExtractedStretch {
  std::vector<PrecedentEntry> entries;
  std::vector<std::uint32_t> ends;  // formula k's list ends at ends[k]
  std::vector<std::uint8_t> is_volatile;
  std::vector<std::uint8_t> reads_hidden_rows;
};

// Extraction for a formula cell whose row is looked up only when needed;
// `scratch` is the walk's list, reused from formula to formula.
void extract_into(const FormulaToRegister& f, const CellMirror& mirror, std::vector<PrecedentEntry>& scratch,
                  ExtractedStretch& out) {
  scratch.clear();
  Walk w{f.sheet, scratch, std::nullopt, mirror, f.cell};
  w.walk(*f.tree);
  dedupe_precedents(scratch);
  out.entries.insert(out.entries.end(), scratch.begin(), scratch.end());
  out.ends.push_back(static_cast<std::uint32_t>(out.entries.size()));
  out.is_volatile.push_back(w.is_volatile ? 1 : 0);
  out.reads_hidden_rows.push_back(w.reads_hidden_rows ? 1 : 0);
}
}  // namespace

void register_formulas(DependencyGraph& graph, std::span<const FormulaToRegister> formulas,
                       const CellMirror& mirror) {
  constexpr std::size_t kStretch = 256;
  std::vector<ExtractedStretch> found((formulas.size() + kStretch - 1) / kStretch);
  tbb::parallel_for(std::size_t{0}, found.size(), [&](std::size_t s) {
    const std::size_t first = s * kStretch, last = std::min(formulas.size(), first + kStretch);
    ExtractedStretch& out = found[s];
    out.entries.reserve((last - first) * 8);
    out.ends.reserve(last - first);
    out.is_volatile.reserve(last - first);
    out.reads_hidden_rows.reserve(last - first);
    std::vector<PrecedentEntry> scratch;
    for (std::size_t i = first; i < last; ++i) extract_into(formulas[i], mirror, scratch, out);
  });
  std::vector<CellId> cells;
  std::vector<PrecedentList> lists;
  cells.reserve(formulas.size());
  lists.reserve(formulas.size());
  for (std::size_t s = 0; s < found.size(); ++s) {
    const ExtractedStretch& st = found[s];
    std::uint32_t begin = 0;
    for (std::size_t k = 0; k < st.ends.size(); ++k) {
      cells.push_back(formulas[s * kStretch + k].cell);
      lists.emplace_back(st.entries.data() + begin, st.ends[k] - begin);
      begin = st.ends[k];
    }
  }
  graph.set_deduped_precedents_batch(cells, lists);
  for (std::size_t s = 0; s < found.size(); ++s)
    for (std::size_t k = 0; k < found[s].ends.size(); ++k)
      if (found[s].is_volatile[k] || found[s].reads_hidden_rows[k])
        graph.set_marks(formulas[s * kStretch + k].cell, found[s].is_volatile[k], found[s].reads_hidden_rows[k]);
}

}  // namespace graph
