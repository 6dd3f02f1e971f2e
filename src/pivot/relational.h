// The relational part of a pivot: source rows filtered, grouped into a row
// tree and a column tree, ordered, aggregated into cells per leaf column,
// with calculated values and totals. Rows are handled by index into the
// dataset; the dataset is never copied or changed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/name_tables.h"
#include "model/pivot_records.h"
#include "pivot/aggregate.h"
#include "pivot/dataset.h"
#include "pivot/prepare.h"

namespace pivot {

inline constexpr std::size_t kGroupLimit = 100000;

enum class GroupingKind : std::uint8_t { None, Date, Number };

struct GroupingKey {
  struct SortByValue {
    std::optional<std::string> column_key;
    std::size_t aggregate = 0;  // position among the query's aggregates
  };
  std::string field_id;
  std::size_t source_column = 0;
  // The field's order, or the sort-by-value reference's order when it has one.
  bool descending = false;
  std::optional<std::vector<CellValue>> custom_order;
  std::optional<SortByValue> sort_by_value;
  GroupingKind kind = GroupingKind::None;
  model::DateGroupingUnit date_unit = model::DateGroupingUnit::Year;
  model::NumberGrouping range;  // kind Number
};

struct AggregateSpec {
  std::string field_id;
  std::string display_name;  // empty when the value field has none
  std::size_t source_column = 0;
  AggregateKind kind = AggregateKind::Sum;
  std::optional<model::ShowValuesAsConfig> show_values_as;  // carried for the caller
};

struct PivotQuery {
  std::vector<GroupingKey> row_keys;
  std::vector<GroupingKey> column_keys;
  std::vector<AggregateSpec> aggregates;
  // A top/bottom rule's value field is its aggregate position.
  std::span<const PreparedFilter> filters;
  std::span<const CompiledCalcField> calculated_fields;
  bool grand_total_row = true;  // showRowGrandTotals
  bool row_totals = true;       // showColumnGrandTotals, off without column fields
  std::vector<bool> show_subtotals;  // per row field, for the caller
};

struct PivotGroupNode {
  std::string key;  // value keys from the top level down, joined with NUL
  std::optional<std::string> parent_key;
  std::string field_id;
  CellValue item;  // group value of the node's first row
  std::size_t depth = 0;
  std::vector<std::size_t> rows;
  std::vector<PivotGroupNode> children;
  // Blocks of values, one per leaf column key (one block without columns).
  std::vector<CellValue> cells;
  std::optional<std::vector<CellValue>> composed_cells;  // nodes with children

  PivotGroupNode() = default;
  PivotGroupNode(PivotGroupNode&&) noexcept = default;
  PivotGroupNode& operator=(PivotGroupNode&&) noexcept = default;
  // Trees may be as deep as an axis has fields: torn down without recursion.
  ~PivotGroupNode();

  // Composed cells when present, otherwise cells.
  const std::vector<CellValue>& values() const { return composed_cells ? *composed_cells : cells; }
};

// The leaf nodes of the column tree in depth-first order. The leaves split
// the filtered rows between them, so membership is one look-up per row.
struct ColumnKeys {
  static constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::string> keys;
  std::vector<std::uint32_t> block_of_row;  // data row -> leaf index, or kNone

  std::size_t size() const { return keys.size(); }
  bool empty() const { return keys.empty(); }
  // The leaf holding the row; kNone when it is in none.
  std::uint32_t block_of(std::size_t row) const { return row < block_of_row.size() ? block_of_row[row] : kNone; }
};

struct PivotQueryResult {
  std::vector<PivotGroupNode> row_tree;
  std::vector<PivotGroupNode> column_tree;
  std::vector<std::string> column_keys;
  std::optional<std::vector<CellValue>> grand_total_row;
  std::optional<std::unordered_map<std::string, std::vector<CellValue>>> row_totals;
  std::optional<std::vector<CellValue>> overall_totals;
  std::size_t filtered_rows = 0;
  std::size_t data_rows = 0;
  std::size_t width = 0;  // aggregates plus calculated fields
};

struct GroupLimitExceeded {
  std::size_t limit = kGroupLimit;
};

std::expected<PivotQueryResult, GroupLimitExceeded> run_relational_query(const PivotQuery& query,
                                                                         const PivotDataset& data);

// Stages, in the order the query runs them.

// Data rows are numbered from 0 (source row i + 1); each filter keeps a
// subset of the rows in their order.
std::vector<std::size_t> apply_filters(const PivotQuery& query, const PivotDataset& data,
                                       std::vector<std::size_t> rows);

// One level per key, siblings in custom or label order; counter counts the
// nodes of the axis over all levels.
std::expected<std::vector<PivotGroupNode>, GroupLimitExceeded> group_rows(const PivotDataset& data,
                                                                          std::span<const std::size_t> rows,
                                                                          std::span<const GroupingKey> keys,
                                                                          std::size_t& counter);
// The group value of v under a key's grouping kind.
CellValue group_value(const CellValue& v, const GroupingKey& key);

// Parents compose their children's values only when every aggregate is
// algebraic.
bool all_algebraic(std::span<const AggregateSpec> aggregates);
// Leaf nodes in depth-first order.
ColumnKeys collect_column_keys(const std::vector<PivotGroupNode>& column_tree, std::size_t data_rows);
// What the query reads from the rows besides the cells, asked for up front
// so that one pass over the rows gives everything.
struct CellPassOptions {
  bool node_totals = false;  // per node, every aggregate over all its rows
  bool grand_row = false;    // per column key, every aggregate over all the rows
  bool overall = false;      // every aggregate over all the rows
};
struct RowDerivedTotals {
  std::unordered_map<std::string, std::vector<CellValue>> by_node;  // by node key
  std::vector<CellValue> grand_row;
  std::vector<CellValue> overall;
};
// Cells of every node (per column key, one block without any; per aggregate,
// over the node's rows in their order), and composed cells of every parent:
// composed from the children when every aggregate is algebraic, otherwise
// over its leaves' rows, leaf by leaf in depth-first order. The tree must
// have been grouped from exactly these rows.
RowDerivedTotals fill_group_cells(std::vector<PivotGroupNode>& tree, std::span<const std::size_t> rows,
                                  const ColumnKeys& columns, std::span<const AggregateSpec> aggregates,
                                  const PivotDataset& data, CellPassOptions options = {});
void sort_groups(std::vector<PivotGroupNode>& tree, std::span<const GroupingKey> keys,
                 std::span<const std::string> column_keys, std::size_t aggregate_count);
// Every block of every value list becomes its aggregate values followed by
// one value per calculated field, evaluated on that block's numbers.
void apply_calculated_fields(std::vector<PivotGroupNode>& row_tree, std::span<const AggregateSpec> aggregates,
                             std::span<const CompiledCalcField> calculated_fields, std::size_t column_key_count);
}  // namespace pivot
