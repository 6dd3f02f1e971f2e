// Regular expressions over UTF-8 texts (PCRE2 with Unicode properties), for
// patterns that come from outside: every match runs under match, depth and
// heap limits, so a pattern built to backtrack forever answers an error
// instead of pinning the thread.
//
//   auto re = base::Regex::compile("(?i)sum\\(");   // error text on failure
//   auto hit = re->search("=SUM(A1:A3)");           // true, or the limit's error text
#pragma once
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace base {

struct RegexOptions {
  bool caseless = false;
  // "$" matches only at the very end, never before a final line break.
  bool dollar_end_only = false;
};

class Regex {
 public:
  static std::expected<Regex, std::string> compile(std::string_view pattern, RegexOptions options = {});
  // The pattern that matches exactly the text, every special character escaped.
  static std::string escape(std::string_view text);

  // Whether the expression matches anywhere in the text; an error text when a
  // limit stopped the match.
  std::expected<bool, std::string> search(std::string_view text) const;
  // Every non-overlapping match replaced by the replacement as it stands ("$1"
  // stays those two characters); an error text when a limit stopped it.
  std::expected<std::string, std::string> replace_all_literal(std::string_view text,
                                                              std::string_view replacement) const;

 private:
  struct Code;
  std::shared_ptr<const Code> code_;
};

}  // namespace base
