#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>

#include <boost/unordered/unordered_flat_map.hpp>
#include <fmt/format.h>

#include "base/saturating_cast.h"
#include "pivot/item_keys.h"
#include "pivot/relational.h"
#include "values/dates.h"
#include "values/number_display.h"

namespace pivot {
namespace {

constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};

using model::DateGroupingUnit;

CellValue time_part(double v, DateGroupingUnit unit) {
  const double s = std::round((v - std::floor(v)) * 86400);  // 0 to 86400
  switch (unit) {
    case DateGroupingUnit::Hour: return CellValue::number(std::floor(s / 3600));
    case DateGroupingUnit::Minute: return CellValue::number(std::floor(std::fmod(s, 3600) / 60));
    default: return CellValue::number(std::fmod(s, 60));
  }
}

// Weeks start on Sunday; week 1 holds 1 January, however short.
int week_of_year(const values::NaiveDate& d) {
  const std::int64_t jan1 = values::days_from_civil(d.year, 1, 1);
  const std::int64_t weekday = ((jan1 % 7) + 7 + 4) % 7;  // 1970-01-01 was a Thursday
  const std::int64_t day_of_year = values::days_from_civil(d.year, d.month, d.day) - jan1 + 1;
  return static_cast<int>((weekday + day_of_year - 1) / 7 + 1);
}

CellValue date_part(const CellValue& v, DateGroupingUnit unit) {
  const double x = v.as_number();
  if (unit == DateGroupingUnit::Hour || unit == DateGroupingUnit::Minute || unit == DateGroupingUnit::Second)
    return time_part(x, unit);
  const auto date = values::serial_to_naive_date(x);
  if (!date) return v;
  switch (unit) {
    case DateGroupingUnit::Year: return CellValue::number(date->year);
    case DateGroupingUnit::Quarter: return CellValue::text(fmt::format("Q{}", (date->month - 1) / 3 + 1));
    case DateGroupingUnit::Month: return CellValue::text(kMonthNames[date->month - 1]);
    case DateGroupingUnit::Week: return CellValue::text(fmt::format("Week {}", week_of_year(*date)));
    default: return CellValue::number(date->day);
  }
}

CellValue number_range(const CellValue& v, const model::NumberGrouping& g) {
  const bool usable = std::isfinite(g.interval) && g.interval > 0 && std::isfinite(g.start) &&
                      std::isfinite(g.end) && g.start < g.end;
  if (!usable) return v;
  const std::string interval_text = values::plain_number_text(g.interval);
  const std::size_t dot = interval_text.find('.');
  const int q = dot == std::string::npos ? 0 : static_cast<int>(interval_text.size() - dot - 1);
  const double p = std::pow(10.0, q);
  using values::format_group_number;
  const double x = v.as_number();
  if (x < g.start) return CellValue::text("< " + format_group_number(std::round(g.start * p) / p));
  if (x >= g.end) return CellValue::text(">= " + format_group_number(std::round(g.end * p) / p));
  // Scaled and rounded first so that 0.3 / 0.1 lands in bucket 3, not 2.
  const double scale = std::pow(10.0, q + 6);
  const double r = std::round((x - g.start) / g.interval * scale);
  const auto k = base::saturating_cast<std::int64_t>(std::floor(r / scale));
  const double lower = std::round(p * (g.start + g.interval * static_cast<double>(k))) / p;
  double upper = std::round(p * std::min(g.interval + lower, g.end)) / p;
  if (g.interval == std::trunc(g.interval)) upper -= 1;
  return CellValue::text(format_group_number(lower) + " - " + format_group_number(upper));
}

struct Item {
  std::string key;
  CellValue value;
  std::vector<std::size_t> rows;
};

// The items of one level in order of first appearance.
std::vector<Item> collect_items(const PivotDataset& data, std::span<const std::size_t> rows, const GroupingKey& key) {
  std::vector<Item> items;
  boost::unordered_flat_map<std::string, std::size_t> index;
  for (std::size_t row : rows) {
    CellValue g = group_value(data.at(row + 1, key.source_column), key);
    std::string k = value_key(g);
    auto [it, fresh] = index.try_emplace(k, items.size());
    if (fresh) items.push_back(Item{std::move(k), std::move(g), {}});
    items[it->second].rows.push_back(row);
  }
  return items;
}

// The stable label order of a level: custom positions first, then items.
std::vector<std::size_t> label_order(const std::vector<Item>& items, const GroupingKey& key) {
  const bool descending = key.descending && !key.sort_by_value;
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::vector<CellValue> months;
  const std::vector<CellValue>* custom = key.custom_order ? &*key.custom_order : nullptr;
  if (!custom && key.kind == GroupingKind::Date && key.date_unit == DateGroupingUnit::Month) {
    for (const char* m : kMonthNames) months.push_back(CellValue::text(m));
    custom = &months;
  }
  if (custom) {
    boost::unordered_flat_map<std::string, std::size_t> first_at;
    for (std::size_t i = 0; i < custom->size(); ++i) first_at.try_emplace(value_key((*custom)[i]), i);
    std::vector<std::size_t> position(items.size(), SIZE_MAX);
    for (std::size_t i = 0; i < items.size(); ++i)
      if (auto it = first_at.find(items[i].key); it != first_at.end()) position[i] = it->second;
    const ItemOrderOptions options{descending, true};
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (position[a] != SIZE_MAX || position[b] != SIZE_MAX) return position[a] < position[b];
      return compare_items(items[a].value, items[b].value, options) < 0;
    });
    return order;
  }
  std::vector<ItemSortKey> keys;
  keys.reserve(items.size());
  for (const Item& item : items) keys.push_back(item_sort_key(item.value));
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const ItemSortKey &ka = keys[a], &kb = keys[b];
    if (ka.kind != kb.kind) return ka.kind < kb.kind;  // Blank last, kinds never reversed
    const int c = compare_item_sort_keys(ka, kb);
    return descending ? c > 0 : c < 0;
  });
  return order;
}

