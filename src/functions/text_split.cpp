// Delimited text: TEXTBEFORE, TEXTAFTER and TEXTSPLIT.
#include <algorithm>

#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "functions/internal/common.h"
#include "functions/internal/text_common.h"
#include "functions/internal/text_datetime_families.h"
#include "functions/registry.h"
#include "values/coerce.h"

namespace functions::internal {
namespace {

using Chars = std::vector<char32_t>;

// A text decoded once, with the list the delimiter is matched against (the
// lower-cased characters when matching ignores case).
struct Haystack {
  Chars given;
  Chars matched;
};

Haystack make_haystack(std::string_view text, bool ignore_case) {
  Haystack h{base::code_points(text), {}};
  h.matched = ignore_case ? base::code_points(base::to_lower(text)) : h.given;
  return h;
}

Chars delimiter_chars(std::string_view delimiter, bool ignore_case) {
  return base::code_points(ignore_case ? base::to_lower(delimiter) : std::string(delimiter));
}

// Start positions of the non-overlapping occurrences, left to right.
std::vector<std::size_t> occurrences(const Chars& text, const Chars& delimiter) {
  std::vector<std::size_t> out;
  if (delimiter.empty() || delimiter.size() > text.size()) return out;
  std::size_t i = 0;
  while (i + delimiter.size() <= text.size()) {
    if (std::equal(delimiter.begin(), delimiter.end(), text.begin() + static_cast<std::ptrdiff_t>(i))) {
      out.push_back(i);
      i += delimiter.size();
    } else {
      ++i;
    }
  }
  return out;
}

// The given characters from a to b, positions past the end standing for it.
std::string slice(const Chars& given, std::size_t a, std::size_t b) {
  a = std::min(a, given.size());
  b = std::min(b, given.size());
  if (b <= a) return {};
  return text_from_chars(std::span<const char32_t>(given).subspan(a, b - a));
}

std::vector<std::string> split_text(std::string_view text, std::string_view delimiter, bool ignore_case) {
  const Haystack h = make_haystack(text, ignore_case);
  const Chars d = delimiter_chars(delimiter, ignore_case);
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (std::size_t p : occurrences(h.matched, d)) {
    pieces.push_back(slice(h.given, from, p));
    from = p + d.size();
  }
  pieces.push_back(slice(h.given, from, h.matched.size()));
  return pieces;
}

// An optional numeric argument: errors whole, then the bare coercion kind.
std::expected<double, CellValue> option_arg(const CellValue& v) {
  if (v.is_error()) return std::unexpected(v);
  return to_number(v);
}

CellValue text_around(Args args, bool before) {
  const char* name = before ? "TEXTBEFORE" : "TEXTAFTER";
  if (args[0].is_error()) return args[0];
  if (args[1].is_error()) return args[1];
  auto text = text_arg(args[0]);
  if (!text) return text.error();
  auto delimiter = text_arg(args[1]);
  if (!delimiter) return delimiter.error();
  std::int64_t instance = 1;
  bool ignore_case = false, match_end = false;
  if (args.size() > 2) {
    auto x = option_arg(args[2]);
    if (!x) return x.error();
    instance = base::saturating_cast<std::int64_t>(*x);
  }
  if (args.size() > 3) {
    auto x = option_arg(args[3]);
    if (!x) return x.error();
    ignore_case = base::saturating_cast<std::int32_t>(*x) == 1;
  }
  if (args.size() > 4) {
    auto x = option_arg(args[4]);
    if (!x) return x.error();
    match_end = base::saturating_cast<std::int32_t>(*x) != 0;
  }
  CellValue not_found;
  if (args.size() > 5) {
    if (args[5].is_error()) return args[5];
    not_found = args[5];
  } else {
    not_found = fail(CellErrorKind::Na, "{}: delimiter '{}' not found in text", name, delimiter->view());
  }
  if (instance == 0) return fail(CellErrorKind::Value, "{}: instance_num must not be 0", name);
  if (delimiter->view().empty()) {
    if (!match_end) return fail(CellErrorKind::Value, "{}: delimiter must not be empty", name);
    return before ? CellValue::text(text->view()) : CellValue::text("");
  }
  const Haystack h = make_haystack(text->view(), ignore_case);
  const Chars d = delimiter_chars(delimiter->view(), ignore_case);
  const auto found = occurrences(h.matched, d);
  const auto count = static_cast<std::int64_t>(found.size());
  const std::int64_t index = instance > 0 ? instance - 1 : count + instance;
  if (index < 0 || index >= count) return not_found;
  const std::size_t at = found[static_cast<std::size_t>(index)];
  if (before) return CellValue::text(slice(h.given, 0, at));
  return CellValue::text(slice(h.given, at + d.size(), h.given.size()));
}

// A TEXTSPLIT delimiter: errors whole, empty for none.
std::expected<std::string, CellValue> split_delimiter(Args args, std::size_t i) {
  if (i >= args.size() || args[i].is_null()) return std::string();
  auto t = text_arg(args[i]);
  if (!t) return std::unexpected(t.error());
  return t->str();
}

}  // namespace

CellValue fn_textbefore(Args args) { return text_around(args, true); }
CellValue fn_textafter(Args args) { return text_around(args, false); }

CellValue fn_textsplit(Args args) {
  if (args[0].is_error()) return args[0];
  auto text = text_arg(args[0]);
  if (!text) return text.error();
  auto col_delimiter = split_delimiter(args, 1);
  if (!col_delimiter) return col_delimiter.error();
  auto row_delimiter = split_delimiter(args, 2);
  if (!row_delimiter) return row_delimiter.error();
  bool ignore_empty = false, ignore_case = false;
  if (args.size() > 3) {
    if (args[3].is_error()) return args[3];
    auto b = values::coerce_to_bool(args[3]);
    if (!b) return CellValue::error(b.error());
    ignore_empty = *b;
  }
  if (args.size() > 4) {
    auto x = count_arg(args[4]);
    if (!x) return x.error();
    ignore_case = base::saturating_cast<std::int32_t>(*x) == 1;
  }
  CellValue pad;
  if (args.size() > 5) {
    if (args[5].is_error()) return args[5];
    pad = args[5];
  } else {
    pad = fail(CellErrorKind::Na, "TEXTSPLIT: row has fewer columns than the widest row");
  }

  std::vector<std::string> rows = row_delimiter->empty()
                                      ? std::vector<std::string>{std::string(text->view())}
                                      : split_text(text->view(), *row_delimiter, ignore_case);
  if (ignore_empty) std::erase_if(rows, [](const std::string& r) { return r.empty(); });
  std::vector<std::vector<std::string>> cells;
  cells.reserve(rows.size());
  std::size_t width = 0, total = 0;
  for (std::string& row : rows) {
    std::vector<std::string> cut =
        col_delimiter->empty() ? std::vector<std::string>{std::move(row)} : split_text(row, *col_delimiter, ignore_case);
    if (ignore_empty) std::erase_if(cut, [](const std::string& c) { return c.empty(); });
    width = std::max(width, cut.size());
    total += cut.size();
    cells.push_back(std::move(cut));
  }
  if (total == 0) return CellValue::array_from_rows({});
  if (cells.size() == 1 && width == 1 && cells[0].size() == 1) return CellValue::text(cells[0][0]);
  const std::uint64_t size = static_cast<std::uint64_t>(cells.size()) * width;
  if (size > kMaxArrayCells)
    return fail(CellErrorKind::Calc, "TEXTSPLIT: result of {} cells exceeds the limit of {}", size, kMaxArrayCells);
  std::vector<CellValue> out;
  out.reserve(size);
  for (const auto& row : cells) {
    for (const std::string& c : row) out.push_back(CellValue::text(c));
    for (std::size_t i = row.size(); i < width; ++i) out.push_back(pad);
  }
  return CellValue::array(std::move(out), static_cast<std::uint32_t>(width));
}

}  // namespace functions::internal
