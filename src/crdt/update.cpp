// The v1 update: encoding diffs, decoding and checking a whole update before
// anything is integrated, applying it with pending structs and deletes.
#include <algorithm>
#include <tuple>
#include <fmt/format.h>

#include "base/fault.h"
#include "base/id.h"
#include "crdt/internal/codec.h"
#include "crdt/internal/store.h"

namespace crdt::internal {

StateVector DocImpl::state_vector() const {
  StateVector sv;
  for (const auto& [c, l] : clients)
    if (l.state > 0) sv[c] = l.state;
  return sv;
}

std::vector<DeleteRange> DocImpl::delete_set() const {
  std::vector<DeleteRange> ds;
  for (const auto& [c, ranges] : deleted)
    for (const auto& [from, to] : ranges) ds.push_back({c, from, to - from});
  return ds;
}

void DocImpl::note_deleted(ClientId c, Clock clock, Clock len) {
  if (len == 0) return;
  auto& ranges = deleted[c];
  Clock from = clock;
  Clock to = clock + len;
  auto it = ranges.upper_bound(from);
  if (it != ranges.begin() && std::prev(it)->second >= from) --it;  // joins a range that touches
  while (it != ranges.end() && it->first <= to) {
    from = std::min(from, it->first);
    to = std::max(to, it->second);
    it = ranges.erase(it);
  }
  ranges.emplace(from, to);
}

bool DocImpl::consistent() const {
  auto key = [](const DeleteRange& r) { return std::tuple(r.client, r.clock, r.len); };
  auto a = delete_set(), b = scan_delete_set();
  auto by = [&](const DeleteRange& x, const DeleteRange& y) { return key(x) < key(y); };
  std::sort(a.begin(), a.end(), by);
  std::sort(b.begin(), b.end(), by);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (key(a[i]) != key(b[i])) return false;
  for (std::size_t b = 0; b < branches.size(); ++b) {
    const Branch& br = branches[b];
    std::uint64_t live = 0;
    for (std::uint32_t n = br.start; n != kNone; n = items[n].right)
      if (!items[n].deleted() && items[n].countable()) live += items[n].len;
    if (live != br.length) return false;
  }
  return true;
}

std::vector<DeleteRange> DocImpl::scan_delete_set() const {
  std::vector<DeleteRange> ds;
  for (const auto& [c, l] : clients) {
    const std::size_t first = ds.size();
    for (std::uint32_t i : l.items) {
      const Item& it = items[i];
      if (!it.deleted() && it.kind != Kind::GC) continue;
      if (ds.size() > first && ds.back().clock + ds.back().len == it.id.clock) {
        ds.back().len += it.len;
      } else {
        ds.push_back({c, it.id.clock, it.len});
      }
    }
  }
  return ds;
}

namespace {
void write_delete_set(Encoder& e, std::vector<DeleteRange> ds) {
  std::stable_sort(ds.begin(), ds.end(), [](const DeleteRange& a, const DeleteRange& b) {
    return a.client != b.client ? a.client > b.client : a.clock < b.clock;
  });
  std::size_t n = 0;
  for (std::size_t i = 0; i < ds.size(); ++i)
    if (i == 0 || ds[i].client != ds[i - 1].client) ++n;
  e.var_uint(n);
  for (std::size_t i = 0; i < ds.size();) {
    std::size_t j = i;
    while (j < ds.size() && ds[j].client == ds[i].client) ++j;
    e.var_uint(ds[i].client);
    e.var_uint(j - i);
    for (std::size_t k = i; k < j; ++k) {
      e.var_uint(ds[k].clock);
      e.var_uint(ds[k].len);
    }
    i = j;
  }
}
}  // namespace

std::string DocImpl::encode(const StateVector& sv, const std::vector<DeleteRange>* ds) const {
  std::vector<std::pair<ClientId, Clock>> todo;
  for (const auto& [c, l] : clients) {
    auto it = sv.find(c);
    const Clock have = it == sv.end() ? 0 : it->second;
    if (l.state > have) todo.emplace_back(c, have);
  }
  std::sort(todo.begin(), todo.end(), [](auto& a, auto& b) { return a.first > b.first; });
  Encoder e;
  e.buf.reserve(64 + items.size() * 8);
  e.var_uint(todo.size());
  for (const auto& [c, from] : todo) {
    const ClientList& l = clients.find(c)->second;
    const std::size_t pos = find_pos(l, from);
    e.var_uint(l.items.size() - pos);
    e.var_uint(c);
    e.var_uint(from);
    for (std::size_t p = pos; p < l.items.size(); ++p) {
      const Item& it = items[l.items[p]];
      const std::uint32_t off = p == pos ? from - it.id.clock : 0;
      if (it.kind == Kind::GC) {
        e.u8(0);
        e.var_uint(it.len - off);
        continue;
      }
      const bool has_origin = off > 0 || it.has_origin();
      const Id origin = off > 0 ? Id{c, it.id.clock + off - 1} : Id(it.origin);
      std::uint8_t info = static_cast<std::uint8_t>(it.kind);
      if (has_origin) info |= 0x80;
      if (it.has_right_origin()) info |= 0x40;
      if (it.key != kNone) info |= 0x20;
      e.u8(info);
      if (has_origin) {
        e.var_uint(origin.client);
        e.var_uint(origin.clock);
      }
      if (it.has_right_origin()) {
        e.var_uint(it.right_origin.client);
        e.var_uint(it.right_origin.clock);
      }
      if (!has_origin && !it.has_right_origin()) {
        const Branch& b = branches[it.parent];
        if (b.root) {
          e.var_uint(1);
          e.var_string(b.name);
        } else {
          const Id pid = items[b.item].id;
          e.var_uint(0);
          e.var_uint(pid.client);
          e.var_uint(pid.clock);
        }
        if (it.key != kNone) e.var_string(keys[it.key]);
      }
      switch (it.kind) {
        case Kind::Deleted: e.var_uint(it.len - off); break;
        case Kind::Json:
          e.var_uint(it.len - off);
          for (std::uint32_t k = off; k < it.len; ++k) e.var_string(jsons[it.content + k]);
          break;
        case Kind::String:
          e.var_string(to_utf8(std::u16string_view(text).substr(it.content + off, it.len - off)));
          break;
        case Kind::Any:
          e.var_uint(it.len - off);
          for (std::uint32_t k = off; k < it.len; ++k) e.any(anys[it.content + k]);
          break;
        case Kind::Type: {
          const Branch& b = branches[it.content];
          e.var_uint(b.type_ref);
          if (b.type_ref == 3 || b.type_ref == 5) e.var_string(b.name);
          break;
        }
        default: e.bytes(raws[it.content]); break;
      }
    }
  }
  write_delete_set(e, ds ? *ds : delete_set());
  return std::move(e.buf);
}

// ---- Decoding ----
// Opaque kinds (binary, embed, format, doc) keep their payload bytes so that
// they go back out unchanged.

namespace {
using Result = std::expected<void, std::string>;
#define TRY(var, expr)                                     \
  auto var##_r = (expr);                                   \
  if (!var##_r) return std::unexpected(var##_r.error());   \
  auto var = *var##_r

Result decode_content(Decoder& d, std::uint8_t ref, DStruct& s, Decoded& out) {
  switch (ref) {
    case 1: {
      TRY(n, d.var_u32());
      s.len = n;
      return {};
    }
    case 2: {
      TRY(n, d.var_u32());
      if (auto c = d.check_count(n, 1); !c) return c;
      s.content = static_cast<std::uint32_t>(out.jsons.size());
      for (std::uint32_t k = 0; k < n; ++k) {
        TRY(js, d.var_string());
        if (!valid_json(js, true)) return std::unexpected(std::string("invalid JSON content"));
        out.jsons.emplace_back(js);
      }
      s.len = n;
      return {};
    }
    case 3: {
      TRY(b, d.var_bytes());
      (void)b;
      s.len = 1;
      break;
    }
    case 4: {
      TRY(str, d.var_string());
      s.content = static_cast<std::uint32_t>(out.text.size());
      out.text += to_utf16(str);
      s.len = static_cast<std::uint32_t>(out.text.size() - s.content);
      return {};
    }
    case 5: {
      TRY(js, d.var_string());
      if (!valid_json(js, false)) return std::unexpected(std::string("invalid JSON embed"));
      s.len = 1;
      break;
    }
    case 6: {
      TRY(k, d.var_string());
      (void)k;
      TRY(js, d.var_string());
      if (!valid_json(js, false)) return std::unexpected(std::string("invalid JSON format value"));
      s.len = 1;
      break;
    }
    case 7: {
      TRY(tr, d.var_uint());
      if (tr > 7 && tr != 9 && tr != 15) return std::unexpected(fmt::format("unknown type ref {}", tr));
      s.type_ref = static_cast<std::uint8_t>(tr);
      if (tr == 3 || tr == 5) {
        TRY(name, d.var_string());
        s.type_name = out.span(name);
      }
      s.len = 1;
      return {};
    }
    case 8: {
      TRY(n, d.var_u32());
      if (auto c = d.check_count(n, 1); !c) return c;
      s.content = static_cast<std::uint32_t>(out.anys->size());
      // Identity texts counting up are followed as they are read and kept
      // as a run, never stored one by one; a value that breaks the run
      // stores the texts followed so far.
      IdRunFollower run;
      for (std::uint32_t k = 0; k < n; ++k) {
        TRY(v, d.any());
        if (run.count() == k && run.next(v)) continue;
        if (run.count() == k)
          for (std::uint32_t j = 0; j < k; ++j)
            out.anys->push_back(Any(base::id_hex(base::Id128{run.first().hi, run.first().lo + j})));
        out.anys->push_back(std::move(v));
      }
      if (n > 0 && run.count() == n) {
        if (n >= AnyPool::kShortestIdRun) {
          s.content = out.anys->push_id_run(run.first(), n);
        } else {
          for (std::uint32_t j = 0; j < n; ++j)
            out.anys->push_back(Any(base::id_hex(base::Id128{run.first().hi, run.first().lo + j})));
        }
      }
      s.len = n;
      return {};
    }
    case 9: {
      TRY(guid, d.var_string());
      (void)guid;
      TRY(opts, d.any());
      (void)opts;
      s.len = 1;
      break;
    }
    default:
      return std::unexpected(fmt::format("unknown content ref {}", ref));
  }
  return Result{};
}
#undef TRY
}  // namespace

std::expected<Decoded, std::string> decode_update(std::string_view bytes, AnyPool& pool) {
  Decoded out;
  out.input = bytes;
  out.anys = &pool;
  Decoder d(bytes);
  auto fail = [](std::string m) { return std::unexpected(std::move(m)); };
  if (bytes.size() >= 0xffffffffULL) return fail("update too large");
  auto n_clients = d.var_uint();
  if (!n_clients) return fail(n_clients.error());
  if (auto c = d.check_count(*n_clients, 3); !c) return fail(c.error());
  boost::unordered_flat_set<ClientId> seen;
  for (std::uint64_t ci = 0; ci < *n_clients; ++ci) {
    auto n = d.var_uint();
    if (!n) return fail(n.error());
    auto client = d.var_uint();
    if (!client) return fail(client.error());
    auto clock = d.var_u32();
    if (!clock) return fail(clock.error());
    if (auto c = d.check_count(*n, 2); !c) return fail(c.error());
    if (!seen.insert(*client).second) return fail(fmt::format("client {} listed twice", *client));
    if (const std::size_t need = out.structs.size() + static_cast<std::size_t>(*n); need > out.structs.capacity())
      out.structs.reserve(std::max(need, 2 * out.structs.capacity()));
    std::uint64_t at = *clock;
    for (std::uint64_t k = 0; k < *n; ++k) {
      auto info = d.u8();
      if (!info) return fail(info.error());
      DStruct s{};
      s.client = *client;
      s.clock = static_cast<Clock>(at);
      s.ref = *info & 0x1f;
      if (s.ref == 0 || s.ref == 10) {
        auto len = d.var_u32();
        if (!len) return fail(len.error());
        s.len = *len;
      } else {
        auto read_id = [&](PackedId& id) -> std::expected<void, std::string> {
          auto c = d.var_uint();
          if (!c) return std::unexpected(c.error());
          auto k2 = d.var_u32();
          if (!k2) return std::unexpected(k2.error());
          id = Id{*c, *k2};
          return {};
        };
        if (*info & 0x80) {
          if (auto r = read_id(s.origin); !r) return fail(r.error());
          s.flags |= kHasOrigin;
        }
        if (*info & 0x40) {
          if (auto r = read_id(s.right_origin); !r) return fail(r.error());
          s.flags |= kHasRightOrigin;
        }
        if ((*info & 0xc0) == 0) {
          auto kind = d.var_uint();
          if (!kind) return fail(kind.error());
          if (*kind == 1) {
            auto name = d.var_string();
            if (!name) return fail(name.error());
            s.parent_name = out.span(*name);
          } else if (*kind == 0) {
            if (auto r = read_id(s.parent_id); !r) return fail(r.error());
            s.has_parent_id = true;
          } else {
            return fail("unknown parent kind");
          }
          if (*info & 0x20) {
            auto key = d.var_string();
            if (!key) return fail(key.error());
            s.key = out.span(*key);
          }
        }
        const std::size_t start = d.pos();
        if (auto r = decode_content(d, s.ref, s, out); !r) return fail(r.error());
        if (s.ref == 3 || s.ref == 5 || s.ref == 6 || s.ref == 9) {
          s.raw = out.span(bytes.substr(start, d.pos() - start));
        }
      }
      if (s.len == 0) return fail("empty struct");
      at += s.len;
      if (at > 0xffffffffULL) return fail("clock overflow");
      out.structs.push_back(s);
    }
  }
  auto n_ds = d.var_uint();
  if (!n_ds) return fail(n_ds.error());
  if (auto c = d.check_count(*n_ds, 2); !c) return fail(c.error());
  for (std::uint64_t ci = 0; ci < *n_ds; ++ci) {
    auto client = d.var_uint();
    if (!client) return fail(client.error());
    auto n = d.var_uint();
    if (!n) return fail(n.error());
    if (auto c = d.check_count(*n, 2); !c) return fail(c.error());
    for (std::uint64_t k = 0; k < *n; ++k) {
      auto clock = d.var_u32();
      if (!clock) return fail(clock.error());
      auto len = d.var_u32();
      if (!len) return fail(len.error());
      if (static_cast<std::uint64_t>(*clock) + *len > 0xffffffffULL) return fail("delete range overflows the clock");
      if (*len > 0) out.deletes.push_back({*client, *clock, *len});
    }
  }
  return out;
}

// ---- Applying ----

namespace {
struct Ref {
  const Decoded* src;
  std::uint32_t idx;
  const DStruct& s() const { return src->structs[idx]; }
};
}  // namespace

std::optional<std::vector<std::string>> DocImpl::branch_path(std::uint32_t branch) const {
  std::vector<std::string> path;
  while (!branches[branch].root) {
    if (path.size() >= KeyWrite::kCheckDepth) return std::nullopt;
    const Item& holder = items[branches[branch].item];
    if (holder.key == kNone) return std::nullopt;  // inside a list: no key path
    path.emplace_back(keys[holder.key]);
    branch = holder.parent;
  }
  path.push_back(branches[branch].name);
  std::reverse(path.begin(), path.end());
  return path;
}

std::vector<KeyWrite> DocImpl::key_writes(const Decoded& upd,
                                          const std::function<const DStruct*(Id)>& decoded_at) const {
  // Where a struct writes: the key path of its map and its key; none when it
  // is no map entry or lies deeper than the check looks.
  struct Place {
    std::vector<std::string> path;
    std::string key;
  };
  std::function<std::optional<Place>(const DStruct&, int)> place_of;
  auto place_of_id = [&](Id id, int depth) -> std::optional<Place> {
    if (id.clock < state(id.client)) {
      const std::uint32_t i = find(id);
      if (i == kNone || items[i].parent == kNone || items[i].key == kNone) return std::nullopt;
      auto path = branch_path(items[i].parent);
      if (!path) return std::nullopt;
      return Place{std::move(*path), std::string(keys[items[i].key])};
    }
    if (const DStruct* d = decoded_at(id)) return place_of(*d, depth + 1);
    return std::nullopt;
  };
  // The key path of the map a Type item (known or in the update) holds.
  auto map_path_of_id = [&](Id id, int depth) -> std::optional<std::vector<std::string>> {
    if (id.clock < state(id.client)) {
      const std::uint32_t i = find(id);
      if (i == kNone || items[i].kind != Kind::Type) return std::nullopt;
      return branch_path(items[i].content);
    }
    const DStruct* d = decoded_at(id);
    if (d == nullptr) return std::nullopt;
    auto p = place_of(*d, depth + 1);
    if (!p || p->path.size() >= KeyWrite::kCheckDepth) return std::nullopt;
    p->path.push_back(std::move(p->key));
    return std::move(p->path);
  };
  place_of = [&](const DStruct& s, int depth) -> std::optional<Place> {
    if (depth > 8) return std::nullopt;
    if (s.parent_name.present()) {
      if (!s.key.present()) return std::nullopt;
      return Place{{std::string(upd.str(s.parent_name))}, std::string(upd.str(s.key))};
    }
    if (s.has_parent_id) {
      if (!s.key.present()) return std::nullopt;
      auto path = map_path_of_id(s.parent_id, depth);
      if (!path) return std::nullopt;
      return Place{std::move(*path), std::string(upd.str(s.key))};
    }
    if (s.flags & kHasOrigin) return place_of_id(Id(s.origin), depth);
    if (s.flags & kHasRightOrigin) return place_of_id(Id(s.right_origin), depth);
    return std::nullopt;
  };
  std::vector<KeyWrite> out;
  for (const DStruct& s : upd.structs) {
    if (s.ref != 8 && s.ref != 7 && s.ref != 4 && s.ref != 3) continue;
    auto p = place_of(s, 0);
    if (!p) continue;
    KeyWrite w{std::move(p->path), std::move(p->key), KeyWrite::Kind::Value, std::nullopt};
    if (s.ref == 7) w.kind = s.type_ref == 1 ? KeyWrite::Kind::Map : s.type_ref == 0 ? KeyWrite::Kind::Array
                                                                                     : KeyWrite::Kind::OtherType;
    else if (s.ref == 8) w.value = anys[s.content];
    out.push_back(std::move(w));
  }
  // Deleted map entries that are a key's current value.
  for (const DeleteRange& d : upd.deletes) {
    auto found = clients.find(d.client);
    if (found == clients.end()) continue;
    const ClientList* l = &found->second;
    auto first = std::upper_bound(l->starts.begin(), l->starts.end(), d.clock);
    if (first != l->starts.begin()) --first;
    for (auto pos = static_cast<std::size_t>(first - l->starts.begin());
         pos < l->items.size() && l->starts[pos] < d.clock + d.len; ++pos) {
      const Item& it = items[l->items[pos]];
      if (it.id.clock + it.len <= d.clock) continue;
      if (it.deleted() || it.key == kNone || it.parent == kNone || it.right != kNone) continue;
      auto path = branch_path(it.parent);
      if (!path) continue;
      out.push_back(KeyWrite{std::move(*path), std::string(keys[it.key]), KeyWrite::Kind::Deleted, std::nullopt});
    }
  }
  return out;
}

std::expected<void, Error> DocImpl::apply(std::string_view bytes, Origin origin, const UpdateCheck* check) {
  const std::size_t pool_before = anys.size();
  auto decoded = decode_update(bytes, anys);
  if (!decoded) {
    anys.truncate(pool_before);
    return std::unexpected(Error{ErrorKind::DecodeUpdate, decoded.error()});
  }
  const Decoded& upd = *decoded;

  // Every struct of the update and of the pending store, per client in clock order.
  boost::unordered_flat_map<ClientId, std::vector<Ref>> queues;
  for (const Decoded* src : std::initializer_list<const Decoded*>{&pending, &upd})
    for (std::uint32_t i = 0; i < src->structs.size(); ++i) queues[src->structs[i].client].push_back({src, i});
  for (auto& [c, q] : queues) {
    auto by_clock = [](const Ref& a, const Ref& b) { return a.s().clock < b.s().clock; };
    if (!std::is_sorted(q.begin(), q.end(), by_clock)) std::stable_sort(q.begin(), q.end(), by_clock);
  }

  // Find what a parent ID points at among known, new and pending structs.
  // The same few parents (a sheet's maps, the entry just made) are asked for
  // again and again: a small cache by exact id before the search.
  struct Seen {
    Id id;
    const DStruct* found = nullptr;
    bool used = false;
  };
  std::vector<Seen> seen(256);
  auto decoded_at = [&](Id id) -> const DStruct* {
    Seen& slot = seen[(id.clock ^ (id.client * 0x9e3779b9u)) & 255u];
    if (slot.used && slot.id == id) return slot.found;
    slot = Seen{id, nullptr, true};
    auto it = queues.find(id.client);
    if (it == queues.end()) return nullptr;
    const auto& q = it->second;
    auto pos = std::upper_bound(q.begin(), q.end(), id.clock, [](Clock c, const Ref& r) { return c < r.s().clock; });
    // Pending and new structs may overlap: look at the two that start before.
    for (int back = 0; back < 2 && pos != q.begin(); ++back) {
      const DStruct& s = (--pos)->s();
      if (id.clock < s.clock + s.len && s.ref != 10) return slot.found = &s;
    }
    return nullptr;
  };
  auto bad = [&](std::string m) {
    anys.truncate(pool_before);
    return std::unexpected(Error{ErrorKind::ApplyUpdate, std::move(m)});
  };
  for (const auto& [c, q] : queues) {
    for (const Ref& r : q) {
      const DStruct& s = r.s();
      if (s.ref == 0 || s.ref == 10) continue;
      auto self_ref = [&](const Id& id) { return id.client == s.client && id.clock >= s.clock; };
      if (((s.flags & kHasOrigin) && self_ref(s.origin)) || ((s.flags & kHasRightOrigin) && self_ref(s.right_origin)) ||
          (s.has_parent_id && self_ref(s.parent_id)))
        return bad(fmt::format("struct ({}, {}) refers to itself or later", s.client, s.clock));
      if ((s.flags & kHasOrigin) && (s.flags & kHasRightOrigin) && s.origin == s.right_origin)
        return bad(fmt::format("struct ({}, {}) names one unit as both neighbours", s.client, s.clock));
      if (!s.has_parent_id) continue;
      // A copy: the packed fields are not aligned for the formatter's references.
      const Id pid = s.parent_id;
      if (pid.clock < state(pid.client)) {
        const Item& p = items[find(s.parent_id)];
        if (p.kind != Kind::Type && p.kind != Kind::Deleted && p.kind != Kind::GC)
          return bad(fmt::format("parent ({}, {}) is not a type", pid.client, pid.clock));
      } else if (const DStruct* p = decoded_at(s.parent_id)) {
        if (p->ref != 7 && p->ref != 1 && p->ref != 0)
          return bad(fmt::format("parent ({}, {}) is not a type", pid.client, pid.clock));
      }
    }
  }

  if (check != nullptr)
    if (auto reason = (*check)(key_writes(upd, decoded_at))) return bad(std::move(*reason));
  if (txn) {
    anys.truncate(pool_before);
    return std::unexpected(Error{ErrorKind::Busy, "a write transaction is already open"});
  }
  const Clock own_before = state(client);
  begin(std::move(origin), false);
  last_root = kNone;

  std::vector<ClientId> order;
  for (const auto& [c, q] : queues) order.push_back(c);
  // Into an empty document, each client's list takes about its structs.
  if (items.empty())
    for (const auto& [c, q] : queues) {
      ClientList& l = clients[c];
      l.items.reserve(q.size());
      l.starts.reserve(q.size());
    }
  std::sort(order.begin(), order.end(), std::greater<>());
  // Clients in descending order; a struct that needs another client's
  // structs of this update sends us to that client first (a stack), so that
  // chains of dependencies resolve in one pass.
  struct Queue {
    std::vector<Ref>* refs;
    std::size_t head = 0;
    std::uint64_t blocked_epoch = 0;  // blocked until something integrates
    bool on_stack = false;
  };
  boost::unordered_flat_map<ClientId, Queue> work;
  for (auto& [c, q] : queues) work.emplace(c, Queue{&q});
  std::uint64_t epoch = 1;
  auto missing_client = [&](const DStruct& s) -> std::optional<ClientId> {
    for (auto [has, id] : {std::pair{(s.flags & kHasOrigin) != 0, Id(s.origin)},
                           std::pair{(s.flags & kHasRightOrigin) != 0, Id(s.right_origin)},
                           std::pair{s.has_parent_id, Id(s.parent_id)}})
      if (has && id.client != s.client && id.clock >= state(id.client)) return id.client;
    return std::nullopt;
  };
  for (bool progress = true; progress;) {
    progress = false;
    for (ClientId start : order) {
      std::vector<ClientId> stack{start};
      work[start].on_stack = true;
      while (!stack.empty()) {
        const ClientId c = stack.back();
        Queue& q = work.find(c)->second;
        auto pop = [&](bool blocked) {
          if (blocked) q.blocked_epoch = epoch;
          q.on_stack = false;
          stack.pop_back();
        };
        // Only this client's state moves while its structs integrate.
        Clock st = state(c);
        for (;;) {
          while (q.head < q.refs->size()) {
            const DStruct& s = (*q.refs)[q.head].s();
            if (s.ref != 10 && s.clock + s.len > st) break;
            ++q.head;
          }
          if (q.head == q.refs->size()) {
            pop(false);
            break;
          }
          const Ref& r = (*q.refs)[q.head];
          const DStruct& s = r.s();
          if (s.clock > st) {
            pop(true);
            break;
          }
          if (auto dep = missing_client(s)) {
            auto it = work.find(*dep);
            if (it != work.end() && !it->second.on_stack && it->second.blocked_epoch != epoch &&
                it->second.head < it->second.refs->size()) {
              it->second.on_stack = true;
              stack.push_back(*dep);
            } else {
              pop(true);
            }
            break;
          }
          integrate_decoded(*r.src, s, st - s.clock);
          st = s.clock + s.len;
          ++q.head;
          ++epoch;
          progress = true;
        }
      }
    }
  }

  // What could not be integrated waits for the structs it needs.
  Decoded rest;
  rest.anys = &anys;
  for (ClientId c : order) {
    auto& q = queues[c];
    for (std::size_t h = work[c].head; h < q.size(); ++h) {
      const DStruct& s = q[h].s();
      if (s.ref == 10 || s.clock + s.len <= state(c)) continue;
      copy_struct(*q[h].src, s, rest);
    }
  }
  std::vector<DeleteRange> deletes = upd.deletes;
  deletes.insert(deletes.end(), pending_deletes.begin(), pending_deletes.end());
  sort_and_merge(deletes);  // overlapping ranges must not walk the same structs again
  std::vector<DeleteRange> still;
  for (const DeleteRange& r : deletes) {
    const Clock st = state(r.client);
    const Clock end = r.clock + r.len;
    if (r.clock < st) apply_delete(r.client, r.clock, std::min(end, st));
    if (end > st) {
      const Clock from = std::max(r.clock, st);
      still.push_back({r.client, from, end - from});
    }
  }
  pending = std::move(rest);
  pending_deletes = std::move(still);
  commit();
  // Someone else writes under our id: continue under a fresh one, or our
  // next items would collide with theirs.
  if (state(client) != own_before) client = random_client_id();
  return {};
}

void DocImpl::copy_struct(const Decoded& src, const DStruct& s, Decoded& dst) {
  DStruct c = s;
  auto copy_raw = [&](Span& sp) {
    if (!sp.present()) return;
    const std::string_view v = src.str(sp);
    sp.off = static_cast<std::uint32_t>(dst.own.size());
    dst.own.append(v);
  };
  copy_raw(c.parent_name);
  copy_raw(c.key);
  copy_raw(c.type_name);
  copy_raw(c.raw);
  switch (s.ref) {
    case 2:
      c.content = static_cast<std::uint32_t>(dst.jsons.size());
      for (std::uint32_t k = 0; k < s.len; ++k) dst.jsons.push_back(src.jsons[s.content + k]);
      break;
    case 4:
      c.content = static_cast<std::uint32_t>(dst.text.size());
      dst.text.append(src.text, s.content, s.len);
      break;
    case 8:
      break;
    default: break;
  }
  dst.structs.push_back(c);
}

void DocImpl::apply_delete(ClientId c, Clock from, Clock to) {
  ClientList& l = clients[c];
  std::size_t pos = find_pos(l, from);
  {
    const Item& it = items[l.items[pos]];
    if (!it.deleted() && it.kind != Kind::GC && it.id.clock < from) {
      split(l.items[pos], from - it.id.clock);
      ++pos;
    }
  }
  for (; pos < l.items.size() && l.starts[pos] < to; ++pos) {
    const std::uint32_t i = l.items[pos];
    const Item& it = items[i];
    if (it.deleted() || it.kind == Kind::GC) continue;
    if (it.id.clock + it.len > to) split(i, to - it.id.clock);
    delete_item(i);
  }
}

void DocImpl::integrate_decoded(const Decoded& src, const DStruct& s, std::uint32_t offset) {
  const std::uint32_t len = s.len - offset;
  const Id id{s.client, s.clock + offset};
  auto as_gc = [&] {
    const std::uint32_t g = new_item(Kind::GC, len, 0);
    items[g].id = id;
    items[g].flags = kDeleted;
    append_struct(g);
    if (txn) txn->gc_added.push_back({id.client, id.clock, len});
  };
  if (s.ref == 0) return as_gc();
  std::uint8_t flags = s.flags;
  Id origin = s.origin;
  if (offset > 0) {
    origin = Id{s.client, id.clock - 1};
    flags |= kHasOrigin;
  }
  const std::uint32_t left = (flags & kHasOrigin) ? clean_end(origin) : kNone;
  const std::uint32_t right = (flags & kHasRightOrigin) ? clean_start(s.right_origin) : kNone;
  if ((left != kNone && items[left].kind == Kind::GC) || (right != kNone && items[right].kind == Kind::GC))
    return as_gc();
  std::uint32_t parent = kNone;
  std::uint32_t key = kNone;
  if (offset > 0) {
    // The known head fixed where the tail goes: beside it, in its list.
    parent = items[left].parent;
    key = items[left].key;
  } else if (s.parent_name.present()) {
    const std::string_view name = src.str(s.parent_name);
    if (last_root == kNone || name != last_root_name) {
      last_root = root(name, TypeKind::Undefined);
      last_root_name = branches[last_root].name;
    }
    parent = last_root;
    if (s.key.present()) key = key_id(parent, src.str(s.key));
  } else if (s.has_parent_id) {
    const Item& p = items[find(s.parent_id)];
    if (p.kind != Kind::Type) return as_gc();
    parent = p.content;
    if (s.key.present()) key = key_id(parent, src.str(s.key));
  } else if (left != kNone) {
    parent = items[left].parent;
    key = items[left].key;
  } else if (right != kNone) {
    parent = items[right].parent;
    key = items[right].key;
  }
  if (parent == kNone) return as_gc();

  const auto kind = static_cast<Kind>(s.ref);
  std::uint32_t content = 0;
  switch (kind) {
    case Kind::Any:
      content = s.content + offset;
      break;
    case Kind::Json:
      content = static_cast<std::uint32_t>(jsons.size());
      jsons.insert(jsons.end(), src.jsons.begin() + s.content + offset, src.jsons.begin() + s.content + s.len);
      break;
    case Kind::String: {
      content = static_cast<std::uint32_t>(text.size());
      text.append(src.text, s.content + offset, len);
      const char16_t first = text[content];
      if (offset > 0 && first >= 0xdc00 && first <= 0xdfff) text[content] = u'\ufffd';
      break;
    }
    case Kind::Type: {
      const auto tk = s.type_ref <= 6 ? static_cast<TypeKind>(s.type_ref) : TypeKind::Other;
      content = new_branch(tk, s.type_ref, s.type_name.present() ? std::string(src.str(s.type_name)) : std::string());
      break;
    }
    case Kind::Binary:
    case Kind::Embed:
    case Kind::Format:
    case Kind::Doc:
      raws.emplace_back(src.str(s.raw));
      content = static_cast<std::uint32_t>(raws.size() - 1);
      break;
    default: break;
  }
  const std::uint32_t i = new_item(kind, len, content);
  if (kind == Kind::Type) branches[content].item = i;
  Item& it = items[i];
  it.id = id;
  it.flags = flags & (kHasOrigin | kHasRightOrigin);
  it.origin = origin;
  it.right_origin = s.right_origin;
  it.left = left;
  it.right = right;
  it.parent = parent;
  it.key = key;
  if (kind == Kind::Deleted) {
    it.flags |= kDeleted;
    if (txn) txn->deletes.push_back({id.client, id.clock, len});
  }
  integrate(i);
}

}  // namespace crdt::internal
