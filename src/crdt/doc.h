// A CRDT document that speaks the Yjs v1 update format byte for byte: root
// maps, arrays and texts by name, nested types, Any values, write
// transactions with an origin, state vectors, diffs and remote updates,
// deep observers and an undo manager.
//
//   crdt::Doc doc(7);                       // client id 7 (random if omitted)
//   auto txn = doc.transact(crdt::Origin("user"));
//   doc.map("workbook").set(*txn, "name", crdt::Any("Book"));
//   txn->commit();
//   std::string update = doc.encode_full_state();
#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/id.h"
#include "crdt/any.h"

namespace crdt {

using ClientId = std::uint64_t;
using Clock = std::uint32_t;

struct Id {
  ClientId client = 0;
  Clock clock = 0;
  bool operator==(const Id&) const = default;
};

// client -> next expected clock.
using StateVector = std::map<ClientId, Clock>;

enum class ErrorKind {
  Busy,             // a write transaction is already open
  NoTransaction,    // join() without an open write transaction
  IndexOutOfRange,  // list position beyond the length
  DecodeStateVector,
  DecodeUpdate,
  ApplyUpdate,
};

struct Error {
  ErrorKind kind;
  std::string message;
};

// A map entry that an update writes or deletes, named by the keys that lead
// from a root to its map ({"sheets", "<id>", "meta"}), for a check of the
// update before any of it is integrated. Only maps at most kCheckDepth keys
// below a root are reported.
struct KeyWrite {
  static constexpr std::size_t kCheckDepth = 3;
  enum class Kind : std::uint8_t { Value, Map, Array, OtherType, Deleted };
  std::vector<std::string> path;
  std::string key;
  Kind kind = Kind::Value;
  std::optional<Any> value;  // the (first) value of a Value write
};
// A reason to refuse the update, or none.
using UpdateCheck = std::function<std::optional<std::string>(const std::vector<KeyWrite>&)>;

// Who made a transaction; compared by value. Empty means none (remote sync).
class Origin {
 public:
  Origin() = default;
  explicit Origin(std::string tag) : tag_(std::move(tag)), present_(true) {}
  // The token of one undo manager, unequal to every tagged origin.
  static Origin undo_manager(std::uint64_t serial) {
    Origin o;
    o.present_ = true;
    o.manager_ = serial;
    return o;
  }
  bool present() const { return present_; }
  bool is_undo_manager() const { return manager_ != 0; }
  const std::string& tag() const { return tag_; }
  bool operator==(const Origin&) const = default;

 private:
  std::string tag_;
  bool present_ = false;
  std::uint64_t manager_ = 0;
};

namespace internal {
struct DocImpl;
}

class Txn;
struct Event;
class MapRef;
class ArrayRef;
class TextRef;

// A value to write: an Any, or a preliminary type filled on insertion.
struct Input;
struct PrelimMap {
  std::vector<std::pair<std::string, Input>> entries;
};
struct PrelimArray {
  std::vector<Input> values;
};
struct PrelimText {
  std::string text;  // UTF-8
};
// `count` identity texts (32 lower-case hex digits) from `first` counting up
// by one, as list elements: the same texts as `count` Any strings, kept
// without making them. Only as the one value of a list insertion or of a
// preliminary array.
struct IdTextRun {
  base::Id128 first;
  std::uint32_t count = 0;
};
struct Input {
  std::variant<Any, PrelimMap, PrelimArray, PrelimText, IdTextRun> value;
  Input(Any v) : value(std::move(v)) {}
  Input(PrelimMap v) : value(std::move(v)) {}
  Input(PrelimArray v) : value(std::move(v)) {}
  Input(PrelimText v) : value(std::move(v)) {}
  Input(IdTextRun v) : value(v) {}
  template <class T>
    requires std::is_constructible_v<Any, T>
  Input(T v) : value(Any(std::move(v))) {}
};

enum class TypeKind : std::uint8_t {
  Array = 0, Map = 1, Text = 2, XmlElement = 3, XmlFragment = 4, XmlHook = 5, XmlText = 6,
  Other = 7,      // kinds kept opaque (weak links, sub-documents...)
  Undefined = 8,  // a root named by an update before any typed access
};

// A handle to any shared type.
class TypeRef {
 public:
  TypeRef() = default;
  TypeKind kind() const;
  // The type's own item is deleted (or its parent's was); reads then see it empty.
  bool deleted() const;
  bool valid() const { return doc_ != nullptr; }
  bool operator==(const TypeRef&) const = default;
  std::uint32_t branch_index() const { return branch_; }

