// Undo over the workbook's two root maps, with a logical clock that decides
// what one undo step is, and the engine's document observers.
//
//   auto undo = storage::create_undo_manager(storage);
//   undo->clock->group = true;     // inside a group, changes merge into one step
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "crdt/doc.h"
#include "document/observers.h"
#include "document/workbook_document.h"

namespace storage {

// Outside a group every reading moves past the capture timeout, so each
// tracked transaction is a step of its own; inside a group readings stay
// within it and merge.
struct UndoClock {
  static constexpr std::uint64_t kCaptureTimeout = 1'000'000;
  std::atomic<std::uint64_t> counter{0};
  bool group = false;
  std::uint64_t now() { return counter.fetch_add(group ? 1 : 2 * kCaptureTimeout) + (group ? 1 : 2 * kCaptureTimeout); }
};

struct UndoState {
  document::SharedChangeBuffer change_log;
  document::ObserverMute mute;
  document::DocumentObservers observers;
  std::shared_ptr<crdt::UndoManager> undo_manager;
  std::shared_ptr<UndoClock> clock;
  std::uint32_t group_depth = 0;
};

// Host undo groups, nested: the outermost opening starts a fresh step and
// every tracked transaction until its closing merges into it.
void begin_undo_group(UndoState& u);
void end_undo_group(UndoState& u);

// An edit written in several transactions, kept as one undo step (inside a
// host group it simply joins the group's step).
class OneUndoStep {
 public:
  explicit OneUndoStep(UndoState* u) : u_(u) {
    if (u_) begin_undo_group(*u_);
  }
  ~OneUndoStep() {
    if (u_) end_undo_group(*u_);
  }
  OneUndoStep(const OneUndoStep&) = delete;
  OneUndoStep& operator=(const OneUndoStep&) = delete;

 private:
  UndoState* u_;
};

// Tracks the origins "user" and "structure"; the change log starts empty.
std::unique_ptr<UndoState> create_undo_manager(document::WorkbookStorage& storage);

}  // namespace storage
