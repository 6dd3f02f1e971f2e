// The frame every distribution function runs in: arguments converted one
// after another, the first failure returned as its bare kind, then one range
// check, the "invalid distribution parameters" refusal and the result rule.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/saturating_cast.h"
#include "functions/collect.h"
#include "functions/internal/common.h"
#include "functions/internal/families.h"
#include "values/coerce.h"

namespace functions::internal {

class ArgReader {
 public:
  explicit ArgReader(Args args) : args_(args) {}

  // The next argument as a number; false (and the failure kept) when it
  // cannot be converted.
  bool number(double& out) {
    auto r = values::coerce_to_number(take());
    if (!r) return failed(r.error());
    out = *r;
    return true;
  }

  // The next argument as a number rounded down, as counts are.
  bool floored(double& out) {
    if (!number(out)) return false;
    out = std::floor(out);
    return true;
  }

  // The next argument as the cumulative flag.
  bool flag(bool& out) {
    auto r = values::coerce_to_bool(take());
    if (!r) return failed(r.error());
    out = *r;
    return true;
  }

  // An optional trailing number: `fallback` when the call ends before it.
  bool number_or(double& out, double fallback) {
    if (next_ >= args_.size()) {
      out = fallback;
      return true;
    }
    return number(out);
  }

  bool has_next() const { return next_ < args_.size(); }

  // The error of the first argument that failed, without message.
  CellValue failure() const { return CellValue::error(kind_); }

 private:
  const CellValue& take() {
    static const CellValue kMissing;
    return next_ < args_.size() ? args_[next_++] : kMissing;
  }
  bool failed(CellErrorKind kind) {
    kind_ = kind;
    return false;
  }

  Args args_;
  std::size_t next_ = 0;
  CellErrorKind kind_ = CellErrorKind::Value;
};

// A number inside a message (shortest round-trip digits, positional).
inline std::string mn(double x) { return plain_number_text(x); }

// "<NAME>: invalid distribution parameters".
inline CellValue invalid_parameters(std::string_view name) {
  return fail(CellErrorKind::Num, "{}: invalid distribution parameters", name);
}

// A count after its non-negativity check: NaN as 0, beyond range the largest.
inline std::uint64_t to_count(double x) { return base::saturating_cast<std::uint64_t>(x); }

}  // namespace functions::internal
