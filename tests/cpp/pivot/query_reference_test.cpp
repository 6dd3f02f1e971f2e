// The relational query against a straightforward reference on random small
// datasets: rows filtered one by one, each level grouped parent by parent, each cell aggregated from a
// list of its values. Results must agree bit for bit, item values included.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "pivot/internal/tree_walk.h"
#include "pivot/item_keys.h"
#include "pivot/relational.h"

namespace pivot {
namespace {

using Rows = std::vector<std::size_t>;

CellValue num(double x) { return CellValue::number(x); }
CellValue txt(const char* s) { return CellValue::text(s); }

// The aggregate of a list, written out kind by kind.
CellValue reference_aggregate(AggregateKind kind, const std::vector<CellValue>& values) {
  using K = AggregateKind;
  std::vector<double> xs;
  std::size_t nonblank = 0;
  for (const CellValue& v : values) {
    if (v.is_number() && std::isfinite(v.as_number())) xs.push_back(v.as_number());
    if (!is_blank_item(v)) ++nonblank;
  }
  auto number = [](double x) {
    return std::isfinite(x) ? num(x == 0 ? 0.0 : x) : CellValue::error(values::CellErrorKind::Num);
  };
  if (kind == K::Count || kind == K::CountA) {
    const std::size_t n = kind == K::Count ? xs.size() : nonblank;
    return n == 0 ? CellValue() : num(static_cast<double>(n));
  }
  const bool sample = kind == K::StdDev || kind == K::Var;
  if (xs.empty() || (sample && xs.size() < 2)) return CellValue();
  double s = 0, c = 0, mean = 0, m2 = 0;
  double low = std::numeric_limits<double>::infinity(), high = -low, product = 1;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const double x = xs[i];
    const double y = x - c, t = s + y;
    c = (t - s) - y;
    s = t;
    low = std::min(low, x);
    high = std::max(high, x);
    product *= x;
    const double old_mean = mean;
    mean += (x - mean) / static_cast<double>(i + 1);
    m2 += (x - old_mean) * (x - mean);
  }
  const double divisor = static_cast<double>(sample ? xs.size() - 1 : xs.size());
  switch (kind) {
    case K::Sum: return number(s);
    case K::Min: return number(low);
    case K::Max: return number(high);
    case K::Product: return number(product);
    case K::Average: return number(mean);
    case K::StdDev:
    case K::StdDevP: return number(std::sqrt(m2 / divisor));
    default: return number(m2 / divisor);
  }
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

std::vector<PivotGroupNode> reference_group(const PivotDataset& d, const Rows& rows,
                                            const std::vector<GroupingKey>& keys, std::size_t depth,
                                            const PivotGroupNode* parent) {
  std::vector<PivotGroupNode> nodes;
  if (depth == keys.size()) return nodes;
  const GroupingKey& key = keys[depth];
  std::map<std::string, std::size_t> index;
  std::vector<std::string> item_keys;
  for (std::size_t r : rows) {
    CellValue g = group_value(d.at(r + 1, key.source_column), key);
    std::string k = value_key(g);
    auto [it, fresh] = index.try_emplace(k, nodes.size());
    if (fresh) {
      PivotGroupNode& n = nodes.emplace_back();
      n.key = parent ? parent->key + '\0' + k : k;
      if (parent) n.parent_key = parent->key;
      n.field_id = key.field_id;
      n.item = std::move(g);
      n.depth = depth;
      item_keys.push_back(k);
    }
    nodes[it->second].rows.push_back(r);
  }
  std::vector<CellValue> custom;
  if (key.custom_order) custom = *key.custom_order;
  else if (key.kind == GroupingKind::Date && key.date_unit == model::DateGroupingUnit::Month)
    for (const char* m : kMonths) custom.push_back(txt(m));
  auto position = [&](std::size_t i) {
    for (std::size_t p = 0; p < custom.size(); ++p)
      if (value_key(custom[p]) == item_keys[i]) return p;
    return SIZE_MAX;
  };
  std::vector<std::size_t> order(nodes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const std::size_t pa = position(a), pb = position(b);
    if (!custom.empty() && (pa != SIZE_MAX || pb != SIZE_MAX)) return pa < pb;
    return compare_items(nodes[a].item, nodes[b].item, {key.descending, !custom.empty()}) < 0;
  });
  std::vector<PivotGroupNode> sorted;
  for (std::size_t i : order) sorted.push_back(std::move(nodes[i]));
  for (PivotGroupNode& n : sorted) n.children = reference_group(d, n.rows, keys, depth + 1, &n);
  return sorted;
}

struct Reference {
  const PivotDataset& d;
  const std::vector<AggregateSpec>& aggregates;
  std::vector<std::uint32_t> block;  // per data row
  std::size_t blocks = 1;

