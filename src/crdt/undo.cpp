// The undo manager: steps of (insertions, deletions) clock ranges captured at
// commit; undo deletes a step's live insertions and re-inserts copies of its
// deleted items, in one transaction whose origin is the manager.
#include <algorithm>
#include <atomic>
#include <chrono>

#include "base/fault.h"
#include "crdt/internal/store.h"

namespace crdt {

using internal::DeleteRange;
using internal::DocImpl;
using internal::Item;
using internal::Kind;
using internal::kNone;

namespace {

struct StackItem {
  std::vector<DeleteRange> insertions;
  std::vector<DeleteRange> deletions;
  std::vector<ClientId> deletion_clients;  // first-deletion order: the order of redoing
  bool undone = false;  // back on the undo stack through a redo
};

bool in_ranges(const std::vector<DeleteRange>& ds, ClientId client, Clock clock) {
  auto pos = std::upper_bound(ds.begin(), ds.end(), std::pair{client, clock}, [](const auto& id, const DeleteRange& r) {
    return id.first != r.client ? id.first < r.client : id.second < r.clock;
  });
  if (pos == ds.begin()) return false;
  --pos;
  return pos->client == client && clock < pos->clock + pos->len;
}

void merge_into(std::vector<DeleteRange>& into, const std::vector<DeleteRange>& more) {
  into.insert(into.end(), more.begin(), more.end());
  internal::sort_and_merge(into);
}

std::uint64_t steady_ms() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

std::atomic<std::uint64_t> next_manager_serial{1};

}  // namespace

struct UndoManager::State {
  DocImpl* d;
  std::vector<std::uint32_t> scope;
  std::vector<Origin> tracked;
  bool track_none = true;  // until an origin is added
  Origin self;
  std::uint64_t timeout;
  std::function<std::uint64_t()> now;
  std::vector<StackItem> undo_stack, redo_stack;
  bool undoing = false, redoing = false;
  std::uint64_t last_change = 0;
  Subscription hook;

  bool tracks(const Origin& o) const {
    if (o == self) return true;
    if (!o.present()) return track_none;
    return std::find(tracked.begin(), tracked.end(), o) != tracked.end();
  }
  bool scope_has(std::uint32_t branch) const { return std::find(scope.begin(), scope.end(), branch) != scope.end(); }
  // The item lies somewhere below a scope type.
  bool in_scope(std::uint32_t i) const {
    const Item& it = d->items[i];
    if (it.kind == Kind::GC) return false;
    for (std::uint32_t b = it.parent; b != kNone; b = d->parent_branch(b))
      if (scope_has(b)) return true;
    return false;
  }
  bool scope_changed() const {
    for (const auto& [branch, keys] : d->changed_in_order())
      for (std::uint32_t b = branch; b != kNone; b = d->parent_branch(b))
        if (scope_has(b)) return true;
    return false;
  }
  void keep_item(std::uint32_t i, bool keep) {
    while (i != kNone) {
      Item& it = d->items[i];
      if (it.kind == Kind::GC || ((it.flags & internal::kKeep) != 0) == keep) return;
      if (keep) {
        it.flags |= internal::kKeep;
      } else {
        it.flags &= static_cast<std::uint8_t>(~internal::kKeep);
      }
      i = d->branches[it.parent].item;
    }
  }
  // The structs overlapping a range, without splitting.
  std::vector<std::uint32_t> structs_in(const DeleteRange& r) const {
    std::vector<std::uint32_t> out;
    auto c = d->clients.find(r.client);
    if (c == d->clients.end() || r.clock >= c->second.state) return out;
    const internal::ClientList& l = c->second;
    for (std::size_t p = d->find_pos(l, r.clock); p < l.items.size() && l.starts[p] < r.clock + r.len; ++p)
      out.push_back(l.items[p]);
    return out;
  }
  // The structs of a range, split to its bounds (inside the open transaction).
  std::vector<std::uint32_t> split_structs(const DeleteRange& r) {
    auto c = d->clients.find(r.client);
    if (c == d->clients.end() || r.clock >= c->second.state || r.len == 0) return {};
    const Clock end = std::min(r.clock + r.len, c->second.state);
    d->clean_start(Id{r.client, r.clock});
    d->clean_end(Id{r.client, end - 1});
    return structs_in(DeleteRange{r.client, r.clock, end - r.clock});
  }
  void clear_stack(std::vector<StackItem>& stack) {
    for (const StackItem& s : stack)
      for (const DeleteRange& r : s.deletions)
        for (std::uint32_t i : structs_in(r))
          if (in_scope(i)) keep_item(i, false);
    stack.clear();
  }
  bool deleted_by_stacks(const Item& it) const {
    for (const auto* stack : {&undo_stack, &redo_stack})
      for (const StackItem& s : *stack)
        if (in_ranges(s.deletions, it.id.client, it.id.clock)) return true;
    return false;
  }

