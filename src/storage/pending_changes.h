// The pending change set: the last edit's recalculation, recorded by the edit
// and taken by the viewport encoder when the edit replies.
//
//   storage::set_pending_recalc(engine, recalc);
//   std::vector<std::uint8_t> patches = storage::encode_viewport_patches(engine);
#pragma once
#include <cstdint>
#include <vector>

#include "scheduler/recalc_result.h"
#include "storage/storage_engine.h"

namespace storage {

// Replaces the pending change set with a copy of `recalc`.
void set_pending_recalc(StorageEngine& engine, const scheduler::RecalcResult& recalc);

// Stand-in until viewports are registered (replaced by VP1b): takes the pending change set and
// answers the empty patch set (a zero count, two bytes), since no viewport
// can need redrawing.
std::vector<std::uint8_t> encode_viewport_patches(StorageEngine& engine);

}  // namespace storage
