// The built-in text patterns of column schemas (e-mail, URL, phone, dates,
// times, amounts, tickers, company names) and the type a cell value is
// inferred to hold. The patterns compile once per process and are shared.
#pragma once
#include <string_view>

#include "model/schema_value_type.h"
#include "values/cell_value.h"

namespace schema {

using SchemaType = model::SchemaValueType;

// Each test trims the text (Unicode white space) and asks whether its
// pattern matches the whole of what is left.
bool is_email_text(std::string_view text);
bool is_url_text(std::string_view text);
bool is_phone_text(std::string_view text);
bool is_date_text(std::string_view text);
bool is_time_text(std::string_view text);
bool is_currency_text(std::string_view text);
bool is_percentage_text(std::string_view text);
bool is_integer_text(std::string_view text);
bool is_company_text(std::string_view text);
bool is_ticker_text(std::string_view text);

SchemaType infer_schema_type(const values::CellValue& value);

}  // namespace schema
