// Function names in their upper-case form. The common ones share one static
// text each, so a parsed call of SUM allocates nothing for its name.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace formula {

class FunctionName {
 public:
  FunctionName() = default;
  static FunctionName from_table(std::string_view entry) { return FunctionName(entry); }
  static FunctionName owned(std::string text) { return FunctionName(std::move(text)); }

  std::string_view view() const {
    if (const auto* s = std::get_if<std::string_view>(&rep_)) return *s;
    return std::get<std::string>(rep_);
  }
  bool is_static() const { return std::holds_alternative<std::string_view>(rep_); }
  friend bool operator==(const FunctionName& a, const FunctionName& b) { return a.view() == b.view(); }
  friend bool operator==(const FunctionName& a, std::string_view b) { return a.view() == b; }

 private:
  explicit FunctionName(std::string_view entry) : rep_(entry) {}
  explicit FunctionName(std::string text) : rep_(std::move(text)) {}
  std::variant<std::string_view, std::string> rep_;
};

// The table entry when the name (any ASCII case) is one of the common
// functions, else an owned copy with ASCII letters upper-cased.
FunctionName intern_function_name(std::string_view name);

// The static table, in ascending byte order.
std::span<const std::string_view> interned_function_names();

}  // namespace formula
