#include "storage/undo_state.h"

namespace storage {

void begin_undo_group(UndoState& u) {
  // Only the outermost group starts a step; inner ones only count.
  if (u.group_depth == 0) {
    u.undo_manager->reset();
    u.clock->group = true;
  }
  ++u.group_depth;
}

void end_undo_group(UndoState& u) {
  if (u.group_depth == 0) return;
  if (--u.group_depth == 0) {
    u.clock->group = false;
    u.undo_manager->reset();
  }
}

std::unique_ptr<UndoState> create_undo_manager(document::WorkbookStorage& storage) {
  auto u = std::make_unique<UndoState>();
  u->change_log = std::make_shared<document::ChangeBuffer>();
  u->mute = document::make_observer_mute();
  u->observers = document::register_document_observers(storage, u->mute, u->change_log);
  u->clock = std::make_shared<UndoClock>();
  crdt::UndoOptions options;
  options.capture_timeout = UndoClock::kCaptureTimeout;
  options.now = [clock = u->clock] { return clock->now(); };
  u->undo_manager = std::make_shared<crdt::UndoManager>(*storage.doc, std::vector<crdt::TypeRef>{storage.sheets}, options);
  u->undo_manager->add_tracked_origin(crdt::Origin("user"));
  u->undo_manager->add_tracked_origin(crdt::Origin("structure"));
  u->undo_manager->add_to_scope(storage.workbook);
  (void)document::take_observed_changes(*u->change_log);
  return u;
}

}  // namespace storage
