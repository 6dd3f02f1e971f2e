// What changed in the document by routes other than the engine's own writes
// (remote updates, undo, redo): two deep observers turn the document's
// events into change records in one shared buffer; the engine's own writes
// run muted and never reach it.
//
//   auto mute = document::make_observer_mute();
//   auto buffer = std::make_shared<document::ChangeBuffer>();
//   auto subs = document::register_document_observers(storage, mute, buffer);
//   { auto w = document::transact_muted(*storage.doc, mute, crdt::Origin("user")); ... }  // unseen
//   doc.apply_update(remote);
//   document::ObservedChanges changes = document::take_observed_changes(*buffer);
#pragma once
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "values/cell_value.h"

namespace document {

struct WorkbookStorage;

// Non-zero while the engine writes; both observers then ignore everything.
using ObserverMute = std::shared_ptr<std::atomic<std::uint32_t>>;
ObserverMute make_observer_mute();

class MuteGuard {
 public:
  explicit MuteGuard(ObserverMute mute) : mute_(std::move(mute)) { mute_->fetch_add(1); }
  MuteGuard(MuteGuard&& o) noexcept : mute_(std::move(o.mute_)) {}
  MuteGuard& operator=(MuteGuard&&) = delete;
  ~MuteGuard() {
    if (mute_) mute_->fetch_sub(1);
  }

 private:
  ObserverMute mute_;
};

// A write transaction whose commit (where observers run) happens while the
// mute is still raised: the guard is built first and ends last.
class MutedTxn {
 public:
  MutedTxn(MuteGuard guard, crdt::Txn txn) : guard_(std::move(guard)), txn_(std::move(txn)) {}
  crdt::Txn& operator*() { return txn_; }
  crdt::Txn* operator->() { return &txn_; }

 private:
  MuteGuard guard_;
  crdt::Txn txn_;
};
std::expected<MutedTxn, crdt::Error> transact_muted(crdt::Doc& doc, const ObserverMute& mute, crdt::Origin origin = {});

struct CellChange {
  base::SheetId sheet_id;
  base::CellId cell_id;
  std::optional<values::CellValue> previous_value;
  bool removed = false;
};
struct CellKeyChange {
  base::SheetId sheet_id;
  base::CellId cell_id;
  bool removed = false;
};
struct KeyChange {
  base::SheetId sheet_id;          // nil for named ranges
  std::optional<std::string> key;  // absent when a list position named it
  bool removed = false;
};
struct TableChange {
  std::string name;
  bool removed = false;
};

struct ObservedChanges {
  std::vector<CellChange> cells;
  std::vector<CellKeyChange> properties;
  std::vector<KeyChange> row_heights;
  std::vector<KeyChange> col_widths;
  std::vector<KeyChange> merges;
  std::vector<KeyChange> hidden_rows;
  std::vector<KeyChange> hidden_cols;
  std::vector<KeyChange> comments;
  std::vector<KeyChange> filters;
  std::vector<KeyChange> grouping;
  std::vector<KeyChange> sparklines;
  std::vector<KeyChange> conditional_format;
  std::vector<KeyChange> floating_objects;
  std::vector<KeyChange> pivot_tables;
  std::vector<TableChange> tables;
  std::vector<KeyChange> meta;
  std::vector<KeyChange> row_formats;
  std::vector<KeyChange> col_formats;
  std::vector<KeyChange> sorting;
  std::vector<KeyChange> named_ranges;
  std::vector<base::SheetId> sheets_added;
  std::vector<base::SheetId> sheets_removed;
  std::vector<base::SheetId> order_changed;  // rows or columns of these sheets
  bool sheet_order_changed = false;          // the workbook's "sheetOrder"
  // Keys of "cellGrid" ("<rowIdHex>:<colIdHex>") and of "cellPos" (cell ids)
  // that changed; a key of none: the whole map was set.
  std::vector<KeyChange> cell_grid;
  std::vector<KeyChange> cell_pos;
  // Something in "workbookSettings" (or the entry itself) changed.
  bool workbook_settings = false;
  // Something in "theme" (or the entry itself) changed.
  bool theme = false;
  // Something in "custom_cell_styles" (or the entry itself) changed.
  bool custom_cell_styles = false;

  bool empty() const;
};

// The shared buffer. A fault while it is held poisons it: every later use
// faults with "observer lock poisoned".
class ChangeBuffer {
 public:
  template <class F>
  void with(F&& f) {
    std::lock_guard lock(mutex_);
    check_poison();
    try {
      f(changes_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }
  ObservedChanges take();

 private:
  void check_poison() const;
  std::mutex mutex_;
  bool poisoned_ = false;
  ObservedChanges changes_;
};
using SharedChangeBuffer = std::shared_ptr<ChangeBuffer>;

ObservedChanges take_observed_changes(ChangeBuffer& buffer);

// The translations, callable on their own (the registrations call them).
void on_sheets_change(const ObserverMute& mute, ChangeBuffer& buffer, const crdt::Origin& origin,
                      const std::vector<crdt::Event>& events);
void on_workbook_change(const ObserverMute& mute, ChangeBuffer& buffer, const crdt::Origin& origin,
                        const std::vector<crdt::Event>& events);

struct DocumentObservers {
  crdt::Subscription sheets;
  crdt::Subscription workbook;
};
// Registers both observers and empties the buffer.
DocumentObservers register_document_observers(WorkbookStorage& storage, ObserverMute mute, SharedChangeBuffer buffer);

}  // namespace document
