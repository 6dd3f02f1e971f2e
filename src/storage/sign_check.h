// The sign check: the non-zero numbers of a rectangle whose sign disagrees
// with most of their nearest numeric neighbours along a column, a row or
// both. Reads only; visits the positions that can hold a value (bound cells,
// merge-covered positions, spilled elements), never every position of a
// large rectangle.
#pragma once
#include <optional>
#include <string_view>

#include "base/id.h"
#include "model/search_options.h"
#include "storage/range_walk.h"
#include "storage/storage_engine.h"

namespace storage {

// Never fails: an unknown sheet or an empty rectangle checks nothing, an
// unknown axis text or a window of 0 finds no neighbours.
model::SignCheckResult sign_check(StorageEngine& engine, base::SheetId sheet, const WalkRect& rect,
                                  const model::SignCheckOptions& options);

// The check over an A1 range text of the sheet (a sheet name in it is
// ignored), or over its used range without one; a text that does not parse
// or a sheet without cells gives the empty result.
model::SignCheckResult sign_check_a1(StorageEngine& engine, base::SheetId sheet,
                                     const std::optional<std::string>& range_a1,
                                     const model::SignCheckOptions& options);

}  // namespace storage
