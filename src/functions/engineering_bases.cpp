// The engineering argument readers and the conversions between binary, octal,
// decimal and hexadecimal texts (ten digits, two's complement).
#include <cstdint>
#include <string>
#include <utility>  // base/saturating_cast.h needs std::cmp_less

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "functions/internal/common.h"
#include "functions/internal/engineering.h"
#include "functions/internal/financial.h"
#include "functions/numeric.h"
#include "values/number_display.h"

namespace functions::internal {
namespace {

struct Base {
  std::uint32_t radix;
  int bits;  // of ten digits
  const char* name;  // in the invalid-text message
};

constexpr Base kBinary{2, 10, "binary"};
constexpr Base kOctal{8, 30, "octal"};
constexpr Base kHex{16, 40, "hexadecimal"};

std::int64_t modulus(const Base& b) { return std::int64_t{1} << b.bits; }
std::int64_t lowest(const Base& b) { return -(modulus(b) / 2); }
std::int64_t highest(const Base& b) { return modulus(b) / 2 - 1; }

bool is_digit_of(char c, std::uint32_t radix) {
  std::uint32_t d;
  if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
  else if (c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
  else if (c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
  else return false;
  return d < radix;
}

std::optional<std::int64_t> parse_based(std::string_view text, const Base& b) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  for (char c : text)
    if (!is_digit_of(c, b.radix)) return std::nullopt;
  auto v = parse_int_radix(text, b.radix);
  if (!v) return std::nullopt;
  return *v > highest(b) ? *v - modulus(b) : *v;
}

// Upper-case digits of a value in the base; negatives as ten digits of
// value + modulus.
std::string write_based(std::int64_t value, const Base& b) {
  std::uint64_t u = static_cast<std::uint64_t>(value < 0 ? value + modulus(b) : value);
  std::string out;
  do {
    out.insert(out.begin(), "0123456789ABCDEF"[u % b.radix]);
    u /= b.radix;
  } while (u > 0);
  if (value < 0 && out.size() < 10) out.insert(0, 10 - out.size(), '0');
  return out;
}

CellValue apply_places(std::string digits, std::optional<std::int64_t> places, bool negative) {
  if (negative || !places) return CellValue::text(digits);
  if (*places < 0 || *places > 10)
    return fail(CellErrorKind::Num, "places must be between 0 and 10, got {}", *places);
  if (static_cast<std::int64_t>(digits.size()) > *places)
    return fail(CellErrorKind::Num, "result '{}' has {} digits which exceeds places={}", digits, digits.size(),
                *places);
  digits.insert(0, static_cast<std::size_t>(*places) - digits.size(), '0');
  return CellValue::text(digits);
}

// Writes a checked value in the target base, with the optional places.
CellValue finish(Args args, std::int64_t value, const Base& target) {
  std::string digits = write_based(value, target);
  std::optional<std::int64_t> places;
  if (args.size() == 2) {
    auto p = engineering_number_arg(args, 1);
    if (!p) return p.error();
    places = base::saturating_cast<std::int64_t>(*p);
  }
  return apply_places(std::move(digits), places, value < 0);
}

// From a based text to another base, or to a Number when target is null.
// `range_message` is the tail after "<NAME>: value <n> " when the target is
// narrower than the source.
CellValue from_text(Args args, std::string_view name, const Base& source, const Base* target,
                    const char* range_message = nullptr) {
  auto text = engineering_text_arg(args, 0);
  if (!text) return text.error();
  const std::string_view trimmed = base::trim_white_space(*text);
  auto value = parse_based(trimmed, source);
  if (!value)
    return fail(CellErrorKind::Num, "{}: value '{}' is not a valid {} number", name, trimmed, source.name);
  if (!target) return number_result(static_cast<double>(*value));
  if (range_message && (*value < lowest(*target) || *value > highest(*target)))
    return fail(CellErrorKind::Num, "{}: value {} {}", name, *value, range_message);
  return finish(args, *value, *target);
}

CellValue from_decimal(Args args, std::string_view name, const Base& target, const char* range_message) {
  auto x = engineering_number_arg(args, 0);
  if (!x) return x.error();
  const std::int64_t value = base::saturating_cast<std::int64_t>(*x);
  if (value < lowest(target) || value > highest(target))
    return fail(CellErrorKind::Num, "{}: value {} {}", name, value, range_message);
  return finish(args, value, target);
}

constexpr const char* kToBinary = "is out of range for binary conversion";
constexpr const char* kToOctal = "is out of range for octal conversion";

}  // namespace

std::expected<std::string, CellValue> engineering_text_arg(Args args, std::size_t index) {
  if (index >= args.size()) return std::string();
  const CellValue& v = args[index];
  if (v.is_error()) return std::unexpected(v);
  if (v.is_array()) return std::unexpected(CellValue::error(CellErrorKind::Value));
  if (v.is_number()) return values::format_number_display(v.as_number());
  auto t = v.to_text();
  if (!t) return std::unexpected(CellValue::error(t.error()));
  return t->str();
}

std::expected<double, CellValue> engineering_number_arg(Args args, std::size_t index) {
  if (index >= args.size()) return 0.0;
  if (args[index].is_error()) return std::unexpected(args[index]);
  auto n = required_number_arg(args, index);
  if (!n) return std::unexpected(CellValue::error(n.error()));
  return *n;
}

std::optional<std::int64_t> parse_binary_text(std::string_view text) { return parse_based(text, kBinary); }
std::optional<std::int64_t> parse_hex_text(std::string_view text) { return parse_based(text, kHex); }

CellValue fn_bin2dec(Args args) { return from_text(args, "BIN2DEC", kBinary, nullptr); }
CellValue fn_bin2hex(Args args) { return from_text(args, "BIN2HEX", kBinary, &kHex); }
CellValue fn_bin2oct(Args args) { return from_text(args, "BIN2OCT", kBinary, &kOctal); }
CellValue fn_hex2bin(Args args) { return from_text(args, "HEX2BIN", kHex, &kBinary, kToBinary); }
CellValue fn_hex2dec(Args args) { return from_text(args, "HEX2DEC", kHex, nullptr); }
CellValue fn_hex2oct(Args args) { return from_text(args, "HEX2OCT", kHex, &kOctal, kToOctal); }
CellValue fn_oct2bin(Args args) { return from_text(args, "OCT2BIN", kOctal, &kBinary, kToBinary); }
CellValue fn_oct2dec(Args args) { return from_text(args, "OCT2DEC", kOctal, nullptr); }
CellValue fn_oct2hex(Args args) { return from_text(args, "OCT2HEX", kOctal, &kHex); }
CellValue fn_dec2bin(Args args) { return from_decimal(args, "DEC2BIN", kBinary, "is out of range (-512 to 511)"); }
CellValue fn_dec2hex(Args args) { return from_decimal(args, "DEC2HEX", kHex, "is out of range for hex conversion"); }
CellValue fn_dec2oct(Args args) { return from_decimal(args, "DEC2OCT", kOctal, kToOctal); }

}  // namespace functions::internal
