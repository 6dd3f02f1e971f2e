#include "functions/criteria_key.h"

#include <bit>
#include <cmath>

#include "base/hash.h"
#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "base/ascii.h"
#include "functions/internal/cache_support.h"
#include "values/coerce.h"
#include "values/number_display.h"

namespace functions {
namespace {


using values::ValueTag;

CriteriaKey number_key(double x) {
  // Within 9e8 the scaled value stays below 2^63; beyond it (and for NaN) the
  // bits keep distinct numbers apart.
  if (std::fabs(x) <= 900'000'000.0)
    return CriteriaKey::number(base::saturating_cast<std::int64_t>(std::round(x * 1e10)));
  return CriteriaKey::number(std::bit_cast<std::int64_t>(x));
}

}  // namespace

CriteriaKey CriteriaKey::text(std::string lowered) {
  CriteriaKey k(Kind::Text, 0);
  k.text_ = std::move(lowered);
  return k;
}

std::uint64_t CriteriaKey::hash() const {
  base::FxHasher h;
  h.add(static_cast<std::uint64_t>(kind_));
  if (kind_ != Kind::Text) {
    if (kind_ != Kind::Empty) h.add(static_cast<std::uint64_t>(payload_));
    return h.finish();
  }
  internal::hash_bytes(h, text_);
  return h.finish();
}

CriteriaKey criteria_key(const CellValue& v) {
  switch (v.tag()) {
    case ValueTag::Number: return number_key(v.as_number());
    case ValueTag::Text: {
      std::string_view trimmed = base::trim_white_space(v.text_view());
      if (auto n = values::parse_number_text(trimmed); n && std::isfinite(*n)) return number_key(*n);
      return CriteriaKey::text(base::to_lower(v.text_view()));
    }
    case ValueTag::Boolean: return CriteriaKey::boolean(v.as_boolean());
    case ValueTag::Error: return CriteriaKey::error(v.error_kind());
    case ValueTag::Null: return CriteriaKey::empty();
    case ValueTag::Array: {
      const auto& a = v.as_array();
      if (a.rows() == 1 && a.cols() == 1) return criteria_key(a.data().front());
      return CriteriaKey::empty();
    }
  }
  return CriteriaKey::empty();
}

bool criterion_is_plain_value(const CellValue& criterion) {
  const CellValue* c = &criterion;
  while (c->is_array()) {
    const auto& a = c->as_array();
    if (a.empty()) return true;
    c = &a.data().front();
  }
  if (!c->is_text()) return true;
  std::string_view trimmed = base::trim_white_space(c->text_view());
  if (!trimmed.empty() && (trimmed[0] == '<' || trimmed[0] == '=' || trimmed[0] == '>')) return false;
  if (values::has_unescaped_wildcards(*c)) return false;
  return !base::ascii_iequals(trimmed, "true") && !base::ascii_iequals(trimmed, "false");
}

}  // namespace functions
