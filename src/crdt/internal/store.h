// The document's insides: items addressed by 32-bit index, shared types
// (branches), per-client struct lists, content pools and the open
// transaction's record.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <new>
#include <utility>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crdt/doc.h"

namespace crdt::internal {

struct StrHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept;
};
using StrMap = boost::unordered_flat_map<std::string, std::uint32_t, StrHash, std::equal_to<>>;

inline constexpr std::uint32_t kNone = 0xffffffffu;

// Elements are constructed in place when appended, never before.
template <class T, std::size_t Shift = 16>
class PagedVector {
 public:
  static constexpr std::size_t kShift = Shift;
  static constexpr std::size_t kPage = std::size_t{1} << kShift;

  PagedVector() = default;
  PagedVector(PagedVector&& o) noexcept : pages_(std::move(o.pages_)), size_(std::exchange(o.size_, 0)) {}
  PagedVector& operator=(PagedVector&& o) noexcept {
    if (this != &o) {
      clear();
      pages_ = std::move(o.pages_);
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }
  ~PagedVector() { clear(); }

  T& operator[](std::size_t i) { return page(i >> kShift)[i & (kPage - 1)]; }
  const T& operator[](std::size_t i) const { return page(i >> kShift)[i & (kPage - 1)]; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if ((size_ >> kShift) == pages_.size())
      pages_.push_back(Page(static_cast<T*>(::operator new(sizeof(T) * kPage, std::align_val_t{alignof(T)}))));
    T* slot = &page(size_ >> kShift)[size_ & (kPage - 1)];
    new (slot) T(std::forward<Args>(args)...);
    ++size_;
    return *slot;
  }
  void push_back(T&& v) { emplace_back(std::move(v)); }
  void push_back(const T& v) { emplace_back(v); }
  void clear() {
    truncate(0);
    pages_.clear();
  }
  // Drops the elements from n on (pages stay allocated).
  void truncate(std::size_t n) {
    for (std::size_t i = n; i < size_; ++i) (*this)[i].~T();
    if (n < size_) size_ = n;
  }

 private:
  struct Free {
    void operator()(T* p) const { ::operator delete(p, std::align_val_t{alignof(T)}); }
  };
  using Page = std::unique_ptr<T, Free>;
  T* page(std::size_t n) const { return pages_[n].get(); }
  std::vector<Page> pages_;
  std::size_t size_ = 0;
};

// Key texts copied into large blocks: a key costs no allocation of its own,
// and a text never moves once stored.
class KeyTexts {
 public:
  std::string_view operator[](std::size_t i) const { return views_[i]; }
  std::size_t size() const { return views_.size(); }
  void emplace_back(std::string_view s) {
    if (s.size() > room_) {
      const std::size_t n = std::max(kBlock, s.size());
      blocks_.push_back(std::make_unique<char[]>(n));
      next_ = blocks_.back().get();
      room_ = n;
    }
    if (!s.empty()) std::memcpy(next_, s.data(), s.size());
    views_.emplace_back(next_, s.size());
    next_ += s.size();
    room_ -= s.size();
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  PagedVector<std::string_view> views_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t room_ = 0;
};

// A map's key table holds (key id, hash) pairs, 12-byte slots with the item:
// growing it never reads the key texts, which live once in DocImpl::keys.
struct KeyRef {
  std::uint32_t id;
  std::uint32_t hash;
};
std::uint32_t key_hash(std::string_view key) noexcept;
// A key text with its hash worked out once, for lookups that go on to insert.
struct KeyProbe {
  std::string_view text;
  std::uint32_t hash;
  explicit KeyProbe(std::string_view s) : text(s), hash(key_hash(s)) {}
  KeyProbe(std::string_view s, std::uint32_t h) : text(s), hash(h) {}
};
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(KeyRef r) const noexcept { return r.hash; }
  std::size_t operator()(KeyProbe p) const noexcept { return p.hash; }
};
struct KeyEq {
  using is_transparent = void;
  const KeyTexts* keys = nullptr;
  bool operator()(KeyRef a, KeyRef b) const { return a.id == b.id; }
  bool operator()(KeyProbe a, KeyRef b) const { return a.hash == b.hash && (*keys)[b.id] == a.text; }
  bool operator()(KeyRef a, KeyProbe b) const { return a.hash == b.hash && (*keys)[a.id] == b.text; }
};
using KeyTable = boost::unordered_flat_map<KeyRef, std::uint32_t, KeyHash, KeyEq>;

// key -> last item of its chain. Most maps hold a handful of keys (a cell's
// entry): those stay inline, in insertion order, with no table allocated.
// Walks see the entries in exactly the order the table would give, since a
// table filled in the same order is laid out the same way.
class KeyMap {
 public:
  KeyMap() = default;
  explicit KeyMap(const KeyTexts* keys) : keys_(keys), table_(0, KeyHash{}, KeyEq{keys}) {}