  void after_transaction(internal::TxnState& t) {
    if (!tracks(t.origin) || !scope_changed()) return;
    auto& stack = undoing ? redo_stack : undo_stack;
    if (!undoing && !redoing) {
      clear_stack(redo_stack);
    }
    std::vector<DeleteRange> insertions;
    for (const auto& [client, l] : d->clients) {
      auto b = t.before.find(client);
      const Clock before = b == t.before.end() ? 0 : b->second;
      if (l.state > before) insertions.push_back({client, before, l.state - before});
    }
    internal::sort_and_merge(insertions);
    const std::uint64_t time = now ? now() : steady_ms();
    // An undo leaves the remembered time alone, so an edit may still join the
    // step below the undone one; but never a step that was undone and came
    // back by a redo: then the time counts as reset.
    if (!undoing && !redoing && last_change > 0 && (time < last_change || time - last_change < timeout) &&
        !stack.empty() && !stack.back().undone) {
      StackItem& top = stack.back();
      merge_into(top.deletions, t.deletes);
      merge_into(top.insertions, insertions);
      for (ClientId c : t.delete_clients)
        if (std::find(top.deletion_clients.begin(), top.deletion_clients.end(), c) == top.deletion_clients.end())
          top.deletion_clients.push_back(c);
    } else {
      stack.push_back(StackItem{std::move(insertions), t.deletes, t.delete_clients, redoing});
    }
    if (!undoing && !redoing) last_change = time;
    for (const DeleteRange& r : t.deletes)
      for (std::uint32_t i : structs_in(r))
        if (in_scope(i)) keep_item(i, true);
  }

  // The item that holds id's redone copy (following copies of copies), split there.
  std::uint32_t follow_redone(std::uint32_t i) {
    Id next = d->items[i].id;
    for (;;) {
      const std::uint32_t item = d->find(next);
      const Clock diff = next.clock - d->items[item].id.clock;
      auto r = d->redone.find(item);
      if (d->items[item].kind == Kind::GC || r == d->redone.end())
        return diff > 0 ? d->clean_start(Id{next.client, next.clock}) : item;
      next = Id{r->second.client, r->second.clock + diff};
    }
  }
  std::uint32_t redone_start(std::uint32_t i) { return d->clean_start(d->redone.at(i)); }
  std::uint32_t owner_of(std::uint32_t i) const {
    const Item& it = d->items[i];
    return it.kind == Kind::GC ? kNone - 1 : d->branches[it.parent].item;
  }
  // The nearest neighbour (from n on, in direction) that, following its
  // redone copies, lies in the live parent.
  std::uint32_t neighbour_in(std::uint32_t n, std::uint32_t parent_item, bool to_left) {
    while (n != kNone) {
      std::uint32_t trace = n;
      while (trace != kNone && owner_of(trace) != parent_item)
        trace = d->redone.contains(trace) ? redone_start(trace) : kNone;
      if (trace != kNone) return trace;
      n = to_left ? d->items[n].left : d->items[n].right;
    }
    return kNone;
  }

  std::uint32_t redo_item(std::uint32_t i, const boost::unordered_flat_set<std::uint32_t>& to_redo,
                          const std::vector<DeleteRange>& insertions) {
    if (d->redone.contains(i)) return redone_start(i);
    const Item src = d->items[i];
    if (src.kind == Kind::GC || src.kind == Kind::Deleted || src.kind == Kind::Doc) return kNone;
    std::uint32_t parent_item = d->branches[src.parent].item;
    if (parent_item != kNone && d->items[parent_item].deleted()) {
      if (!d->redone.contains(parent_item) &&
          (!to_redo.contains(parent_item) || redo_item(parent_item, to_redo, insertions) == kNone))
        return kNone;
      while (d->redone.contains(parent_item)) parent_item = redone_start(parent_item);
    }
    const std::uint32_t parent = parent_item == kNone ? src.parent : d->items[parent_item].content;
    std::uint32_t left = kNone, right = kNone;
    std::uint32_t key = kNone;
    if (src.key == kNone) {
      left = neighbour_in(src.left, parent_item, true);
      right = neighbour_in(i, parent_item, false);
    } else {
      const std::string name(d->keys[src.key]);
      if (src.right != kNone) {
        // Overwritten: step over what undo itself put or removed there; a
        // foreign value still standing wins.
        left = i;
        while (left != kNone && d->items[left].right != kNone) {
          const std::uint32_t r = d->items[left].right;
          const Item& ri = d->items[r];
          if (!(d->redone.contains(r) || in_ranges(insertions, ri.id.client, ri.id.clock) || deleted_by_stacks(ri)))
            break;
          left = r;
          while (d->redone.contains(left)) left = redone_start(left);
        }
        if (left != kNone && d->items[left].right != kNone) return kNone;
      }
      // In a redone parent the old chain is elsewhere: a left from it would
      // put the copy into the old parent on every peer.
      if (src.right == kNone || parent != src.parent) left = d->chain_last(parent, name);
      key = d->key_id(parent, name);
    }
    std::uint32_t copy;
    switch (src.kind) {
      case Kind::Any: {
        const auto off = static_cast<std::uint32_t>(d->anys.size());
        for (std::uint32_t k = 0; k < src.len; ++k) d->anys.push_back(Any(d->anys[src.content + k]));
        copy = d->new_item(Kind::Any, src.len, off);
        break;
      }
      case Kind::Json: {
        const auto off = static_cast<std::uint32_t>(d->jsons.size());
        for (std::uint32_t k = 0; k < src.len; ++k) d->jsons.push_back(std::string(d->jsons[src.content + k]));
        copy = d->new_item(Kind::Json, src.len, off);
        break;
      }
      case Kind::String: {
        const auto off = static_cast<std::uint32_t>(d->text.size());
        d->text += std::u16string(d->text, src.content, src.len);
        copy = d->new_item(Kind::String, src.len, off);
        break;
      }
      case Kind::Type: {
        const internal::Branch& b = d->branches[src.content];
        const std::uint32_t nb = d->new_branch(b.kind, b.type_ref, std::string(b.name));
        copy = d->new_item(Kind::Type, 1, nb);
        d->branches[nb].item = copy;
        break;
      }
      default: copy = d->new_item(src.kind, src.len, src.content); break;
    }
    d->integrate_local(copy, parent, key, left, right);
    if (key == kNone) d->branches[parent].marker = kNone;
    d->redone[i] = d->items[copy].id;
    keep_item(copy, true);
    return copy;
  }

