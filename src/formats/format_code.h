// Number-format codes: the token model and the parser. The parser is total:
// every text yields at least one section and anything unknown is literal text.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

enum class FormatTokenKind : std::uint8_t {
  DigitZero,
  DigitHash,
  DigitSpace,
  DecimalPoint,
  Comma,
  ScaleComma,
  Percent,
  Exponent,
  Literal,
  Space,
  Fill,
  TextPlaceholder,
  Color,
  Condition,
  Year4,
  Year2,
  Month2,
  Month1,
  Day2,
  Day1,
  Hour2,
  Hour1,
  Minute2,
  Minute1,
  Second2,
  Second1,
  AmPm,
  FractionSlash,
  ElapsedHours,
  ElapsedMinutes,
  ElapsedSeconds,
  DayNameShort,
  DayNameFull,
  MonthNameShort,
  MonthNameFull,
  MonthLetter,
};

struct FormatToken {
  FormatTokenKind kind;
  // Literal text, the Space/Fill character, the bracket text of Color and
  // Condition, or the AmPm letters as written; empty for other kinds.
  std::string text;
  // Exponent only: the sign was "+".
  bool plus = false;

  bool operator==(const FormatToken&) const = default;
};

bool is_digit_placeholder(FormatTokenKind kind);
bool is_date_time_kind(FormatTokenKind kind);

struct FormatSection {
  std::vector<FormatToken> tokens;
  std::optional<std::string> color_name;
  std::uint32_t integer_digits = 0;
  std::uint32_t decimal_digits = 0;
  std::uint32_t scale_commas = 0;
  bool is_date_time = false;
  bool is_text = false;
  bool has_percent = false;
  bool has_exponent = false;
  bool has_grouping = false;
  bool has_digits = false;
};

// Never empty.
struct ParsedFormat {
  std::vector<FormatSection> sections;
};

ParsedFormat parse_format_code(std::string_view code);

// The parse of a code from a small per-thread cache (no locks, bounded size).
std::shared_ptr<const ParsedFormat> parse_format_code_cached(std::string_view code);

// Widths read from a code (decimal places, zero padding, fraction and exponent
// runs) are capped here so a hostile code cannot ask for unbounded output.
inline constexpr std::uint32_t kMaxFormatWidth = 65535;

}  // namespace formats