  std::uint32_t* find(KeyProbe key) {
    if (spilled_) {
      auto it = table_.find(key);
      return it == table_.end() ? nullptr : &it->second;
    }
    for (std::uint8_t i = 0; i < n_; ++i)
      if (small_[i].first.hash == key.hash && (*keys_)[small_[i].first.id] == key.text) return &small_[i].second;
    return nullptr;
  }
  const std::uint32_t* find(KeyProbe key) const { return const_cast<KeyMap*>(this)->find(key); }
  const std::uint32_t* find(KeyRef key) const { return const_cast<KeyMap*>(this)->find(key); }
  std::uint32_t* find(KeyRef key) {
    if (spilled_) {
      auto it = table_.find(key);
      return it == table_.end() ? nullptr : &it->second;
    }
    for (std::uint8_t i = 0; i < n_; ++i)
      if (small_[i].first.id == key.id) return &small_[i].second;
    return nullptr;
  }
  // The value slot and whether it is new.
  std::pair<std::uint32_t*, bool> try_emplace(KeyRef key, std::uint32_t value) {
    if (!spilled_) {
      if (std::uint32_t* v = find(key)) return {v, false};
      if (n_ < kSmall) {
        small_[n_] = {key, value};
        return {&small_[n_++].second, true};
      }
      spill();
    }
    auto [it, fresh] = table_.try_emplace(key, value);
    return {&it->second, fresh};
  }
  void insert_or_assign(KeyRef key, std::uint32_t value) {
    auto [v, fresh] = try_emplace(key, value);
    if (!fresh) *v = value;
  }
  void clear() {
    n_ = 0;
    table_.clear();
  }
  // Room for n more keys without growing.
  void reserve(std::size_t n) {
    if (!spilled_ && n_ + n <= kSmall) return;
    if (!spilled_) spill();
    table_.reserve(table_.size() + n);
  }
  // f(KeyRef, last item) for every chain, in no set order.
  template <class F>
  void for_each_unordered(F&& f) const {
    if (spilled_) {
      for (const auto& [k, v] : table_) f(k, v);
    } else {
      for (std::uint8_t i = 0; i < n_; ++i) f(small_[i].first, small_[i].second);
    }
  }
  // f(KeyRef, last item) for every chain, in the table's order.
  template <class F>
  void for_each(F&& f) const {
    if (spilled_) {
      for (const auto& [k, v] : table_) f(k, v);
      return;
    }
    if (n_ == 0) return;
    KeyTable t(0, KeyHash{}, KeyEq{keys_});
    for (std::uint8_t i = 0; i < n_; ++i) t.try_emplace(small_[i].first, small_[i].second);
    for (const auto& [k, v] : t) f(k, v);
  }

 private:
  static constexpr std::uint8_t kSmall = 4;
  void spill() {
    for (std::uint8_t i = 0; i < n_; ++i) table_.try_emplace(small_[i].first, small_[i].second);
    n_ = 0;
    spilled_ = true;
  }
  const KeyTexts* keys_ = nullptr;
  std::array<std::pair<KeyRef, std::uint32_t>, kSmall> small_{};
  std::uint8_t n_ = 0;
  bool spilled_ = false;  // once in the table, always there (a cleared table keeps its layout)
  KeyTable table_;
};

// Follows values one at a time while they are canonical identity texts
// counting up by one from the first.
class IdRunFollower {
 public:
  // False once the values stop being such a run, and from then on.
  bool next(const Any& v);
  base::Id128 first() const { return first_; }
  std::uint32_t count() const { return count_; }

