#include "document/cf_store.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "base/saturating_cast.h"
#include "document/internal/read_json.h"
#include "document/internal/read_out.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/workbook_settings_doc.h"
#include "json/writer.h"

namespace document {

namespace {

using internal::bool_of;
using internal::number_of;
using internal::text_of;
using model::CFRule;
using model::ConditionalFormat;

// ---- Reading ----------------------------------------------------------------

std::optional<std::int32_t> i32_of(const crdt::Out& out) {
  auto n = number_of(out);
  if (!n) return std::nullopt;
  return base::saturating_cast<std::int32_t>(*n);
}

template <class R>
R rule_head(std::string id, std::int32_t priority, std::optional<bool> stop) {
  R r{};
  r.id = std::move(id);
  r.priority = priority;
  r.stop_if_true = stop;
  return r;
}

// A rule map as its CFRule; none when "type", "id" or a required key of the
// kind is unusable, or the type names no kind.
std::optional<CFRule> read_rule(const crdt::MapRef& m) {
  namespace k = key;
  auto type = text_of(m.get(k::kCfType));
  auto id = text_of(m.get(k::kId));
  if (!type || !id) return std::nullopt;
  const std::int32_t priority = i32_of(m.get(k::kCfPriority)).value_or(0);
  const std::optional<bool> stop = bool_of(m.get(k::kCfStopIfTrue));
  auto head = [&]<class R>(std::type_identity<R>) { return rule_head<R>(std::move(*id), priority, stop); };
  const std::string_view t = *type;

  if (t == "cellValue") {
    auto op = text_of(m.get(k::kCfOperator));
    if (!op) return std::nullopt;
    auto r = head(std::type_identity<CFRule::CellValue>{});
    r.op = std::move(*op);
    r.value1 = read_rule_value(m, k::kCfValue1).value_or(json::Value());
    r.value2 = read_rule_value(m, k::kCfValue2);
    r.style = read_rule_style(m);
    r.text = text_of(m.get(k::kCfText));
    return r;
  }
  if (t == "formula") {
    auto formula = text_of(m.get(k::kCfFormula));
    if (!formula) return std::nullopt;
    auto r = head(std::type_identity<CFRule::Formula>{});
    r.formula = std::move(*formula);
    r.style = read_rule_style(m);
    r.text = text_of(m.get(k::kCfText));
    return r;
  }
  if (t == "colorScale") {
    auto scale = internal::read_json_text<model::CFColorScale>(m, k::kCfColorScale);
    if (!scale) return std::nullopt;
    auto r = head(std::type_identity<CFRule::ColorScale>{});
    r.color_scale = std::move(*scale);
    return r;
  }
  if (t == "dataBar") {
    auto bar = internal::read_json_text<model::CFDataBar>(m, k::kCfDataBar);
    if (!bar) return std::nullopt;
    auto r = head(std::type_identity<CFRule::DataBar>{});
    r.data_bar = std::move(*bar);
    return r;
  }
  if (t == "iconSet") {
    auto set = internal::read_json_text<model::CFIconSet>(m, k::kCfIconSet);
    if (!set) return std::nullopt;
    auto r = head(std::type_identity<CFRule::IconSet>{});
    r.icon_set = std::move(*set);
    return r;
  }
  if (t == "top10") {
    auto r = head(std::type_identity<CFRule::Top10>{});
    r.rank = internal::u32_of(m.get(k::kCfRank)).value_or(10);
    r.percent = bool_of(m.get(k::kCfPercent));
    r.bottom = bool_of(m.get(k::kCfBottom));
    r.style = read_rule_style(m);
    return r;
  }
  if (t == "aboveAverage") {
    auto r = head(std::type_identity<CFRule::AboveAverage>{});
    r.above_average = bool_of(m.get(k::kCfAboveAverage)).value_or(true);
    r.equal_average = bool_of(m.get(k::kCfEqualAverage));
    r.std_dev = i32_of(m.get(k::kCfStdDev));
    r.style = read_rule_style(m);
    r.formula = text_of(m.get(k::kCfFormula));
    return r;
  }
  if (t == "duplicateValues") {
    auto r = head(std::type_identity<CFRule::DuplicateValues>{});
    r.unique = bool_of(m.get(k::kCfUnique));
    r.style = read_rule_style(m);
    return r;
  }
  if (t == "containsText") {
    auto op = text_of(m.get(k::kCfOperator));
    if (!op) return std::nullopt;
    auto r = head(std::type_identity<CFRule::ContainsText>{});
    r.op = std::move(*op);
    r.text = text_of(m.get(k::kCfText)).value_or("");
    r.style = read_rule_style(m);
    r.formula = text_of(m.get(k::kCfFormula));
    return r;
  }
  if (t == "containsBlanks") {
    auto r = head(std::type_identity<CFRule::ContainsBlanks>{});
    r.blanks = bool_of(m.get(k::kCfBlanks)).value_or(true);
    r.style = read_rule_style(m);
    r.formula = text_of(m.get(k::kCfFormula));
    return r;
  }
  if (t == "containsErrors") {
    auto r = head(std::type_identity<CFRule::ContainsErrors>{});
    r.errors = bool_of(m.get(k::kCfErrors)).value_or(true);
    r.style = read_rule_style(m);
    r.formula = text_of(m.get(k::kCfFormula));
    return r;
  }
  if (t == "timePeriod") {
    auto period = text_of(m.get(k::kCfTimePeriod));
    if (!period) return std::nullopt;
    auto r = head(std::type_identity<CFRule::TimePeriod>{});
    r.time_period = std::move(*period);
    r.style = read_rule_style(m);
    r.formula = text_of(m.get(k::kCfFormula));
    return r;
  }
  return std::nullopt;
}

// ---- Listing order ------------------------------------------------------------

// An unsigned decimal with an optional leading "+", digits only.
template <class U>
std::optional<U> unsigned_decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  U v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::uint32_t import_number(std::string_view k) {
  constexpr std::string_view prefix = "cf-parse-";
  if (!k.starts_with(prefix)) return std::numeric_limits<std::uint32_t>::max();
  return unsigned_decimal<std::uint32_t>(k.substr(prefix.size())).value_or(std::numeric_limits<std::uint32_t>::max());
}

std::uint64_t creation_number(std::string_view k) {
  if (!k.starts_with("cf-")) return 0;
  std::string_view piece = k.substr(3);
  piece = piece.substr(0, piece.find('-'));
  return unsigned_decimal<std::uint64_t>(piece).value_or(0);
}

std::int32_t first_priority(const ConditionalFormat& f) {
  return f.rules.empty() ? std::numeric_limits<std::int32_t>::max() : f.rules.front().priority();
}

// ---- Writing ------------------------------------------------------------------

void put(crdt::PrelimMap& out, std::string_view k, crdt::Any v) { out.entries.emplace_back(std::string(k), std::move(v)); }
crdt::Any or_null(const std::optional<std::string>& v) { return v ? crdt::Any(*v) : crdt::Any(nullptr); }
crdt::Any or_null(const std::optional<bool>& v) { return v ? crdt::Any(*v) : crdt::Any(nullptr); }
crdt::Any or_null(const std::optional<std::int32_t>& v) {
  return v ? crdt::Any(static_cast<double>(*v)) : crdt::Any(nullptr);
}
template <class T>
crdt::Any json_text(const T& record) {
  return crdt::Any(json::to_json(record));
}

void put_style(crdt::PrelimMap& out, const model::CFStyle& style) { put(out, key::kCfStyle, json_text(style)); }

// What the format's listing, its merge and its copy take from a sheet.
struct Found {
  crdt::MapRef cf_map;
  ConditionalFormat format;
};
std::optional<Found> find_format(const crdt::MapRef& sheets, std::string_view format_id, base::SheetId sheet) {
  auto cf = sheet_cf_map(sheets, base::id_hex(sheet));
  if (!cf) return std::nullopt;
  auto entry = crdt::as_map(cf->get(format_id));
  if (!entry) return std::nullopt;
  auto format = read_conditional_format(*entry);
  if (!format) return std::nullopt;
  return Found{*cf, std::move(*format)};
}

void replace_format(crdt::Txn& txn, crdt::MapRef& cf_map, std::string_view old_key, const ConditionalFormat& format) {
  cf_map.remove(txn, old_key);
  write_conditional_format(txn, cf_map, format);
}

}  // namespace

std::optional<crdt::MapRef> sheet_cf_map(const crdt::MapRef& sheets, std::string_view sheet_id_text) {
  return get_sheet_submap(sheets, sheet_id_text, key::kConditionalFormat);
}

std::optional<json::Value> read_rule_value(const crdt::MapRef& rule, std::string_view k) {
  const crdt::Out out = rule.get(k);
  const crdt::Any* a = crdt::as_any(out);
  if (a == nullptr) return std::nullopt;
  if (a->is<crdt::Null>()) return json::Value();
  if (a->is<bool>()) return json::Value::boolean(a->as<bool>());
  if (a->is<double>()) {
    const double d = a->as<double>();
    return std::isfinite(d) ? json::Value::number(d) : json::Value::uinteger(0);
  }
  if (a->is<std::string>()) {
    const std::string& text = a->as<std::string>();
    auto parsed = json::parse_value(text);
    if (parsed && (parsed->is_array() || parsed->is_object())) return std::move(*parsed);
    return json::Value::string(text);
  }
  return std::nullopt;
}

model::CFStyle read_rule_style(const crdt::MapRef& rule) {
  return internal::read_json_text<model::CFStyle>(rule, key::kCfStyle).value_or(model::CFStyle{});
}

std::optional<ConditionalFormat> read_conditional_format(const crdt::MapRef& entry) {
  auto id = text_of(entry.get(key::kId));
  auto sheet_id = text_of(entry.get(key::kCfSheetId));
  if (!id || !sheet_id) return std::nullopt;
  ConditionalFormat f;
  f.id = std::move(*id);
  f.sheet_id = std::move(*sheet_id);
  f.pivot = bool_of(entry.get(key::kCfPivot));
  if (auto text = text_of(entry.get(key::kCfRanges)))
    if (auto ranges = model::parse_sheet_ranges_json(*text)) f.ranges = std::move(*ranges);
  if (auto text = text_of(entry.get(key::kCfRangeIdentities)))
    if (auto ids = model::parse_cell_id_ranges_json(*text)) f.range_identities = std::move(*ids);
  if (auto rules = crdt::as_array(entry.get(key::kCfRules)))
    for (const crdt::Out& element : rules->to_vector())
      if (auto m = crdt::as_map(element))
        if (auto rule = read_rule(*m)) f.rules.push_back(std::move(*rule));
  return f;
}

std::vector<ConditionalFormat> read_sheet_conditional_formats(const crdt::MapRef& sheets, base::SheetId sheet) {
  auto cf = sheet_cf_map(sheets, base::id_hex(sheet));
  if (!cf) return {};
  std::vector<std::pair<std::string, ConditionalFormat>> found;
  for (std::string& k : cf->keys())
    if (auto entry = crdt::as_map(cf->get(k)))
      if (auto format = read_conditional_format(*entry)) found.emplace_back(std::move(k), std::move(*format));
  const auto order = [](const auto& p) {
    return std::tuple(import_number(p.first), first_priority(p.second), creation_number(p.first),
                      std::string_view(p.first));
  };
  std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) { return order(a) < order(b); });
  std::vector<ConditionalFormat> out;
  out.reserve(found.size());
  for (auto& p : found) out.push_back(std::move(p.second));
  return out;
}

