#include "functions/criteria_key.h"

#include <bit>
#include <cmath>
#include <optional>

#include "base/hash.h"
#include "base/saturating_cast.h"
#include "base/unicode.h"
#include "base/ascii.h"
#include "functions/criteria.h"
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

bool ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The key of an all-ASCII text without decoding it: the white space that
// trimming removes is ASCII there, and only a text that starts (after it)
// with a sign, a digit, "." or the letters of inf and nan can read as a
// number. None for any other text.
std::optional<CriteriaKey> ascii_text_key(std::string_view t) {
  std::string lowered(t.size(), '\0');
  std::size_t first = t.size();
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    if (first == t.size() && !ascii_space(c)) first = i;
    lowered[i] = base::ascii_lower(c);
  }
  if (first < t.size()) {
    const char c = lowered[first];
    if ((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'i' || c == 'n') {
      std::size_t last = t.size();
      while (last > first && ascii_space(t[last - 1])) --last;
      if (auto n = values::parse_number_text(t.substr(first, last - first)); n && std::isfinite(*n))
        return number_key(*n);
    }
  }
  return CriteriaKey::text(std::move(lowered));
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
      if (auto k = ascii_text_key(v.text_view())) return std::move(*k);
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
  if (criterion_text_is_pattern(c->text_view())) return false;
  return !base::ascii_iequals(trimmed, "true") && !base::ascii_iequals(trimmed, "false");
}

}  // namespace functions
