#include "cf/sheet_eval.h"

#include <algorithm>
#include <boost/unordered/unordered_flat_map.hpp>
#include <cmath>

#include "base/hash.h"
#include "eval/mirror_context.h"
#include "formula/parser.h"
#include "values/now.h"

namespace cf {
namespace {

namespace n = formula::node;
using formula::ASTNode;
using formula::CellRefTarget;
using formula::NodePtr;
using values::CellValue;

// Rectangles above this many cells are read from the column vectors only.
constexpr std::uint64_t kFullWalkCells = 1'000'000;

struct Rect {
  std::uint32_t r1, c1, r2, c2;
  bool large() const {
    return std::uint64_t{r2 - r1 + 1} * std::uint64_t{c2 - c1 + 1} > kFullWalkCells;
  }
  bool contains(base::GridPos p) const { return p.row >= r1 && p.row <= r2 && p.col >= c1 && p.col <= c2; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

bool is_visual(const CfEvalRule& rule) {
  return std::holds_alternative<cond::ColorScale>(rule.condition) ||
         std::holds_alternative<cond::DataBar>(rule.condition) ||
         std::holds_alternative<cond::IconSet>(rule.condition);
}

struct Prepared {
  const CfEvalRule* rule = nullptr;
  std::vector<Rect> rects;
  std::vector<std::uint32_t> rect_ids;  // into the call's distinct rectangles
  CfRangeStats stats;
  NodePtr formula;
  base::GridPos anchor;
  bool visual = false;
};

// Each non-empty cell of a large rectangle, from the column vectors.
template <class F>
void for_each_filled(const mirror::CellMirror& m, const mirror::SheetMirror& sm, const Rect& r, F&& f) {
  for (std::uint32_t c = r.c1; c <= r.c2 && c < sm.columns.size(); ++c) {
    const mirror::ColumnVec* cv = sm.column(c);
    if (!cv) continue;
    const std::size_t end = std::min<std::size_t>(std::size_t{r.r2} + 1, cv->values.size());
    for (std::size_t row = r.r1; row < end; ++row) {
      if (cv->kinds[row] == mirror::SlotKind::Free && cv->values[row].is_null()) continue;
      const CellValue* v = m.value_at(sm.id, static_cast<std::uint32_t>(row), c);
      if (v && !v->is_null()) f(base::GridPos{static_cast<std::uint32_t>(row), c}, *v);
    }
  }
}

void shift_target(CellRefTarget& target, bool abs_row, bool abs_col, const std::optional<base::SheetId>& sheet,
                  std::int64_t dr, std::int64_t dc, bool move_row = true, bool move_col = true) {
  auto* p = std::get_if<formula::PositionalTarget>(&target);
  if (!p) return;
  if (!p->sheet) p->sheet = sheet;
  const auto moved = [](std::uint32_t at, std::int64_t d) {
    return static_cast<std::uint32_t>(std::max<std::int64_t>(0, std::int64_t{at} + d));
  };
  if (!abs_row && move_row) p->row = moved(p->row, dr);
  if (!abs_col && move_col) p->col = moved(p->col, dc);
}

// `sheet` is none inside a reference by sheet name: the evaluator places
// those by the name, so a sheet stamped here would override it.
void shift_node(ASTNode& node, const std::optional<base::SheetId>& sheet, std::int64_t dr, std::int64_t dc) {
  std::visit(
      [&](auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, n::CellReference>) {
          shift_target(x.ref.reference, x.ref.abs_row, x.ref.abs_col, sheet, dr, dc);
        } else if constexpr (std::is_same_v<T, n::Range>) {
          // Whole columns keep their rows and whole rows their columns.
          const bool rows = x.range.range_type != formula::RangeType::ColumnRange;
          const bool cols = x.range.range_type != formula::RangeType::RowRange;
          shift_target(x.range.start, x.range.abs_start.row, x.range.abs_start.col, sheet, dr, dc, rows, cols);
          shift_target(x.range.end, x.range.abs_end.row, x.range.abs_end.col, sheet, dr, dc, rows, cols);
        } else if constexpr (std::is_same_v<T, n::SheetRef>) {
          shift_node(*x.inner, x.sheet, dr, dc);
        } else if constexpr (std::is_same_v<T, n::UnresolvedSheetRef>) {
          shift_node(*x.inner, std::nullopt, dr, dc);
        } else if constexpr (std::is_same_v<T, n::BinaryOp>) {
          shift_node(*x.left, sheet, dr, dc);
          shift_node(*x.right, sheet, dr, dc);
        } else if constexpr (std::is_same_v<T, n::UnaryOp>) {
          shift_node(*x.operand, sheet, dr, dc);
        } else if constexpr (std::is_same_v<T, n::Paren>) {
          shift_node(*x.inner, sheet, dr, dc);
        } else if constexpr (std::is_same_v<T, n::RangeOp>) {
          shift_node(*x.start, sheet, dr, dc);
          shift_node(*x.end, sheet, dr, dc);
        } else if constexpr (std::is_same_v<T, n::Function>) {
          for (auto& a : x.args) shift_node(*a, sheet, dr, dc);
        } else if constexpr (std::is_same_v<T, n::CallExpression>) {
          shift_node(*x.callee, sheet, dr, dc);
          for (auto& a : x.args) shift_node(*a, sheet, dr, dc);
        } else if constexpr (std::is_same_v<T, n::Union>) {
          for (auto& a : x.ranges) shift_node(*a, sheet, dr, dc);
        } else if constexpr (std::is_same_v<T, n::Array>) {
          for (auto& row : x.rows)
            for (auto& a : row) shift_node(*a, sheet, dr, dc);
        }
      },
      node.v);
}

NodePtr parse_rule_formula(const std::string& text) {
  std::string source = text;
  if (!source.starts_with('=')) source.insert(source.begin(), '=');
  auto parsed = formula::parse_formula(source, nullptr);
  return parsed ? std::move(parsed->root) : NodePtr{};
}

// Kept small: one per evaluated cell. Styles and bars, large and rarer, sit
// in side lists.
constexpr std::uint32_t kNone = UINT32_MAX;
struct Accumulation {
  bool stop_style = false;
  bool stop_visual = false;
  bool has_scale = false;
  bool has_icon = false;
  std::uint32_t style = kNone;
  std::uint32_t data_bar = kNone;
  RgbaColor color_scale;
  CfIconResult icon;
};

}  // namespace

NodePtr shift_relative_references(NodePtr tree, base::SheetId sheet, std::int64_t row_delta, std::int64_t col_delta) {
  if (tree) shift_node(*tree, sheet, row_delta, col_delta);
  return tree;
}

values::NaiveDate cf_today() {
  const double serial = values::now_serial();
  if (std::isfinite(serial))
    if (auto d = values::serial_to_naive_date(std::floor(serial))) return *d;
  return values::NaiveDate{1900, 1, 1};
}

std::vector<CfPositionResult> evaluate_conditional_formats(const mirror::CellMirror& mirror, base::SheetId sheet,
                                                           std::span<const CfEvalRule> rules,
                                                           const CfEvalOptions& options) {
  std::vector<CfPositionResult> out;
  const mirror::SheetMirror* sm = mirror.sheet(sheet);
  if (!sm || rules.empty()) return out;
  const std::uint32_t rows = mirror.row_count(sheet).value_or(0);
  const std::uint32_t cols = mirror.col_count(sheet).value_or(0);
  const std::uint32_t last_row = rows ? rows - 1 : 0;
  const std::uint32_t last_col = cols ? cols - 1 : 0;

  std::vector<Prepared> prepared;
  std::vector<CellValue> values;
  for (const CfEvalRule& rule : rules) {
    Prepared p;
    p.rule = &rule;
    values.clear();
    for (const model::RangePos& r : rule.ranges) {
      Rect rect{r.start_row, r.start_col, std::min(r.end_row, last_row), std::min(r.end_col, last_col)};
      if (rect.r1 > rect.r2 || rect.c1 > rect.c2) continue;
      if (rect.large()) {
        for_each_filled(mirror, *sm, rect, [&](base::GridPos, const CellValue& v) { values.push_back(v); });
      } else {
        for (std::uint32_t row = rect.r1; row <= rect.r2; ++row)
          for (std::uint32_t col = rect.c1; col <= rect.c2; ++col)
            if (const CellValue* v = mirror.value_at(sheet, row, col); v && !v->is_null()) values.push_back(*v);
      }
      p.rects.push_back(rect);
    }
    if (p.rects.empty()) continue;
    p.stats = range_stats(values);
    p.visual = is_visual(rule);
    if (const auto* f = std::get_if<cond::Formula>(&rule.condition)) {
      p.formula = parse_rule_formula(f->formula);
      p.anchor = {p.rects.front().r1, p.rects.front().c1};
    }
    prepared.push_back(std::move(p));
  }
  values = {};
  if (prepared.empty()) return out;

  // The cells to evaluate: every cell of a small rectangle, the filled cells
  // of a large one. Rules mostly share their rectangles: each distinct one
  // gets its list of cell numbers once, and the position index is only built
  // when there is more than one.
  std::vector<Rect> distinct;
  {
    boost::unordered_flat_map<std::pair<std::uint64_t, std::uint64_t>, std::uint32_t> ids;
    for (Prepared& p : prepared)
      for (const Rect& rect : p.rects) {
        const std::pair<std::uint64_t, std::uint64_t> key{(std::uint64_t{rect.r1} << 32) | rect.c1,
                                                          (std::uint64_t{rect.r2} << 32) | rect.c2};
        auto [it, added] = ids.try_emplace(key, static_cast<std::uint32_t>(distinct.size()));
        if (added) distinct.push_back(rect);
        p.rect_ids.push_back(it->second);
      }
  }
  std::vector<std::vector<std::uint32_t>> rect_cells(distinct.size());
  std::vector<base::GridPos> cells;
  const auto walk = [&](const Rect& rect, auto&& f) {
    if (rect.large()) {
      for_each_filled(mirror, *sm, rect, [&](base::GridPos at, const CellValue&) { f(at); });
    } else {
      for (std::uint32_t row = rect.r1; row <= rect.r2; ++row)
        for (std::uint32_t col = rect.c1; col <= rect.c2; ++col) f(base::GridPos{row, col});
    }
  };
  if (distinct.size() == 1) {
    walk(distinct[0], [&](base::GridPos at) { cells.push_back(at); });
    rect_cells[0].resize(cells.size());
    for (std::uint32_t i = 0; i < cells.size(); ++i) rect_cells[0][i] = i;
  } else {
    boost::unordered_flat_map<base::GridPos, std::uint32_t, base::PositionHash> index;
    for (std::size_t u = 0; u < distinct.size(); ++u)
      walk(distinct[u], [&](base::GridPos at) {
        auto [it, added] = index.try_emplace(at, static_cast<std::uint32_t>(cells.size()));
        if (added) cells.push_back(at);
        if (!distinct[u].large()) rect_cells[u].push_back(it->second);
      });
    // A large rectangle also covers the cells other rectangles brought in.
    for (std::size_t u = 0; u < distinct.size(); ++u)
      if (distinct[u].large())
        for (std::uint32_t i = 0; i < cells.size(); ++i)
          if (distinct[u].contains(cells[i])) rect_cells[u].push_back(i);
  }

  // Rules in priority order, equal priorities in list order; a cell's entries
  // then come in that order too, so each cell is accumulated rule by rule.
  std::vector<std::uint32_t> order(prepared.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return prepared[a].rule->priority < prepared[b].rule->priority;
  });