std::vector<ConditionalFormat> conditional_formats_at_cell(const crdt::MapRef& sheets, base::SheetId sheet,
                                                           std::uint32_t row, std::uint32_t col) {
  std::vector<ConditionalFormat> out;
  for (ConditionalFormat& f : read_sheet_conditional_formats(sheets, sheet)) {
    const bool covers = std::any_of(f.ranges.begin(), f.ranges.end(), [&](const model::SheetRangeRaw& r) {
      return r.start_row <= row && row <= r.end_row && r.start_col <= col && col <= r.end_col;
    });
    if (covers) out.push_back(std::move(f));
  }
  return out;
}

crdt::Any json_value_to_doc_any(const json::Value& v) {
  if (v.is_array() || v.is_object()) return crdt::Any(json::to_text(v));
  return json_to_doc_any_nested(v);  // a scalar as itself
}

crdt::PrelimMap conditional_format_to_doc_entries(const ConditionalFormat& f) {
  crdt::PrelimMap out;
  put(out, key::kId, crdt::Any(f.id));
  put(out, key::kCfSheetId, crdt::Any(f.sheet_id));
  put(out, key::kCfRanges, json_text(f.ranges));
  if (f.pivot) put(out, key::kCfPivot, crdt::Any(*f.pivot));
  if (f.range_identities) put(out, key::kCfRangeIdentities, json_text(*f.range_identities));
  return out;
}

