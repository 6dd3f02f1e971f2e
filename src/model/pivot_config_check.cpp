#include "model/pivot_config_check.h"

#include <array>
#include <string_view>

#include "json/writer.h"

namespace model {
namespace {

struct Required {
  std::string_view name;
  json::Value::Type kind;
  std::string_view description;
};

constexpr std::array<Required, 7> kRequired{{
    {"sourceSheetName", json::Value::Type::String, "name of the sheet containing source data"},
    {"sourceRange", json::Value::Type::Object, "{ startRow, startCol, endRow, endCol } \u2014 bounds of source data"},
    {"outputSheetName", json::Value::Type::String, "name of the sheet where pivot output renders"},
    {"outputLocation", json::Value::Type::Object, "{ row, col } \u2014 anchor cell for pivot output"},
    {"fields", json::Value::Type::Array, "field definitions: [{ id, name, sourceColumn, dataType }, ...]"},
    {"placements", json::Value::Type::Array, "field placements: [{ fieldId, area, position }, ...]"},
    {"filters", json::Value::Type::Array, "filter definitions (can be empty [])"},
}};

std::string_view kind_name(json::Value::Type t) {
  switch (t) {
    case json::Value::Type::Null: return "null";
    case json::Value::Type::Bool: return "boolean";
    case json::Value::Type::UInt:
    case json::Value::Type::Int:
    case json::Value::Type::Float: return "number";
    case json::Value::Type::String: return "string";
    case json::Value::Type::Array: return "array";
    case json::Value::Type::Object: return "object";
  }
  return "null";
}

constexpr std::size_t kShownTextBytes = 40;

// Texts are cut on a character boundary so the report stays valid UTF-8.
std::string shown_text(std::string_view s) {
  if (s.size() <= kShownTextBytes) return std::string(s);
  std::size_t cut = kShownTextBytes;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return std::string(s.substr(0, cut)) + "\u2026";
}

std::string shown_value(const json::Value& v) {
  switch (v.type()) {
    case json::Value::Type::Bool: return v.as_bool() ? "boolean true" : "boolean false";
    case json::Value::Type::UInt:
    case json::Value::Type::Int:
    case json::Value::Type::Float: return "number " + json::to_text(v);
    case json::Value::Type::String: return "string \"" + shown_text(v.as_string()) + "\"";
    default: return std::string(kind_name(v.type()));
  }
}

void check_sub_members(const json::Value* v, std::string_view member, std::initializer_list<std::string_view> names,
                       std::string_view expected, std::vector<std::string>& out) {
  if (!v || !v->is_object()) return;
  std::string missing;
  for (std::string_view n : names) {
    if (v->find(n)) continue;
    if (!missing.empty()) missing += ", ";
    missing += n;
  }
  if (missing.empty()) return;
  out.push_back("  - " + std::string(member) + ": missing sub-fields: " + missing + ". Expected " + std::string(expected));
}

void append_section(std::string& out, std::string_view title, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  out += "\n" + std::string(title) + " (" + std::to_string(lines.size()) + "):";
  for (const auto& l : lines) out += "\n" + l;
}

}  // namespace

std::optional<std::string> validate_pivot_config_json(const json::Value& config) {
  if (!config.is_object()) return "PivotTableConfig must be a JSON object, got: " + std::string(kind_name(config.type()));
  std::vector<std::string> missing;
  std::vector<std::string> type_errors;
  for (const Required& r : kRequired) {
    const json::Value* v = config.find(r.name);
    if (!v) {
      missing.push_back("  - " + std::string(r.name) + " (" + std::string(kind_name(r.kind)) +
                        "): " + std::string(r.description));
    } else if (v->type() != r.kind) {
      type_errors.push_back("  - " + std::string(r.name) + ": expected " + std::string(kind_name(r.kind)) + ", got " +
                            shown_value(*v));
    }
  }
  check_sub_members(config.find("sourceRange"), "sourceRange", {"startRow", "startCol", "endRow", "endCol"},
                    "{ startRow, startCol, endRow, endCol }", type_errors);
  check_sub_members(config.find("outputLocation"), "outputLocation", {"row", "col"}, "{ row, col }", type_errors);
  if (missing.empty() && type_errors.empty()) return std::nullopt;

  std::string out = "PivotTableConfig validation failed:";
  append_section(out, "Missing required fields", missing);
  append_section(out, "Type errors", type_errors);
  out += "\nProvided fields: [";
  bool first = true;
  for (const json::Member& m : config.members()) {
    if (!first) out += ", ";
    first = false;
    out += m.key.view();
  }
  out +=
      "]\n\n"
      "Hint: Use the simple format instead: { name, dataSource: \"Sheet!A1:D100\", rowFields: [\"Field1\"], "
      "valueFields: [{ field: \"Field2\", aggregation: \"sum\" }] }\n"
      "Or use detectFields(sheetId, range) to auto-detect fields from source data.";
  return out;
}

std::string PivotConfigError::text() const {
  auto two = [&](std::string_view head, std::string_view mid) {
    return std::string(head) + field + std::string(mid) + detail;
  };
  switch (kind) {
    case Kind::MissingField: return two("Missing field '", "': ");
    case Kind::UnknownField: return two("Unknown field '", "': ");
    case Kind::InvalidValue: return two("Invalid value for '", "': ");
    case Kind::InvalidFilter: return two("Invalid filter on '", "': ");
    case Kind::DuplicatePlacement: return two("Duplicate placement: field '", "' in area '") + "'";
    case Kind::InvalidFormula: return two("Invalid formula for '", "': ");
    case Kind::Validation: return "Validation error: " + detail;
    case Kind::Multiple: {
      std::string out = std::to_string(items.size()) + " validation errors: ";
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += "; ";
        out += items[i].text();
      }
      return out;
    }
  }
  return {};
}

}  // namespace model
