#include "formats/locale.h"

#include "base/unicode.h"

namespace formats {

namespace {

template <std::size_t N>
using Names = std::array<std::string_view, N>;

// The built-in cultures exist only as this data; records are copied out of it.
struct LocaleData {
  std::string_view tag, english_name, native_name, language;
  std::string_view decimal_separator, thousands_separator, negative_sign, positive_sign, percent_symbol,
      per_mille_symbol, currency_symbol, currency_code;
  std::string_view date_separator, time_separator, short_date_pattern, long_date_pattern, short_time_pattern,
      long_time_pattern, am_designator, pm_designator;
  Names<12> month_names, short_month_names;
  Names<7> day_names, short_day_names, shortest_day_names;
  std::string_view true_text, false_text, list_separator;
  std::array<std::uint8_t, 8> bytes;  // the one-byte settings in field order
};

constexpr Names<12> kEnMonths = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
constexpr Names<12> kEnShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr Names<7> kEnDays = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr Names<7> kEnShortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr Names<7> kEnShortestDays = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
// "1月".."12月": ja-JP's month names, and the short month names of ja-JP and zh-CN.
constexpr Names<12> kCjkNumberedMonths = {"1\u6708", "2\u6708", "3\u6708",  "4\u6708",  "5\u6708",  "6\u6708",
                                          "7\u6708", "8\u6708", "9\u6708", "10\u6708", "11\u6708", "12\u6708"};
constexpr Names<7> kJaShortDays = {"\u65e5", "\u6708", "\u706b", "\u6c34", "\u6728", "\u91d1", "\u571f"};
constexpr Names<12> kKoMonths = {"1\uc6d4", "2\uc6d4", "3\uc6d4",  "4\uc6d4",  "5\uc6d4",  "6\uc6d4",
                                 "7\uc6d4", "8\uc6d4", "9\uc6d4", "10\uc6d4", "11\uc6d4", "12\uc6d4"};
constexpr Names<7> kKoShortDays = {"\uc77c", "\uc6d4", "\ud654", "\uc218", "\ubaa9", "\uae08", "\ud1a0"};

constexpr LocaleData kLocales[] = {
    {"en-US", "English (United States)", "English (United States)", "en",
     ".", ",", "-", "+", "%", "\u2030", "$", "USD",
     "/", ":", "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm tt", "h:mm:ss tt", "AM", "PM",
     kEnMonths, kEnShortMonths, kEnDays, kEnShortDays, kEnShortestDays,
     "TRUE", "FALSE", ",", {1, 3, 1, 1, 0, 0, 2, 0}},
    {"en-GB", "English (United Kingdom)", "English (United Kingdom)", "en",
     ".", ",", "-", "+", "%", "\u2030", "\u00A3", "GBP",
     "/", ":", "dd/MM/yyyy", "dddd, d MMMM yyyy", "HH:mm", "HH:mm:ss", "AM", "PM",
     kEnMonths, kEnShortMonths, kEnDays, kEnShortDays, kEnShortestDays,
     "TRUE", "FALSE", ",", {1, 3, 1, 1, 0, 1, 2, 1}},
    {"de-DE", "German (Germany)", "Deutsch (Deutschland)", "de",
     ",", ".", "-", "+", "%", "\u2030", "\u20AC", "EUR",
     ".", ":", "dd.MM.yyyy", "dddd, d. MMMM yyyy", "HH:mm", "HH:mm:ss", "", "",
     {"Januar", "Februar", "M\u00e4rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
      "November", "Dezember"},
     {"Jan", "Feb", "M\u00e4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
     {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"},
     {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
     {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
     "WAHR", "FALSCH", ";", {1, 3, 0, 0, 3, 8, 2, 1}},
    {"fr-FR", "French (France)", "fran\u00e7ais (France)", "fr",
     ",", "\u00A0", "-", "+", "%", "\u2030", "\u20AC", "EUR",
     "/", ":", "dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss", "", "",
     {"janvier", "f\u00e9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\u00fbt", "septembre", "octobre",
      "novembre", "d\u00e9cembre"},
     {"janv.", "f\u00e9vr.", "mars", "avr.", "mai", "juin", "juil.", "ao\u00fbt", "sept.", "oct.", "nov.",
      "d\u00e9c."},
     {"dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"},
     {"dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam."},
     {"di", "lu", "ma", "me", "je", "ve", "sa"},
     "VRAI", "FAUX", ";", {1, 3, 0, 0, 3, 8, 2, 1}},
    {"es-ES", "Spanish (Spain)", "espa\u00f1ol (Espa\u00f1a)", "es",
     ",", ".", "-", "+", "%", "\u2030", "\u20AC", "EUR",
     "/", ":", "d/M/yyyy", "dddd, d' de 'MMMM' de 'yyyy", "H:mm", "H:mm:ss", "", "",
     {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre",
      "noviembre", "diciembre"},
     {"ene.", "feb.", "mar.", "abr.", "may.", "jun.", "jul.", "ago.", "sep.", "oct.", "nov.", "dic."},
     {"domingo", "lunes", "martes", "mi\u00e9rcoles", "jueves", "viernes", "s\u00e1bado"},
     {"dom.", "lun.", "mar.", "mi\u00e9.", "jue.", "vie.", "s\u00e1b."},
     {"D", "L", "M", "X", "J", "V", "S"},
     "VERDADERO", "FALSO", ";", {1, 3, 0, 0, 3, 8, 2, 1}},
    {"it-IT", "Italian (Italy)", "italiano (Italia)", "it",
     ",", ".", "-", "+", "%", "\u2030", "\u20AC", "EUR",
     "/", ":", "dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm", "HH:mm:ss", "", "",
     {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre", "ottobre",
      "novembre", "dicembre"},
     {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
     {"domenica", "luned\u00ec", "marted\u00ec", "mercoled\u00ec", "gioved\u00ec", "venerd\u00ec", "sabato"},
     {"dom", "lun", "mar", "mer", "gio", "ven", "sab"},
     {"do", "lu", "ma", "me", "gi", "ve", "sa"},
     "VERO", "FALSO", ";", {1, 3, 0, 0, 3, 8, 2, 1}},
    {"pt-BR", "Portuguese (Brazil)", "portugu\u00eas (Brasil)", "pt",
     ",", ".", "-", "+", "%", "\u2030", "R$", "BRL",
     "/", ":", "dd/MM/yyyy", "dddd, d' de 'MMMM' de 'yyyy", "HH:mm", "HH:mm:ss", "", "",
     {"janeiro", "fevereiro", "mar\u00e7o", "abril", "maio", "junho", "julho", "agosto", "setembro", "outubro",
      "novembro", "dezembro"},
     {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"},
     {"domingo", "segunda-feira", "ter\u00e7a-feira", "quarta-feira", "quinta-feira", "sexta-feira",
      "s\u00e1bado"},
     {"dom", "seg", "ter", "qua", "qui", "sex", "s\u00e1b"},
     {"D", "S", "T", "Q", "Q", "S", "S"},
     "VERDADEIRO", "FALSO", ";", {1, 3, 1, 1, 2, 9, 2, 0}},
    {"ja-JP", "Japanese (Japan)", "\u65e5\u672c\u8a9e (\u65e5\u672c)", "ja",
     ".", ",", "-", "+", "%", "\u2030", "\u00A5", "JPY",
     "/", ":", "yyyy/MM/dd", "yyyy\u5e74M\u6708d\u65e5", "H:mm", "H:mm:ss", "\u5348\u524d", "\u5348\u5f8c",
     kCjkNumberedMonths, kCjkNumberedMonths,
     {"\u65e5\u66dc\u65e5", "\u6708\u66dc\u65e5", "\u706b\u66dc\u65e5", "\u6c34\u66dc\u65e5",
      "\u6728\u66dc\u65e5", "\u91d1\u66dc\u65e5", "\u571f\u66dc\u65e5"},
     kJaShortDays, kJaShortDays,
     "TRUE", "FALSE", ",", {1, 3, 1, 1, 0, 1, 0, 0}},
    {"zh-CN", "Chinese (Simplified, China)", "\u4e2d\u6587(\u4e2d\u56fd)", "zh",
     ".", ",", "-", "+", "%", "\u2030", "\u00A5", "CNY",
     "/", ":", "yyyy/M/d", "yyyy\u5e74M\u6708d\u65e5", "H:mm", "H:mm:ss", "\u4e0a\u5348", "\u4e0b\u5348",
     {"\u4e00\u6708", "\u4e8c\u6708", "\u4e09\u6708", "\u56db\u6708", "\u4e94\u6708", "\u516d\u6708",
      "\u4e03\u6708", "\u516b\u6708", "\u4e5d\u6708", "\u5341\u6708", "\u5341\u4e00\u6708",
      "\u5341\u4e8c\u6708"},
     kCjkNumberedMonths,
     {"\u661f\u671f\u65e5", "\u661f\u671f\u4e00", "\u661f\u671f\u4e8c", "\u661f\u671f\u4e09",
      "\u661f\u671f\u56db", "\u661f\u671f\u4e94", "\u661f\u671f\u516d"},
     {"\u5468\u65e5", "\u5468\u4e00", "\u5468\u4e8c", "\u5468\u4e09", "\u5468\u56db", "\u5468\u4e94",
      "\u5468\u516d"},
     {"\u65e5", "\u4e00", "\u4e8c", "\u4e09", "\u56db", "\u4e94", "\u516d"},
     "TRUE", "FALSE", ",", {1, 3, 1, 1, 0, 2, 2, 0}},
    {"ko-KR", "Korean (Korea)", "\ud55c\uad6d\uc5b4(\ub300\ud55c\ubbfc\uad6d)", "ko",
     ".", ",", "-", "+", "%", "\u2030", "\u20A9", "KRW",
     "-", ":", "yyyy-MM-dd", "yyyy\ub144 M\uc6d4 d\uc77c dddd", "tt h:mm", "tt h:mm:ss", "\uc624\uc804",
     "\uc624\ud6c4",
     kKoMonths, kKoMonths,
     {"\uc77c\uc694\uc77c", "\uc6d4\uc694\uc77c", "\ud654\uc694\uc77c", "\uc218\uc694\uc77c",
      "\ubaa9\uc694\uc77c", "\uae08\uc694\uc77c", "\ud1a0\uc694\uc77c"},
     kKoShortDays, kKoShortDays,
     "TRUE", "FALSE", ",", {1, 3, 1, 1, 0, 1, 0, 0}},
};

template <std::size_t N>
std::array<std::string, N> copy_names(const Names<N>& src) {
  std::array<std::string, N> out;
  for (std::size_t i = 0; i < N; ++i) out[i] = std::string(src[i]);
  return out;
}

LocaleInfo build(const LocaleData& d) {
  LocaleInfo r;
  r.tag = d.tag;
  r.english_name = d.english_name;
  r.native_name = d.native_name;
  r.language = d.language;
  r.decimal_separator = d.decimal_separator;
  r.thousands_separator = d.thousands_separator;
  r.negative_sign = d.negative_sign;
  r.positive_sign = d.positive_sign;
  r.percent_symbol = d.percent_symbol;
  r.per_mille_symbol = d.per_mille_symbol;
  r.currency_symbol = d.currency_symbol;
  r.currency_code = d.currency_code;
  r.date_separator = d.date_separator;
  r.time_separator = d.time_separator;
  r.short_date_pattern = d.short_date_pattern;
  r.long_date_pattern = d.long_date_pattern;
  r.short_time_pattern = d.short_time_pattern;
  r.long_time_pattern = d.long_time_pattern;
  r.am_designator = d.am_designator;
  r.pm_designator = d.pm_designator;
  r.month_names = copy_names(d.month_names);
  r.short_month_names = copy_names(d.short_month_names);
  r.day_names = copy_names(d.day_names);
  r.short_day_names = copy_names(d.short_day_names);
  r.shortest_day_names = copy_names(d.shortest_day_names);
  r.true_text = d.true_text;
  r.false_text = d.false_text;
  r.list_separator = d.list_separator;
  r.number_negative_pattern = d.bytes[0];
  r.group_size = d.bytes[1];
  r.percent_positive_pattern = d.bytes[2];
  r.percent_negative_pattern = d.bytes[3];
  r.currency_positive_pattern = d.bytes[4];
  r.currency_negative_pattern = d.bytes[5];
  r.currency_decimal_digits = d.bytes[6];
  r.first_day_of_week = d.bytes[7];
  return r;
}

}  // namespace

LocaleInfo en_us_locale() { return build(kLocales[0]); }

LocaleInfo locale_for_culture(std::string_view tag) {
  for (const auto& d : kLocales)
    if (d.tag == tag) return build(d);
  return build(kLocales[0]);
}

std::optional<int> month_from_name(std::string_view text, const LocaleInfo& locale) {
  if (text.empty()) return std::nullopt;
  std::string lowered = base::to_lower(text);
  for (int i = 0; i < 12; ++i) {
    std::string name = base::to_lower(locale.short_month_names[i]);
    if (!name.empty() && lowered.starts_with(name)) return i + 1;
  }
  for (int i = 0; i < 12; ++i)
    if (lowered == base::to_lower(locale.month_names[i])) return i + 1;
  return std::nullopt;
}

}  // namespace formats
