// Text case, cleaning, joining and character codes: UPPER, LOWER, PROPER,
// TRIM, CLEAN, T, CONCATENATE, CONCAT, TEXTJOIN, REPT, CHAR, CODE, UNICHAR,
// UNICODE, ASC, DBCS (also JIS) and PHONETIC.
#include <unicode/uchar.h>

#include <array>

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "functions/collect.h"
#include "functions/internal/common.h"
#include "functions/internal/text_common.h"
#include "functions/internal/text_datetime_families.h"
#include "values/coerce.h"

namespace functions::internal {
namespace {

constexpr std::size_t kMaxTextChars = 32767;

// One value through a text step; an Array argument element by element, each
// element keeping its error and a nested array becoming #VALUE!, its texts
// together within the text budget.
template <typename Step>
CellValue map_text(const CellValue& arg, const char* name, Step&& step) {
  auto one = [&](const CellValue& v) -> CellValue {
    auto t = text_arg(v);
    if (!t) return t.error();
    return CellValue::text(step(t->view()));
  };
  if (!arg.is_array()) return one(arg);
  const auto& a = arg.as_array();
  if (a.empty()) return arg;
  std::vector<CellValue> out;
  out.reserve(a.size());
  values::TextBudget budget;
  for (const CellValue& v : a.data()) {
    out.push_back(one(v));
    if (!budget.take(out.back())) return text_budget_error(name);
  }
  return CellValue::array(std::move(out), a.cols());
}

std::string proper_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool word_start = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = base::decode_utf8(text, pos);
    const bool letter = (c < 0x80 && ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))) ||
                        (c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC));
    if (!letter) {
      base::append_utf8(out, c);
      word_start = true;
      continue;
    }
    std::string one;
    base::append_utf8(one, c);
    // A single character has no word context, so no final-sigma form arises.
    out += word_start ? base::to_upper(one) : base::to_lower(one);
    word_start = false;
  }
  return out;
}

std::string trim_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  for (char c : text) {
    if (c == ' ') {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    out.push_back(c);
  }
  return out;
}

std::string clean_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
  return out;
}

// Codes 128-255 in the Mac OS Roman character set (euro sign at 0xDB).
constexpr std::array<char16_t, 128> kMacRoman = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

CellValue one_char(char32_t c) {
  std::string s;
  base::append_utf8(s, c);
  return CellValue::text(s);
}

// CHAR and UNICHAR: the code truncated into 32 unsigned bits.
std::expected<std::uint32_t, CellValue> code_arg(const CellValue& v) {
  auto x = count_arg(v);
  if (!x) return std::unexpected(x.error());
  return base::saturating_cast<std::uint32_t>(*x);
}

CellValue first_code(const CellValue& arg, const char* name) {
  auto t = text_arg(arg);
  if (!t) return t.error();
  const std::string_view s = t->view();
  if (s.empty()) return fail(CellErrorKind::Value, "{}: text must not be empty", name);
  std::size_t pos = 0;
  return CellValue::number(static_cast<double>(base::decode_utf8(s, pos)));
}

template <typename Map>
CellValue map_chars(const CellValue& arg, Map&& map) {
  auto t = text_arg(arg);
  if (!t) return t.error();
  const std::string_view s = t->view();
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) base::append_utf8(out, map(base::decode_utf8(s, pos)));
  return CellValue::text(out);
}

CellValue limit_error(const char* name) {
  return fail(CellErrorKind::Value, "{}: result exceeds 32767 character limit", name);
}

}  // namespace

CellValue fn_upper(Args args) {
  return map_text(args[0], "UPPER", [](std::string_view s) { return base::to_upper(s); });
}
CellValue fn_lower(Args args) {
  return map_text(args[0], "LOWER", [](std::string_view s) { return base::to_lower(s); });
}
CellValue fn_proper(Args args) { return map_text(args[0], "PROPER", proper_case); }
CellValue fn_trim(Args args) { return map_text(args[0], "TRIM", trim_spaces); }
CellValue fn_clean(Args args) { return map_text(args[0], "CLEAN", clean_controls); }

CellValue fn_t(Args args) {
  if (args[0].is_text() || args[0].is_error()) return args[0];
  return CellValue::text("");
}

CellValue fn_concatenate(Args args) {
  std::string out;
  for (const CellValue& a : args) {
    auto t = text_arg(a);
    if (!t) return t.error();
    out.append(t->view());
  }
  return CellValue::text(out);
}