crdt::PrelimMap cf_rule_to_doc_entries(const CFRule& rule) {
  namespace k = key;
  crdt::PrelimMap out;
  put(out, k::kCfType, crdt::Any(std::string(rule.type_name())));
  put(out, k::kId, crdt::Any(rule.id()));
  put(out, k::kCfPriority, crdt::Any(static_cast<double>(rule.priority())));
  put(out, k::kCfStopIfTrue, or_null(rule.stop_if_true()));
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, CFRule::CellValue>) {
          put(out, k::kCfOperator, crdt::Any(r.op));
          put(out, k::kCfValue1, json_value_to_doc_any(r.value1));
          if (r.value2) put(out, k::kCfValue2, json_value_to_doc_any(*r.value2));
          put_style(out, r.style);
          if (r.text) put(out, k::kCfText, crdt::Any(*r.text));
        } else if constexpr (std::is_same_v<R, CFRule::Formula>) {
          put(out, k::kCfFormula, crdt::Any(r.formula));
          put_style(out, r.style);
          if (r.text) put(out, k::kCfText, crdt::Any(*r.text));
        } else if constexpr (std::is_same_v<R, CFRule::ColorScale>) {
          put(out, k::kCfColorScale, json_text(r.color_scale));
        } else if constexpr (std::is_same_v<R, CFRule::DataBar>) {
          put(out, k::kCfDataBar, json_text(r.data_bar));
        } else if constexpr (std::is_same_v<R, CFRule::IconSet>) {
          put(out, k::kCfIconSet, json_text(r.icon_set));
        } else if constexpr (std::is_same_v<R, CFRule::Top10>) {
          put(out, k::kCfRank, crdt::Any(static_cast<double>(r.rank)));
          put(out, k::kCfPercent, or_null(r.percent));
          put(out, k::kCfBottom, or_null(r.bottom));
          put_style(out, r.style);
        } else if constexpr (std::is_same_v<R, CFRule::AboveAverage>) {
          put(out, k::kCfAboveAverage, crdt::Any(r.above_average));
          put(out, k::kCfEqualAverage, or_null(r.equal_average));
          put(out, k::kCfStdDev, or_null(r.std_dev));
          put_style(out, r.style);
          put(out, k::kCfFormula, or_null(r.formula));
        } else if constexpr (std::is_same_v<R, CFRule::DuplicateValues>) {
          put(out, k::kCfUnique, or_null(r.unique));
          put_style(out, r.style);
        } else if constexpr (std::is_same_v<R, CFRule::ContainsText>) {
          put(out, k::kCfOperator, crdt::Any(r.op));
          put(out, k::kCfText, crdt::Any(r.text));
          put_style(out, r.style);
          put(out, k::kCfFormula, or_null(r.formula));
        } else if constexpr (std::is_same_v<R, CFRule::ContainsBlanks>) {
          put(out, k::kCfBlanks, crdt::Any(r.blanks));
          put_style(out, r.style);
          put(out, k::kCfFormula, or_null(r.formula));
        } else if constexpr (std::is_same_v<R, CFRule::ContainsErrors>) {
          put(out, k::kCfErrors, crdt::Any(r.errors));
          put_style(out, r.style);
          put(out, k::kCfFormula, or_null(r.formula));
        } else {
          static_assert(std::is_same_v<R, CFRule::TimePeriod>);
          put(out, k::kCfTimePeriod, crdt::Any(r.time_period));
          put_style(out, r.style);
          put(out, k::kCfFormula, or_null(r.formula));
        }
      },
      rule);
  return out;
}

