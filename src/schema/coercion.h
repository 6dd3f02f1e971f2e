// Reading a value as a column's declared type after all: "yes" as a boolean,
// "(1,234.50)" as a negative amount, "2:30 PM" as a fraction of a day.
#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "schema/patterns.h"
#include "values/cell_value.h"

namespace schema {

// A coerced value is a Number, Boolean, Null or Text; a failure carries its
// message.
using CoercionResult = std::expected<values::CellValue, std::string>;

// String and the kinds of text (e-mail, URL, phone, company, person, stock,
// location): they take a value as its text.
bool is_text_schema_type(SchemaType type);

CoercionResult coerce_to_schema_type(const values::CellValue& value, SchemaType type);

CoercionResult schema_coerce_text(const values::CellValue& value);
CoercionResult schema_coerce_number(const values::CellValue& value);
CoercionResult schema_coerce_boolean(const values::CellValue& value);
CoercionResult schema_coerce_date(const values::CellValue& value);
CoercionResult schema_coerce_null(const values::CellValue& value);
CoercionResult schema_coerce_currency(const values::CellValue& value);
CoercionResult schema_coerce_percentage(const values::CellValue& value);
CoercionResult schema_coerce_integer(const values::CellValue& value);
CoercionResult schema_coerce_time(const values::CellValue& value);

// Drops spaces (U+0020), "$", "," and the signs of euro, pound, yen, won,
// rupee and rouble; "%" and everything else stay in order.
std::string strip_number_decorations(std::string_view text);

// A number as schema texts write it: whole numbers below 2^63 in integer
// form (negative zero as 0), others in their shortest plain decimal form.
std::string schema_number_text(double x);

}  // namespace schema
