// Formula parse errors: 21 kinds, each with its message, and the error with its span.
#pragma once
#include <cstdint>
#include <string>

#include "values/compute_error.h"

namespace formula {

enum class ParseErrorCode : std::uint8_t {
  EmptyFormula,
  NestingTooDeep,
  TrailingInput,
  UnclosedParen,
  UnclosedBrace,
  ExpectedExpression,
  ExpectedArgument,
  ExpectedOperand,
  TooManyArguments,
  UnclosedArray,
  UnclosedParenthesis,
  InvalidCellReference,
  RowOutOfRange,
  ColumnOutOfRange,
  UnknownSheetName,
  MalformedStructuredRef,
  MalformedString,
  MalformedNumber,
  MalformedArray,
  UnexpectedToken,
  InvalidReference,
};

// A kind with its payload: `offset` for UnclosedParen/UnclosedBrace, `number`
// for RowOutOfRange/ColumnOutOfRange, `text` for UnknownSheetName and
// MalformedStructuredRef.
struct ParseErrorKind {
  ParseErrorCode code = ParseErrorCode::UnexpectedToken;
  std::uint64_t offset = 0;
  std::uint32_t number = 0;
  std::string text;

  static ParseErrorKind of(ParseErrorCode c) { return make(c, 0, 0, {}); }
  static ParseErrorKind unclosed_paren(std::uint64_t at) { return make(ParseErrorCode::UnclosedParen, at, 0, {}); }
  static ParseErrorKind unclosed_brace(std::uint64_t at) { return make(ParseErrorCode::UnclosedBrace, at, 0, {}); }
  static ParseErrorKind row_out_of_range(std::uint32_t row) { return make(ParseErrorCode::RowOutOfRange, 0, row, {}); }
  static ParseErrorKind column_out_of_range(std::uint32_t col) {
    return make(ParseErrorCode::ColumnOutOfRange, 0, col, {});
  }
  static ParseErrorKind malformed_structured_ref(std::string m) {
    return make(ParseErrorCode::MalformedStructuredRef, 0, 0, std::move(m));
  }
  static ParseErrorKind make(ParseErrorCode c, std::uint64_t off, std::uint32_t num, std::string t) {
    ParseErrorKind k;
    k.code = c;
    k.offset = off;
    k.number = num;
    k.text = std::move(t);
    return k;
  }

  std::string message() const;
  friend bool operator==(const ParseErrorKind&, const ParseErrorKind&) = default;
};

struct ParseError {
  ParseErrorKind kind;
  std::uint32_t position = 0;
  std::uint32_t end = 0;

  // "Parse error at position {position}: {message}".
  std::string text() const;
  std::string message() const { return kind.message(); }
  // The engine error's parse alternative with the message and the position.
  values::ComputeError to_compute_error() const;
  friend bool operator==(const ParseError&, const ParseError&) = default;
};

}  // namespace formula
