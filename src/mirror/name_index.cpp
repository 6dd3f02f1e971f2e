#include "mirror/name_index.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/unicode.h"
#include "formula/lexer.h"
#include "mirror/cell_mirror.h"

namespace mirror {

std::string name_key(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

NameScope name_scope_of(const model::NamedRangeScope& scope) {
  if (const auto* s = std::get_if<base::SheetId>(&scope)) return NameScope::of_sheet(*s);
  return NameScope::workbook();
}

void NameIndex::register_name(const NameScope& scope, std::string_view name, NameEntry entry) {
  std::string key = name_key(name);
  const NameNodeId id = name_node_id(scope, key);
  ScopedName scoped{scope, key};
  id_by_key_.insert_or_assign(scoped, id);
  key_by_id_.insert_or_assign(id, std::move(scoped));
  name_nodes_.insert(id);
  by_scope_[scope].insert_or_assign(std::move(key), std::move(entry));
}

void NameIndex::unregister(const NameScope& scope, std::string_view name) {
  std::string key = name_key(name);
  if (auto s = by_scope_.find(scope); s != by_scope_.end()) s->second.erase(key);
  auto it = id_by_key_.find(ScopedName{scope, std::move(key)});
  if (it == id_by_key_.end()) return;
  const NameNodeId id = it->second;
  id_by_key_.erase(it);
  key_by_id_.erase(id);
  name_nodes_.erase(id);
}

std::optional<NameNodeId> NameIndex::node_id_of(const NameScope& scope, std::string_view name) const {
  auto it = id_by_key_.find(ScopedName{scope, name_key(name)});
  if (it == id_by_key_.end()) return std::nullopt;
  return it->second;
}

const NameIndex::Table* NameIndex::scope_table(const NameScope& scope) const {
  auto it = by_scope_.find(scope);
  return it == by_scope_.end() ? nullptr : &it->second;
}

const NameEntry* NameIndex::resolve_defined_name(std::string_view name, std::span<const NameScope> scopes) const {
  const std::string key = name_key(name);
  for (const NameScope& scope : scopes) {
    if (const Table* t = scope_table(scope)) {
      if (auto it = t->find(std::string_view(key)); it != t->end()) return &it->second;
    }
  }
  return nullptr;
}

const ScopedName* NameIndex::key_of(NameNodeId id) const {
  auto it = key_by_id_.find(id);
  return it == key_by_id_.end() ? nullptr : &it->second;
}

std::vector<NameScope> CellMirror::scopes_defining_name(std::string_view lower_name) const {
  std::vector<NameScope> out;
  for (const auto& [scope, table] : names_.by_scope())
    if (table.contains(lower_name)) out.push_back(scope);
  return out;
}

NameTarget lookup_name_for_evaluation(const CellMirror& mirror, SheetId current_sheet, std::string_view name) {
  const NameScope scopes[] = {NameScope::of_sheet(current_sheet), NameScope::workbook()};
  const NameEntry* entry = mirror.names().resolve_defined_name(name, scopes);
  if (!entry) return name_target::NotFound{};
  return resolve_name_target(mirror, current_sheet, *entry);
}

namespace {

using Loc = CellMirror::Location;

std::uint32_t last_index(std::optional<std::uint32_t> count) { return count && *count > 0 ? *count - 1 : 0; }

// The definition's first reference as a target; none when an identity is gone.
std::optional<NameTarget> target_of_ref(const CellMirror& m, SheetId current, const formula::IdentityRef& ref) {
  auto at = [&](base::Id128 id) { return m.locate_in_context(base::CellId(id), current); };
  return std::visit(
      [&](const auto& r) -> std::optional<NameTarget> {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, formula::IdentityCellRef>) {
          auto a = at(r.id.v);
          if (!a) return std::nullopt;
          return name_target::Cell{a->sheet, a->row, a->col};
        } else if constexpr (std::is_same_v<T, formula::IdentityRangeRef>) {
          auto a = at(r.start_id.v), b = at(r.end_id.v);
          if (!a || !b) return std::nullopt;
          return name_target::Range{a->sheet, a->row, a->col, b->row, b->col};
        } else if constexpr (std::is_same_v<T, formula::IdentityFullRowRef>) {
          auto a = at(r.row_id.v);
          if (!a) return std::nullopt;
          return name_target::Range{a->sheet, a->row, 0, a->row, last_index(m.col_count(a->sheet))};
        } else if constexpr (std::is_same_v<T, formula::IdentityRowRangeRef>) {
          auto a = at(r.start_row_id.v), b = at(r.end_row_id.v);
          if (!a || !b) return std::nullopt;
          return name_target::Range{a->sheet, a->row, 0, b->row, last_index(m.col_count(a->sheet))};
        } else if constexpr (std::is_same_v<T, formula::IdentityFullColRef>) {
          auto a = at(r.col_id.v);
          if (!a) return std::nullopt;
          return name_target::Range{a->sheet, 0, a->col, last_index(m.row_count(a->sheet)), a->col};
        } else {
          auto a = at(r.start_col_id.v), b = at(r.end_col_id.v);
          if (!a || !b) return std::nullopt;
          return name_target::Range{a->sheet, 0, a->col, last_index(m.row_count(a->sheet)), b->col};
        }
      },
      ref);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal syntax only: optional sign, digits with an optional point (at least
// one digit), optional exponent. No infinity or not-a-number spellings.
std::optional<values::CellValue> parse_decimal(std::string_view t) {
  std::size_t i = 0;
  const bool negative = i < t.size() && t[i] == '-';
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  const std::size_t body = i;
  std::size_t digits = 0;
  int lead_exp = 0;  // decimal exponent of the first significant digit, before the written exponent
  bool seen_nonzero = false, seen_point = false;
  std::size_t int_digits_after_first = 0;
  for (; i < t.size(); ++i) {
    if (is_digit(t[i])) {
      ++digits;
      if (!seen_point) {
        if (seen_nonzero) ++int_digits_after_first;
        else if (t[i] != '0') seen_nonzero = true;
      } else if (!seen_nonzero) {
        --lead_exp;
        if (t[i] != '0') seen_nonzero = true;
      }
    } else if (t[i] == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  long long exp = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    const std::size_t start = i;
    for (; i < t.size() && is_digit(t[i]); ++i)
      if (exp < 100000) exp = exp * 10 + (t[i] - '0');
    if (i == start) return std::nullopt;
    if (eneg) exp = -exp;
  }
  if (i != t.size()) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(t.data() + body, t.data() + t.size(), v, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    if (!seen_nonzero) return values::CellValue::number(0);
    const long long magnitude = (lead_exp < 0 ? lead_exp : static_cast<long long>(int_digits_after_first)) + exp;
    if (magnitude < 0) return values::CellValue::number(0);  // too small: rounds to zero
    return values::CellValue::error(values::CellErrorKind::Num);
  }
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  if (negative) v = -v;
  if (!std::isfinite(v)) return values::CellValue::error(values::CellErrorKind::Num);
  return values::CellValue::number(v == 0 ? 0.0 : v);
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace

std::optional<NameTarget> defined_name_reference(const CellMirror& mirror, SheetId current_sheet,
                                                 const NameEntry& entry) {
  std::string_view body = base::trim_white_space(entry.refers_to.template_text);
  if (!body.empty() && body.front() == '=') body = base::trim_white_space(body.substr(1));
  // Held by identity without a template, the reference stands alone too.
  if (entry.refers_to.refs.size() != 1 || !(body.empty() || body == "{0}")) return std::nullopt;
  return target_of_ref(mirror, current_sheet, entry.refers_to.refs.front());
}

NameTarget resolve_name_target(const CellMirror& mirror, SheetId current_sheet, const NameEntry& entry) {
  if (!entry.refers_to.refs.empty()) {
    if (auto t = target_of_ref(mirror, current_sheet, entry.refers_to.refs.front())) return *t;
  }
  if (entry.raw_expression) {
    if (auto v = parse_name_constant(*entry.raw_expression)) return name_target::Value{std::move(*v)};
    return name_target::Expression{*entry.raw_expression};
  }
  return name_target::Error{values::CellErrorKind::Ref};
}

std::optional<values::CellValue> parse_name_constant(std::string_view text) {
  std::string_view t = base::trim_white_space(text);
  if (t.empty()) return std::nullopt;
  if (t.front() == '=') t = base::trim_white_space(t.substr(1));
  if (formula::chars::equals_ascii_ci(t, "TRUE")) return values::CellValue::boolean(true);
  if (formula::chars::equals_ascii_ci(t, "FALSE")) return values::CellValue::boolean(false);
  if (!t.empty() && t.front() == '#') {
    static constexpr std::string_view kErrors[] = {"#N/A",    "#REF!",   "#NUM!",   "#NAME?",
                                                   "#NULL!",  "#CALC!",  "#VALUE!", "#DIV/0!"};
    const std::string upper = base::to_upper(t);
    for (std::string_view e : kErrors)
      if (upper == e) return values::CellValue::error(*values::error_kind_from_text(e));
  }
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    const std::string_view inner = t.substr(1, t.size() - 2);
    std::string out;
    bool lone = false;
    for (std::size_t i = 0; i < inner.size(); ++i) {
      if (inner[i] != '"') {
        out.push_back(inner[i]);
      } else if (i + 1 < inner.size() && inner[i + 1] == '"') {
        out.push_back('"');
        ++i;
      } else {
        lone = true;
        break;
      }
    }
    if (!lone) return values::CellValue::text(out);
  }
  if (auto n = parse_decimal(t)) return n;
  if (t.size() >= 2 && t.front() == '{' && t.back() == '}') {
    std::vector<values::CellValue> data;
    std::size_t cols = 0;
    const auto rows = split(t.substr(1, t.size() - 2), ';');
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const auto elems = split(rows[r], ',');
      if (r == 0) cols = elems.size();
      else if (elems.size() != cols) return std::nullopt;  // ragged: no shape fits
      for (std::string_view e : elems) {
        const std::string_view trimmed = base::trim_white_space(e);
        auto v = parse_name_constant(trimmed);
        data.push_back(v ? std::move(*v) : values::CellValue::text(trimmed));
      }
    }
    return values::CellValue::array(std::move(data), static_cast<std::uint32_t>(cols));
  }
  return std::nullopt;
}

}  // namespace mirror