// Counts the level's items before building its nodes, so that an axis past
// the limit fails without building them.
std::expected<std::vector<PivotGroupNode>, GroupLimitExceeded> build_level(const PivotDataset& data,
                                                                           std::span<const std::size_t> rows,
                                                                           const GroupingKey& key, std::size_t depth,
                                                                           const std::string* parent_key,
                                                                           std::size_t& counter) {
  std::vector<Item> items = collect_items(data, rows, key);
  counter += items.size();
  if (counter > kGroupLimit) return std::unexpected(GroupLimitExceeded{});
  std::vector<PivotGroupNode> nodes;
  nodes.reserve(items.size());
  for (std::size_t i : label_order(items, key)) {
    Item& item = items[i];
    PivotGroupNode node;
    node.key = parent_key ? *parent_key + '\0' + item.key : std::move(item.key);
    if (parent_key) node.parent_key = *parent_key;
    node.field_id = key.field_id;
    node.item = std::move(item.value);
    node.depth = depth;
    node.rows = std::move(item.rows);
    nodes.push_back(std::move(node));
  }
  return nodes;
}

}  // namespace

PivotGroupNode::~PivotGroupNode() {
  if (children.empty()) return;
  std::vector<PivotGroupNode> pending = std::move(children);
  while (!pending.empty()) {
    PivotGroupNode last = std::move(pending.back());
    pending.pop_back();
    for (PivotGroupNode& c : last.children) pending.push_back(std::move(c));
    last.children.clear();  // so that its destructor finds nothing below
  }
}

CellValue group_value(const CellValue& v, const GroupingKey& key) {
  if (!v.is_number()) return v;
  switch (key.kind) {
    case GroupingKind::Date: return date_part(v, key.date_unit);
    case GroupingKind::Number: return number_range(v, key.range);
    case GroupingKind::None: break;
  }
  return v;
}

std::expected<std::vector<PivotGroupNode>, GroupLimitExceeded> group_rows(const PivotDataset& data,
                                                                          std::span<const std::size_t> rows,
                                                                          std::span<const GroupingKey> keys,
                                                                          std::size_t& counter) {
  std::vector<PivotGroupNode> top;
  if (keys.empty()) return top;
  // Levels are built from a work list rather than by recursion; the node
  // count, and so the outcome, does not depend on the order of the work.
  struct Work {
    std::vector<PivotGroupNode>* out;
    std::span<const std::size_t> rows;
    std::size_t depth;
    const std::string* parent_key;
  };
  std::vector<Work> work{{&top, rows, 0, nullptr}};
  while (!work.empty()) {
    const Work w = work.back();
    work.pop_back();
    auto level = build_level(data, w.rows, keys[w.depth], w.depth, w.parent_key, counter);
    if (!level) return std::unexpected(level.error());
    *w.out = std::move(*level);
    if (w.depth + 1 < keys.size())
      for (PivotGroupNode& node : *w.out) work.push_back({&node.children, node.rows, w.depth + 1, &node.key});
  }
  return top;
}

}  // namespace pivot