 private:
  base::Id128 first_;
  std::string expect_;  // the text the next value must be
  std::uint32_t count_ = 0;
  bool broken_ = false;
};

// The document's Any values, addressed by offset. A run of identity texts
// counting up by one (a sheet's row order holds a million of them) is kept as
// its first identity and its length, at offsets from kIdRunBase on, and made
// into text only when read: an empty sheet of the largest size then costs a
// few bytes here instead of a hundred megabytes.
class AnyPool {
 public:
  static constexpr std::uint32_t kIdRunBase = 0x8000'0000u;
  static constexpr std::uint32_t kShortestIdRun = 16;  // shorter lists keep their texts

  Any operator[](std::uint32_t i) const { return i < kIdRunBase ? real_[i] : run_text(i); }
  // The offset of the next stored value (stored values stay below kIdRunBase).
  std::size_t size() const { return real_.size(); }
  void push_back(Any v) { real_.push_back(std::move(v)); }
  void truncate(std::size_t n) { real_.truncate(n); }
  // When the stored values from `off` to the end are such a run, drops them
  // and returns the run's offset; otherwise none, and they stay.
  std::optional<std::uint32_t> fold_id_run(std::uint32_t off);
  // Stores the run and returns its offset; stored as texts when the run
  // offsets are used up.
  std::uint32_t push_id_run(base::Id128 first, std::uint32_t n);
  // f(first, count) for each piece of kept runs in [off, off + n), all at or
  // past kIdRunBase.
  template <class F>
  void for_each_run_piece(std::uint32_t off, std::uint32_t n, F&& f) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), off, [](std::uint32_t x, const IdRun& r) { return x < r.start; });
    for (--it; n > 0; ++it) {
      const std::uint32_t skip = off - it->start;
      const std::uint32_t take = std::min(n, it->len - skip);
      f(base::Id128{it->hi, it->lo + skip}, take);
      off += take;
      n -= take;
    }
  }

 private:
  struct IdRun {
    std::uint32_t start;  // offset of its first text
    std::uint32_t len;
    std::uint64_t hi, lo;  // the first identity
  };
  Any run_text(std::uint32_t i) const;
  PagedVector<Any> real_;
  std::vector<IdRun> runs_;  // by start, ascending
  std::uint32_t next_run_ = kIdRunBase;
};

// Content kinds by their wire number.
enum class Kind : std::uint8_t {
  GC = 0, Deleted = 1, Json = 2, Binary = 3, String = 4, Embed = 5, Format = 6, Type = 7, Any = 8, Doc = 9,
};

enum : std::uint8_t {
  kDeleted = 1,
  kKeep = 2,  // spared by GC (the undo manager's items)
  kHasOrigin = 4,
  kHasRightOrigin = 8,
};

// An Id packed into 12 bytes so that an item fits in 64.
#pragma pack(push, 4)
struct PackedId {
  ClientId client = 0;
  Clock clock = 0;
  PackedId() = default;
  PackedId(const Id& id) : client(id.client), clock(id.clock) {}
  operator Id() const { return Id{client, clock}; }
  bool operator==(const PackedId& o) const { return client == o.client && clock == o.clock; }
  bool operator==(const Id& o) const { return client == o.client && clock == o.clock; }
};
#pragma pack(pop)

// Append-only storage in fixed pages: growing never moves elements.
struct Item {
  PackedId id;
  std::uint32_t len = 0;
  std::uint32_t left = kNone, right = kNone;
  PackedId origin, right_origin;
  std::uint32_t parent = kNone;  // branch; none for GC
  std::uint32_t key = kNone;     // map key (parentSub): index into keys, one per key chain
  // Any/Json: offset into a pool; String: offset into the UTF-16 pool;
  // Type: branch; Binary/Embed/Format/Doc: raw payload index.
  std::uint32_t content = 0;
  Kind kind = Kind::GC;
  std::uint8_t flags = 0;

