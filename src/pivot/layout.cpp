#include "pivot/layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "base/saturating_cast.h"
#include "pivot/calc_field.h"
#include "pivot/item_keys.h"

namespace pivot {
namespace {

using model::PivotHeaderCell;
using model::PivotHeaderLevel;
using model::PivotResultRow;

// Lower-case names of the aggregate functions, in the order of their kinds.
std::string_view aggregate_caption(AggregateFunction f) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "sum", "count", "counta", "countunique", "average", "min", "max", "product", "stddev", "stddevp", "var", "varp"};
  const auto i = static_cast<std::size_t>(f);
  return i < kNames.size() ? kNames[i] : kNames[0];
}

CellValue caption_of(const CellValue& item) { return item.is_null() ? CellValue::text("(blank)") : item; }

// Visible columns in display order, with the visible leaf count and the
// expansion of every visible column group.
struct ColumnLayout {
  struct Info {
    std::size_t leaves = 1;
    bool expanded = false;
  };
  std::vector<const PivotGroupNode*> columns;
  std::unordered_map<const PivotGroupNode*, Info> info;

  std::size_t walk(const std::vector<PivotGroupNode>& groups, const ExpansionTest& test) {
    std::size_t total = 0;
    for (const PivotGroupNode& g : groups) {
      Info i{1, test.expanded(g)};
      if (i.expanded && !g.children.empty()) i.leaves = walk(g.children, test);
      else columns.push_back(&g);
      info[&g] = i;
      total += i.leaves;
    }
    return total;
  }
};

class Layout {
 public:
  Layout(const PivotQueryResult& result, const PreparedPivot& pivot, const PivotExpansionState* expansion)
      : result_(result),
        pivot_(pivot),
        rows_test_(expansion ? &expansion->expanded_rows : nullptr),
        columns_test_(expansion ? &expansion->expanded_columns : nullptr),
        value_count_(pivot.value_fields.size()),
        width_(result.width) {
    for (const PreparedValueField& v : pivot.value_fields) {
      auto f = std::find_if(pivot.fields.begin(), pivot.fields.end(),
                            [&](const model::PivotField& p) { return p.id == v.field_id; });
      binding_names_.push_back(f == pivot.fields.end() ? std::string() : f->name);
    }
  }

  PivotResult run() {
    PivotResult out;
    out.source_row_count = result_.data_rows;
    if (result_.row_tree.empty() && result_.column_tree.empty() && result_.width == 0) return out;

    columns_.walk(result_.column_tree, columns_test_);
    map_columns();
    if (!pivot_.column_fields.empty()) column_levels(out.column_headers);
    value_level(out.column_headers);
    walk_rows(result_.row_tree, out.rows);
    grand_totals(out);

    const std::size_t label_columns = pivot_.layout_form == model::PivotLayoutForm::Compact
                                          ? (pivot_.row_fields.empty() ? 0 : 1)
                                          : pivot_.row_fields.size();
    const std::size_t levels = out.column_headers.size();
    const auto& totals = out.grand_totals;
    std::size_t columns = label_columns + (out.rows.empty() ? 0 : out.rows.front().values.size());
    if (totals.column) columns += totals.grand ? totals.grand->size() : 1;
    out.rendered_bounds.total_rows =
        base::saturating_int<std::uint32_t>(levels + out.rows.size() + (totals.row ? 1 : 0));
    out.rendered_bounds.total_cols = base::saturating_int<std::uint32_t>(columns);
    out.rendered_bounds.first_data_row = base::saturating_int<std::uint32_t>(levels);
    out.rendered_bounds.first_data_col = base::saturating_int<std::uint32_t>(label_columns);
    return out;
  }

 private:
  // Column mapping: the leaf position behind each visible column, or none
  // for a collapsed group. Empty when every leaf is visible.
  void map_columns() {
    const bool all_leaves = std::all_of(columns_.columns.begin(), columns_.columns.end(),
                                        [](const PivotGroupNode* c) { return c->children.empty(); });
    if (all_leaves && columns_.columns.size() == result_.column_keys.size()) return;
    std::unordered_map<std::string_view, std::size_t> leaf_at;
    for (std::size_t i = 0; i < result_.column_keys.size(); ++i) leaf_at.emplace(result_.column_keys[i], i);
    mapped_ = true;
    for (const PivotGroupNode* c : columns_.columns) {
      auto it = c->children.empty() ? leaf_at.find(c->key) : leaf_at.end();
      positions_.push_back(it == leaf_at.end() ? std::nullopt : std::optional<std::size_t>(it->second));
    }
  }

