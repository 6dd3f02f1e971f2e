// Text measurement, extraction and search: LEN, LEFT, RIGHT, MID, FIND,
// SEARCH, REPLACE, SUBSTITUTE and EXACT.
#include <algorithm>

#include "base/unicode.h"
#include "functions/internal/common.h"
#include "functions/internal/text_common.h"
#include "functions/internal/text_datetime_families.h"
#include "values/limits.h"

namespace functions::internal {
namespace {

CellValue text_value(std::string s) { return CellValue::text(std::move(s)); }

// Replacing every occurrence multiplies sizes (32767 occurrences of a 32767
// character replacement are a gigabyte, and nesting multiplies again), so the
// result is refused past the engine's cap on one result.
constexpr std::uint64_t kMaxSubstituteChars = values::kMaxResultTextChars;

// Saturating a + b, for a start plus a count.
std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// LEFT and RIGHT: the count (1 when absent), checked before the text is read.
CellValue edge_chars(Args args, const char* name, bool from_left) {
  if (args[0].is_error()) return args[0];
  if (args.size() > 1 && args[1].is_error()) return args[1];
  double n = 1;
  if (args.size() > 1) {
    auto x = count_arg(args[1]);
    if (!x) return x.error();
    n = *x;
  }
  if (n < 0) return fail(CellErrorKind::Value, "{}: num_chars must be >= 0, got {}", name, plain_number_text(n));
  auto text = text_arg(args[0]);
  if (!text) return text.error();
  const std::string_view s = text->view();
  const std::uint64_t count = char_count(s);
  const std::uint64_t take = std::min<std::uint64_t>(truncate_count(n), count);
  if (from_left) return CellValue::text(s.substr(0, byte_offset_of_char(s, take)));
  return CellValue::text(s.substr(byte_offset_of_char(s, count - take)));
}

// FIND and SEARCH: start_num, 1 when absent.
std::expected<double, CellValue> start_arg(Args args, const char* name) {
  if (args.size() < 3) return 1.0;
  auto x = count_arg(args[2]);
  if (!x) return x;
  if (*x < 1) return std::unexpected(fail(CellErrorKind::Value, "{}: start_num must be >= 1, got {}", name, plain_number_text(*x)));
  return *x;
}

// MID and REPLACE: start_num, then num_chars, checked in that order; gives the
// 0-based start and the count, both truncated.
struct Run {
  std::uint64_t start, count;
};
std::expected<Run, CellValue> run_args(const CellValue& start_arg, const CellValue& count_arg_value, const char* name) {
  auto start = count_arg(start_arg);
  if (!start) return std::unexpected(start.error());
  if (*start < 1)
    return std::unexpected(fail(CellErrorKind::Value, "{}: start_num must be >= 1, got {}", name, plain_number_text(*start)));
  auto len = count_arg(count_arg_value);
  if (!len) return std::unexpected(len.error());
  if (*len < 0)
    return std::unexpected(fail(CellErrorKind::Value, "{}: num_chars must be >= 0, got {}", name, plain_number_text(*len)));
  return Run{truncate_count(*start) - 1, truncate_count(*len)};
}

}  // namespace

CellValue fn_len(Args args) {
  auto text = text_arg(args[0]);
  if (!text) return text.error();
  return CellValue::number(static_cast<double>(char_count(text->view())));
}

CellValue fn_left(Args args) { return edge_chars(args, "LEFT", true); }
CellValue fn_right(Args args) { return edge_chars(args, "RIGHT", false); }

CellValue fn_mid(Args args) {
  if (const CellValue* e = first_error(args)) return *e;
  auto run = run_args(args[1], args[2], "MID");
  if (!run) return run.error();
  auto text = text_arg(args[0]);
  if (!text) return text.error();
  const std::string_view s = text->view();
  const std::uint64_t count = char_count(s);
  const std::uint64_t b = run->start;
  const std::uint64_t e = add_sat(b, run->count);
  const std::size_t from = byte_offset_of_char(s, std::min(b, count));
  const std::size_t to = byte_offset_of_char(s, std::min(e, count));
  return CellValue::text(s.substr(from, to - from));
}

CellValue fn_find(Args args) {
  if (args[0].is_error()) return args[0];
  if (args[1].is_error()) return args[1];
  auto find = text_arg(args[0]);
  if (!find) return find.error();
  auto within = text_arg(args[1]);
  if (!within) return within.error();
  auto start = start_arg(args, "FIND");
  if (!start) return start.error();
  const std::uint64_t skip = truncate_count(*start) - 1;
  const std::string_view w = within->view();
  const std::size_t rest = byte_offset_of_char(w, std::min<std::uint64_t>(skip, char_count(w)));
  const std::size_t hit = find_bytes(w, find->view(), rest);
  if (hit == std::string_view::npos)
    return fail(CellErrorKind::Value, "FIND: '{}' not found in '{}'", find->view(), w);
  return CellValue::number(static_cast<double>(skip) + static_cast<double>(char_count(w.substr(rest, hit - rest))) + 1);
}

CellValue fn_search(Args args) {
  if (args[0].is_error()) return args[0];
  if (args[1].is_error()) return args[1];
  auto find = text_arg(args[0]);
  if (!find) return find.error();
  const std::string needle = base::to_lower(find->view());
  auto within = text_arg(args[1]);
  if (!within) return within.error();
  auto start = start_arg(args, "SEARCH");
  if (!start) return start.error();
  const std::uint64_t skip = truncate_count(*start) - 1;
  const std::string lowered = base::to_lower(within->view());
  const std::size_t rest = byte_offset_of_char(lowered, std::min<std::uint64_t>(skip, char_count(lowered)));
  auto not_found = [&] {
    return fail(CellErrorKind::Value, "SEARCH: '{}' not found in '{}'", needle, within->view());
  };
  if (needle.find_first_of("*?") == std::string::npos) {
    const std::size_t hit = find_bytes(lowered, needle, rest);
    if (hit == std::string::npos) return not_found();
    return CellValue::number(static_cast<double>(skip) +
                             static_cast<double>(char_count(std::string_view(lowered).substr(rest, hit - rest))) + 1);
  }
  const SearchPattern pattern = compile_search_pattern(needle);
  const std::vector<char32_t> chars = base::code_points(std::string_view(lowered).substr(rest));
  auto p = wildcard_search(pattern, chars);
  if (!p) return not_found();
  return CellValue::number(static_cast<double>(skip) + static_cast<double>(*p) + 1);
}

CellValue fn_replace(Args args) {
  if (const CellValue* e = first_error(args)) return *e;
  auto run = run_args(args[1], args[2], "REPLACE");
  if (!run) return run.error();
  auto old_text = text_arg(args[0]);
  if (!old_text) return old_text.error();
  auto new_text = text_arg(args[3]);
  if (!new_text) return new_text.error();
  const std::string_view s = old_text->view();
  const std::uint64_t count = char_count(s);
  const std::uint64_t k = std::min(run->start, count);
  const std::uint64_t e = add_sat(k, run->count);
  std::string out(s.substr(0, byte_offset_of_char(s, k)));
  out.append(new_text->view());
  if (e < count) out.append(s.substr(byte_offset_of_char(s, e)));
  return text_value(std::move(out));
}

CellValue fn_substitute(Args args) {
  if (const CellValue* e = first_error(args.first(3))) return *e;
  auto text = text_arg(args[0]);
  if (!text) return text.error();
  auto old_text = text_arg(args[1]);
  if (!old_text) return old_text.error();
  auto new_text = text_arg(args[2]);
  if (!new_text) return new_text.error();
  const std::string_view s = text->view(), pat = old_text->view(), rep = new_text->view();
  if (pat.empty()) return CellValue::text(s);
  if (args.size() < 4) {
    const std::uint64_t grow = char_count(rep) > char_count(pat) ? char_count(rep) - char_count(pat) : 0;
    std::uint64_t total = char_count(s);
    for (std::size_t hit = find_bytes(s, pat); grow > 0 && hit != std::string_view::npos;
         hit = find_bytes(s, pat, hit + pat.size())) {
      total += grow;
      if (total > kMaxSubstituteChars)
        return fail(CellErrorKind::Value, "SUBSTITUTE: result exceeds {} character limit", kMaxSubstituteChars);
    }
    return text_value(replace_all_occurrences(s, pat, rep));
  }
  if (args[3].is_error()) return args[3];
  auto inst = to_number(args[3]);
  if (!inst) return inst.error();
  if (*inst < 1)
    return fail(CellErrorKind::Value, "SUBSTITUTE: instance_num must be >= 1, got {}", plain_number_text(*inst));
  const std::uint64_t n = truncate_count(*inst);
  std::size_t pos = 0;
  for (std::uint64_t seen = 1;; ++seen) {
    std::size_t hit = find_bytes(s, pat, pos);
    if (hit == std::string_view::npos) return CellValue::text(s);
    if (seen == n) {
      std::string out(s.substr(0, hit));
      out.append(rep);
      out.append(s.substr(hit + pat.size()));
      return text_value(std::move(out));
    }
    pos = hit + pat.size();
  }
}

CellValue fn_exact(Args args) {
  if (const CellValue* e = first_error(args)) return *e;
  auto a = text_arg(args[0]);
  if (!a) return a.error();
  auto b = text_arg(args[1]);
  if (!b) return b.error();
  return CellValue::boolean(a->view() == b->view());
}

}  // namespace functions::internal
