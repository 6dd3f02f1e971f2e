#include <cmath>

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "functions/collect.h"
#include "functions/criteria.h"
#include "functions/internal/common.h"
#include "functions/internal/database.h"

namespace functions::internal {
namespace {

constexpr const char* kBadDatabase = "invalid database range";
constexpr const char* kBadField = "field not found in database headers";
constexpr const char* kBadCriteria = "invalid criteria range";

std::string header_text(const CellValue& v) {
  auto form = v.to_text();
  return form ? base::to_lower(form->view()) : std::string();
}

std::vector<std::string> header_texts(std::span<const CellValue> row) {
  std::vector<std::string> out;
  out.reserve(row.size());
  for (const CellValue& v : row) out.push_back(header_text(v));
  return out;
}

std::vector<std::span<const CellValue>> rows_after_first(const values::CellArray& a) {
  std::vector<std::span<const CellValue>> out;
  for (std::uint32_t r = 1; r < a.rows(); ++r) out.push_back(a.row(r));
  return out;
}

std::optional<std::size_t> find_field(const CellValue& field, const std::vector<std::string>& headers) {
  if (field.is_text()) {
    std::string name = base::to_lower(field.text_view());
    for (std::size_t i = 0; i < headers.size(); ++i)
      if (headers[i] == name) return i;
    return std::nullopt;
  }
  if (field.is_number()) {
    double x = std::trunc(field.as_number()) - 1;
    if (!(x >= 0) || x >= static_cast<double>(headers.size())) return std::nullopt;
    return base::saturating_cast<std::size_t>(x);
  }
  return std::nullopt;
}

const CellValue& value_at(std::span<const CellValue> row, std::size_t i) {
  static const CellValue kNull;
  return i < row.size() ? row[i] : kNull;
}

struct Condition {
  std::size_t column;
  CriteriaMatcher matcher;
};

std::vector<double> numbers_of(const std::vector<CellValue>& values) {
  std::vector<double> out;
  for (const CellValue& v : values)
    if (v.is_number()) out.push_back(v.as_number());
  return out;
}

// The database's selected numbers, or the frame's error as the result.
std::expected<std::vector<double>, CellValue> selected_numbers(Args args) {
  auto db = parse_database_args(args);
  if (!db) return std::unexpected(std::move(db.error()));
  return numbers_of(build_database_criteria(*db));
}

// Runs the frame, then `reduce` over the selected numbers.
template <class Reduce>
CellValue over_numbers(Args args, Reduce reduce) {
  auto xs = selected_numbers(args);
  if (!xs) return std::move(xs.error());
  return reduce(*xs);
}

}  // namespace

std::expected<DatabaseArgs, CellValue> parse_database_args(Args args) {
  for (const CellValue& a : args)
    if (a.is_error()) return std::unexpected(CellValue::error(a.error_kind()));
  const CellValue& database = args[0];
  const CellValue& field = args[1];
  const CellValue& criteria = args[2];

  if (!database.is_array() || database.as_array().empty())
    return std::unexpected(CellValue::error(CellErrorKind::Value, kBadDatabase));
  const auto& table = database.as_array();
  DatabaseArgs db;
  db.headers = header_texts(table.row(0));
  bool any_header = false;
  for (const auto& h : db.headers) any_header = any_header || !h.empty();
  if (!any_header) return std::unexpected(CellValue::error(CellErrorKind::Value, kBadDatabase));
  db.rows = rows_after_first(table);

  auto column = find_field(field, db.headers);
  if (!column) return std::unexpected(CellValue::error(CellErrorKind::Value, kBadField));
  db.field = *column;

  if (!criteria.is_array() || criteria.as_array().empty())
    return std::unexpected(CellValue::error(CellErrorKind::Value, kBadCriteria));
  const auto& crit = criteria.as_array();
  db.criteria_headers = header_texts(crit.row(0));
  db.criteria_rows = rows_after_first(crit);
  if (db.criteria_rows.empty()) db.criteria_rows.emplace_back();
  return db;
}

std::vector<CellValue> build_database_criteria(const DatabaseArgs& db) {
  std::vector<std::vector<Condition>> alternatives;
  alternatives.reserve(db.criteria_rows.size());
  for (std::span<const CellValue> row : db.criteria_rows) {
    std::vector<Condition> conditions;
    for (std::size_t j = 0; j < db.criteria_headers.size(); ++j) {
      const CellValue& v = value_at(row, j);
      if (v.is_null() || (v.is_text() && base::trim_white_space(v.text_view()).empty())) continue;
      for (std::size_t c = 0; c < db.headers.size(); ++c) {
        if (db.headers[c] != db.criteria_headers[j]) continue;
        conditions.push_back({c, parse_criteria(v)});
        break;
      }
    }
    alternatives.push_back(std::move(conditions));
  }

  std::vector<CellValue> out;
  for (std::span<const CellValue> record : db.rows) {
    bool selected = false;
    for (const auto& conditions : alternatives) {
      bool all = true;
      for (const Condition& c : conditions)
        if (!c.matcher(value_at(record, c.column))) {
          all = false;
          break;
        }
      if (all) {
        selected = true;
        break;
      }
    }
    if (selected) out.push_back(value_at(record, db.field));
  }
  return out;
}

CellValue fn_dcount(Args args) {
  return over_numbers(args, [](const std::vector<double>& xs) {
    return CellValue::number(static_cast<double>(xs.size()));
  });
}

CellValue fn_dcounta(Args args) {
  auto db = parse_database_args(args);
  if (!db) return std::move(db.error());
  double n = 0;
  for (const CellValue& v : build_database_criteria(*db))
    if (!v.is_null()) ++n;
  return CellValue::number(n);
}

CellValue fn_dsum(Args args) {
  return over_numbers(args, [](const std::vector<double>& xs) { return number_result(plain_sum(xs)); });
}

CellValue fn_daverage(Args args) {
  return over_numbers(args, [](const std::vector<double>& xs) {
    if (xs.empty()) return CellValue::error(CellErrorKind::Div0, "DAVERAGE: no numeric values in matching rows");
    return number_result(plain_sum(xs) / static_cast<double>(xs.size()));
  });
}

CellValue fn_dproduct(Args args) {
  return over_numbers(args, [](const std::vector<double>& xs) {
    if (xs.empty()) return CellValue::number(0);
    double p = 1;
    for (double x : xs) p *= x;
    return number_result(p);
  });
}

CellValue fn_dmax(Args args) {
  return over_numbers(args, [](const std::vector<double>& xs) {
    if (xs.empty()) return CellValue::number(0);
    double m = -INFINITY;
    for (double x : xs) m = std::fmax(m, x);
    return number_result(m);
  });
}

CellValue fn_dmin(Args args) {
  return over_numbers(args, [](const std::vector<double>& xs) {
    if (xs.empty()) return CellValue::number(0);
    double m = INFINITY;
    for (double x : xs) m = std::fmin(m, x);
    return number_result(m);
  });
}

CellValue fn_dvar(Args args) {
  return over_numbers(args, [](const std::vector<double>& xs) {
    if (xs.size() < 2)
      return CellValue::error(CellErrorKind::Div0, "DVAR: need at least 2 numeric values for sample variance");
    return number_result(sum_squared_deviations(xs) / static_cast<double>(xs.size() - 1));
  });
}

CellValue fn_dvarp(Args args) {
  return over_numbers(args, [](const std::vector<double>& xs) {
    if (xs.empty()) return CellValue::error(CellErrorKind::Div0, "DVARP: no numeric values in matching rows");
    return number_result(sum_squared_deviations(xs) / static_cast<double>(xs.size()));
  });
}

CellValue fn_dstdev(Args args) {
  return over_numbers(args, [](const std::vector<double>& xs) {
    if (xs.size() < 2)
      return CellValue::error(CellErrorKind::Div0,
                              "DSTDEV: need at least 2 numeric values for sample standard deviation");
    return number_result(std::sqrt(sum_squared_deviations(xs) / static_cast<double>(xs.size() - 1)));
  });
}

CellValue fn_dstdevp(Args args) {
  return over_numbers(args, [](const std::vector<double>& xs) {
    if (xs.empty()) return CellValue::error(CellErrorKind::Div0, "DSTDEVP: no numeric values in matching rows");
    return number_result(std::sqrt(sum_squared_deviations(xs) / static_cast<double>(xs.size())));
  });
}

CellValue fn_dget(Args args) {
  auto db = parse_database_args(args);
  if (!db) return std::move(db.error());
  std::vector<CellValue> found = build_database_criteria(*db);
  if (found.empty()) return CellValue::error(CellErrorKind::Value, "DGET: no records match the criteria");
  if (found.size() > 1) return CellValue::error(CellErrorKind::Num, "DGET: more than one record matches the criteria");
  return std::move(found.front());
}

}  // namespace functions::internal
