#include "values/cell_value.h"

#include <fmt/format.h>


#include "base/fault.h"
#include "base/ascii.h"

namespace values {

namespace {
constexpr std::string_view kErrorTexts[kErrorKindCount] = {
    "#DIV/0!", "#N/A", "#NAME?", "#NULL!", "#NUM!", "#REF!", "#VALUE!", "#SPILL!", "#CALC!", "#GETTING_DATA", "#REF!",
};

static_assert(sizeof(SharedStr) == sizeof(void*));
void* steal(SharedStr s) { return std::move(s).into_raw(); }
const SharedStr& lend(void* const& p) { return SharedStr::view_raw(p); }

const SharedStr kEmpty;
}  // namespace

struct CellValue::ArrayRep {
  std::atomic<std::uint32_t> refs{1};
  CellArray array;
};

std::string_view error_text(CellErrorKind kind) { return kErrorTexts[static_cast<int>(kind)]; }

std::optional<CellErrorKind> error_kind_from_text(std::string_view text) {
  for (int i = 0; i < kErrorKindCount - 1; ++i)  // Circ has no text of its own
    if (base::ascii_iequals(text, kErrorTexts[i])) return static_cast<CellErrorKind>(i);
  return std::nullopt;
}

std::expected<CellErrorKind, std::string> parse_error_code(std::string_view text) {
  if (auto kind = error_kind_from_text(text)) return *kind;
  return std::unexpected(std::string(text));
}

CellValue CellValue::text(SharedStr s) noexcept {
  CellValue c;
  c.tag_ = ValueTag::Text;
  c.ptr_ = steal(std::move(s));
  return c;
}

CellValue CellValue::error(CellErrorKind kind, SharedStr message) noexcept {
  CellValue c;
  c.tag_ = ValueTag::Error;
  c.kind_ = kind;
  c.ptr_ = message.empty() ? nullptr : steal(std::move(message));
  return c;
}

CellValue CellValue::from_cell_array(CellArray array) {
  CellValue c;
  c.tag_ = ValueTag::Array;
  c.ptr_ = new ArrayRep{1, std::move(array)};
  return c;
}

CellValue CellValue::array(std::vector<CellValue> data, std::uint32_t cols) {
  auto a = CellArray::make(std::move(data), cols);
  if (!a) base::fault("CellArray::new: invalid shape: " + a.error().debug());
  return from_cell_array(std::move(*a));
}

CellValue CellValue::array_from_rows(std::vector<std::vector<CellValue>> rows) {
  std::uint32_t cols = rows.empty() ? 0 : static_cast<std::uint32_t>(rows.front().size());
  std::vector<CellValue> data;
  for (auto& r : rows)
    for (auto& v : r) data.push_back(std::move(v));
  if (data.empty()) return from_cell_array(CellArray());
  return array(std::move(data), cols);
}

CellValue CellValue::column_array(std::vector<CellValue> column) {
  if (column.empty()) return from_cell_array(CellArray());
  return array(std::move(column), 1);
}

void CellValue::retain() const noexcept {
  if (ptr_ == nullptr) return;
  if (tag_ == ValueTag::Text || tag_ == ValueTag::Error) {
    SharedStr::retain_raw(ptr_);
  } else if (tag_ == ValueTag::Array) {
    static_cast<ArrayRep*>(ptr_)->refs.fetch_add(1, std::memory_order_relaxed);
  }
}

void CellValue::release() noexcept {
  if (tag_ == ValueTag::Text || (tag_ == ValueTag::Error && ptr_ != nullptr)) {
    SharedStr::from_raw(ptr_);  // adopt, then drop
  } else if (tag_ == ValueTag::Array) {
    auto* rep = static_cast<ArrayRep*>(ptr_);
    if (rep->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete rep;
  }
  tag_ = ValueTag::Null;
}

CellValue& CellValue::operator=(const CellValue& o) noexcept {
  if (this != &o) {
    CellValue tmp(o);
    *this = std::move(tmp);
  }
  return *this;
}

CellValue& CellValue::operator=(CellValue&& o) noexcept {
  if (this != &o) {
    release();
    tag_ = o.tag_;
    kind_ = o.kind_;
    bool_ = o.bool_;
    num_ = o.num_;
    if (tag_ == ValueTag::Text || tag_ == ValueTag::Error || tag_ == ValueTag::Array) ptr_ = o.ptr_;
    o.tag_ = ValueTag::Null;
  }
  return *this;
}

std::string_view CellValue::text_view() const noexcept { return tag_ == ValueTag::Text ? lend(ptr_).view() : std::string_view(); }
const SharedStr& CellValue::text_shared() const noexcept { return tag_ == ValueTag::Text ? lend(ptr_) : kEmpty; }
std::string_view CellValue::error_message() const noexcept {
  return (tag_ == ValueTag::Error && ptr_ != nullptr) ? lend(ptr_).view() : std::string_view();
}
const CellArray& CellValue::as_array() const noexcept { return static_cast<ArrayRep*>(ptr_)->array; }

std::string CellArrayError::debug() const {
  if (kind == CellArrayErrorKind::ZeroCols) return "ZeroCols";
  return fmt::format("ShapeMismatch {{ data_len: {}, cols: {} }}", data_len, cols);
}

std::expected<CellArray, CellArrayError> CellArray::make(std::vector<CellValue> data, std::uint32_t cols) {
  if (cols == 0) {
    if (!data.empty()) return std::unexpected(CellArrayError{CellArrayErrorKind::ZeroCols, data.size(), 0});
    return CellArray();
  }
  if (data.size() % cols != 0) return std::unexpected(CellArrayError{CellArrayErrorKind::ShapeMismatch, data.size(), cols});
  return CellArray(std::move(data), cols);
}

CellArray CellArray::from_rows(std::vector<std::vector<CellValue>> rows) {
  std::uint32_t cols = rows.empty() ? 0 : static_cast<std::uint32_t>(rows.front().size());
  std::vector<CellValue> data;
  for (auto& r : rows)
    for (auto& v : r) data.push_back(std::move(v));
  if (data.empty()) return CellArray();
  auto a = make(std::move(data), cols);
  if (!a) base::fault("CellArray::from_rows: invalid shape: " + a.error().debug());
  return std::move(*a);
}

std::span<const CellValue> CellArray::row(std::uint32_t i) const {
  if (i >= rows()) base::fault(fmt::format("CellArray::row({}) but only {} rows", i, rows()));
  return std::span<const CellValue>(data_.data() + static_cast<std::size_t>(i) * cols_, cols_);
}

std::vector<CellValue> CellArray::col(std::uint32_t j) const {
  if (j >= cols_) base::fault(fmt::format("CellArray::col_iter({}) but only {} cols", j, cols_));
  std::vector<CellValue> out;
  out.reserve(rows());
  for (std::uint32_t r = 0; r < rows(); ++r) out.push_back(at(r, j));
  return out;
}

}  // namespace values