  // Blocks of `stride` values, one per leaf column, as the visible columns show them.
  std::vector<CellValue> through_columns(const std::vector<CellValue>& cells, std::size_t stride) const {
    if (!mapped_) return cells;
    std::vector<CellValue> out;
    out.reserve(positions_.size() * stride);
    for (const auto& p : positions_)
      for (std::size_t i = 0; i < stride; ++i) {
        const std::size_t at = p ? *p * stride + i : cells.size();
        out.push_back(at < cells.size() ? cells[at] : CellValue{});
      }
    return out;
  }

  std::uint64_t value_span() const { return std::max<std::size_t>(value_count_, 1); }

  void column_levels(std::vector<PivotHeaderLevel>& levels) const {
    std::vector<const PivotGroupNode*> level;
    for (const PivotGroupNode& g : result_.column_tree) level.push_back(&g);
    for (std::size_t depth = 0; depth < pivot_.column_fields.size(); ++depth) {
      PivotHeaderLevel& out = levels.emplace_back();
      out.field_id = pivot_.column_fields[depth].field_id;
      std::vector<const PivotGroupNode*> next;
      for (const PivotGroupNode* g : level) {
        const ColumnLayout::Info& info = columns_.info.at(g);
        PivotHeaderCell& c = out.headers.emplace_back();
        c.key = g->key;
        c.field_id = g->field_id;
        c.parent_key = g->parent_key;
        c.child_keys.emplace();
        for (const PivotGroupNode& child : g->children) c.child_keys->push_back(child.key);
        c.value = caption_of(g->item);
        c.depth = depth;
        c.is_expandable = !g->children.empty();
        c.is_expanded = info.expanded;
        c.span = value_span() * (info.expanded && !g->children.empty() ? info.leaves : 1);
        if (info.expanded)
          for (const PivotGroupNode& child : g->children) next.push_back(&child);
      }
      level = std::move(next);
    }
  }

  PivotHeaderCell value_cell(const PreparedValueField& v, std::string key, CellValue caption) const {
    PivotHeaderCell c;
    c.key = std::move(key);
    c.field_id = v.field_id;
    c.value = v.display_name && !v.display_name->empty() ? CellValue::text(*v.display_name) : std::move(caption);
    c.is_expanded = true;
    return c;
  }

  void value_level(std::vector<PivotHeaderLevel>& levels) const {
    if (value_count_ == 0) return;
    const bool with_columns = !pivot_.column_fields.empty();
    if (with_columns && value_count_ < 2) return;
    PivotHeaderLevel& out = levels.emplace_back();
    out.field_id = kValuesFieldId;
    if (!with_columns) {
      for (const PreparedValueField& v : pivot_.value_fields)
        out.headers.push_back(value_cell(
            v, "value_" + v.field_id,
            CellValue::text(fmt::format("{} of {}", aggregate_caption(v.aggregate_function), v.field_id))));
      return;
    }
    for (const PivotGroupNode* column : columns_.columns)
      for (const PreparedValueField& v : pivot_.value_fields) {
        PivotHeaderCell c = value_cell(v, column->key + '\0' + "value_" + v.field_id,
                                       CellValue::text(aggregate_caption(v.aggregate_function)));
        c.parent_key = column->key;
        c.depth = pivot_.column_fields.size();
        out.headers.push_back(std::move(c));
      }
  }

  // A label cell of a group on a row's chain; the row's own group adds its
  // children and its expansion.
  static PivotHeaderCell label_cell(const PivotGroupNode& g, bool blank_caption) {
    PivotHeaderCell c;
    c.key = g.key;
    c.field_id = g.field_id;
    c.parent_key = g.parent_key;
    c.value = blank_caption ? caption_of(g.item) : g.item;
    c.depth = g.depth;
    c.is_expandable = !g.children.empty();
    c.is_expanded = true;
    return c;
  }

  std::vector<PivotHeaderCell> chain_cells(bool blank_caption) const {
    std::vector<PivotHeaderCell> cells;
    cells.reserve(chain_.size() + 1);
    for (const PivotGroupNode* a : chain_) cells.push_back(label_cell(*a, blank_caption));
    return cells;
  }

  void group_row(const PivotGroupNode& g, bool expanded, std::vector<PivotResultRow>& rows) const {
    PivotResultRow& row = rows.emplace_back();
    row.key = g.key;
    row.headers = chain_cells(true);
    PivotHeaderCell own = label_cell(g, true);
    own.child_keys.emplace();
    for (const PivotGroupNode& child : g.children) own.child_keys->push_back(child.key);
    own.is_expanded = expanded;
    row.headers.push_back(std::move(own));
    row.values = through_columns(g.cells, width_);
    row.depth = g.depth;
  }

