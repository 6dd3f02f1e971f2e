// Dates and times entered as their parts: the serial is written as typed
// input and the cell shows it as a date or time unless it already does,
// both in one undo step.
//
//   auto done = storage::set_date_value(engine, sheet, row, col, 1900, 3, 1);   // 61, "M/d/yyyy"
#pragma once
#include <cstdint>
#include <expected>
#include <optional>

#include "base/id.h"
#include "storage/mutation_result.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace storage {

// The serial of a proleptic Gregorian date (1900-03-01 is 61; 60 is never
// given); none for a date that does not exist or a year outside
// -262143..262142.
std::optional<double> date_entry_serial(std::int32_t year, std::uint32_t month, std::uint32_t day);

// An invalid date is refused with InvalidInput and nothing is written.
std::expected<MutationResult, values::ComputeError> set_date_value(StorageEngine& engine, base::SheetId sheet,
                                                                   std::uint32_t row, std::uint32_t col,
                                                                   std::int32_t year, std::uint32_t month,
                                                                   std::uint32_t day);
// Hours may pass 24 (a time on a later day).
std::expected<MutationResult, values::ComputeError> set_time_value(StorageEngine& engine, base::SheetId sheet,
                                                                   std::uint32_t row, std::uint32_t col,
                                                                   std::uint32_t hours, std::uint32_t minutes,
                                                                   std::uint32_t seconds);

}  // namespace storage
