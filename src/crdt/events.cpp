// Deep observers: one event per changed type of a committing transaction,
// read before garbage collection so that removed values are still there.
#include <algorithm>

#include "base/fault.h"
#include "crdt/internal/store.h"

namespace crdt::internal {

bool DocImpl::added_in_txn(const Item& it) const {
  auto b = txn->before.find(it.id.client);
  return it.id.clock >= (b == txn->before.end() ? 0 : b->second);
}

bool DocImpl::deleted_in_txn(const Item& it) const {
  // The delete set is sorted and merged by the time events are built.
  const auto& ds = txn->deletes;
  auto pos = std::upper_bound(ds.begin(), ds.end(), it.id, [](const PackedId& id, const DeleteRange& r) {
    return id.client != r.client ? id.client < r.client : id.clock < r.clock;
  });
  if (pos == ds.begin()) return false;
  --pos;
  return pos->client == it.id.client && it.id.clock < pos->clock + pos->len;
}

std::uint32_t DocImpl::parent_branch(std::uint32_t branch) const {
  const std::uint32_t item = branches[branch].item;
  return item == kNone ? kNone : items[item].parent;
}

std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> DocImpl::changed_in_order() const {
  std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> out;
  boost::unordered_flat_map<std::uint32_t, std::size_t> slot;
  boost::unordered_flat_set<std::pair<std::uint32_t, std::uint32_t>> seen;
  for (std::size_t k = 0; k < txn->changed.size(); ++k) {
    const auto entry = txn->changed[k];
    const auto [branch, key] = entry;
    if (!seen.insert(entry).second) continue;
    const Branch& b = branches[branch];
    if (b.item != kNone && (items[b.item].deleted() || added_in_txn(items[b.item]))) continue;
    auto [it, fresh] = slot.try_emplace(branch, out.size());
    if (fresh) out.push_back({branch, {}});
    out[it->second].second.push_back(key);
  }
  return out;
}

std::vector<PathStep> DocImpl::path_to(std::uint32_t from, std::uint32_t to) const {
  std::vector<PathStep> path;
  for (std::uint32_t b = to; b != from && b != kNone;) {
    const Item& owner = items[branches[b].item];
    if (owner.key != kNone) {
      path.emplace_back(std::string(keys[owner.key]));
    } else {
      std::size_t index = 0;
      for (std::uint32_t c = branches[owner.parent].start; c != kNone && c != branches[b].item; c = items[c].right)
        if (!items[c].deleted() && items[c].countable()) index += items[c].len;
      path.emplace_back(index);
    }
    b = owner.parent;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

Event DocImpl::make_event(std::uint32_t branch, const std::vector<std::uint32_t>& changed) const {
  Event ev;
  ev.target = TypeRef(const_cast<DocImpl*>(this), branch);
  const Branch& br = branches[branch];
  auto last_value = [&](std::uint32_t i) { return read_item(i, items[i].len - 1); };
  bool list = false;
  for (std::uint32_t key : changed) {
    if (key == kNone) {
      list = true;
      continue;
    }
    const std::uint32_t* chain = br.map.find(key_ref(key));
    if (!chain) continue;
    const std::uint32_t item = *chain;
    const Item& it = items[item];
    std::optional<KeyChange> change;
    if (added_in_txn(it)) {
      std::uint32_t prev = it.left;
      while (prev != kNone && added_in_txn(items[prev])) prev = items[prev].left;
      const bool prev_gone = prev != kNone && deleted_in_txn(items[prev]);
      if (deleted_in_txn(it)) {
        if (prev_gone) change = KeyChange{Change::Removed, last_value(prev), {}};
      } else if (prev_gone) {
        change = KeyChange{Change::Updated, last_value(prev), last_value(item)};
      } else {
        change = KeyChange{Change::Inserted, {}, last_value(item)};
      }
    } else if (deleted_in_txn(it)) {
      change = KeyChange{Change::Removed, last_value(item), {}};
    }
    if (change) ev.keys.emplace_back(keys[key], std::move(*change));
  }
  ev.list_changed = list;
  ev.delta_ = std::make_shared<std::optional<std::vector<DeltaOp>>>();
  return ev;
}

std::vector<DeltaOp> DocImpl::list_delta(std::uint32_t branch) const {
  ZUV_ASSERT(txn.has_value(), "an event's delta read after its observer call");
  const Branch& br = branches[branch];
  std::vector<DeltaOp> delta;
  auto op = [&](DeltaOp::Op kind) -> DeltaOp& {
    if (delta.empty() || delta.back().op != kind) delta.push_back(DeltaOp{kind, 0, {}, {}});
    return delta.back();
  };
  for (std::uint32_t n = br.start; n != kNone; n = items[n].right) {
    const Item& it = items[n];
    if (it.deleted()) {
      if (deleted_in_txn(it) && !added_in_txn(it)) op(DeltaOp::Op::Delete).len += it.len;
    } else if (!it.countable()) {
      continue;
    } else if (added_in_txn(it)) {
      DeltaOp& d = op(DeltaOp::Op::Insert);
      d.len += it.len;
      if (it.kind == Kind::String) {
        d.text += to_utf8(std::u16string_view(text).substr(it.content, it.len));
      } else {
        for (std::uint32_t k = 0; k < it.len; ++k) d.values.push_back(read_item(n, k));
      }
    } else {
      op(DeltaOp::Op::Retain).len += it.len;
    }
  }
  if (!delta.empty() && delta.back().op == DeltaOp::Op::Retain) delta.pop_back();
  return delta;
}

void DocImpl::fire_deep_events() {
  auto observers = deep_observers;  // a callback may unsubscribe
  boost::unordered_flat_set<std::uint32_t> watched;
  for (const auto& [id, e] : *observers) watched.insert(e.branch);
  // Each changed type's event, built once, goes to every watched ancestor.
  boost::unordered_flat_map<std::uint32_t, std::vector<Event>> per_type;
  for (const auto& [branch, keys_changed] : changed_in_order()) {
    std::optional<Event> ev;
    for (std::uint32_t b = branch; b != kNone; b = parent_branch(b)) {
      if (!watched.contains(b)) continue;
      if (!ev) ev = make_event(branch, keys_changed);
      Event copy = *ev;
      copy.path = path_to(b, branch);
      per_type[b].push_back(std::move(copy));
    }
  }
  if (per_type.empty()) return;
  for (auto& [b, events] : per_type)
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) { return x.path.size() < y.path.size(); });
  const Origin origin = txn->origin;
  for (auto& [id, e] : DeepObservers(*observers)) {
    if (!observers->contains(id)) continue;
    auto it = per_type.find(e.branch);
    if (it != per_type.end()) e.callback(origin, it->second);
  }
}

}  // namespace crdt::internal

namespace crdt {

const std::vector<DeltaOp>& Event::delta() const {
  static const std::vector<DeltaOp> none;
  if (!list_changed || !delta_) return none;
  if (!delta_->has_value()) *delta_ = target.doc_->list_delta(target.branch_index());
  return **delta_;
}

Subscription Doc::observe_deep(TypeRef type, DeepObserver callback) {
  ZUV_ASSERT(type.doc_ == impl_.get(), "observing a type of another document");
  const std::uint64_t id = impl_->next_callback++;
  impl_->deep_observers->emplace(id, internal::DocImpl::DeepEntry{type.branch_index(), std::move(callback)});
  std::weak_ptr<internal::DocImpl::DeepObservers> weak = impl_->deep_observers;
  return Subscription([weak, id] {
    if (auto list = weak.lock()) list->erase(id);
  });
}

}  // namespace crdt
