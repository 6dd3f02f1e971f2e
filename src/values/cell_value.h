// The engine's one value type. 16 bytes: a tag, an error kind, and a double or
// one pointer whose shared payload (text, error message, array) is counted.
#pragma once
#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_str.h"

namespace values {

using base::SharedStr;

enum class CellErrorKind : std::uint8_t {
  Div0 = 0,
  Na = 1,
  Name = 2,
  Null = 3,
  Num = 4,
  Ref = 5,
  Value = 6,
  Spill = 7,
  Calc = 8,
  GettingData = 9,
  Circ = 10,  // a circular reference; shows as "#REF!" but is its own kind
};
inline constexpr int kErrorKindCount = 11;

std::string_view error_text(CellErrorKind kind);
// Exact length, ASCII letters in any case; "#REF!" gives Ref, never Circ.
std::optional<CellErrorKind> error_kind_from_text(std::string_view text);
// The same as a result: the kind, or a copy of the text that names none.
std::expected<CellErrorKind, std::string> parse_error_code(std::string_view text);

enum class ValueTag : std::uint8_t { Number = 0, Text = 1, Boolean = 2, Error = 3, Null = 4, Array = 5 };

class CellArray;

// A text that is either borrowed from a value (or a fixed word) or owned.
class CowText {
 public:
  static CowText borrowed(std::string_view v) noexcept {
    CowText t;
    t.view_ = v;
    return t;
  }
  static CowText owned(std::string s) {
    CowText t;
    t.owned_ = std::move(s);
    t.is_owned_ = true;
    return t;
  }
  std::string_view view() const noexcept { return is_owned_ ? std::string_view(owned_) : view_; }
  bool is_owned() const noexcept { return is_owned_; }
  std::string str() const { return std::string(view()); }

 private:
  std::string_view view_;
  std::string owned_;
  bool is_owned_ = false;
};

class CellValue {
 public:
  CellValue() noexcept : tag_(ValueTag::Null) {}
  static CellValue number(double v) noexcept {
    CellValue c;
    c.tag_ = ValueTag::Number;
    c.num_ = v;
    return c;
  }
  static CellValue text(SharedStr s) noexcept;
  static CellValue text(std::string_view s) { return text(SharedStr(s)); }
  static CellValue text(const char* s) { return text(SharedStr(s)); }
  static CellValue text(const std::string& s) { return text(SharedStr(s)); }
  static CellValue boolean(bool b) noexcept {
    CellValue c;
    c.tag_ = ValueTag::Boolean;
    c.num_ = 0;
    c.bool_ = b;
    return c;
  }
  static CellValue error(CellErrorKind kind) noexcept {
    CellValue c;
    c.tag_ = ValueTag::Error;
    c.kind_ = kind;
    c.ptr_ = nullptr;
    return c;
  }
  static CellValue error(CellErrorKind kind, SharedStr message) noexcept;
  static CellValue error(CellErrorKind kind, std::string_view message) { return error(kind, SharedStr(message)); }
  static CellValue error(CellErrorKind kind, const char* message) { return error(kind, SharedStr(message)); }
  static CellValue error(CellErrorKind kind, const std::string& message) { return error(kind, SharedStr(message)); }
  static CellValue null() noexcept { return CellValue(); }

  // Arrays. A wrong shape is a fault of the caller ("CellArray::new: invalid shape: ...").
  static CellValue array(std::vector<CellValue> data, std::uint32_t cols);
  static CellValue array_from_rows(std::vector<std::vector<CellValue>> rows);
  static CellValue column_array(std::vector<CellValue> column);
  static CellValue from_cell_array(CellArray array);

  // Inline so that copying and dropping numbers, booleans and Nulls (the
  // bulk of evaluation) costs no call; shared payloads take the slow path.
  CellValue(const CellValue& o) noexcept : tag_(o.tag_), kind_(o.kind_), bool_(o.bool_), num_(o.num_) {
    if (has_payload()) {
      ptr_ = o.ptr_;
      retain();
    }
  }
  CellValue(CellValue&& o) noexcept : tag_(o.tag_), kind_(o.kind_), bool_(o.bool_), num_(o.num_) {
    if (has_payload()) ptr_ = o.ptr_;
    o.tag_ = ValueTag::Null;
  }
  CellValue& operator=(const CellValue& o) noexcept;
  CellValue& operator=(CellValue&& o) noexcept;
  ~CellValue() {
    if (has_payload()) release();
  }