 protected:
  friend struct internal::DocImpl;
  friend struct Event;
  friend class Doc;
  friend class UndoManager;
  friend class BulkWriter;
  TypeRef(internal::DocImpl* doc, std::uint32_t branch) : doc_(doc), branch_(branch) {}
  internal::DocImpl* doc_ = nullptr;
  std::uint32_t branch_ = 0;
};

// What a read returns: nothing, an Any (strings and bytes included) or a type.
using Out = std::variant<std::monostate, Any, TypeRef>;

class MapRef : public TypeRef {
 public:
  MapRef() = default;
  explicit MapRef(TypeRef t) : TypeRef(t) {}
  Out get(std::string_view key) const;
  bool contains(std::string_view key) const;
  std::size_t size() const;
  std::vector<std::string> keys() const;  // live keys, unordered
  // The same without copies: the key texts stay valid for the document's life.
  std::vector<std::string_view> key_views() const;
  void set(Txn& txn, std::string_view key, Input value);
  // Sets a new nested map (filled from prelim in order) and returns it.
  MapRef set_map(Txn& txn, std::string_view key, PrelimMap prelim = {});
  // The same for a key the map has never held, the entries of `prelim`
  // distinct too (bulk writes into a map made in the open transaction): the
  // very items set() writes, without looking for an earlier entry. A key
  // held before makes a broken map: callers check their keys first.
  void set_new(Txn& txn, std::string_view key, Input value);
  MapRef set_new_map(Txn& txn, std::string_view key, PrelimMap prelim = {});
  void remove(Txn& txn, std::string_view key);
};

class ArrayRef : public TypeRef {
 public:
  ArrayRef() = default;
  explicit ArrayRef(TypeRef t) : TypeRef(t) {}
  std::size_t size() const;
  Out get(std::size_t index) const;
  std::vector<Out> to_vector() const;
  // The elements in order with kept identity runs whole: a run as one
  // IdTextRun, every other element as itself.
  std::vector<std::variant<IdTextRun, Out>> to_runs() const;
  std::expected<void, Error> insert(Txn& txn, std::size_t index, std::vector<Input> values);
  // Appends after the last struct, tombstones included (the peer's push).
  void push_back(Txn& txn, std::vector<Input> values);
  std::expected<void, Error> remove(Txn& txn, std::size_t index, std::size_t count = 1);
};

// Text with positions and lengths in UTF-16 code units.
class TextRef : public TypeRef {
 public:
  TextRef() = default;
  explicit TextRef(TypeRef t) : TypeRef(t) {}
  std::size_t size() const;
  std::string to_string() const;
  std::expected<void, Error> insert(Txn& txn, std::size_t index, std::string_view utf8);
  std::expected<void, Error> remove(Txn& txn, std::size_t index, std::size_t count);
};

// Typed views of a read: empty when the value is absent or of another kind.
const Any* as_any(const Out& out);
std::optional<MapRef> as_map(const Out& out);
std::optional<ArrayRef> as_array(const Out& out);
std::optional<TextRef> as_text(const Out& out);

// A write transaction: commits when the owning handle ends or on commit().
// A joined handle shares the open transaction and never commits it.
class Txn {
 public:
  Txn(Txn&& other) noexcept : doc_(std::exchange(other.doc_, nullptr)), owner_(other.owner_) {}
  Txn& operator=(Txn&&) = delete;
  ~Txn();
  void commit();
  bool open() const { return doc_ != nullptr; }
  const Origin& origin() const;
  bool is_local() const;
  const StateVector& before_state() const;

 private:
  friend class Doc;
  friend struct internal::DocImpl;
  Txn(internal::DocImpl* doc, bool owner) : doc_(doc), owner_(owner) {}
  internal::DocImpl* doc_;
  bool owner_;
};

// A map key with its hash worked out once, for one key written into several maps.
struct MapKey {
  std::string_view text;
  std::uint32_t hash;
  MapKey(std::string_view s);  // NOLINT: a key text converts
  MapKey(const std::string& s) : MapKey(std::string_view(s)) {}
  MapKey(const char* s) : MapKey(std::string_view(s)) {}
  MapKey(std::string_view s, std::uint32_t h) : text(s), hash(h) {}  // h: MapKey(s).hash
};

// Writes many new entries into maps of the open transaction, each item
// appended in order at the document's next clock: the very items
// MapRef::set_new writes, without an edit's per-item work (no search for
// neighbours, no conflict resolution, no change records, since nothing
// observes a type made in the same transaction). Keys follow set_new's rule:
// never held by the map before. A map not made in this transaction is
// written through set_new.
class BulkWriter {
 public:
  explicit BulkWriter(Txn& txn);
  // Room for `items` more items of this client, and for `keys` more keys in `map`.
  void reserve(std::size_t items);
  void reserve(const MapRef& map, std::size_t keys);
  void set_new(const MapRef& map, MapKey key, Input value);
  MapRef set_new_map(const MapRef& map, MapKey key, PrelimMap prelim = {});

 private:
  internal::DocImpl* doc_;
};

// Ends a callback registration when destroyed (safe after the document is gone).
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    reset();
    cancel_ = std::exchange(o.cancel_, nullptr);
    return *this;
  }
  ~Subscription() { reset(); }
  void reset() {
    if (cancel_) std::exchange(cancel_, nullptr)();
  }

 private:
  std::function<void()> cancel_;
};

