// Bodies of the text and the date-and-time functions.
#pragma once
#include "functions/internal/families.h"

namespace functions::internal {

// Text: measurement, extraction and search (the byte-named variants share
// these bodies).
CellValue fn_len(Args args);
CellValue fn_left(Args args);
CellValue fn_right(Args args);
CellValue fn_mid(Args args);
CellValue fn_find(Args args);
CellValue fn_search(Args args);
CellValue fn_replace(Args args);
CellValue fn_substitute(Args args);
CellValue fn_exact(Args args);

// Text: case, cleaning, joining and character codes (DBCS also serves JIS).
CellValue fn_upper(Args args);
CellValue fn_lower(Args args);
CellValue fn_proper(Args args);
CellValue fn_trim(Args args);
CellValue fn_clean(Args args);
CellValue fn_t(Args args);
CellValue fn_concatenate(Args args);
CellValue fn_concat(Args args);
CellValue fn_textjoin(Args args);
CellValue fn_rept(Args args);
CellValue fn_char(Args args);
CellValue fn_code(Args args);
CellValue fn_unichar(Args args);
CellValue fn_unicode(Args args);
CellValue fn_asc(Args args);
CellValue fn_dbcs(Args args);
CellValue fn_phonetic(Args args);

// Text and number conversion.
CellValue fn_text(Args args);
CellValue fn_value(Args args);
CellValue fn_dollar(Args args);
CellValue fn_fixed(Args args);
CellValue fn_numbervalue(Args args);
CellValue fn_valuetotext(Args args);
CellValue fn_arraytotext(Args args);

// Delimited text.
CellValue fn_textbefore(Args args);
CellValue fn_textafter(Args args);
CellValue fn_textsplit(Args args);

// Date and time values (DATE, EDATE and EOMONTH map themselves over arrays).
CellValue fn_date(Args args);
CellValue fn_time(Args args);
CellValue fn_year(Args args);
CellValue fn_month(Args args);
CellValue fn_day(Args args);
CellValue fn_hour(Args args);
CellValue fn_minute(Args args);
CellValue fn_second(Args args);
CellValue fn_datevalue(Args args);
CellValue fn_timevalue(Args args);
CellValue fn_days(Args args);
CellValue fn_edate(Args args);
CellValue fn_eomonth(Args args);

// Calendar arithmetic.
CellValue fn_datedif(Args args);
CellValue fn_days360(Args args);
CellValue fn_yearfrac(Args args);
CellValue fn_weekday(Args args);
CellValue fn_weeknum(Args args);
CellValue fn_isoweeknum(Args args);

// Working days.
CellValue fn_workday(Args args);
CellValue fn_workday_intl(Args args);
CellValue fn_networkdays(Args args);
CellValue fn_networkdays_intl(Args args);

}  // namespace functions::internal