  bool deleted() const { return flags & kDeleted; }
  bool has_origin() const { return flags & kHasOrigin; }
  bool has_right_origin() const { return flags & kHasRightOrigin; }
  bool countable() const { return kind != Kind::Deleted && kind != Kind::Format && kind != Kind::GC; }
  Id last_id() const { return Id{id.client, id.clock + len - 1}; }
};
static_assert(sizeof(Item) == 64);

struct Branch {
  TypeKind kind = TypeKind::Undefined;
  std::uint8_t type_ref = 0;  // wire type ref
  std::uint32_t item = kNone;  // holding item; none for roots
  std::uint32_t start = kNone, last = kNone;  // list items, tombstones included
  std::uint32_t length = 0;                    // live countable units
  // A live countable list item and the live units before it: lookups start
  // there. Local list edits keep it right; anything else drops it.
  std::uint32_t marker = kNone;
  std::uint32_t marker_index = 0;
  KeyMap map;  // key -> last item of its chain
  std::string name;  // root name, or node/hook name for XML kinds
  bool root = false;
};

struct ClientList {
  std::vector<std::uint32_t> items;
  std::vector<Clock> starts;  // parallel: start clock of each struct
  Clock state = 0;
};

struct DeleteRange {
  ClientId client;
  Clock clock;
  Clock len;
};

struct TxnState {
  Origin origin;
  bool local = true;
  StateVector before;
  Clock local_before = 0;  // before[client], looked up once
  std::vector<DeleteRange> deletes;
  // Clients of deletes in order of first deletion (kept past the sort: the
  // undo manager redoes a step's items in this order).
  std::vector<ClientId> delete_clients;
  // (branch, key) per change, key kNone for the list; appended cheaply and
  // folded by changed_keys() when someone asks.
  PagedVector<std::pair<std::uint32_t, std::uint32_t>, 10> changed;
  std::vector<Id> merge_points;
  std::vector<DeleteRange> gc_added;  // GC structs that arrived (deleted, but not by this transaction)
  // Our clock runs [from, to) written by append_entry: items without an
  // origin, which never merge into their left neighbour.
  std::vector<std::pair<Clock, Clock>> appended;
  bool wrote = false;
};

// A decoded struct whose content still lives in its update's pools.
// Bytes of a decoded update (or of the pending store's own copy).
struct Span {
  std::uint32_t off = 0;
  std::uint32_t len = kNone;  // kNone: absent
  bool present() const { return len != kNone; }
};

struct DStruct {
  ClientId client;
  Clock clock;
  std::uint32_t len;
  std::uint8_t ref;  // content kind, 10 = skip
  std::uint8_t flags = 0;
  std::uint8_t type_ref = 0;
  bool has_parent_id = false;
  PackedId origin, right_origin, parent_id;
  Span parent_name, key, type_name;
  Span raw;                    // payload of opaque kinds
  std::uint32_t content = 0;   // offset in anys / text / jsons
};

struct Decoded {
  std::vector<DStruct> structs;  // grouped per client in clock order
  // Any values go straight into the document's pool (append-only, so an
  // update that fails can cut it back); content is an offset there.
  AnyPool* anys = nullptr;
  std::u16string text;
  std::vector<std::string> jsons;
  std::vector<DeleteRange> deletes;
  std::string own;                // the pending store's copy of its bytes
  std::string_view input;         // the update's bytes, while it is applied
  Span span(std::string_view piece) const {
    return Span{static_cast<std::uint32_t>(piece.data() - input.data()), static_cast<std::uint32_t>(piece.size())};
  }
  std::string_view str(Span s) const { return (input.data() ? input : std::string_view(own)).substr(s.off, s.len); }
};