// One changed type of a committed transaction, as a deep observer sees it.
using PathStep = std::variant<std::string, std::size_t>;  // map key or list position
enum class Change : std::uint8_t { Inserted, Updated, Removed };
struct KeyChange {
  Change change;
  Out old_value;  // Updated and Removed: the value before the transaction
  Out new_value;  // Inserted and Updated
};
struct DeltaOp {
  enum class Op : std::uint8_t { Insert, Retain, Delete } op;
  std::size_t len = 0;      // units (UTF-16 code units for text)
  std::vector<Out> values;  // Insert into an array
  std::string text;         // Insert into a text (UTF-8)
};
struct Event {
  TypeRef target;
  std::vector<PathStep> path;  // from the observed type down to the target
  std::vector<std::pair<std::string, KeyChange>> keys;  // unordered
  bool list_changed = false;
  // List changes, no trailing retain; built on first call, since it walks the
  // whole list. Only inside the observer call (a Fault after it).
  const std::vector<DeltaOp>& delta() const;

 private:
  friend struct internal::DocImpl;
  std::shared_ptr<std::optional<std::vector<DeltaOp>>> delta_;
};
using DeepObserver = std::function<void(const Origin& origin, const std::vector<Event>& events)>;

struct DocOptions {
  bool gc = true;
};

class Doc {
 public:
  // A random 32-bit client id.
  Doc();
  explicit Doc(ClientId client, DocOptions options = {});
  ~Doc();
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;

  ClientId client_id() const;
  void set_client_id(ClientId client);  // for tests; only before the first write

  MapRef map(std::string_view name);
  ArrayRef array(std::string_view name);
  TextRef text(std::string_view name);

  // Opens the one write transaction; Busy if one is open.
  std::expected<Txn, Error> transact(Origin origin = {});
  // A handle on the open write transaction; NoTransaction if none is open.
  std::expected<Txn, Error> join();
  bool in_transaction() const;

  StateVector state_vector() const;
  std::string encode_state_vector() const;
  // Everything this document has that a peer with state vector sv lacks.
  std::string encode_diff(const StateVector& sv) const;
  std::expected<std::string, Error> encode_diff(std::string_view sv_bytes) const;
  std::string encode_full_state() const { return encode_diff(StateVector{}); }
  // Decodes and checks the whole update, then integrates it in its own
  // transaction; on any error the document is unchanged.
  std::expected<void, Error> apply_update(std::string_view update, Origin origin = {});
  // As above, refused with ApplyUpdate and the check's reason when `check`
  // finds one in what the update writes.
  std::expected<void, Error> apply_update(std::string_view update, Origin origin, const UpdateCheck& check);
  bool has_pending() const;

  // Called after each commit that changed something, with that transaction's update.
  [[nodiscard]] Subscription on_update(std::function<void(const std::string& update, const Origin& origin)> callback);
  // Called at each commit that changed type or anything below it, before
  // garbage collection, with one event per changed type (types created in
  // that transaction give none), sorted by path length. The transaction is
  // still open: the callback reads, but cannot write.
  [[nodiscard]] Subscription observe_deep(TypeRef type, DeepObserver callback);

  // Checks internal bookkeeping against a full recount (tests).
  bool consistent() const;

  // Sorted-key dump of roots with typed tags (tests and diagnostics).
  std::string to_canonical_json(const std::vector<std::string>& roots) const;

 private:
  friend class UndoManager;
  std::unique_ptr<internal::DocImpl> impl_;
};

struct UndoOptions {
  std::uint64_t capture_timeout = 500;
  // The time source; steady milliseconds when empty. Read once per tracked
  // transaction of the scope, undo and redo included.
  std::function<std::uint64_t()> now;
};

// Undo and redo of the changes that tracked transactions made inside a scope
// of types. Must not outlive its document; one transaction at a time, so
// undo() and redo() answer Busy inside an open transaction.
class UndoManager {
 public:
  UndoManager(Doc& doc, std::vector<TypeRef> scope, UndoOptions options = {});
  ~UndoManager();
  UndoManager(const UndoManager&) = delete;
  UndoManager& operator=(const UndoManager&) = delete;

  void add_to_scope(TypeRef type);
  // Tracking any origin stops tracking transactions without one.
  void add_tracked_origin(Origin origin);
  void remove_tracked_origin(const Origin& origin);
  void set_clock(std::function<std::uint64_t()> now);
  // The next tracked change opens a new step.
  void reset();
  // Reverts the newest step that still changes something; false when none did.
  std::expected<bool, Error> undo();
  std::expected<bool, Error> redo();
  std::size_t undo_depth() const;
  std::size_t redo_depth() const;
  bool can_undo() const { return undo_depth() > 0; }
  bool can_redo() const { return redo_depth() > 0; }
  void clear();
  // The origin of the manager's own transactions.
  const Origin& origin() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Canonical text of a read value, types dumped with their live content.
std::string to_canonical_json(const Out& value);

std::expected<StateVector, Error> decode_state_vector(std::string_view bytes);
std::string encode_state_vector(const StateVector& sv);

}  // namespace crdt