void write_conditional_format(crdt::Txn& txn, const crdt::MapRef& cf_map, const ConditionalFormat& format) {
  crdt::PrelimMap entry = conditional_format_to_doc_entries(format);
  crdt::PrelimArray rules;
  rules.values.reserve(format.rules.size());
  for (const CFRule& rule : format.rules) rules.values.emplace_back(cf_rule_to_doc_entries(rule));
  entry.entries.emplace_back(std::string(key::kCfRules), std::move(rules));
  crdt::MapRef map = cf_map;
  map.set(txn, format.id, std::move(entry));
}

void sort_rules_by_priority(std::vector<CFRule>& rules) {
  std::stable_sort(rules.begin(), rules.end(),
                   [](const CFRule& a, const CFRule& b) { return a.priority() < b.priority(); });
}

bool set_cf_ranges(crdt::Txn& txn, const crdt::MapRef& sheets, std::string_view format_id, base::SheetId sheet,
                   std::vector<model::SheetRangeRaw> ranges) {
  auto found = find_format(sheets, format_id, sheet);
  if (!found) return false;
  if (ranges.empty()) {
    found->cf_map.remove(txn, format_id);
    return true;
  }
  found->format.ranges = std::move(ranges);
  replace_format(txn, found->cf_map, format_id, found->format);
  return true;
}

