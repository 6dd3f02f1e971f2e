#include "storage/named_range_values.h"

#include <cmath>
#include <variant>

#include "base/id.h"
#include "document/defined_name_formulas.h"
#include "document/defined_name_lookup.h"
#include "document/defined_name_wire.h"
#include "document/format_layers.h"
#include "document/workbook_records_doc.h"
#include "formats/value_display.h"
#include "formula/identity.h"
#include "mirror/name_index.h"
#include "mirror/resolvers.h"
#include "model/position_records.h"
#include "storage/defined_name_setup.h"
#include "storage/viewport/display_text.h"
#include "storage/sheet_meta.h"

namespace storage {

namespace {

using values::CellValue;

// A resolved name: its definition by identity and the text it was typed as.
struct Definition {
  formula::IdentityFormula formula;
  std::optional<std::string> raw_expression;
  base::SheetId sheet;  // the sheet the definition is shown from
};

// The index keeps a name's definition as its A1 text; its identity form is
// the one the document stores for the same scope and name.
formula::IdentityFormula stored_formula(const StorageEngine& e, const mirror::NameScope& scope, std::string_view key) {
  for (const model::DefinedName& d : document::read_defined_names(e.storage.workbook)) {
    if (mirror::name_key(d.name) != key) continue;
    const auto sheet = document::scope_sheet(d.scope);
    const mirror::NameScope stored = sheet ? mirror::NameScope::of_sheet(*sheet) : mirror::NameScope::workbook();
    if (stored == scope) return document::wire_identity_formula(d.refers_to);
  }
  return {};
}

std::optional<Definition> resolve(const StorageEngine& e, std::string_view name,
                                  const std::optional<std::string>& current_sheet) {
  const std::string key = mirror::name_key(name);
  for (const mirror::NameScope& scope : name_scopes_for_sheet(current_sheet)) {
    const auto* table = e.mirror->names().scope_table(scope);
    if (!table) continue;
    auto it = table->find(std::string_view(key));
    if (it == table->end()) continue;
    const mirror::NameEntry& entry = it->second;
    Definition d;
    d.raw_expression = entry.raw_expression;
    const bool held = !entry.refers_to.refs.empty() || !entry.refers_to.template_text.empty();
    d.formula = held ? entry.refers_to : stored_formula(e, scope, key);
    if (scope.kind == mirror::NameScope::Kind::Sheet) d.sheet = scope.sheet;
    else if (auto first = definition_sheet(e, std::nullopt)) d.sheet = *first;
    return d;
  }
  return std::nullopt;
}

struct KnownCell {
  base::SheetId sheet;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  base::CellId id;
};

// The one cell a definition of exactly one single-cell reference names, when
// the mirror knows where that cell is.
std::optional<KnownCell> known_single_cell(const StorageEngine& e, const Definition& d) {
  if (d.formula.refs.size() != 1) return std::nullopt;
  const auto* ref = std::get_if<formula::IdentityCellRef>(&d.formula.refs.front());
  if (!ref) return std::nullopt;
  const auto sheet = e.mirror->sheet_of(ref->id);
  if (!sheet) return std::nullopt;
  const auto at = e.mirror->position_in_sheet(*sheet, ref->id);
  if (!at) return std::nullopt;
  return KnownCell{*sheet, at->row, at->col, ref->id};
}

const CellValue* value_of(const StorageEngine& e, const KnownCell& c) {
  const CellValue* v = e.mirror->value_at(c.sheet, c.row, c.col);
  return v && !v->is_null() ? v : nullptr;
}

// The raw text when the name has one, else a non-empty template.
std::optional<std::string> definition_text(const Definition& d) {
  if (d.raw_expression) return d.raw_expression;
  if (!d.formula.template_text.empty()) return d.formula.template_text;
  return std::nullopt;
}

// "=" dropped. Every reference carries its sheet, so the text reads the
// same whichever sheet shows it.
std::string rendered(const StorageEngine& e, const Definition& d) {
  mirror::MirrorReferenceDisplay display(*e.mirror, d.sheet);
  std::string text = formula::render_identity_formula_a1(d.formula, display, true);
  if (text.starts_with('=')) text.erase(0, 1);
  return text;
}

// The cell's value under its effective number format.
std::string cell_display(StorageEngine& e, const KnownCell& c) {
  const CellValue* v = value_of(e, c);
  if (!v) return {};
  CellValue shown = *v;
  if (shown.is_array()) shown = shown.as_array().size() == 0 ? CellValue{} : shown.as_array().data()[0];
  return DisplayTexts(e).render(shown, c.sheet, c.id, c.row, c.col);
}

struct SheetRect {
  base::SheetId sheet;
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
};

// "[sheet!]cell[:cell]", the sheet plain or in single quotes (doubled
// quotes inside read as one).
std::optional<SheetRect> read_range_text(const StorageEngine& e, std::string_view text) {
  std::optional<std::string> sheet_name;
  if (auto bang = text.rfind('!'); bang != std::string_view::npos) {
    std::string_view s = text.substr(0, bang);
    text.remove_prefix(bang + 1);
    if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') {
      s = s.substr(1, s.size() - 2);
      std::string unquoted;
      for (std::size_t i = 0; i < s.size(); ++i) {
        unquoted.push_back(s[i]);
        if (s[i] == '\'' && i + 1 < s.size() && s[i + 1] == '\'') ++i;
      }
      sheet_name = std::move(unquoted);
    } else {
      sheet_name = std::string(s);
    }
  }
  const auto colon = text.find(':');
  const auto a = model::parse_a1_cell_ref(text.substr(0, colon));
  if (!a) return std::nullopt;
  auto b = a;
  if (colon != std::string_view::npos) b = model::parse_a1_cell_ref(text.substr(colon + 1));
  if (!b || b->row < a->row || b->col < a->col) return std::nullopt;
  auto order = read_sheet_order(e.storage);
  if (!order) return std::nullopt;
  std::optional<base::SheetId> sheet;
  for (base::SheetId s : *order) {
    if (!sheet_name) {
      sheet = s;
      break;
    }
    if (const mirror::SheetMirror* m = e.mirror->sheet(s); m && m->name == *sheet_name) {
      sheet = s;
      break;
    }
  }
  if (!sheet) return std::nullopt;
  return SheetRect{*sheet, a->row, a->col, b->row, b->col};
}

}  // namespace