  std::expected<bool, Error> pop(bool undo) {
    if (d->txn) return std::unexpected(Error{ErrorKind::Busy, "a write transaction is already open"});
    auto& stack = undo ? undo_stack : redo_stack;
    d->begin(self, true);
    (undo ? undoing : redoing) = true;
    bool changed = false;
    while (!stack.empty() && !changed) {
      StackItem step = std::move(stack.back());
      stack.pop_back();
      std::vector<std::uint32_t> to_delete;
      for (const DeleteRange& r : step.insertions) {
        for (std::uint32_t i : split_structs(r)) {
          if (d->items[i].kind == Kind::GC) continue;
          if (d->redone.contains(i)) i = follow_redone(i);
          if (!d->items[i].deleted() && in_scope(i)) to_delete.push_back(i);
        }
      }
      std::vector<std::uint32_t> redo_order;
      boost::unordered_flat_set<std::uint32_t> to_redo;
      std::vector<DeleteRange> deletions;
      for (ClientId c : step.deletion_clients)
        for (const DeleteRange& r : step.deletions)
          if (r.client == c) deletions.push_back(r);
      for (const DeleteRange& r : deletions) {
        for (std::uint32_t i : split_structs(r)) {
          const Item& it = d->items[i];
          if (in_scope(i) && !in_ranges(step.insertions, it.id.client, it.id.clock) && to_redo.insert(i).second)
            redo_order.push_back(i);
        }
      }
      for (std::uint32_t i : redo_order) changed = redo_item(i, to_redo, step.insertions) != kNone || changed;
      for (auto it = to_delete.rbegin(); it != to_delete.rend(); ++it) {
        d->delete_item(*it);
        changed = true;
      }
    }
    d->commit();
    undoing = redoing = false;
    return changed;
  }
};

UndoManager::UndoManager(Doc& doc, std::vector<TypeRef> scope, UndoOptions options)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.d = doc.impl_.get();
  for (const TypeRef& t : scope) {
    ZUV_ASSERT(t.doc_ == s.d, "an undo scope type of another document");
    s.scope.push_back(t.branch_index());
  }
  s.self = Origin::undo_manager(next_manager_serial++);
  s.timeout = options.capture_timeout;
  s.now = std::move(options.now);
  const std::uint64_t id = s.d->next_callback++;
  s.d->txn_hooks->emplace(id, [&s](internal::TxnState& t) { s.after_transaction(t); });
  std::weak_ptr<DocImpl::TxnHooks> weak = s.d->txn_hooks;
  s.hook = Subscription([weak, id] {
    if (auto hooks = weak.lock()) hooks->erase(id);
  });
}

UndoManager::~UndoManager() = default;

void UndoManager::add_to_scope(TypeRef type) {
  ZUV_ASSERT(type.doc_ == state_->d, "an undo scope type of another document");
  if (!state_->scope_has(type.branch_index())) state_->scope.push_back(type.branch_index());
}
void UndoManager::add_tracked_origin(Origin origin) {
  state_->track_none = false;
  state_->tracked.push_back(std::move(origin));
}
void UndoManager::remove_tracked_origin(const Origin& origin) { std::erase(state_->tracked, origin); }
void UndoManager::set_clock(std::function<std::uint64_t()> now) { state_->now = std::move(now); }
void UndoManager::reset() { state_->last_change = 0; }
std::expected<bool, Error> UndoManager::undo() { return state_->pop(true); }
std::expected<bool, Error> UndoManager::redo() { return state_->pop(false); }
std::size_t UndoManager::undo_depth() const { return state_->undo_stack.size(); }
std::size_t UndoManager::redo_depth() const { return state_->redo_stack.size(); }
void UndoManager::clear() {
  state_->clear_stack(state_->undo_stack);
  state_->clear_stack(state_->redo_stack);
}
const Origin& UndoManager::origin() const { return state_->self; }

}  // namespace crdt