  static const CellValue kEmpty;
  std::vector<const CellValue*> cell_values(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const CellValue* v = mirror.value_at(sheet, cells[i].row, cells[i].col);
    cell_values[i] = v ? v : &kEmpty;
  }
  std::vector<Accumulation> acc(cells.size());
  std::vector<CfRenderStyle> styles;
  std::vector<CfDataBarResult> bars;
  eval::EvalOptions eval_options;
  eval_options.deadline = options.deadline;

  for (std::uint32_t pi : order) {
    const Prepared& p = prepared[pi];
    const CfEvalRule& rule = *p.rule;
    const auto apply = [&](std::uint32_t i) {
      Accumulation& a = acc[i];
      if (p.visual ? a.stop_visual : a.stop_style) return;
      const base::GridPos at = cells[i];
      std::optional<CellValue> formula_value;
      if (p.formula) {
        NodePtr moved = shift_relative_references(p.formula->clone(), sheet, std::int64_t{at.row} - p.anchor.row,
                                                  std::int64_t{at.col} - p.anchor.col);
        const base::CellId id = mirror.cell_id_at(sheet, at.row, at.col).value_or(base::CellId{});
        eval::MirrorContext context(eval::MirrorAccess{id, sheet, &mirror});
        if (auto v = eval::evaluate_sync(*moved, context, eval_options)) formula_value = std::move(*v);
      }
      CfCellResult r = evaluate_rule_for_cell(*cell_values[i], rule, p.stats, formula_value, options.today);
      if (!r.applies) return;
      if (r.style) {
        if (a.style == kNone) {
          a.style = static_cast<std::uint32_t>(styles.size());
          styles.push_back(std::move(*r.style));
        } else {
          // Fields already set stay; the later style only fills the gaps.
          styles[a.style] = merge_cf_styles(std::move(*r.style), std::move(styles[a.style]));
        }
      }
      if (a.data_bar == kNone && r.data_bar) {
        a.data_bar = static_cast<std::uint32_t>(bars.size());
        bars.push_back(std::move(*r.data_bar));
      }
      if (!a.has_scale && r.color_scale) {
        a.has_scale = true;
        a.color_scale = *r.color_scale;
      }
      if (!a.has_icon && r.icon) {
        a.has_icon = true;
        a.icon = *r.icon;
      }
      if (rule.stop_if_true) (p.visual ? a.stop_visual : a.stop_style) = true;
    };
    for (std::uint32_t id : p.rect_ids)
      for (std::uint32_t i : rect_cells[id]) apply(i);
  }

  const auto affected = [](const Accumulation& a) {
    return a.style != kNone || a.data_bar != kNone || a.has_scale || a.has_icon;
  };
  out.reserve(static_cast<std::size_t>(std::count_if(acc.begin(), acc.end(), affected)));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Accumulation& a = acc[i];
    if (!affected(a)) continue;
    CfPositionResult& r = out.emplace_back();
    r.row = cells[i].row;
    r.col = cells[i].col;
    if (a.style != kNone) r.style = std::move(styles[a.style]);
    if (a.data_bar != kNone) r.data_bar = std::move(bars[a.data_bar]);
    if (a.has_scale) r.color_scale = a.color_scale;
    if (a.has_icon) r.icon = a.icon;
  }
  return out;
}

}  // namespace cf