std::vector<mirror::NameScope> name_scopes_for_sheet(const std::optional<std::string>& current_sheet) {
  if (current_sheet)
    if (auto id = base::parse_id_hex(*current_sheet))
      return {mirror::NameScope::of_sheet(base::SheetId{*id}), mirror::NameScope::workbook()};
  return {mirror::NameScope::workbook()};
}

std::optional<std::string> named_range_type(StorageEngine& e, std::string_view name,
                                            const std::optional<std::string>& current_sheet) {
  const auto d = resolve(e, name, current_sheet);
  if (!d) return std::nullopt;
  if (d->formula.refs.empty()) return "String";
  const auto cell = known_single_cell(e, *d);
  if (!cell) return "Range";
  const CellValue* v = value_of(e, *cell);
  if (!v) return "String";
  switch (v->tag()) {
    case values::ValueTag::Number: {
      const double n = v->as_number();
      return std::trunc(n) == n && std::fabs(n) < 2147483647.0 ? "Integer" : "Double";
    }
    case values::ValueTag::Text:
      return "String";
    case values::ValueTag::Boolean:
      return "Boolean";
    case values::ValueTag::Error:
      return "Error";
    case values::ValueTag::Array:
      return "Array";
    default:
      return "String";
  }
}

std::optional<std::string> named_range_display_value(StorageEngine& e, std::string_view name,
                                                     const std::optional<std::string>& current_sheet) {
  const auto d = resolve(e, name, current_sheet);
  if (!d) return std::nullopt;
  if (const auto cell = known_single_cell(e, *d)) return cell_display(e, *cell);
  if (!d->formula.refs.empty())
    if (std::string text = rendered(e, *d); !text.empty() && text != "=") return text;
  return definition_text(*d);
}

std::optional<CellValue> named_range_typed_value(StorageEngine& e, std::string_view name,
                                                 const std::optional<std::string>& current_sheet) {
  const auto d = resolve(e, name, current_sheet);
  if (!d) return std::nullopt;
  if (d->formula.refs.empty()) {
    if (auto text = definition_text(*d)) return CellValue::text(*text);
    return std::nullopt;
  }
  if (const auto cell = known_single_cell(e, *d)) {
    if (const CellValue* v = value_of(e, *cell)) return *v;
    return std::nullopt;
  }
  auto rows = named_range_values(e, name, current_sheet);
  if (!rows || rows->empty() || rows->front().empty()) return std::nullopt;
  const CellValue& first = rows->front().front();
  if (first.is_null()) return std::nullopt;
  return first;
}

std::optional<std::vector<std::vector<CellValue>>> named_range_values(StorageEngine& e, std::string_view name,
                                                                      const std::optional<std::string>& current_sheet) {
  const auto d = resolve(e, name, current_sheet);
  if (!d || d->formula.refs.empty()) return std::nullopt;
  const auto rect = read_range_text(e, rendered(e, *d));
  if (!rect) return std::nullopt;
  const std::uint64_t rows = std::uint64_t{rect->end_row} - rect->start_row + 1;
  const std::uint64_t cols = std::uint64_t{rect->end_col} - rect->start_col + 1;
  if (rows * cols > kNamedRangeValuesMaxCells) return std::nullopt;
  std::vector<std::vector<CellValue>> out;
  out.reserve(rows);
  for (std::uint64_t r = 0; r < rows; ++r) {
    std::vector<CellValue>& row = out.emplace_back();
    row.reserve(cols);
    for (std::uint64_t c = 0; c < cols; ++c) {
      const CellValue* v = e.mirror->value_at(rect->sheet, static_cast<std::uint32_t>(rect->start_row + r),
                                              static_cast<std::uint32_t>(rect->start_col + c));
      row.push_back(v ? *v : CellValue{});
    }
  }
  return out;
}

}  // namespace storage
