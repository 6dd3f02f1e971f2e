// Number bases and Roman numerals: BASE, DECIMAL, ROMAN and ARABIC.
#include <cstdint>
#include <string>
#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "functions/internal/common.h"
#include "functions/numeric.h"

namespace functions::internal {
namespace {

// An argument read as text; an array cannot be.
std::expected<std::string, CellValue> text_of(const CellValue& v) {
  if (v.is_error()) return std::unexpected(v);
  if (v.is_array()) return std::unexpected(CellValue::error(CellErrorKind::Value));
  auto t = v.to_text();
  if (!t) return std::unexpected(CellValue::error(t.error()));
  return t->str();
}

std::uint32_t radix_of(double x) { return base::saturating_cast<std::uint32_t>(x); }

struct RomanPair {
  int value;
  const char* symbol;
  int first_form;  // the pair belongs to this form and every higher one
};

constexpr RomanPair kRoman[] = {
    {1000, "M", 0}, {999, "IM", 4}, {995, "VM", 3}, {990, "XM", 2}, {950, "LM", 1},
    {900, "CM", 0}, {500, "D", 0},  {499, "ID", 4}, {495, "VD", 3}, {490, "XD", 2},
    {450, "LD", 1}, {400, "CD", 0}, {100, "C", 0},  {95, "VC", 1},  {90, "XC", 0},
    {50, "L", 0},   {45, "VL", 1},  {40, "XL", 0},  {10, "X", 0},   {9, "IX", 0},
    {5, "V", 0},    {4, "IV", 0},   {1, "I", 0},
};

int roman_digit(char32_t c) {
  switch (c) {
    case U'I': return 1;
    case U'V': return 5;
    case U'X': return 10;
    case U'L': return 50;
    case U'C': return 100;
    case U'D': return 500;
    case U'M': return 1000;
    default: return 0;
  }
}

}  // namespace

CellValue fn_base(Args args) {
  auto p = two_numbers(args);
  if (!p) return p.error();
  const std::int64_t number = base::saturating_cast<std::int64_t>(p->a);
  const std::uint32_t radix = radix_of(p->b);
  std::uint64_t min_length = 0;
  if (args.size() > 2) {
    if (args[2].is_error()) return args[2];
    auto l = values::coerce_to_number(args[2]);
    if (!l) return CellValue::error(l.error());
    min_length = base::saturating_cast<std::uint64_t>(*l);
  }
  if (radix < 2 || radix > 36) return fail(CellErrorKind::Num, "BASE: radix must be 2-36, got {}", radix);
  if (number < 0) return fail(CellErrorKind::Num, "BASE: number must be >= 0, got {}", number);
  if (min_length > 255) return fail(CellErrorKind::Num, "BASE: min_length must be <= 255, got {}", min_length);
  std::string digits;
  auto rest = static_cast<std::uint64_t>(number);
  do {
    const auto d = static_cast<int>(rest % radix);
    digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10));
    rest /= radix;
  } while (rest > 0);
  if (digits.size() < min_length) digits.insert(0, min_length - digits.size(), '0');
  return CellValue::text(digits);
}

CellValue fn_decimal(Args args) {
  if (args[0].is_error()) return args[0];
  if (args[1].is_error()) return args[1];
  auto text = text_of(args[0]);
  if (!text) return text.error();
  auto r = to_number(args[1]);
  if (!r) return r.error();
  const std::uint32_t radix = radix_of(*r);
  if (radix < 2 || radix > 36) return fail(CellErrorKind::Num, "DECIMAL: radix must be 2-36, got {}", radix);
  if (text->empty()) return fail(CellErrorKind::Num, "DECIMAL: text must not be empty");
  auto value = parse_int_radix(*text, radix);
  if (!value) return fail(CellErrorKind::Num, "DECIMAL: '{}' is not valid in base {}", *text, radix);
  return CellValue::number(static_cast<double>(*value));
}

CellValue fn_roman(Args args) {
  if (args[0].is_error()) return args[0];
  auto x = to_number(args[0]);
  if (!x) return x.error();
  const std::int64_t number = base::saturating_cast<std::int64_t>(*x);
  std::int64_t form = 0;
  if (args.size() > 1) {
    const CellValue& f = args[1];
    if (f.is_error()) return f;
    if (f.is_boolean()) {
      form = f.as_boolean() ? 0 : 4;
    } else {
      auto fv = to_number(f);
      if (!fv) return fv.error();
      form = base::saturating_cast<std::int64_t>(*fv);
    }
  }
  if (form < 0 || form > 4) return fail(CellErrorKind::Value, "ROMAN: form must be 0-4, got {}", form);
  if (number < 1 || number > 3999) return fail(CellErrorKind::Value, "ROMAN: number must be 1-3999, got {}", number);
  std::string out;
  std::int64_t rest = number;
  for (const RomanPair& pair : kRoman) {
    if (form < pair.first_form) continue;
    while (rest >= pair.value) {
      out += pair.symbol;
      rest -= pair.value;
    }
  }
  return CellValue::text(out);
}

CellValue fn_arabic(Args args) {
  auto text = text_of(args[0]);
  if (!text) return text.error();
  std::string upper = base::to_upper(base::trim_white_space(*text));
  std::string_view numeral = upper;
  bool negative = false;
  if (!numeral.empty() && numeral[0] == '-') {
    negative = true;
    numeral.remove_prefix(1);
  }
  const auto chars = base::code_points(numeral);
  std::int64_t total = 0;
  int right = 0;
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
    const int v = roman_digit(*it);
    if (v == 0) {
      std::string shown;
      base::append_utf8(shown, *it);
      return fail(CellErrorKind::Value, "ARABIC: invalid Roman numeral character '{}'", shown);
    }
    total += v < right ? -v : v;
    right = v;
  }
  return CellValue::number(static_cast<double>(negative ? -total : total));
}

}  // namespace functions::internal
