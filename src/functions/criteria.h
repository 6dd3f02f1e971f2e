// Criteria as users type them ("apple", ">=10", "<>", "a*c", "50%"): one
// criterion value becomes a predicate over values, read once and applied to
// many candidates.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "functions/wildcard.h"
#include "values/cell_value.h"

namespace functions {

using values::CellErrorKind;
using values::CellValue;

class CriteriaMatcher {
 public:
  enum class Kind : std::uint8_t {
    NumEq,
    NumNe,
    NumLt,
    NumLe,
    NumGt,
    NumGe,
    TextEq,  // "=" with a text operand, or a plain text (shared, untrimmed)
    TextNe,
    TextLt,
    TextLe,
    TextGt,
    TextGe,
    NonEmpty,  // a bare "<>"
    Wildcard,
    Bool,
    Error,
    Empty,  // a Null criterion
  };

  bool operator()(const CellValue& v) const { return matches(v); }
  bool matches(const CellValue& v) const;

  Kind kind() const { return kind_; }
  double number() const { return number_; }
  // The operand text of the text kinds.
  std::string_view text() const { return text_.is_text() ? text_.text_view() : std::string_view(); }

 private:
  friend CriteriaMatcher parse_criteria(const CellValue& criterion);

  Kind kind_ = Kind::Empty;
  bool bool_ = false;
  CellErrorKind error_ = CellErrorKind::Na;
  double number_ = 0;
  CellValue text_;  // Text operand of the text kinds
  WildcardPattern pattern_;
};

CriteriaMatcher parse_criteria(const CellValue& criterion);

// Whether an operator-less criterion text goes to the wildcard matcher: it
// holds "*" or "?" (escaped or not) or an escaped "~".
bool criterion_text_is_pattern(std::string_view text);

// An untrimmed decimal number, or one followed by a single "%" (divided by
// 100); nothing otherwise.
std::optional<double> parse_number_criterion(std::string_view s);

}  // namespace functions