struct DocImpl {
  ClientId client;
  bool gc = true;
  PagedVector<Item> items;
  PagedVector<Branch, 12> branches;  // never moves: a branch stays put as more are made
  StrMap roots;
  KeyTexts keys;
  PagedVector<std::uint32_t> key_hashes;  // parallel to keys
  boost::unordered_flat_map<ClientId, ClientList> clients;
  // The list that took the last append; valid while the client table keeps its size.
  ClientList* append_list = nullptr;
  ClientId append_client = 0;
  std::size_t append_clients_size = 0;
  AnyPool anys;
  std::u16string text;
  std::vector<std::string> raws;   // opaque payloads
  std::vector<std::string> jsons;  // legacy JSON values
  std::optional<TxnState> txn;
  std::string last_root_name;  // decoding cache: most structs name the same root
  std::uint32_t last_root = kNone;
  Decoded pending;
  std::vector<DeleteRange> pending_deletes;
  using UpdateCallbacks = std::map<std::uint64_t, std::function<void(const std::string&, const Origin&)>>;
  std::shared_ptr<UpdateCallbacks> update_callbacks = std::make_shared<UpdateCallbacks>();
  std::uint64_t next_callback = 0;
  struct DeepEntry {
    std::uint32_t branch;
    DeepObserver callback;
  };
  using DeepObservers = std::map<std::uint64_t, DeepEntry>;
  std::shared_ptr<DeepObservers> deep_observers = std::make_shared<DeepObservers>();
  // Run at commit after the observers and before GC (the undo managers).
  using TxnHooks = std::map<std::uint64_t, std::function<void(TxnState&)>>;
  std::shared_ptr<TxnHooks> txn_hooks = std::make_shared<TxnHooks>();
  // item -> the id of its copy made by a redo (its start when split).
  boost::unordered_flat_map<std::uint32_t, Id> redone;

  explicit DocImpl(ClientId c, bool g) : client(c), gc(g) {}
  static const DocImpl* owner_of(const Txn& t) { return t.doc_; }

  // Store.
  Clock state(ClientId c) const;
  ClientList& list(ClientId c) { return clients[c]; }
  std::size_t find_pos(const ClientList& l, Clock clock) const;  // struct containing clock
  std::uint32_t find(Id id) const;                                // kNone when absent
  std::uint32_t split(std::uint32_t item, std::uint32_t offset);  // returns the right part
  std::uint32_t clean_start(Id id);                               // struct starting at id
  std::uint32_t clean_end(Id id);                                 // struct ending at id
  // The key id of branch's chain for key, new when the chain does not exist yet.
  std::uint32_t key_id(std::uint32_t branch, std::string_view key);
  std::uint32_t new_key(KeyProbe key);  // for a chain known not to exist
  std::uint32_t chain_last(std::uint32_t branch, KeyProbe key) const;  // kNone when absent
  std::uint32_t chain_last(std::uint32_t branch, std::string_view key) const { return chain_last(branch, KeyProbe(key)); }
  KeyRef key_ref(std::uint32_t key) const { return KeyRef{key, key_hashes[key]}; }
  void set_chain_last(std::uint32_t branch, std::uint32_t key, std::uint32_t item);
  std::uint32_t root(std::string_view name, TypeKind kind);
  std::uint32_t new_branch(TypeKind kind, std::uint8_t type_ref, std::string name);
  void append_struct(std::uint32_t item);

  // Integration.
  std::uint32_t new_item(Kind kind, std::uint32_t len, std::uint32_t content);
  void integrate(std::uint32_t item);  // parent/left/right/origins already set
  // A new local item: our next clock, origins from the given neighbours.
  void integrate_local(std::uint32_t item, std::uint32_t parent, std::uint32_t key, std::uint32_t left,
                       std::uint32_t right);
  void delete_item(std::uint32_t item);
  void add_changed(std::uint32_t branch, std::uint32_t key);
  bool item_deleted_or_parent_deleted(std::uint32_t branch) const;
  // The open transaction's changed types that existed before it and are not
  // deleted, in order of first change, each with its changed keys.
  std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> changed_in_order() const;
  bool added_in_txn(const Item& it) const;      // clock at or past the before state
  bool deleted_in_txn(const Item& it) const;    // inside the sorted delete set
  std::uint32_t parent_branch(std::uint32_t branch) const;  // kNone for roots
  void fire_deep_events();
  Event make_event(std::uint32_t branch, const std::vector<std::uint32_t>& keys) const;
  std::vector<DeltaOp> list_delta(std::uint32_t branch) const;  // inside the open transaction
  std::vector<PathStep> path_to(std::uint32_t from, std::uint32_t to) const;
  // The open transaction's changed types and keys: types that existed before
  // it and are not deleted.
  boost::unordered_flat_map<std::uint32_t, boost::unordered_flat_set<std::uint32_t>> changed_keys() const;