bool update_cf_rules(crdt::Txn& txn, const crdt::MapRef& sheets, std::string_view format_id, base::SheetId sheet,
                     const json::Value& updates) {
  auto found = find_format(sheets, format_id, sheet);
  if (!found || !updates.is_object()) return false;
  json::Value merged = model::conditional_format_to_json_value(found->format);
  if (!merged.is_object()) return false;
  const json::Value* old_rules = merged.find(key::kCfRules);
  const json::Value previous = old_rules && old_rules->is_array() ? *old_rules : json::Value::array();
  for (const json::Member& m : updates.members()) merged.insert(m.key.view(), m.value);
  json::Value* rules = nullptr;
  for (json::Member& m : merged.members())
    if (m.key == key::kCfRules) rules = &m.value;
  if (updates.find(key::kCfRules) != nullptr && rules != nullptr && rules->is_array()) {
    const auto before = previous.items();
    std::size_t i = 0;
    for (json::Value& rule : rules->items()) {
      if (rule.is_object()) {
        const json::Value* old = i < before.size() && before[i].is_object() ? &before[i] : nullptr;
        if (rule.find(key::kId) == nullptr) {
          const json::Value* old_id = old ? old->find(key::kId) : nullptr;
          rule.insert(key::kId, old_id ? *old_id
                                       : json::Value::string("cf-rule-" + std::string(format_id) + "-" +
                                                             std::to_string(i)));
        }
        if (rule.find(key::kCfPriority) == nullptr) {
          const json::Value* old_priority = old ? old->find(key::kCfPriority) : nullptr;
          rule.insert(key::kCfPriority, old_priority ? *old_priority : json::Value::uinteger(i));
        }
      }
      ++i;
    }
  }
  auto record = ConditionalFormat::deserialize_value(merged);
  if (!record) return false;
  replace_format(txn, found->cf_map, format_id, *record);
  return true;
}

void sort_cf_rules_by_priority(std::vector<json::Value>& rules) {
  constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
  const auto rank = [](const json::Value& rule) -> std::int64_t {
    const json::Value* p = rule.is_object() ? rule.find(key::kCfPriority) : nullptr;
    if (p == nullptr) return kLast;
    if (p->type() == json::Value::Type::Int) return p->as_int();
    if (p->type() == json::Value::Type::UInt && p->as_uint() <= static_cast<std::uint64_t>(kLast))
      return static_cast<std::int64_t>(p->as_uint());
    return kLast;
  };
  std::stable_sort(rules.begin(), rules.end(), [&](const json::Value& a, const json::Value& b) { return rank(a) < rank(b); });
}

}  // namespace document
