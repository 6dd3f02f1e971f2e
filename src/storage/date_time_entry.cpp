#include "storage/date_time_entry.h"

#include <array>
#include <string>

#include "document/format_layers.h"
#include "formats/detection.h"
#include "storage/cell_editing.h"
#include "storage/formatting.h"
#include "storage/formula_conversion.h"
#include "storage/mutation_executor.h"
#include "storage/table_format.h"
#include "storage/undo_state.h"
#include "values/dates.h"
#include "values/number_display.h"

namespace storage {
namespace {

using values::ComputeError;

constexpr std::string_view kDefaultDateFormat = "M/d/yyyy";
constexpr std::string_view kDefaultTimeFormat = "h:mm:ss AM/PM";

enum class EntryKind { Date, Time };

// The number format code the cell is shown in now; none without a cell.
std::optional<std::string> shown_number_format(const StorageEngine& engine, base::SheetId sheet, std::uint32_t row,
                                               std::uint32_t col) {
  auto cell = resolve_cell_id_at(engine, sheet, row, col);
  if (!cell) return std::nullopt;
  auto table = resolve_table_format_at_cell(engine, sheet, row, col);
  return document::get_resolved_format(engine.storage, sheet, base::id_hex(*cell), row, col,
                                       table ? &*table : nullptr, engine.grid(sheet))
      .number_format;
}

bool keeps_format(EntryKind kind, const std::optional<std::string>& code) {
  if (!code) return false;
  if (kind == EntryKind::Time && !code->empty()) {
    const std::string plain = formats::strip_format_literals(*code);
    if (formats::has_time_tokens(plain) && !formats::has_date_tokens(plain)) return true;
  }
  return formats::is_date_time_format(*code);
}

std::expected<MutationResult, ComputeError> write_serial(StorageEngine& engine, base::SheetId sheet,
                                                         std::uint32_t row, std::uint32_t col, double serial,
                                                         EntryKind kind) {
  if (!engine.grid(sheet)) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  const bool keep = keeps_format(kind, shown_number_format(engine, sheet, row, col));
  // The value and its format are one edit: one undo step.
  OneUndoStep step(engine.undo.get());
  std::vector<PositionedCellInput> entry{{sheet, row, col, values::plain_number_text(serial)}};
  auto written = plain_result(execute_mutation(engine, SetCellsByPosition{std::move(entry), false}));
  if (!written) return std::unexpected(std::move(written.error()));
  if (!keep) {
    model::CellFormat patch;
    patch.number_format = std::string(kind == EntryKind::Date ? kDefaultDateFormat : kDefaultTimeFormat);
    const std::array<CellRect, 1> ranges{CellRect{row, col, row, col}};
    auto mute = mute_observers(engine);
    auto formatted = set_format_for_ranges(engine, sheet, ranges, patch);
    if (!formatted) return std::unexpected(std::move(formatted.error()));
  }
  // The recalculation stays pending for the next reply that carries patches.
  return MutationResult{};
}

}  // namespace

std::optional<double> date_entry_serial(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  if (year < -262143 || year > 262142 || month < 1 || month > 12 || day < 1 ||
      day > values::days_in_month(year, month))
    return std::nullopt;
  const std::int64_t n = values::days_from_civil(year, month, day) - values::days_from_civil(1899, 12, 31);
  // The fictitious 29 February 1900 shifts every later day by one.
  const std::int64_t first_march_1900 = values::days_from_civil(1900, 3, 1) - values::days_from_civil(1899, 12, 31);
  return static_cast<double>(n >= first_march_1900 ? n + 1 : n);
}

std::expected<MutationResult, ComputeError> set_date_value(StorageEngine& engine, base::SheetId sheet,
                                                           std::uint32_t row, std::uint32_t col, std::int32_t year,
                                                           std::uint32_t month, std::uint32_t day) {
  auto serial = date_entry_serial(year, month, day);
  if (!serial)
    return std::unexpected(ComputeError::invalid_input("Invalid date: " + std::to_string(year) + "-" +
                                                       std::to_string(month) + "-" + std::to_string(day)));
  return write_serial(engine, sheet, row, col, *serial, EntryKind::Date);
}

std::expected<MutationResult, ComputeError> set_time_value(StorageEngine& engine, base::SheetId sheet,
                                                           std::uint32_t row, std::uint32_t col, std::uint32_t hours,
                                                           std::uint32_t minutes, std::uint32_t seconds) {
  const double serial = (static_cast<double>(hours) * 3600.0 + static_cast<double>(minutes) * 60.0 +
                         static_cast<double>(seconds)) /
                        86400.0;
  return write_serial(engine, sheet, row, col, serial, EntryKind::Time);
}

}  // namespace storage