  // Local edits.
  // `new_keys`: the keys of a preliminary map are known distinct (no lookups).
  std::uint32_t insert_after(std::uint32_t parent, std::uint32_t left, std::uint32_t key, Input value,
                             bool new_keys = false);
  void insert_list_after(std::uint32_t parent, std::uint32_t left, std::vector<Input> values);
  std::uint32_t list_position(std::uint32_t parent, std::size_t index, bool text);  // returns left
  // The live item holding unit index of a list, and the offset in it; kNone
  // when index is the length. Writers move the marker there; readers leave
  // it alone, so that concurrent reads never write.
  std::pair<std::uint32_t, std::uint32_t> find_unit(std::uint32_t parent, std::size_t index, bool remember) const;
  // Keeps the marker right after a local insertion of n units at index.
  void note_insert(std::uint32_t parent, std::size_t index, std::size_t n);
  void list_delete(std::uint32_t parent, std::size_t index, std::size_t count);
  void fill_type(std::uint32_t branch, Input value, bool new_keys = false);
  // A type this transaction made (nothing observes it, no change is recorded).
  bool made_in_txn(std::uint32_t branch) const;
  // A new key's item in a map this transaction made, appended at our next
  // clock: what integrate() makes of it, without the search.
  std::uint32_t append_entry(std::uint32_t parent, KeyProbe key, Kind kind, std::uint32_t content);
  // set_new of `value` under a new key, appended where the map allows it.
  std::uint32_t bulk_set(std::uint32_t parent, KeyProbe key, Input value);

  // Transactions.
  TxnState& open_txn();
  void begin(Origin origin, bool local);
  void commit();
  void gc_item(std::uint32_t item, bool parent_gcd);
  void try_merge_at(ClientId c, Clock clock);
  std::size_t merge_lefts(ClientList& l, std::size_t pos);
  bool mergeable(std::uint32_t a, std::uint32_t b) const;

  // Reads.
  Out read_item(std::uint32_t item, std::uint32_t offset) const;
  Any any_of(std::uint32_t item, std::uint32_t offset) const;
  TypeRef type_ref(std::uint32_t branch) { return TypeRef(this, branch); }

  // Updates.
  StateVector state_vector() const;
  std::vector<DeleteRange> delete_set() const;  // from the cache below
  std::vector<DeleteRange> scan_delete_set() const;
  // Every deleted clock range per client (start -> end), kept as transactions
  // commit so that a diff need not scan the store.
  boost::unordered_flat_map<ClientId, std::map<Clock, Clock>> deleted;
  void note_deleted(ClientId c, Clock clock, Clock len);
  bool consistent() const;
  std::string encode(const StateVector& sv, const std::vector<DeleteRange>* ds) const;
  std::expected<void, Error> apply(std::string_view update, Origin origin, const UpdateCheck* check = nullptr);
  // The keys from a root down to a map; none past the check's depth or
  // below a list.
  std::optional<std::vector<std::string>> branch_path(std::uint32_t branch) const;
  // The map entries an update writes or deletes, as a check sees them.
  std::vector<KeyWrite> key_writes(const Decoded& upd, const std::function<const DStruct*(Id)>& decoded_at) const;
  void integrate_decoded(const Decoded& src, const DStruct& s, std::uint32_t offset);
  void copy_struct(const Decoded& src, const DStruct& s, Decoded& dst);
  void apply_delete(ClientId c, Clock from, Clock to);
};

std::expected<Decoded, std::string> decode_update(std::string_view bytes, AnyPool& pool);

ClientId random_client_id();  // below 2^32: short varints, and every peer reads it

// Sorts by client and clock and joins overlapping or adjacent ranges.
void sort_and_merge(std::vector<DeleteRange>& ds);

std::u16string to_utf16(std::string_view utf8);
std::string to_utf8(std::u16string_view utf16);

}  // namespace crdt::internal