  ValueTag tag() const noexcept { return tag_; }
  bool is_number() const noexcept { return tag_ == ValueTag::Number; }
  bool is_text() const noexcept { return tag_ == ValueTag::Text; }
  bool is_boolean() const noexcept { return tag_ == ValueTag::Boolean; }
  bool is_error() const noexcept { return tag_ == ValueTag::Error; }
  bool is_null() const noexcept { return tag_ == ValueTag::Null; }
  bool is_array() const noexcept { return tag_ == ValueTag::Array; }

  // Accessors assume the matching tag (checked only in debug builds).
  double as_number() const noexcept { return num_; }
  bool as_boolean() const noexcept { return bool_; }
  CellErrorKind error_kind() const noexcept { return kind_; }
  std::string_view text_view() const noexcept;  // Text payload
  const SharedStr& text_shared() const noexcept;  // Text payload
  // The error's message, empty when it carries none.
  std::string_view error_message() const noexcept;
  bool has_error_message() const noexcept { return tag_ == ValueTag::Error && ptr_ != nullptr; }
  const CellArray& as_array() const noexcept;

  // The value read as a text: Text borrowed, "TRUE"/"FALSE", "" for Null, the
  // general number display (owned) for a Number; an Error gives its kind and
  // an Array Value. See values/coerce.h for the sibling conversions.
  std::expected<CowText, CellErrorKind> to_text() const;
  // The display form: errors by their kind's text (never the message),
  // arrays as {1,2;3,4}.
  std::string display_text() const;

 private:
  struct ArrayRep;
  bool has_payload() const noexcept {
    return tag_ == ValueTag::Text || tag_ == ValueTag::Error || tag_ == ValueTag::Array;
  }
  void release() noexcept;
  void retain() const noexcept;

  ValueTag tag_;
  CellErrorKind kind_ = CellErrorKind::Div0;
  bool bool_ = false;
  // Zeroed so that copying a Null copies defined bits.
  union {
    double num_ = 0;
    void* ptr_;  // SharedStr rep (Text, Error message) or ArrayRep
  };
  friend class CellArray;
};

static_assert(sizeof(CellValue) == 16);

enum class CellArrayErrorKind : std::uint8_t { ShapeMismatch = 0, ZeroCols = 1 };
struct CellArrayError {
  CellArrayErrorKind kind;
  std::size_t data_len = 0;
  std::uint32_t cols = 0;
  // "ShapeMismatch { data_len: 6, cols: 4 }" or "ZeroCols".
  std::string debug() const;
};

// Row-major values with a column count; rows = size / cols (0 when cols is 0).
class CellArray {
 public:
  CellArray() = default;
  static std::expected<CellArray, CellArrayError> make(std::vector<CellValue> data, std::uint32_t cols);
  // cols from the first row; only the total length is checked.
  static CellArray from_rows(std::vector<std::vector<CellValue>> rows);

  std::uint32_t cols() const { return cols_; }
  std::uint32_t rows() const { return cols_ == 0 ? 0 : static_cast<std::uint32_t>(data_.size() / cols_); }
  std::size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  const std::vector<CellValue>& data() const { return data_; }
  std::vector<CellValue>& mutable_data() { return data_; }
  const CellValue& at(std::uint32_t r, std::uint32_t c) const { return data_[static_cast<std::size_t>(r) * cols_ + c]; }
  // Faults on an index beyond the shape.
  std::span<const CellValue> row(std::uint32_t i) const;
  std::vector<CellValue> col(std::uint32_t j) const;

 private:
  CellArray(std::vector<CellValue> data, std::uint32_t cols) : data_(std::move(data)), cols_(cols) {}
  std::vector<CellValue> data_;
  std::uint32_t cols_ = 0;
};

}  // namespace values
