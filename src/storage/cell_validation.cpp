#include "storage/cell_validation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "document/schema_doc.h"
#include "schema/validation.h"
#include "storage/schema_store.h"
#include "storage/storage_engine.h"

namespace storage {
namespace {

using model::SchemaEnforcement;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Sign, digits with at most one point (one digit at least), then an optional
// exponent with its own digits: nothing else, no spaces, no words.
bool is_decimal_syntax(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (is_digit(t[i])) digits = true;
    else if (t[i] == '.' && !point) point = true;
    else break;
  }
  if (!digits) return false;
  if (i == t.size()) return true;
  if (t[i] != 'e' && t[i] != 'E') return false;
  ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (i == t.size()) return false;
  for (; i < t.size(); ++i)
    if (!is_digit(t[i])) return false;
  return true;
}

std::optional<double> decimal_number(std::string_view t) {
  if (!is_decimal_syntax(t)) return std::nullopt;
  if (t.front() == '+') t.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Too small rounds towards zero; too large is no number.
    const std::string copy(t);
    v = std::strtod(copy.c_str(), nullptr);
  } else if (ec != std::errc() || end != t.data() + t.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(v)) return std::nullopt;
  return v == 0 ? 0.0 : v;
}

model::CellValidationResult check_against(const values::CellValue& value, const model::ColumnSchema& schema,
                                          SchemaEnforcement enforcement, const model::ErrorMessage* shown) {
  schema::ValidationOutcome outcome = schema::validate_schema_value(value, schema);
  model::CellValidationResult out;
  out.enforcement = enforcement;
  if (outcome.valid) return out;
  out.valid = false;
  if (shown && shown->title) out.error_title = shown->title;
  if (shown && shown->message) out.error_message = shown->message;
  else if (!outcome.issues.empty()) out.error_message = outcome.issues.front().message;
  return out;
}

bool holds(const model::IdentityRangeSchemaRef& range, std::uint32_t row, std::uint32_t col) {
  auto a = model::parse_schema_cell_position(range.start_id);
  auto b = model::parse_schema_cell_position(range.end_id);
  if (!a || !b) return false;
  return std::min(a->row, b->row) <= row && row <= std::max(a->row, b->row) && std::min(a->col, b->col) <= col &&
         col <= std::max(a->col, b->col);
}

}  // namespace

values::CellValue validation_input_value(std::string_view text) {
  if (text.empty()) return values::CellValue::text(text);
  if (auto n = decimal_number(text)) return values::CellValue::number(*n);
  if (text == "true") return values::CellValue::boolean(true);
  if (text == "false") return values::CellValue::boolean(false);
  return values::CellValue::text(text);
}

model::CellValidationResult validate_cell_value(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                                std::uint32_t col, std::string_view text) {
  const values::CellValue value = validation_input_value(text);
  if (auto schema = find_column_schema(engine, sheet, col)) {
    model::CellValidationResult out = check_against(value, *schema, SchemaEnforcement::Strict, nullptr);
    if (!out.valid) out.error_title = "Validation Error";
    return out;
  }
  std::vector<std::pair<std::string, model::RangeSchema>> schemas;
  if (auto map = document::get_range_schema_map(engine.storage.sheets, base::id_hex(sheet)))
    for (std::string_view k : map->key_views())
      if (auto s = document::read_range_schema_entry(map->get(k))) schemas.emplace_back(std::string(k), std::move(*s));
  // Id order: the map's own order differs between replicas.
  std::sort(schemas.begin(), schemas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [k, s] : schemas) {
    if (std::none_of(s.ranges.begin(), s.ranges.end(), [&](const auto& r) { return holds(r, row, col); })) continue;
    model::ColumnSchema checked;
    checked.type = s.schema.type.value_or(model::SchemaValueType::Any);
    checked.constraints = s.schema.constraints;
    const model::ErrorMessage* shown = s.ui && s.ui->error_message ? &*s.ui->error_message : nullptr;
    return check_against(value, checked, s.enforcement.value_or(SchemaEnforcement::Strict), shown);
  }
  return {};
}

}  // namespace storage
