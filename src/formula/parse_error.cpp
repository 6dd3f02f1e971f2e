#include "formula/parse_error.h"

#include <fmt/format.h>

namespace formula {

std::string ParseErrorKind::message() const {
  switch (code) {
    case ParseErrorCode::EmptyFormula: return "formula is empty";
    case ParseErrorCode::NestingTooDeep: return "maximum nesting depth exceeded";
    case ParseErrorCode::TrailingInput: return "unexpected trailing input";
    case ParseErrorCode::UnclosedParen: return fmt::format("expected ')' to close '(' at position {}", offset);
    case ParseErrorCode::UnclosedBrace: return fmt::format("expected '}}' to close '{{' at position {}", offset);
    case ParseErrorCode::ExpectedExpression: return "expected an expression";
    case ParseErrorCode::ExpectedArgument: return "expected a function argument";
    case ParseErrorCode::ExpectedOperand: return "expected an operand after operator";
    case ParseErrorCode::TooManyArguments: return "too many arguments (limit is 4096)";
    case ParseErrorCode::UnclosedArray: return "expected '}' to close array literal";
    case ParseErrorCode::UnclosedParenthesis: return "expected ')' to close parenthesis";
    case ParseErrorCode::InvalidCellReference: return "invalid cell reference";
    case ParseErrorCode::RowOutOfRange: return fmt::format("row {} exceeds maximum (1048576)", number);
    case ParseErrorCode::ColumnOutOfRange: return fmt::format("column {} exceeds maximum (16384)", number);
    case ParseErrorCode::UnknownSheetName: return fmt::format("unknown sheet name '{}'", text);
    case ParseErrorCode::MalformedStructuredRef: return fmt::format("malformed structured reference: {}", text);
    case ParseErrorCode::MalformedString: return "malformed string literal";
    case ParseErrorCode::MalformedNumber: return "malformed numeric literal";
    case ParseErrorCode::MalformedArray: return "malformed array literal";
    case ParseErrorCode::UnexpectedToken: return "unexpected token";
    case ParseErrorCode::InvalidReference: return "invalid reference";
  }
  return "unexpected token";
}

std::string ParseError::text() const { return fmt::format("Parse error at position {}: {}", position, kind.message()); }

values::ComputeError ParseError::to_compute_error() const {
  return values::ComputeError::parse(kind.message(), position);
}

}  // namespace formula
