#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <span>
#include <string>
#include <string_view>

#include <boost/unordered/unordered_flat_map.hpp>
#include <fmt/format.h>

#include "base/saturating_cast.h"
#include "pivot/internal/axis_items.h"
#include "pivot/internal/raw_value_cache.h"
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

// An item as its level lists it: its key and the group value of its first row.
struct Item {
  const std::string* key;
  CellValue value;
};

// Source values to item ids for one level: each distinct value is grouped
// and keyed once; rows then cost one look-up.
class ItemInterner {
 public:
  explicit ItemInterner(const GroupingKey& key) : key_(key) {}

  std::uint32_t id_of(const CellValue& v) {
    return cache_.get(v, [this](const CellValue& u) { return keyed(u); });
  }
  std::vector<std::string> take_keys() { return std::move(keys_); }

 private:
  std::uint32_t keyed(const CellValue& v) {
    std::string k = value_key(group_value(v, key_));
    const auto [it, fresh] = ids_.try_emplace(k, static_cast<std::uint32_t>(keys_.size()));
    if (fresh) keys_.push_back(std::move(k));
    return it->second;
  }

  const GroupingKey& key_;
  internal::RawValueCache<std::uint32_t> cache_;
  boost::unordered_flat_map<std::string, std::uint32_t> ids_;
  std::vector<std::string> keys_;
};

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
      if (auto it = first_at.find(*items[i].key); it != first_at.end()) position[i] = it->second;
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

// Level by level over the whole axis: a node is its parent and its item, so
// each row costs one node look-up per level. Siblings
// first come in order of first appearance, which the label order keeps for
// ties, and each node's rows keep the order of the given rows.
std::expected<std::vector<PivotGroupNode>, GroupLimitExceeded> internal::build_axis(
    const PivotDataset& data, std::span<const std::size_t> rows, std::span<const GroupingKey> keys,
    std::span<const LevelItems> levels, std::size_t& counter) {
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<PivotGroupNode> top;
  const std::size_t n = rows.size();
  std::vector<std::uint32_t> parent_of(n, 0), node_of(n);
  std::vector<PivotGroupNode*> parents{nullptr};  // the level above; nullptr stands for the axis
  struct Child {
    std::uint32_t parent, item;
    std::size_t first_row, count;
  };
  for (std::size_t depth = 0; depth < keys.size() && !parents.empty(); ++depth) {
    const GroupingKey& key = keys[depth];
    const std::vector<std::uint32_t>& item_of = levels[depth].item_of;
    const std::vector<std::string>& item_keys = levels[depth].keys;

    std::vector<Child> children;
    auto assign = [&](auto&& slot) {
      for (std::size_t p = 0; p < n; ++p) {
        std::uint32_t& c = slot(parent_of[p], item_of[p]);
        if (c == kNone) {
          c = static_cast<std::uint32_t>(children.size());
          children.push_back({parent_of[p], item_of[p], rows[p], 0});
        }
        ++children[c].count;
        node_of[p] = c;
      }
    };
    const std::size_t width = item_keys.size();
    if (parents.size() * width <= 4 * n + 4096) {
      std::vector<std::uint32_t> table(parents.size() * width, kNone);
      assign([&](std::uint32_t parent, std::uint32_t item) -> std::uint32_t& { return table[parent * width + item]; });
    } else {
      boost::unordered_flat_map<std::uint64_t, std::uint32_t> table;
      assign([&](std::uint32_t parent, std::uint32_t item) -> std::uint32_t& {
        return table.try_emplace((std::uint64_t{parent} << 32) | item, kNone).first->second;
      });
    }
    counter += children.size();
    if (counter > kGroupLimit) return std::unexpected(GroupLimitExceeded{});

    // Children by parent, each parent's in order of first appearance.
    std::vector<std::size_t> start(parents.size() + 1, 0);
    for (const Child& c : children) ++start[c.parent + 1];
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<std::uint32_t> by_parent(children.size());
    {
      std::vector<std::size_t> next(start.begin(), start.end() - 1);
      for (std::size_t c = 0; c < children.size(); ++c) by_parent[next[children[c].parent]++] = static_cast<std::uint32_t>(c);
    }
    std::vector<PivotGroupNode*> level(children.size());
    std::vector<Item> listed;
    for (std::size_t parent = 0; parent < parents.size(); ++parent) {
      const std::span<const std::uint32_t> own(by_parent.data() + start[parent], start[parent + 1] - start[parent]);
      listed.clear();
      for (std::uint32_t c : own)
        listed.push_back({&item_keys[children[c].item], group_value(data.at(children[c].first_row + 1, key.source_column), key)});
      PivotGroupNode* above = parents[parent];
      std::vector<PivotGroupNode>& out = above ? above->children : top;
      out.reserve(own.size());
      for (std::size_t i : label_order(listed, key)) {
        const Child& c = children[own[i]];
        PivotGroupNode& node = out.emplace_back();
        node.key = above ? above->key + '\0' + *listed[i].key : *listed[i].key;
        if (above) node.parent_key = above->key;
        node.field_id = key.field_id;
        node.item = std::move(listed[i].value);
        node.depth = depth;
        node.rows.reserve(c.count);
        level[own[i]] = &node;
      }
    }
    for (std::size_t p = 0; p < n; ++p) level[node_of[p]]->rows.push_back(rows[p]);
    parents = std::move(level);
    std::swap(parent_of, node_of);
  }
  return top;
}

std::vector<internal::LevelItems> internal::intern_levels(const PivotDataset& data, std::span<const std::size_t> rows,
                                                          std::span<const GroupingKey* const> keys) {
  constexpr std::size_t kAhead = 32;  // rows prefetched ahead
  std::vector<ItemInterner> interners;
  std::vector<LevelItems> levels(keys.size());
  for (const GroupingKey* k : keys) interners.emplace_back(*k);
  for (LevelItems& level : levels) level.item_of.resize(rows.size());
  for (std::size_t p = 0; p < rows.size(); ++p) {
    if (p + kAhead < rows.size()) data.prefetch(rows[p + kAhead] + 1);
    for (std::size_t k = 0; k < keys.size(); ++k)
      levels[k].item_of[p] = interners[k].id_of(data.at(rows[p] + 1, keys[k]->source_column));
  }
  for (std::size_t k = 0; k < keys.size(); ++k) levels[k].keys = interners[k].take_keys();
  return levels;
}

std::expected<std::vector<PivotGroupNode>, GroupLimitExceeded> group_rows(const PivotDataset& data,
                                                                          std::span<const std::size_t> rows,
                                                                          std::span<const GroupingKey> keys,
                                                                          std::size_t& counter) {
  std::vector<const GroupingKey*> pointers;
  for (const GroupingKey& k : keys) pointers.push_back(&k);
  return internal::build_axis(data, rows, keys, internal::intern_levels(data, rows, pointers), counter);
}

}  // namespace pivot
