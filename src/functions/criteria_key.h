// The normalised key of a value under which criteria equality is plain key
// equality; shared by the function caches, the mirror, the evaluator and the
// aggregate pre-pass so that all of them key alike.
#pragma once
#include <cstdint>
#include <string>

#include "values/cell_value.h"

namespace functions {

using values::CellErrorKind;
using values::CellValue;

class CriteriaKey {
 public:
  // Variant order is part of the hash.
  enum class Kind : std::uint8_t { Number = 0, Text = 1, Boolean = 2, Empty = 3, Error = 4 };

  static CriteriaKey number(std::int64_t scaled) { return CriteriaKey(Kind::Number, scaled); }
  static CriteriaKey text(std::string lowered);
  static CriteriaKey boolean(bool b) { return CriteriaKey(Kind::Boolean, b ? 1 : 0); }
  static CriteriaKey empty() { return CriteriaKey(Kind::Empty, 0); }
  static CriteriaKey error(CellErrorKind kind) { return CriteriaKey(Kind::Error, static_cast<std::int64_t>(kind)); }

  Kind kind() const { return kind_; }
  // Number: the scaled integer or raw bits; Boolean 0/1; Error the kind.
  std::int64_t payload() const { return payload_; }
  const std::string& text() const { return text_; }  // Text only, lower-cased

  friend bool operator==(const CriteriaKey& a, const CriteriaKey& b) {
    return a.kind_ == b.kind_ && a.payload_ == b.payload_ && a.text_ == b.text_;
  }

  std::uint64_t hash() const;

 private:
  CriteriaKey(Kind kind, std::int64_t payload) : kind_(kind), payload_(payload) {}
  Kind kind_;
  std::int64_t payload_;
  std::string text_;
};

struct CriteriaKeyHash {
  std::size_t operator()(const CriteriaKey& k) const noexcept { return static_cast<std::size_t>(k.hash()); }
};

// A number within 9e8 keys as round(x * 1e10) (halves away from zero), larger
// ones and NaN by their bits; a text that trims to a finite decimal keys as
// that number, else as its untrimmed full lower-case form; a 1x1 array as its
// element; other arrays and Null as Empty.
CriteriaKey criteria_key(const CellValue& v);

// True when the criterion can be answered by key equality: not an operator
// text, not a wildcard text ("*", "?" or "~~", escaped or not), not
// TRUE/FALSE text. Arrays
// are judged by their first element.
bool criterion_is_plain_value(const CellValue& criterion);

}  // namespace functions
