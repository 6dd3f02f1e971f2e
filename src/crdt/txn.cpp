// Transactions: open, commit (GC, struct merging, update callbacks).
#include <algorithm>

#include "base/fault.h"
#include "crdt/internal/store.h"

namespace crdt::internal {

TxnState& DocImpl::open_txn() {
  ZUV_ASSERT(txn.has_value(), "no open transaction");
  return *txn;
}

void DocImpl::begin(Origin origin, bool local) {
  ZUV_ASSERT(!txn.has_value(), "a write transaction is already open");
  txn.emplace();
  txn->origin = std::move(origin);
  txn->local = local;
  for (const auto& [c, l] : clients) txn->before.emplace(c, l.state);
  txn->local_before = state(client);
}

void sort_and_merge(std::vector<DeleteRange>& ds) {
  std::sort(ds.begin(), ds.end(), [](const DeleteRange& a, const DeleteRange& b) {
    return a.client != b.client ? a.client < b.client : a.clock < b.clock;
  });
  std::size_t w = 0;
  for (std::size_t r = 0; r < ds.size(); ++r) {
    if (w > 0 && ds[w - 1].client == ds[r].client && ds[w - 1].clock + ds[w - 1].len >= ds[r].clock) {
      const Clock end = std::max(ds[w - 1].clock + ds[w - 1].len, ds[r].clock + ds[r].len);
      ds[w - 1].len = end - ds[w - 1].clock;
    } else {
      ds[w++] = ds[r];
    }
  }
  ds.resize(w);
}

void DocImpl::gc_item(std::uint32_t first, bool first_parent_gcd) {
  std::vector<std::pair<std::uint32_t, bool>> work{{first, first_parent_gcd}};
  while (!work.empty()) {
    auto [i, parent_gcd] = work.back();
    work.pop_back();
    Item& it = items[i];
    if (it.kind == Kind::GC) continue;
    if (it.kind == Kind::Type) {
      Branch& b = branches[it.content];
      for (std::uint32_t c = b.start; c != kNone; c = items[c].right) work.push_back({c, true});
      b.map.for_each([&](KeyRef, std::uint32_t last) {
        for (std::uint32_t c = last; c != kNone; c = items[c].left) work.push_back({c, true});
      });
      b.start = b.last = b.marker = kNone;
      b.map.clear();
      b.length = 0;
    }
    Item& x = items[i];
    if (parent_gcd) {
      x.kind = Kind::GC;
      x.parent = x.key = kNone;
      x.left = x.right = kNone;
      x.flags = kDeleted;
    } else {
      x.kind = Kind::Deleted;
      x.content = 0;
    }
  }
}

bool DocImpl::mergeable(std::uint32_t ai, std::uint32_t bi) const {
  const Item& a = items[ai];
  const Item& b = items[bi];
  if (a.kind != b.kind || a.id.client != b.id.client || a.id.clock + a.len != b.id.clock) return false;
  if (a.kind == Kind::GC) return true;
  if (a.kind != Kind::Deleted && a.kind != Kind::Json && a.kind != Kind::String && a.kind != Kind::Any) return false;
  if (a.right != bi || a.parent != b.parent || a.key != b.key) return false;
  if (!redone.empty() && (redone.contains(ai) || redone.contains(bi))) return false;
  if (!b.has_origin() || b.origin != a.last_id()) return false;
  if (a.has_right_origin() != b.has_right_origin() || (a.has_right_origin() && a.right_origin != b.right_origin))
    return false;
  return a.deleted() == b.deleted();
}

namespace {
// Appends pool[off, off+n) copies when two runs are not adjacent in their pool.
template <class Pool>
std::uint32_t join_runs(Pool& pool, std::uint32_t a, std::uint32_t an, std::uint32_t b, std::uint32_t bn) {
  if (a + an == b) return a;
  const auto off = static_cast<std::uint32_t>(pool.size());
  for (std::uint32_t k = 0; k < an; ++k) pool.push_back(pool[a + k]);
  for (std::uint32_t k = 0; k < bn; ++k) pool.push_back(pool[b + k]);
  return off;
}
}  // namespace

std::size_t DocImpl::merge_lefts(ClientList& l, std::size_t pos) {
  std::size_t i = pos;
  while (i > 0) {
    const std::uint32_t ai = l.items[i - 1];
    const std::uint32_t bi = l.items[i];
    Item& a = items[ai];
    const Item b = items[bi];
    if (!mergeable(ai, bi)) break;
    switch (a.kind) {
      case Kind::Any: a.content = join_runs(anys, a.content, a.len, b.content, b.len); break;
      case Kind::Json: a.content = join_runs(jsons, a.content, a.len, b.content, b.len); break;
      case Kind::String: a.content = join_runs(text, a.content, a.len, b.content, b.len); break;
      default: break;
    }
    a.len += b.len;
    if (a.kind != Kind::GC) {
      a.right = b.right;
      if (b.right != kNone) items[b.right].left = ai;
      if (b.flags & kKeep) a.flags |= kKeep;
      Branch& br = branches[a.parent];
      if (a.key != kNone) {
        std::uint32_t* last = br.map.find(key_ref(a.key));
        if (last && *last == bi) *last = ai;
      } else {
        if (br.last == bi) br.last = ai;
        if (br.marker == bi) br.marker = kNone;
      }
    }
    items[bi].len = 0;
    items[bi].kind = Kind::GC;
    --i;
  }
  const std::size_t merged = pos - i;
  if (merged > 0) {
    l.items.erase(l.items.begin() + static_cast<std::ptrdiff_t>(i) + 1, l.items.begin() + static_cast<std::ptrdiff_t>(pos) + 1);
    l.starts.erase(l.starts.begin() + static_cast<std::ptrdiff_t>(i) + 1, l.starts.begin() + static_cast<std::ptrdiff_t>(pos) + 1);
  }
  return merged;
}

void DocImpl::commit() {
  TxnState& t = open_txn();
  for (const DeleteRange& r : t.deletes)
    if (std::find(t.delete_clients.begin(), t.delete_clients.end(), r.client) == t.delete_clients.end())
      t.delete_clients.push_back(r.client);
  sort_and_merge(t.deletes);
  for (const DeleteRange& r : t.deletes) note_deleted(r.client, r.clock, r.len);
  for (const DeleteRange& r : t.gc_added) note_deleted(r.client, r.clock, r.len);
  if (!deep_observers->empty()) fire_deep_events();
  if (!txn_hooks->empty()) {
    auto hooks = txn_hooks;
    for (auto& [id, hook] : TxnHooks(*hooks)) hook(t);
  }
  if (gc) {
    for (const DeleteRange& r : t.deletes) {
      ClientList& l = clients[r.client];
      for (std::size_t p = find_pos(l, r.clock); p < l.items.size() && l.starts[p] < r.clock + r.len; ++p) {
        const Item& it = items[l.items[p]];
        if (it.kind != Kind::GC && it.deleted() && !(it.flags & kKeep)) gc_item(l.items[p], false);
      }
    }
  }
  // Merge where structs changed, right to left; the runs decide later bytes.
  for (auto r = t.deletes.rbegin(); r != t.deletes.rend(); ++r) {
    ClientList& l = clients[r->client];
    auto si = static_cast<std::ptrdiff_t>(std::min(l.items.size() - 1, 1 + find_pos(l, r->clock + r->len - 1)));
    while (si > 0 && l.starts[static_cast<std::size_t>(si)] >= r->clock)
      si -= 1 + static_cast<std::ptrdiff_t>(merge_lefts(l, static_cast<std::size_t>(si)));
  }
  for (auto& [c, l] : clients) {
    auto b = t.before.find(c);
    const Clock before = b == t.before.end() ? 0 : b->second;
    if (before == l.state) continue;
    const auto first = static_cast<std::ptrdiff_t>(std::max<std::size_t>(find_pos(l, before), 1));
    // Appended runs are passed over whole: their items have no origin.
    auto run = c == client ? t.appended.rbegin() : t.appended.rend();
    for (auto i = static_cast<std::ptrdiff_t>(l.items.size()) - 1; i >= first;) {
      const Clock at = l.starts[static_cast<std::size_t>(i)];
      while (run != t.appended.rend() && run->first > at) ++run;
      if (run != t.appended.rend() && at < run->second) {
        i = static_cast<std::ptrdiff_t>(find_pos(l, run->first)) - 1;
        continue;
      }
      i -= 1 + static_cast<std::ptrdiff_t>(merge_lefts(l, static_cast<std::size_t>(i)));
    }
  }
  for (auto p = t.merge_points.rbegin(); p != t.merge_points.rend(); ++p) {
    ClientList& l = clients[p->client];
    const std::size_t pos = find_pos(l, p->clock);
    if (pos + 1 < l.items.size() && merge_lefts(l, pos + 1) > 1) continue;
    if (pos > 0) merge_lefts(l, pos);
  }
  bool changed = !t.deletes.empty();
  for (const auto& [c, l] : clients) {
    auto b = t.before.find(c);
    if (l.state != (b == t.before.end() ? 0 : b->second)) changed = true;
  }
  TxnState done = std::move(*txn);
  txn.reset();
  if (changed && !update_callbacks->empty()) {
    const std::string update = encode(done.before, &done.deletes);
    auto callbacks = update_callbacks;  // a callback may unsubscribe
    for (auto& [id, cb] : UpdateCallbacks(*callbacks)) cb(update, done.origin);
  }
}

}  // namespace crdt::internal
