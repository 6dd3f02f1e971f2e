#include "formula/references.h"

#include "formula/lexer.h"

namespace formula {

bool sheet_name_needs_quotes(std::string_view name) {
  if (name.empty()) return true;
  if (!chars::is_letter(name.front()) && name.front() != '_') return true;
  for (char ch : name.substr(1))
    if (!chars::is_word_char(ch)) return true;
  return false;
}

}  // namespace formula