CellValue fn_concat(Args args) {
  std::string out;
  std::size_t chars = 0;
  for (const CellValue& arg : args) {
    for (const CellValue& v : flatten_value_refs(arg)) {
      if (v.is_error()) return CellValue::error(v.error_kind());
      if (v.is_null()) continue;
      auto t = text_arg(v);
      if (!t) return t.error();
      out.append(t->view());
      chars += char_count(t->view());
      if (chars > kMaxTextChars) return limit_error("CONCAT");
    }
  }
  return CellValue::text(out);
}

CellValue fn_textjoin(Args args) {
  if (args[0].is_error()) return args[0];
  if (args[1].is_error()) return args[1];
  auto delimiter = text_arg(args[0]);
  if (!delimiter) return delimiter.error();
  auto ignore_empty = values::coerce_to_bool(args[1]);
  if (!ignore_empty) return CellValue::error(ignore_empty.error());
  std::vector<std::string> parts;
  // Past this many bytes the parts hold more characters than the limit: the
  // rest is only checked for errors, not copied.
  constexpr std::size_t kMaxPartBytes = 4 * kMaxTextChars;
  std::size_t bytes = 0;
  for (const CellValue& arg : args.subspan(2)) {
    for (const CellValue& v : flatten_value_refs(arg)) {
      if (v.is_error()) return CellValue::error(v.error_kind());
      if (v.is_null()) {
        if (!*ignore_empty && bytes <= kMaxPartBytes) parts.emplace_back();
        continue;
      }
      auto t = text_arg(v);
      if (!t) return t.error();
      if (*ignore_empty && t->view().empty()) continue;
      bytes += t->view().size();
      if (bytes <= kMaxPartBytes) parts.emplace_back(t->view());
    }
  }
  if (bytes > kMaxPartBytes) return limit_error("TEXTJOIN");
  std::string joined = join_texts(parts, delimiter->view());
  if (char_count(joined) > kMaxTextChars) return limit_error("TEXTJOIN");
  return CellValue::text(joined);
}

CellValue fn_rept(Args args) {
  if (const CellValue* e = first_error(args)) return *e;
  auto text = text_arg(args[0]);
  if (!text) return text.error();
  auto times = count_arg(args[1]);
  if (!times) return times.error();
  if (*times < 0) return fail(CellErrorKind::Value, "REPT: number_times must be >= 0, got {}", plain_number_text(*times));
  const std::uint64_t n = truncate_count(*times);
  const std::string_view s = text->view();
  const std::uint64_t c = char_count(s);
  if (c != 0 && n != 0 && (n > kMaxTextChars || c * n > kMaxTextChars))
    return fail(CellErrorKind::Value, "REPT: result would exceed 32767 character limit ({} x {})", c, n);
  if (c == 0 || n == 0) return CellValue::text("");
  std::string out;
  out.reserve(s.size() * n);
  for (std::uint64_t i = 0; i < n; ++i) out.append(s);
  return CellValue::text(out);
}

CellValue fn_char(Args args) {
  auto code = code_arg(args[0]);
  if (!code) return code.error();
  if (*code < 1 || *code > 255) return fail(CellErrorKind::Value, "CHAR: code {} out of range, must be 1-255", *code);
  return one_char(*code < 128 ? static_cast<char32_t>(*code) : static_cast<char32_t>(kMacRoman[*code - 128]));
}

CellValue fn_code(Args args) { return first_code(args[0], "CODE"); }
CellValue fn_unicode(Args args) { return first_code(args[0], "UNICODE"); }

CellValue fn_unichar(Args args) {
  auto code = code_arg(args[0]);
  if (!code) return code.error();
  if (*code == 0 || *code > 0x10FFFF)
    return fail(CellErrorKind::Value, "UNICHAR: code {} out of range, must be 1-1114111", *code);
  if (*code >= 0xD800 && *code <= 0xDFFF)
    return fail(CellErrorKind::Value, "UNICHAR: code {} is in surrogate pair range (U+D800-U+DFFF)", *code);
  return one_char(*code);
}

CellValue fn_dbcs(Args args) {
  return map_chars(args[0], [](char32_t c) -> char32_t {
    if (c == 0x20) return 0x3000;
    if (c >= 0x21 && c <= 0x7E) return c + 0xFEE0;
    return c;
  });
}

CellValue fn_asc(Args args) {
  return map_chars(args[0], [](char32_t c) -> char32_t {
    if (c == 0x3000) return 0x20;
    if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
    return c;
  });
}

CellValue fn_phonetic(Args args) {
  auto t = text_arg(args[0]);
  if (!t) return t.error();
  return CellValue::text(t->view());
}

}  // namespace functions::internal