  std::vector<CellValue> cells(const Rows& rows) const {
    std::vector<CellValue> out;
    for (std::size_t b = 0; b < blocks; ++b)
      for (const AggregateSpec& a : aggregates) {
        std::vector<CellValue> values;
        for (std::size_t r : rows)
          if (block[r] == b) values.push_back(d.at(r + 1, a.source_column));
        out.push_back(reference_aggregate(a.kind, values));
      }
    return out;
  }
  std::vector<CellValue> totals(const Rows& rows) const {
    std::vector<CellValue> out;
    for (const AggregateSpec& a : aggregates) {
      std::vector<CellValue> values;
      for (std::size_t r : rows) values.push_back(d.at(r + 1, a.source_column));
      out.push_back(reference_aggregate(a.kind, values));
    }
    return out;
  }
  static Rows leaf_rows(const PivotGroupNode& n) {
    if (n.children.empty()) return n.rows;
    Rows out;
    for (const PivotGroupNode& c : n.children) {
      const Rows more = leaf_rows(c);
      out.insert(out.end(), more.begin(), more.end());
    }
    return out;
  }
  void fill(std::vector<PivotGroupNode>& tree) const {
    const bool algebraic = all_algebraic(aggregates);
    for (PivotGroupNode& n : tree) {
      fill(n.children);
      n.cells = cells(n.rows);
      if (n.children.empty()) continue;
      if (!algebraic) {
        n.composed_cells = cells(leaf_rows(n));
        continue;
      }
      auto& composed = n.composed_cells.emplace();
      for (std::size_t i = 0; i < blocks * aggregates.size(); ++i) {
        std::vector<CellValue> partials;
        for (const PivotGroupNode& c : n.children) partials.push_back(c.values()[i]);
        composed.push_back(compose_algebraic(aggregates[i % aggregates.size()].kind, partials));
      }
    }
  }
};

std::string bits(const CellValue& v) {
  if (v.is_number()) return "N" + std::to_string(std::bit_cast<std::uint64_t>(v.as_number()));
  return std::to_string(static_cast<int>(v.tag())) + v.display_text();
}

std::vector<std::string> bits(const std::vector<CellValue>& values) {
  std::vector<std::string> out;
  for (const CellValue& v : values) out.push_back(bits(v));
  return out;
}

void expect_same_trees(const std::vector<PivotGroupNode>& got, const std::vector<PivotGroupNode>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    const PivotGroupNode &g = got[i], &w = want[i];
    ASSERT_EQ(g.key, w.key);
    EXPECT_EQ(g.parent_key, w.parent_key);
    EXPECT_EQ(g.field_id, w.field_id);
    EXPECT_EQ(bits(g.item), bits(w.item)) << g.key;
    EXPECT_EQ(g.depth, w.depth);
    EXPECT_EQ(g.rows, w.rows);
    EXPECT_EQ(bits(g.cells), bits(w.cells)) << g.key;
    ASSERT_EQ(g.composed_cells.has_value(), w.composed_cells.has_value()) << g.key;
    if (g.composed_cells) {
      EXPECT_EQ(bits(*g.composed_cells), bits(*w.composed_cells)) << g.key;
    }
    expect_same_trees(g.children, w.children);
  }
}

