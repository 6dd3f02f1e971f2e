// Token recognisers over formula text, used in place by the parser: no token
// list is built. Each one either succeeds and moves the cursor past what it
// read, or fails and leaves the cursor untouched. Character classes are ASCII.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formula/ast.h"

namespace formula {

struct Cursor {
  const char* p;
  const char* end;

  explicit Cursor(std::string_view text) : p(text.data()), end(text.data() + text.size()) {}
  bool at_end() const { return p == end; }
  std::size_t remaining() const { return static_cast<std::size_t>(end - p); }
  std::string_view rest() const { return {p, remaining()}; }
  // The character at offset i from the cursor, or 0 beyond the end.
  char peek(std::size_t i = 0) const { return i < remaining() ? p[i] : '\0'; }
  bool starts_with(std::string_view s) const { return rest().starts_with(s); }
};

namespace chars {
inline bool is_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_name_start(char c) { return is_letter(c) || c == '_' || c == '\\'; }
inline bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '_' || c == '.'; }
inline bool is_word_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }
inline char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool equals_ascii_ci(std::string_view a, std::string_view b);
}  // namespace chars

void skip_whitespace(Cursor& c);
std::optional<double> number_literal(Cursor& c);
// Text between quote characters q, with "qq" standing for one q.
std::optional<std::string> string_literal(Cursor& c, char q);
std::optional<CellErrorKind> error_literal(Cursor& c);
std::optional<bool> boolean_literal(Cursor& c);
std::optional<std::string_view> name_token(Cursor& c);
// 1-based; refused beyond 32 bits.
std::optional<std::uint32_t> column_letters(Cursor& c);
std::optional<std::uint32_t> row_digits(Cursor& c);
bool dollar(Cursor& c);
std::optional<NodePtr> array_element(Cursor& c);
// Absorbs what deleted references leave behind a "#REF!" (#REF!A1, #REF!:#REF!).
void ref_error_tail(Cursor& c);

}  // namespace formula
