#include "mirror/dense_column.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirror {

const char kDenseColumnKind = 0;
const char kRowMaskKind = 0;

namespace {
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

void set_bit(BooleanRowMask& mask, std::size_t i, bool on) {
  const std::uint64_t bit = std::uint64_t{1} << (i % 64);
  if (on) mask.words[i / 64] |= bit;
  else mask.words[i / 64] &= ~bit;
}
}  // namespace

std::shared_ptr<BooleanRowMask> new_row_mask(std::size_t slots, std::uint64_t version) {
  auto mask = std::make_shared<BooleanRowMask>();
  mask->version = version;
  mask->bit_length = static_cast<std::uint32_t>(slots);
  mask->words.assign((slots + 63) / 64, 0);
  return mask;
}

DenseColumnPair build_dense_records(std::span<const values::CellValue> stored, std::uint64_t version) {
  auto column = std::make_shared<DenseNumericColumn>();
  column->version = version;
  column->values.assign(stored.size(), kNoNumber);
  std::shared_ptr<BooleanRowMask> mask;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const values::CellValue& v = stored[i];
    switch (v.tag()) {
      case values::ValueTag::Number:
        // NaN marks "no number": a stored NaN could not be told apart.
        if (std::isnan(v.as_number())) return {};
        column->values[i] = v.as_number();
        break;
      case values::ValueTag::Boolean:
        column->values[i] = v.as_boolean() ? 1.0 : 0.0;
        if (!mask) mask = new_row_mask(stored.size(), version);
        set_bit(*mask, i, true);
        break;
      case values::ValueTag::Error:
        column->errors.emplace_back(static_cast<std::uint32_t>(i), v.error_kind());
        break;
      case values::ValueTag::Null:
        break;
      case values::ValueTag::Text:
      case values::ValueTag::Array:
        // Counting reads a non-number as empty: a text must not look so.
        return {};
    }
  }
  return {std::move(column), std::move(mask)};
}

void SumCheckpoints::cut_before(std::size_t index) {
  std::lock_guard lock(mutex);
  const std::size_t kept = index < first ? 0 : (index - first) / kRows;
  if (states.size() > kept) states.resize(kept);
}

bool patch_dense_records(DenseNumericColumn& column, BooleanRowMask* mask, std::size_t slots, std::size_t row,
                         const values::CellValue& v) {
  if (column.base_row != 0 || row >= slots) return false;
  if (v.is_text() || v.is_array() || (v.is_number() && std::isnan(v.as_number()))) return false;
  if (v.is_boolean() && !mask) return false;
  // The column grew: new rows read as empty, as a rebuild would make them.
  if (column.values.size() < slots) column.values.resize(slots, kNoNumber);
  if (mask && mask->bit_length < slots) {
    mask->bit_length = static_cast<std::uint32_t>(slots);
    mask->words.resize((slots + 63) / 64, 0);
  }
  const auto at = static_cast<std::uint32_t>(row);
  auto e = std::lower_bound(column.errors.begin(), column.errors.end(), at,
                            [](const auto& x, std::uint32_t r) { return x.first < r; });
  const bool had_error = e != column.errors.end() && e->first == at;
  if (v.is_error()) {
    if (had_error) e->second = v.error_kind();
    else column.errors.insert(e, {at, v.error_kind()});
  } else if (had_error) {
    column.errors.erase(e);
  }
  if (column.checkpoints) column.checkpoints->cut_before(row);
  column.values[row] = v.is_number() ? v.as_number() : v.is_boolean() ? (v.as_boolean() ? 1.0 : 0.0) : kNoNumber;
  if (mask) set_bit(*mask, row, v.is_boolean());
  return true;
}

}  // namespace mirror