// Values chosen to collide under the pivot's item identity: case, -0, blank
// texts, equal grouped numbers, errors with and without a message.
CellValue random_item(std::mt19937& rng) {
  static const std::vector<CellValue> pool = {
      txt("a"), txt("A"), txt("b"), txt("B"), txt("item10"), txt("item2"), txt(""), txt("  "), txt("Émile"),
      txt("ÉMILE"), num(1), num(-0.0), num(0), num(2.5), num(45000), num(45031.75), num(46000.5),
      CellValue::boolean(true), CellValue::error(values::CellErrorKind::Na),
      CellValue::error(values::CellErrorKind::Na, "why"), CellValue()};
  return pool[rng() % pool.size()];
}

CellValue random_measure(std::mt19937& rng) {
  switch (rng() % 8) {
    case 0: return CellValue();
    case 1: return txt("x");
    case 2: return num(std::numeric_limits<double>::infinity());
    case 3: return num(1e16);
    default: return num(static_cast<double>(static_cast<int>(rng() % 2001) - 1000) / 7.0);
  }
}

GroupingKey random_key(std::mt19937& rng, std::size_t column) {
  GroupingKey k;
  k.field_id = "f" + std::to_string(column);
  k.source_column = column;
  k.descending = rng() % 3 == 0;
  switch (rng() % 6) {
    case 0:
      k.kind = GroupingKind::Date;
      k.date_unit = rng() % 2 ? model::DateGroupingUnit::Month : model::DateGroupingUnit::Year;
      break;
    case 1:
      k.kind = GroupingKind::Number;
      k.range = model::NumberGrouping{0, 50000, 10000};
      break;
    case 2: k.custom_order = std::vector<CellValue>{txt("b"), num(1), txt("item2")}; break;
    default: break;
  }
  return k;
}

