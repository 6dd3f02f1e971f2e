#define PCRE2_CODE_UNIT_WIDTH 8
#include "base/regex.h"

#include <pcre2.h>

#include <cctype>
#include <cstdint>
#include <memory>

namespace base {
namespace {

// Generous for patterns written by people, small enough that a hostile one
// gives up within milliseconds.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::uint32_t kDepthLimit = 10'000;
constexpr std::uint32_t kHeapLimitKib = 64 * 1024;
// The compiled matcher's stack, per thread: its default of 32 KiB stops a
// plain group repeated over a long text ("^(a|b)*$" on 50,000 letters).
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 8 * 1024 * 1024;

pcre2_jit_stack* thread_jit_stack(void*) {
  thread_local std::unique_ptr<pcre2_jit_stack, decltype(&pcre2_jit_stack_free)> stack(
      pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr), &pcre2_jit_stack_free);
  return stack.get();  // null falls back to the default stack
}

// A yes/no answer needs one offset pair; kept per thread.
pcre2_match_data* scratch_match_data() {
  thread_local std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create(1, nullptr), &pcre2_match_data_free);
  return data.get();
}

std::string error_text(int code) {
  PCRE2_UCHAR buf[256];
  const int n = pcre2_get_error_message(code, buf, sizeof buf);
  return n < 0 ? "regular expression error " + std::to_string(code) : std::string(reinterpret_cast<char*>(buf), n);
}

}  // namespace

struct Regex::Code {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  ~Code() {
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

std::expected<Regex, std::string> Regex::compile(std::string_view pattern, RegexOptions options) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  std::uint32_t flags = PCRE2_UTF | PCRE2_UCP;
  if (options.caseless) flags |= PCRE2_CASELESS;
  if (options.dollar_end_only) flags |= PCRE2_DOLLAR_ENDONLY;
  auto code = std::make_shared<Code>();
  code->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error, &offset,
                             nullptr);
  if (!code->code) return std::unexpected(error_text(error));
  // JIT is a speed-up only: without it the interpreter runs under the same limits.
  pcre2_jit_compile(code->code, PCRE2_JIT_COMPLETE);
  code->context = pcre2_match_context_create(nullptr);
  if (!code->context) return std::unexpected(std::string("out of memory"));
  pcre2_set_match_limit(code->context, kMatchLimit);
  pcre2_set_depth_limit(code->context, kDepthLimit);
  pcre2_set_heap_limit(code->context, kHeapLimitKib);
  pcre2_jit_stack_assign(code->context, &thread_jit_stack, nullptr);
  Regex re;
  re.code_ = std::move(code);
  return re;
}

std::string Regex::escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    // A backslash before any ASCII character that is not a letter or digit
    // makes it literal; NUL is spelled out.
    if (u == 0) {
      out += "\\x{0}";
      continue;
    }
    if (u < 0x80 && !std::isalnum(u)) out += '\\';
    out += ch;
  }
  return out;
}

std::expected<bool, std::string> Regex::search(std::string_view text) const {
  pcre2_match_data* data = scratch_match_data();
  if (!data) return std::unexpected(std::string("out of memory"));
  const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data,
                             code_->context);
  // Zero is a match with more groups than the one pair kept.
  if (rc >= 0) return true;
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  return std::unexpected(error_text(rc));
}

std::expected<std::string, std::string> Regex::replace_all_literal(std::string_view text,
                                                                  std::string_view replacement) const {
  const std::uint32_t flags = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_LITERAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
  std::string out(text.size() + replacement.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE size = out.size();
    const int rc = pcre2_substitute(code_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, flags,
                                    nullptr, code_->context, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                                    replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &size);
    if (rc >= 0) {
      out.resize(size);
      return out;
    }
    // The first try tells the length the result needs (with its terminator).
    if (rc != PCRE2_ERROR_NOMEMORY || attempt == 1) return std::unexpected(error_text(rc));
    out.assign(size, '\0');
  }
  return std::unexpected(std::string("out of memory"));
}

}  // namespace base