  void subtotal_row(const PivotGroupNode& g, std::vector<PivotResultRow>& rows) const {
    PivotResultRow& row = rows.emplace_back();
    row.key = g.key + std::string(kSubtotalSuffix);
    row.headers = chain_cells(false);
    PivotHeaderCell last;
    last.key = row.key;
    last.value = CellValue::text(g.item.display_text() + " Total");
    last.field_id = g.field_id;
    last.depth = g.depth;
    last.parent_key = g.parent_key;
    last.is_expandable = !g.children.empty();
    last.is_expanded = true;
    last.is_subtotal = true;
    row.headers.push_back(std::move(last));
    row.values = through_columns(g.values(), width_);
    row.depth = g.depth;
    row.is_subtotal = true;
  }

  void walk_rows(const std::vector<PivotGroupNode>& groups, std::vector<PivotResultRow>& rows) {
    const bool tabular = pivot_.layout_form == model::PivotLayoutForm::Tabular;
    for (const PivotGroupNode& g : groups) {
      const bool expanded = rows_test_.expanded(g);
      const bool opens = expanded && !g.children.empty();
      const bool subtotals = g.depth < pivot_.row_fields.size() && pivot_.row_fields[g.depth].show_subtotals;
      if (!(opens && tabular)) group_row(g, expanded, rows);
      if (!opens) continue;
      chain_.push_back(&g);
      walk_rows(g.children, rows);
      chain_.pop_back();
      if (subtotals) subtotal_row(g, rows);
    }
  }

  // One block of value-field values followed by the calculated fields'
  // values, bound under the value fields' source field names.
  void extend_block(std::vector<CellValue>& out, std::span<const CellValue> block) const {
    out.insert(out.end(), block.begin(), block.end());
    std::vector<CalcBinding> bindings;
    for (std::size_t i = 0; i < block.size() && i < binding_names_.size(); ++i)
      if (block[i].is_number() && std::isfinite(block[i].as_number()))
        bindings.push_back({binding_names_[i], block[i].as_number()});
    for (const CompiledCalcField& f : pivot_.calculated_fields) {
      const std::optional<double> v = evaluate_calc_expr(f.expr, bindings);
      out.push_back(v ? normalized_number(*v) : CellValue{});
    }
  }

  std::vector<CellValue> with_calculated(const std::vector<CellValue>& values, std::size_t block) const {
    if (pivot_.calculated_fields.empty()) return values;
    std::vector<CellValue> out;
    const std::span<const CellValue> all(values);
    if (block == 0 || values.empty()) {
      extend_block(out, all);
      return out;
    }
    for (std::size_t at = 0; at < values.size(); at += block)
      extend_block(out, all.subspan(at, std::min(block, values.size() - at)));
    return out;
  }

  void grand_totals(PivotResult& out) const {
    auto& totals = out.grand_totals;
    // Blocks follow the visible columns, like the rows above them.
    if (result_.grand_total_row)
      totals.row = with_calculated(through_columns(*result_.grand_total_row, value_count_), value_count_);
    if (result_.row_totals) {
      auto& column = totals.column.emplace();
      column.reserve(out.rows.size());
      const std::vector<CellValue> none;
      for (const PivotResultRow& row : out.rows) {
        std::string_view key = row.key;
        if (row.is_subtotal) key.remove_suffix(kSubtotalSuffix.size());
        auto it = result_.row_totals->find(std::string(key));
        column.push_back(with_calculated(it == result_.row_totals->end() ? none : it->second, 0));
      }
    }
    if (result_.overall_totals) totals.grand = with_calculated(*result_.overall_totals, 0);
    totals.row_label = pivot_.grand_total_caption.value_or("Grand Total");
  }

  const PivotQueryResult& result_;
  const PreparedPivot& pivot_;
  ExpansionTest rows_test_;
  ExpansionTest columns_test_;
  std::size_t value_count_;
  std::size_t width_;
  std::vector<std::string> binding_names_;
  ColumnLayout columns_;
  bool mapped_ = false;
  std::vector<std::optional<std::size_t>> positions_;
  std::vector<const PivotGroupNode*> chain_;  // ancestors of the groups being walked
};

}  // namespace

bool ExpansionTest::expanded(const PivotGroupNode& group) const {
  if (!keys_) return true;
  return keys_->contains(group.key) || keys_->contains(fmt::format("{}\x01{}", group.depth, value_key(group.item)));
}

PivotResult layout_pivot_output(const PivotQueryResult& result, const PreparedPivot& pivot,
                                const PivotExpansionState* expansion) {
  return Layout(result, pivot, expansion).run();
}

}  // namespace pivot