TEST(RelationalQueryReference, RandomDatasetsAgreeBitForBit) {
  std::mt19937 rng(20261218);
  const std::vector<AggregateKind> kinds = {AggregateKind::Sum,     AggregateKind::Count,  AggregateKind::CountA,
                                            AggregateKind::Average, AggregateKind::Max,    AggregateKind::Min,
                                            AggregateKind::Product, AggregateKind::StdDev, AggregateKind::VarP};
  for (int trial = 0; trial < 300; ++trial) {
    PivotDataset d;
    d.rows.push_back({txt("A"), txt("B"), txt("C"), txt("M"), txt("N")});
    const std::size_t n = rng() % 40;
    for (std::size_t r = 0; r < n; ++r) {
      std::vector<CellValue> row = {random_item(rng), random_item(rng), random_item(rng), random_measure(rng),
                                    random_measure(rng)};
      row.resize(rng() % 6 == 0 ? rng() % 5 : 5);  // short rows read as Null
      d.rows.push_back(std::move(row));
    }
    PivotQuery q;
    for (std::size_t i = rng() % 4; i > 0; --i) q.row_keys.push_back(random_key(rng, rng() % 3));
    for (std::size_t i = rng() % 3; i > 0; --i) q.column_keys.push_back(random_key(rng, rng() % 3));
    for (std::size_t i = rng() % 4; i > 0; --i) {
      const std::size_t column = rng() % 5;
      q.aggregates.push_back(AggregateSpec{"f" + std::to_string(column), "", column, kinds[rng() % kinds.size()], {}});
    }
    std::vector<PreparedFilter> filters;
    if (rng() % 3 == 0) {
      PreparedFilter& f = filters.emplace_back();
      f.source_column = static_cast<std::uint32_t>(rng() % 3);
      std::vector<CellValue> listed;
      for (std::size_t i = rng() % 4 + 1; i > 0; --i) listed.push_back(random_item(rng));
      (rng() % 2 ? f.include_values : f.exclude_values) = std::move(listed);
      f.show_items_with_no_data = rng() % 2 == 0;
    }
    q.filters = filters;
    q.grand_total_row = rng() % 4 != 0;
    q.row_totals = !q.column_keys.empty() && rng() % 4 != 0;
    SCOPED_TRACE("trial " + std::to_string(trial));

    auto got = run_relational_query(q, d);
    ASSERT_TRUE(got.has_value());
    if (n == 0 || (q.row_keys.empty() && q.column_keys.empty() && q.aggregates.empty())) continue;

    Rows rows;
    for (std::size_t r = 0; r < n; ++r) {
      const CellValue& v = filters.empty() ? CellValue() : d.at(r + 1, filters[0].source_column);
      auto listed = [&](const std::optional<std::vector<CellValue>>& values) {
        return values && std::any_of(values->begin(), values->end(),
                                     [&](const CellValue& u) { return value_key(u) == value_key(v); });
      };
      if (!filters.empty()) {
        const PreparedFilter& f = filters[0];
        if (f.include_values && !listed(f.include_values)) continue;
        if (f.exclude_values && listed(f.exclude_values)) continue;
        const bool blank_included = f.include_values && std::any_of(f.include_values->begin(), f.include_values->end(),
                                                                    [](const CellValue& u) { return is_blank_item(u); });
        if (!f.show_items_with_no_data && !blank_included && is_blank_item(v)) continue;
      }
      rows.push_back(r);
    }
    if (rows.empty()) continue;
    const std::vector<PivotGroupNode> column_tree = reference_group(d, rows, q.column_keys, 0, nullptr);
    Reference ref{d, q.aggregates, std::vector<std::uint32_t>(n, 0)};
    std::vector<std::string> column_keys;
    std::uint32_t b = 0;
    internal::walk_pre(column_tree, [&](const PivotGroupNode& c) {
      if (!c.children.empty()) return;
      column_keys.push_back(c.key);
      for (std::size_t r : c.rows) ref.block[r] = b;
      ++b;
    });
    ref.blocks = std::max<std::size_t>(column_keys.size(), 1);
    std::vector<PivotGroupNode> row_tree = reference_group(d, rows, q.row_keys, 0, nullptr);
    if (!q.aggregates.empty()) ref.fill(row_tree);

    EXPECT_EQ(got->column_keys, column_keys);
    expect_same_trees(got->row_tree, row_tree);
    if (q.aggregates.empty()) continue;
    const bool algebraic = all_algebraic(q.aggregates);
    const std::size_t a_count = q.aggregates.size();
    if (q.row_totals) {
      ASSERT_TRUE(got->row_totals.has_value());
      EXPECT_EQ(got->row_totals->size(), [&] {
        std::size_t count = 0;
        internal::walk_pre(row_tree, [&](const PivotGroupNode&) { ++count; });
        return count;
      }());
      internal::walk_pre(row_tree, [&](const PivotGroupNode& node) {
        std::vector<CellValue> want;
        if (!algebraic) {
          want = ref.totals(node.rows);
        } else {
          for (std::size_t a = 0; a < a_count; ++a) {
            std::vector<CellValue> partials;
            for (std::size_t blk = 0; blk < ref.blocks; ++blk) partials.push_back(node.values()[blk * a_count + a]);
            want.push_back(compose_algebraic(q.aggregates[a].kind, partials));
          }
        }
        EXPECT_EQ(bits(got->row_totals->at(node.key)), bits(want)) << node.key;
      });
    }
    if (q.grand_total_row) {
      ASSERT_TRUE(got->grand_total_row.has_value());
      std::vector<CellValue> want;
      if (algebraic && !row_tree.empty()) {
        for (std::size_t i = 0; i < ref.blocks * a_count; ++i) {
          std::vector<CellValue> partials;
          for (const PivotGroupNode& top : row_tree) partials.push_back(top.values()[i]);
          want.push_back(compose_algebraic(q.aggregates[i % a_count].kind, partials));
        }
      } else {
        want = ref.cells(rows);
      }
      EXPECT_EQ(bits(*got->grand_total_row), bits(want));
    }
    if (q.grand_total_row || q.row_totals) {
      ASSERT_TRUE(got->overall_totals.has_value());
      EXPECT_EQ(bits(*got->overall_totals), bits(ref.totals(rows)));
    }
  }
}

}  // namespace
}  // namespace pivot
