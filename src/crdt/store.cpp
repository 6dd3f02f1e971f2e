// The item store: lookup by ID, splitting, and YATA integration.
#include <algorithm>

#include "base/fault.h"
#include "base/id.h"
#include "base/unicode.h"
#include "crdt/internal/codec.h"
#include "crdt/internal/store.h"

namespace crdt::internal {

std::size_t StrHash::operator()(std::string_view s) const noexcept {
  // FNV-1a, then a multiplicative mix: keys are short.
  std::uint64_t h = 1469598103934665603ULL;
  for (char c : s) h = (h ^ static_cast<std::uint8_t>(c)) * 1099511628211ULL;
  return static_cast<std::size_t>(h * 0x9e3779b97f4a7c15ULL);
}

Clock DocImpl::state(ClientId c) const {
  auto it = clients.find(c);
  return it == clients.end() ? 0 : it->second.state;
}

std::size_t DocImpl::find_pos(const ClientList& l, Clock clock) const {
  // Interpolated first guess: in one client's dense run it is usually exact.
  const std::size_t n = l.starts.size();
  ZUV_ASSERT(n > 0 && clock < l.state, "clock beyond the client's state");
  std::size_t guess = static_cast<std::size_t>(static_cast<std::uint64_t>(clock) * n / l.state);
  if (guess >= n) guess = n - 1;
  if (l.starts[guess] <= clock && (guess + 1 == n || l.starts[guess + 1] > clock)) return guess;
  auto it = std::upper_bound(l.starts.begin(), l.starts.end(), clock);
  return static_cast<std::size_t>(it - l.starts.begin()) - 1;
}

std::uint32_t DocImpl::find(Id id) const {
  auto it = clients.find(id.client);
  if (it == clients.end() || id.clock >= it->second.state) return kNone;
  return it->second.items[find_pos(it->second, id.clock)];
}

void DocImpl::append_struct(std::uint32_t i) {
  const Item& it = items[i];
  if (!append_list || append_client != it.id.client || append_clients_size != clients.size()) {
    append_list = &clients[it.id.client];
    append_client = it.id.client;
    append_clients_size = clients.size();
  }
  ClientList& l = *append_list;
  ZUV_ASSERT(it.id.clock == l.state, "struct appended with a gap");
  l.items.push_back(i);
  l.starts.push_back(it.id.clock);
  l.state = it.id.clock + it.len;
}

std::uint32_t DocImpl::split(std::uint32_t i, std::uint32_t k) {
  ZUV_ASSERT(k > 0 && k < items[i].len, "split outside the item");
  Item right = items[i];
  Item& left = items[i];
  right.id.clock += k;
  right.len = left.len - k;
  left.len = k;
  right.origin = Id{left.id.client, left.id.clock + k - 1};
  right.flags |= kHasOrigin;
  switch (right.kind) {
    case Kind::Any:
    case Kind::Json:
      right.content += k;
      break;
    case Kind::String: {
      right.content += k;
      char16_t& a = text[left.content + k - 1];
      char16_t& b = text[right.content];
      if (a >= 0xd800 && a <= 0xdbff && b >= 0xdc00 && b <= 0xdfff) a = b = u'\ufffd';
      break;
    }
    default:
      break;
  }
  const auto r = static_cast<std::uint32_t>(items.size());
  if (!redone.empty()) {
    if (auto it = redone.find(i); it != redone.end()) redone[r] = Id{it->second.client, it->second.clock + k};
  }
  right.left = i;
  items.push_back(right);
  Item& l = items[i];
  if (l.right != kNone) items[l.right].left = r;
  l.right = r;
  if (l.parent != kNone) {
    Branch& b = branches[l.parent];
    if (l.key == kNone) {
      if (b.last == i) b.last = r;
    } else if (items[r].right == kNone) {
      set_chain_last(l.parent, l.key, r);
    }
  }
  ClientList& cl = clients[l.id.client];
  const std::size_t pos = find_pos(cl, l.id.clock);
  cl.items.insert(cl.items.begin() + static_cast<std::ptrdiff_t>(pos) + 1, r);
  cl.starts.insert(cl.starts.begin() + static_cast<std::ptrdiff_t>(pos) + 1, items[r].id.clock);
  if (txn) txn->merge_points.push_back(items[r].id);
  return r;
}

std::uint32_t DocImpl::clean_start(Id id) {
  std::uint32_t i = find(id);
  ZUV_ASSERT(i != kNone, "unknown id");
  if (items[i].kind != Kind::GC && items[i].id.clock < id.clock) i = split(i, id.clock - items[i].id.clock);
  return i;
}

std::uint32_t DocImpl::clean_end(Id id) {
  std::uint32_t i = find(id);
  ZUV_ASSERT(i != kNone, "unknown id");
  const Item& it = items[i];
  if (it.kind != Kind::GC && id.clock != it.id.clock + it.len - 1) split(i, id.clock - it.id.clock + 1);
  return i;
}

std::uint32_t DocImpl::key_id(std::uint32_t branch, std::string_view key) {
  const KeyProbe probe(key);
  const std::uint32_t last = chain_last(branch, probe);
  return last != kNone ? items[last].key : new_key(probe);
}

std::uint32_t DocImpl::new_key(KeyProbe key) {
  keys.emplace_back(key.text);
  key_hashes.push_back(key.hash);
  return static_cast<std::uint32_t>(keys.size() - 1);
}

std::uint32_t DocImpl::chain_last(std::uint32_t branch, KeyProbe key) const {
  const std::uint32_t* last = branches[branch].map.find(key);
  return last ? *last : kNone;
}

void DocImpl::set_chain_last(std::uint32_t branch, std::uint32_t key, std::uint32_t item) {
  branches[branch].map.insert_or_assign(key_ref(key), item);
}

std::uint32_t key_hash(std::string_view s) noexcept {
  std::uint64_t h = 1469598103934665603ULL;
  for (char c : s) h = (h ^ static_cast<std::uint8_t>(c)) * 1099511628211ULL;
  return static_cast<std::uint32_t>((h * 0x9e3779b97f4a7c15ULL) >> 32);
}

std::uint32_t DocImpl::new_branch(TypeKind kind, std::uint8_t type_ref, std::string name) {
  const auto b = static_cast<std::uint32_t>(branches.size());
  Branch& br = branches.emplace_back();
  br.map = KeyMap(&keys);
  br.kind = kind;
  br.type_ref = type_ref;
  br.name = std::move(name);
  return b;
}

std::uint32_t DocImpl::root(std::string_view name, TypeKind kind) {
  auto it = roots.find(name);
  if (it != roots.end()) {
    Branch& b = branches[it->second];
    if (b.kind == TypeKind::Undefined && kind != TypeKind::Undefined) {
      b.kind = kind;
      b.type_ref = static_cast<std::uint8_t>(kind);
    }
    return it->second;
  }
  const std::uint32_t b = new_branch(kind, static_cast<std::uint8_t>(kind), std::string(name));
  branches[b].root = true;
  roots.emplace(std::string(name), b);
  return b;
}

std::uint32_t DocImpl::new_item(Kind kind, std::uint32_t len, std::uint32_t content) {
  const auto i = static_cast<std::uint32_t>(items.size());
  Item& it = items.emplace_back();
  it.kind = kind;
  it.len = len;
  it.content = content;
  return i;
}

void DocImpl::add_changed(std::uint32_t branch, std::uint32_t key) {
  if (!txn || branch == kNone) return;
  // Types this transaction made report nothing; most writes land in them.
  if (const std::uint32_t owner = branches[branch].item; owner != kNone) {
    const Item& o = items[owner];
    if (o.id.client == client && o.id.clock >= txn->local_before) return;
  }
  txn->changed.emplace_back(branch, key);
}

boost::unordered_flat_map<std::uint32_t, boost::unordered_flat_set<std::uint32_t>> DocImpl::changed_keys() const {
  boost::unordered_flat_map<std::uint32_t, boost::unordered_flat_set<std::uint32_t>> out;
  if (!txn) return out;
  for (std::size_t k = 0; k < txn->changed.size(); ++k) {
    const auto [branch, key] = txn->changed[k];
    const Branch& b = branches[branch];
    if (b.item != kNone) {
      // Types created in this transaction, and deleted ones, report nothing.
      const Item& owner = items[b.item];
      auto before = txn->before.find(owner.id.client);
      if (owner.deleted() || before == txn->before.end() || owner.id.clock >= before->second) continue;
    }
    out[branch].insert(key);
  }
  return out;
}

bool DocImpl::item_deleted_or_parent_deleted(std::uint32_t branch) const {
  const std::uint32_t owner = branches[branch].item;
  return owner != kNone && items[owner].deleted();
}

namespace {
bool same_origin(const Item& a, const Item& b) {
  if (a.has_origin() != b.has_origin()) return false;
  return !a.has_origin() || a.origin == b.origin;
}
bool same_right_origin(const Item& a, const Item& b) {
  if (a.has_right_origin() != b.has_right_origin()) return false;
  return !a.has_right_origin() || a.right_origin == b.right_origin;
}
}  // namespace

void DocImpl::integrate(std::uint32_t i) {
  Item& self = items[i];
  const std::uint32_t parent = self.parent;
  const std::uint32_t key = self.key;
  std::uint32_t left = self.left;
  const std::uint32_t right = self.right;
  Branch& br = branches[parent];
  const bool conflict = (left == kNone && (right == kNone || items[right].left != kNone)) ||
                        (left != kNone && items[left].right != right);
  // Without a left, a keyed item starts a new chain (one probe claims it) or
  // scans an existing one from its start.
  std::uint32_t first = kNone;
  bool claimed = false;
  if (left == kNone && key != kNone) {
    auto [last, fresh] = br.map.try_emplace(key_ref(key), i);
    claimed = fresh;
    if (!fresh) {
      first = *last;
      while (items[first].left != kNone) first = items[first].left;
    }
  }
  if (conflict) {
    std::uint32_t o = left != kNone ? items[left].right : (key != kNone ? first : br.start);
    boost::unordered_flat_set<std::uint32_t> before_origin;
    boost::unordered_flat_set<std::uint32_t> conflicting;
    while (o != kNone && o != right) {
      before_origin.insert(o);
      conflicting.insert(o);
      const Item& oi = items[o];
      const Item& me = items[i];
      if (same_origin(oi, me)) {
        if (oi.id.client < me.id.client) {
          left = o;
          conflicting.clear();
        } else if (same_right_origin(oi, me)) {
          break;
        }
      } else {
        const std::uint32_t oo = oi.has_origin() ? find(oi.origin) : kNone;
        if (oo != kNone && before_origin.contains(oo)) {
          if (!conflicting.contains(oo)) {
            left = o;
            conflicting.clear();
          }
        } else {
          break;
        }
      }
      o = items[o].right;
    }
  }
  std::uint32_t new_right;
  if (left != kNone) {
    new_right = items[left].right;
    items[left].right = i;
  } else if (key != kNone) {
    // The scan may have moved left; without a left the chain start is unchanged.
    new_right = first;
  } else {
    new_right = br.start;
    br.start = i;
  }
  items[i].left = left;
  items[i].right = new_right;
  if (new_right != kNone) {
    items[new_right].left = i;
  } else if (key != kNone) {
    if (!claimed) set_chain_last(parent, key, i);
    if (left != kNone) delete_item(left);
  } else {
    branches[parent].last = i;
  }
  Item& me = items[i];
  if (key == kNone && me.countable() && !me.deleted()) branches[parent].length += me.len;
  // Local list edits fix the marker themselves; a remote item may land anywhere.
  if (key == kNone && !(txn && txn->local)) branches[parent].marker = kNone;
  append_struct(i);
  add_changed(parent, key);
  if (item_deleted_or_parent_deleted(parent) || (key != kNone && new_right != kNone)) delete_item(i);
}

void DocImpl::delete_item(std::uint32_t first) {
  std::vector<std::uint32_t> work{first};
  while (!work.empty()) {
    const std::uint32_t i = work.back();
    work.pop_back();
    Item& it = items[i];
    if (it.deleted() || it.kind == Kind::GC) continue;
    if (it.parent != kNone && it.key == kNone && it.countable()) {
      branches[it.parent].length -= it.len;
      branches[it.parent].marker = kNone;
    }
    it.flags |= kDeleted;
    if (txn) txn->deletes.push_back({it.id.client, it.id.clock, it.len});
    add_changed(it.parent, it.key);
    if (it.kind == Kind::Type) {
      const std::uint32_t b = it.content;
      for (std::uint32_t c = branches[b].start; c != kNone; c = items[c].right) {
        if (!items[c].deleted()) {
          work.push_back(c);
        } else if (txn) {
          txn->merge_points.push_back(items[c].id);
        }
      }
      branches[b].map.for_each([&](KeyRef, std::uint32_t last) {
        if (!items[last].deleted()) {
          work.push_back(last);
        } else if (txn) {
          txn->merge_points.push_back(items[last].id);
        }
      });
    }
  }
}

// ---- Local edits ----

std::uint32_t DocImpl::insert_after(std::uint32_t parent, std::uint32_t left, std::uint32_t key, Input value,
                                    bool new_keys) {
  ZUV_ASSERT(!std::holds_alternative<IdTextRun>(value.value), "an identity run is a list insertion's only value");
  const std::uint32_t right = left != kNone ? items[left].right : (key != kNone ? kNone : branches[parent].start);
  std::uint32_t i;
  std::optional<std::uint32_t> fill;
  if (auto* any = std::get_if<Any>(&value.value)) {
    if (any->is<Bytes>()) {
      Encoder e;
      const Bytes& b = any->as<Bytes>();
      e.var_uint(b.size());
      e.buf.append(reinterpret_cast<const char*>(b.data()), b.size());
      raws.push_back(std::move(e.buf));
      i = new_item(Kind::Binary, 1, static_cast<std::uint32_t>(raws.size() - 1));
    } else {
      anys.push_back(std::move(*any));
      i = new_item(Kind::Any, 1, static_cast<std::uint32_t>(anys.size() - 1));
    }
  } else {
    TypeKind kind = std::holds_alternative<PrelimMap>(value.value)     ? TypeKind::Map
                    : std::holds_alternative<PrelimArray>(value.value) ? TypeKind::Array
                                                                       : TypeKind::Text;
    const std::uint32_t b = new_branch(kind, static_cast<std::uint8_t>(kind), {});
    i = new_item(Kind::Type, 1, b);
    branches[b].item = i;
    fill = b;
  }
  integrate_local(i, parent, key, left, right);
  if (fill) fill_type(*fill, std::move(value), new_keys);
  return i;
}

bool DocImpl::made_in_txn(std::uint32_t branch) const {
  const std::uint32_t owner = branches[branch].item;
  if (!txn || owner == kNone) return false;
  const Item& o = items[owner];
  return o.id.client == client && o.id.clock >= txn->local_before;
}

std::uint32_t DocImpl::append_entry(std::uint32_t parent, KeyProbe key, Kind kind, std::uint32_t content) {
  const std::uint32_t k = new_key(key);
  const std::uint32_t i = new_item(kind, 1, content);
  ClientList& l = list(client);
  Item& it = items[i];
  it.id = Id{client, l.state};
  it.parent = parent;
  it.key = k;
  const bool fresh = branches[parent].map.try_emplace(key_ref(k), i).second;
  ZUV_ASSERT(fresh, "a bulk key the map held before");
  auto& runs = txn->appended;
  if (!runs.empty() && runs.back().second == l.state) {
    ++runs.back().second;
  } else {
    runs.emplace_back(l.state, l.state + 1);
  }
  l.items.push_back(i);
  l.starts.push_back(l.state);
  ++l.state;
  if (item_deleted_or_parent_deleted(parent)) delete_item(i);
  return i;
}

std::uint32_t DocImpl::bulk_set(std::uint32_t parent, KeyProbe key, Input value) {
  Any* any = std::get_if<Any>(&value.value);
  if (!made_in_txn(parent) || (any && any->is<Bytes>())) return insert_after(parent, kNone, new_key(key), std::move(value), true);
  if (any) {
    anys.push_back(std::move(*any));
    return append_entry(parent, key, Kind::Any, static_cast<std::uint32_t>(anys.size() - 1));
  }
  auto* prelim = std::get_if<PrelimMap>(&value.value);
  if (!prelim) return insert_after(parent, kNone, new_key(key), std::move(value), true);
  const std::uint32_t b = new_branch(TypeKind::Map, static_cast<std::uint8_t>(TypeKind::Map), {});
  const std::uint32_t i = append_entry(parent, key, Kind::Type, b);
  branches[b].item = i;
  for (auto& [k, v] : prelim->entries) bulk_set(b, KeyProbe(k), std::move(v));
  return i;
}

void DocImpl::integrate_local(std::uint32_t i, std::uint32_t parent, std::uint32_t key, std::uint32_t left,
                              std::uint32_t right) {
  // Origins record what this editor saw around the new item.
  Item& it = items[i];
  it.id = Id{client, state(client)};
  it.parent = parent;
  it.key = key;
  it.left = left;
  it.right = right;
  if (left != kNone) {
    it.origin = items[left].last_id();
    it.flags |= kHasOrigin;
  }
  if (right != kNone) {
    it.right_origin = items[right].id;
    it.flags |= kHasRightOrigin;
  }
  integrate(i);
}

void DocImpl::fill_type(std::uint32_t b, Input value, bool new_keys) {
  if (auto* m = std::get_if<PrelimMap>(&value.value)) {
    for (auto& [k, v] : m->entries) {
      const KeyProbe probe(k);
      if (new_keys) {
        insert_after(b, kNone, new_key(probe), std::move(v));
        continue;
      }
      const std::uint32_t last = chain_last(b, probe);
      insert_after(b, last, last != kNone ? items[last].key : new_key(probe), std::move(v));
    }
  } else if (auto* a = std::get_if<PrelimArray>(&value.value)) {
    insert_list_after(b, kNone, std::move(a->values));
  } else if (auto* t = std::get_if<PrelimText>(&value.value)) {
    if (!t->text.empty()) {
      const auto off = static_cast<std::uint32_t>(text.size());
      text += to_utf16(t->text);
      const std::uint32_t i = new_item(Kind::String, static_cast<std::uint32_t>(text.size()) - off, off);
      integrate_local(i, b, kNone, kNone, branches[b].start);
    }
  }
}

void DocImpl::insert_list_after(std::uint32_t parent, std::uint32_t left, std::vector<Input> values) {
  const std::uint32_t right = left != kNone ? items[left].right : branches[parent].start;
  if (values.size() == 1) {
    if (const auto* run = std::get_if<IdTextRun>(&values[0].value)) {
      if (run->count == 0) return;
      integrate_local(new_item(Kind::Any, run->count, anys.push_id_run(run->first, run->count)), parent, kNone, left,
                      right);
      return;
    }
  }
  std::size_t i = 0;
  while (i < values.size()) {
    Any* first = std::get_if<Any>(&values[i].value);
    std::uint32_t item;
    if (first && !first->is<Bytes>()) {
      // A run of plain values becomes one item.
      const auto off = static_cast<std::uint32_t>(anys.size());
      while (i < values.size()) {
        Any* a = std::get_if<Any>(&values[i].value);
        if (!a || a->is<Bytes>()) break;
        anys.push_back(std::move(*a));
        ++i;
      }
      const auto n = static_cast<std::uint32_t>(anys.size()) - off;
      item = new_item(Kind::Any, n, anys.fold_id_run(off).value_or(off));
      integrate_local(item, parent, kNone, left, right);
    } else {
      // Right neighbour is fixed for the whole insertion.
      item = insert_after(parent, left, kNone, std::move(values[i]));
      ++i;
    }
    left = item;
  }
}

std::pair<std::uint32_t, std::uint32_t> DocImpl::find_unit(std::uint32_t parent, std::size_t index,
                                                           bool remember) const {
  const Branch& br = branches[parent];
  if (index >= br.length) return {kNone, 0};
  auto live = [&](std::uint32_t n) { return !items[n].deleted() && items[n].countable(); };
  std::uint32_t n = br.start;
  std::size_t at = 0;  // live units before n
  if (br.marker != kNone && index + index >= br.marker_index) {
    n = br.marker;
    at = br.marker_index;
    // Walk back to a live item at or before the target.
    while (at > index) {
      n = items[n].left;
      if (live(n)) at -= items[n].len;
    }
  }
  for (;; n = items[n].right) {
    ZUV_ASSERT(n != kNone, "list shorter than its length");
    if (!live(n)) continue;
    if (index < at + items[n].len) break;
    at += items[n].len;
  }
  if (remember) {
    Branch& b = const_cast<Branch&>(br);
    b.marker = n;
    b.marker_index = static_cast<std::uint32_t>(at);
  }
  return {n, static_cast<std::uint32_t>(index - at)};
}

void DocImpl::note_insert(std::uint32_t parent, std::size_t index, std::size_t n) {
  Branch& br = branches[parent];
  if (br.marker != kNone && index <= br.marker_index) br.marker_index += static_cast<std::uint32_t>(n);
}

std::uint32_t DocImpl::list_position(std::uint32_t parent, std::size_t index, bool is_text) {
  std::uint32_t left = kNone;
  if (index > 0) {
    auto [n, off] = find_unit(parent, index - 1, true);
    ZUV_ASSERT(n != kNone, "list position beyond the length");
    if (off + 1 < items[n].len) split(n, off + 1);
    left = n;
  }
  if (!is_text) return left;
  // New text goes after trailing tombstones and null formats.
  for (std::uint32_t n = left != kNone ? items[left].right : branches[parent].start; n != kNone; n = items[n].right) {
    const Item& it = items[n];
    const bool null_format = it.kind == Kind::Format && !it.deleted() && raws[it.content].ends_with("\x04null");
    if (!it.deleted() && !null_format) break;
    left = n;
  }
  return left;
}

void DocImpl::list_delete(std::uint32_t parent, std::size_t index, std::size_t count) {
  if (count == 0) return;
  auto [n, off] = find_unit(parent, index, true);
  if (n == kNone) return;
  if (off > 0) n = split(n, off);
  while (count > 0 && n != kNone) {
    const Item& it = items[n];
    if (!it.deleted() && it.countable()) {
      if (count < it.len) split(n, static_cast<std::uint32_t>(count));
      count -= items[n].len;
      delete_item(n);
    }
    n = items[n].right;
  }
  // The next live item now has index live units before it.
  while (n != kNone && (items[n].deleted() || !items[n].countable())) n = items[n].right;
  branches[parent].marker = n;
  branches[parent].marker_index = static_cast<std::uint32_t>(index);
}

// ---- Identity-text runs ----


bool IdRunFollower::next(const Any& v) {
  if (broken_ || !v.is<std::string>() || count_ == ~std::uint32_t{0}) return !(broken_ = true);
  const std::string& t = v.as<std::string>();
  if (count_ == 0) {
    auto id = t.size() == 32 ? base::parse_id_hex(t) : std::nullopt;
    // Only the canonical text is made again on reading.
    if (!id || base::id_hex(*id) != t) return !(broken_ = true);
    first_ = *id;
    expect_ = t;
  } else {
    // The last text plus one, counted on in place in the low half's digits.
    if (first_.lo + count_ == 0) return !(broken_ = true);
    for (std::size_t d = expect_.size(); d-- > 16;) {
      char& c = expect_[d];
      if (c == 'f') {
        c = '0';
        continue;
      }
      c = c == '9' ? 'a' : static_cast<char>(c + 1);
      break;
    }
    if (t != expect_) return !(broken_ = true);
  }
  ++count_;
  return true;
}

std::optional<std::uint32_t> AnyPool::fold_id_run(std::uint32_t off) {
  const std::size_t n = real_.size() - off;
  if (n < kShortestIdRun || n > kIdRunBase) return std::nullopt;
  IdRunFollower run;
  for (std::size_t k = 0; k < n; ++k)
    if (!run.next(real_[off + k])) return std::nullopt;
  real_.truncate(off);
  return push_id_run(run.first(), static_cast<std::uint32_t>(n));
}

std::uint32_t AnyPool::push_id_run(base::Id128 first, std::uint32_t n) {
  if (std::uint64_t{next_run_} + n > 0xffff'ffffull || first.lo > ~std::uint64_t{0} - n) {
    const auto off = static_cast<std::uint32_t>(real_.size());
    for (std::uint32_t k = 0; k < n; ++k) real_.push_back(Any(base::id_hex(base::Id128{first.hi, first.lo + k})));
    return off;
  }
  const std::uint32_t start = next_run_;
  runs_.push_back({start, n, first.hi, first.lo});
  next_run_ += n;
  return start;
}

Any AnyPool::run_text(std::uint32_t i) const {
  auto it = std::upper_bound(runs_.begin(), runs_.end(), i, [](std::uint32_t x, const IdRun& r) { return x < r.start; });
  ZUV_ASSERT(it != runs_.begin(), "identity run offset below every run");
  const IdRun& r = *std::prev(it);
  ZUV_ASSERT(i - r.start < r.len, "identity run offset past its run");
  return Any(base::id_hex(base::Id128{r.hi, r.lo + (i - r.start)}));
}

// ---- Reads ----

Any DocImpl::any_of(std::uint32_t i, std::uint32_t offset) const {
  const Item& it = items[i];
  switch (it.kind) {
    case Kind::Any: return anys[it.content + offset];
    case Kind::String: return Any(to_utf8(std::u16string_view(text).substr(it.content + offset, 1)));
    case Kind::Json: return Any(jsons[it.content + offset]);
    case Kind::Binary: {
      Decoder d(raws[it.content]);
      auto b = d.var_bytes();
      return Any(Bytes(b->begin(), b->end()));
    }
    case Kind::Embed: {
      Decoder d(raws[it.content]);
      return Any(std::string(*d.var_string()));
    }
    default: return Any(Undefined{});
  }
}

Out DocImpl::read_item(std::uint32_t i, std::uint32_t offset) const {
  const Item& it = items[i];
  if (it.kind == Kind::Type) return TypeRef(const_cast<DocImpl*>(this), it.content);
  return any_of(i, offset);
}

std::u16string to_utf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp = base::decode_utf8(s, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string to_utf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xd800 && cp <= 0xdbff && i + 1 < s.size() && s[i + 1] >= 0xdc00 && s[i + 1] <= 0xdfff) {
      cp = 0x10000 + ((cp - 0xd800) << 10) + (s[i + 1] - 0xdc00);
      ++i;
    } else if (cp >= 0xd800 && cp <= 0xdfff) {
      cp = 0xfffd;  // a lone surrogate, as the peer's encoder writes it
    }
    base::append_utf8(out, cp);
  }
  return out;
}

}  // namespace crdt::internal
