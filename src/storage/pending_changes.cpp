#include "storage/pending_changes.h"

namespace storage {

void set_pending_recalc(StorageEngine& engine, const scheduler::RecalcResult& recalc) {
  engine.pending_recalc = recalc;
}

std::vector<std::uint8_t> encode_viewport_patches(StorageEngine& engine) {
  engine.pending_recalc.reset();
  return {0, 0};
}

}  // namespace storage
