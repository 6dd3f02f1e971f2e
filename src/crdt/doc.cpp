// The public document API over the item store.
#include "crdt/doc.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fmt/format.h>
#include <random>

#include "base/fault.h"
#include "crdt/internal/codec.h"
#include "crdt/internal/store.h"

namespace crdt {

using internal::DocImpl;
using internal::kNone;
using internal::KeyProbe;

ClientId internal::random_client_id() {
  std::random_device rd;
  return static_cast<ClientId>(rd()) & 0xffffffffULL;
}

namespace {

// A write needs the open transaction of the handle's own document.
DocImpl& check_txn(Txn& txn, DocImpl* doc) {
  ZUV_ASSERT(txn.open(), "transaction already committed");
  ZUV_ASSERT(doc != nullptr && doc->txn.has_value(), "no open transaction");
  ZUV_ASSERT(DocImpl::owner_of(txn) == doc, "transaction of another document");
  return *doc;
}
}  // namespace

// ---- Doc ----

Doc::Doc() : Doc(internal::random_client_id()) {}
Doc::Doc(ClientId client, DocOptions options) : impl_(std::make_unique<DocImpl>(client, options.gc)) {}
Doc::~Doc() = default;

ClientId Doc::client_id() const { return impl_->client; }
void Doc::set_client_id(ClientId client) { impl_->client = client; }

MapRef Doc::map(std::string_view name) { return MapRef(impl_->type_ref(impl_->root(name, TypeKind::Map))); }
ArrayRef Doc::array(std::string_view name) { return ArrayRef(impl_->type_ref(impl_->root(name, TypeKind::Array))); }
TextRef Doc::text(std::string_view name) { return TextRef(impl_->type_ref(impl_->root(name, TypeKind::Text))); }

std::expected<Txn, Error> Doc::transact(Origin origin) {
  if (impl_->txn) return std::unexpected(Error{ErrorKind::Busy, "a write transaction is already open"});
  impl_->begin(std::move(origin), true);
  return Txn(impl_.get(), true);
}

std::expected<Txn, Error> Doc::join() {
  if (!impl_->txn) return std::unexpected(Error{ErrorKind::NoTransaction, "no write transaction is open"});
  return Txn(impl_.get(), false);
}

bool Doc::in_transaction() const { return impl_->txn.has_value(); }
StateVector Doc::state_vector() const { return impl_->state_vector(); }
std::string Doc::encode_state_vector() const { return crdt::encode_state_vector(impl_->state_vector()); }
std::string Doc::encode_diff(const StateVector& sv) const { return impl_->encode(sv, nullptr); }

std::expected<std::string, Error> Doc::encode_diff(std::string_view sv_bytes) const {
  auto sv = decode_state_vector(sv_bytes);
  if (!sv) return std::unexpected(sv.error());
  return encode_diff(*sv);
}

std::expected<void, Error> Doc::apply_update(std::string_view update, Origin origin) {
  if (impl_->txn) return std::unexpected(Error{ErrorKind::Busy, "a write transaction is already open"});
  return impl_->apply(update, std::move(origin));
}

std::expected<void, Error> Doc::apply_update(std::string_view update, Origin origin, const UpdateCheck& check) {
  if (impl_->txn) return std::unexpected(Error{ErrorKind::Busy, "a write transaction is already open"});
  return impl_->apply(update, std::move(origin), &check);
}

bool Doc::consistent() const { return impl_->consistent(); }

bool Doc::has_pending() const { return !impl_->pending.structs.empty() || !impl_->pending_deletes.empty(); }

Subscription Doc::on_update(std::function<void(const std::string&, const Origin&)> callback) {
  const std::uint64_t id = impl_->next_callback++;
  impl_->update_callbacks->emplace(id, std::move(callback));
  std::weak_ptr<DocImpl::UpdateCallbacks> weak = impl_->update_callbacks;
  return Subscription([weak, id] {
    if (auto list = weak.lock()) list->erase(id);
  });
}

std::string encode_state_vector(const StateVector& sv) {
  internal::Encoder e;
  e.var_uint(sv.size());
  for (auto it = sv.rbegin(); it != sv.rend(); ++it) {
    e.var_uint(it->first);
    e.var_uint(it->second);
  }
  return std::move(e.buf);
}

std::expected<StateVector, Error> decode_state_vector(std::string_view bytes) {
  internal::Decoder d(bytes);
  auto fail = [](const std::string& m) { return std::unexpected(Error{ErrorKind::DecodeStateVector, m}); };
  auto n = d.var_uint();
  if (!n) return fail(n.error());
  if (auto c = d.check_count(*n, 2); !c) return fail(c.error());
  StateVector sv;
  for (std::uint64_t i = 0; i < *n; ++i) {
    auto c = d.var_uint();
    if (!c) return fail(c.error());
    auto k = d.var_u32();
    if (!k) return fail(k.error());
    sv[*c] = *k;
  }
  return sv;
}

// ---- Txn ----

Txn::~Txn() {
  if (doc_ && owner_) doc_->commit();
}

void Txn::commit() {
  if (doc_ && owner_) doc_->commit();
  doc_ = nullptr;
}

const Origin& Txn::origin() const { return doc_->open_txn().origin; }
bool Txn::is_local() const { return doc_->open_txn().local; }
const StateVector& Txn::before_state() const { return doc_->open_txn().before; }

// ---- Types ----

TypeKind TypeRef::kind() const { return doc_->branches[branch_].kind; }

bool TypeRef::deleted() const {
  const std::uint32_t item = doc_->branches[branch_].item;
  return item != kNone && doc_->items[item].deleted();
}

namespace {
std::uint32_t live_key_item(const DocImpl& d, std::uint32_t branch, std::string_view key) {
  const std::uint32_t i = d.chain_last(branch, key);
  return i == kNone || d.items[i].deleted() ? kNone : i;
}
}  // namespace

Out MapRef::get(std::string_view key) const {
  const std::uint32_t i = live_key_item(*doc_, branch_, key);
  if (i == kNone) return std::monostate{};
  return doc_->read_item(i, doc_->items[i].len - 1);
}

bool MapRef::contains(std::string_view key) const { return live_key_item(*doc_, branch_, key) != kNone; }

std::size_t MapRef::size() const {
  std::size_t n = 0;
  doc_->branches[branch_].map.for_each_unordered([&](internal::KeyRef, std::uint32_t i) { n += !doc_->items[i].deleted(); });
  return n;
}

std::vector<std::string> MapRef::keys() const {
  std::vector<std::string> out;
  doc_->branches[branch_].map.for_each([&](internal::KeyRef k, std::uint32_t i) {
    if (!doc_->items[i].deleted()) out.emplace_back(doc_->keys[k.id]);
  });
  return out;
}

std::vector<std::string_view> MapRef::key_views() const {
  std::vector<std::string_view> out;
  doc_->branches[branch_].map.for_each_unordered([&](internal::KeyRef k, std::uint32_t i) {
    if (!doc_->items[i].deleted()) out.emplace_back(doc_->keys[k.id]);
  });
  return out;
}

namespace {
// The new item, last of its key's chain.
std::uint32_t set_key(DocImpl& d, std::uint32_t branch, std::string_view key, Input value) {
  const KeyProbe probe(key);
  const std::uint32_t left = d.chain_last(branch, probe);
  const std::uint32_t k = left != kNone ? d.items[left].key : d.new_key(probe);
  return d.insert_after(branch, left, k, std::move(value));
}
}  // namespace

void MapRef::set(Txn& txn, std::string_view key, Input value) {
  set_key(check_txn(txn, doc_), branch_, key, std::move(value));
}

void MapRef::set_new(Txn& txn, std::string_view key, Input value) {
  DocImpl& d = check_txn(txn, doc_);
  d.insert_after(branch_, kNone, d.new_key(KeyProbe(key)), std::move(value), true);
}

MapRef MapRef::set_new_map(Txn& txn, std::string_view key, PrelimMap prelim) {
  DocImpl& d = check_txn(txn, doc_);
  const std::uint32_t i = d.insert_after(branch_, kNone, d.new_key(KeyProbe(key)), Input(std::move(prelim)), true);
  return MapRef(d.type_ref(d.items[i].content));
}

MapRef MapRef::set_map(Txn& txn, std::string_view key, PrelimMap prelim) {
  DocImpl& d = check_txn(txn, doc_);
  const std::uint32_t i = set_key(d, branch_, key, Input(std::move(prelim)));
  return MapRef(d.type_ref(d.items[i].content));
}

MapKey::MapKey(std::string_view s) : text(s), hash(internal::key_hash(s)) {}

BulkWriter::BulkWriter(Txn& txn) : doc_(const_cast<DocImpl*>(DocImpl::owner_of(txn))) {
  ZUV_ASSERT(txn.open() && doc_->txn.has_value(), "no open transaction");
}

void BulkWriter::reserve(std::size_t items) {
  internal::ClientList& l = doc_->list(doc_->client);
  l.items.reserve(l.items.size() + items);
  l.starts.reserve(l.starts.size() + items);
}

void BulkWriter::reserve(const MapRef& map, std::size_t keys) {
  ZUV_ASSERT(map.doc_ == doc_, "a map of another document");
  doc_->branches[map.branch_].map.reserve(keys);
}

void BulkWriter::set_new(const MapRef& map, MapKey key, Input value) {
  ZUV_ASSERT(map.doc_ == doc_, "a map of another document");
  doc_->bulk_set(map.branch_, KeyProbe(key.text, key.hash), std::move(value));
}

MapRef BulkWriter::set_new_map(const MapRef& map, MapKey key, PrelimMap prelim) {
  ZUV_ASSERT(map.doc_ == doc_, "a map of another document");
  const std::uint32_t i = doc_->bulk_set(map.branch_, KeyProbe(key.text, key.hash), Input(std::move(prelim)));
  return MapRef(doc_->type_ref(doc_->items[i].content));
}

void MapRef::remove(Txn& txn, std::string_view key) {
  DocImpl& d = check_txn(txn, doc_);
  const std::uint32_t i = live_key_item(d, branch_, key);
  if (i != kNone) d.delete_item(i);
}

std::size_t ArrayRef::size() const { return doc_->branches[branch_].length; }

std::vector<Out> ArrayRef::to_vector() const {
  std::vector<Out> out;
  for (std::uint32_t n = doc_->branches[branch_].start; n != kNone; n = doc_->items[n].right) {
    const auto& it = doc_->items[n];
    if (it.deleted() || !it.countable()) continue;
    for (std::uint32_t k = 0; k < it.len; ++k) out.push_back(doc_->read_item(n, k));
  }
  return out;
}

std::vector<std::variant<IdTextRun, Out>> ArrayRef::to_runs() const {
  std::vector<std::variant<IdTextRun, Out>> out;
  for (std::uint32_t n = doc_->branches[branch_].start; n != kNone; n = doc_->items[n].right) {
    const auto& it = doc_->items[n];
    if (it.deleted() || !it.countable()) continue;
    if (it.kind == internal::Kind::Any && it.content >= internal::AnyPool::kIdRunBase) {
      doc_->anys.for_each_run_piece(it.content, it.len,
                                    [&](base::Id128 first, std::uint32_t count) { out.emplace_back(IdTextRun{first, count}); });
      continue;
    }
    for (std::uint32_t k = 0; k < it.len; ++k) out.emplace_back(doc_->read_item(n, k));
  }
  return out;
}

Out ArrayRef::get(std::size_t index) const {
  auto [n, off] = doc_->find_unit(branch_, index, false);
  if (n == kNone) return std::monostate{};
  return doc_->read_item(n, off);
}

namespace {
std::unexpected<Error> out_of_range(std::size_t index, std::size_t size) {
  return std::unexpected(Error{ErrorKind::IndexOutOfRange, fmt::format("index {} beyond length {}", index, size)});
}
}  // namespace

std::expected<void, Error> ArrayRef::insert(Txn& txn, std::size_t index, std::vector<Input> values) {
  DocImpl& d = check_txn(txn, doc_);
  if (index > size()) return out_of_range(index, size());
  if (values.empty()) return {};
  const std::uint32_t left = d.list_position(branch_, index, false);
  const std::size_t before = size();
  d.insert_list_after(branch_, left, std::move(values));
  d.note_insert(branch_, index, size() - before);
  return {};
}

void ArrayRef::push_back(Txn& txn, std::vector<Input> values) {
  DocImpl& d = check_txn(txn, doc_);
  if (values.empty()) return;
  d.insert_list_after(branch_, d.branches[branch_].last, std::move(values));
}

std::expected<void, Error> ArrayRef::remove(Txn& txn, std::size_t index, std::size_t count) {
  DocImpl& d = check_txn(txn, doc_);
  if (index > size() || count > size() - index) return out_of_range(index + count, size());
  d.list_delete(branch_, index, count);
  return {};
}

std::size_t TextRef::size() const { return doc_->branches[branch_].length; }

std::string TextRef::to_string() const {
  std::u16string s;
  for (std::uint32_t n = doc_->branches[branch_].start; n != kNone; n = doc_->items[n].right) {
    const auto& it = doc_->items[n];
    if (!it.deleted() && it.kind == internal::Kind::String) s.append(doc_->text, it.content, it.len);
  }
  return internal::to_utf8(s);
}

std::expected<void, Error> TextRef::insert(Txn& txn, std::size_t index, std::string_view utf8) {
  DocImpl& d = check_txn(txn, doc_);
  if (index > size()) return out_of_range(index, size());
  if (utf8.empty()) return {};
  const std::uint32_t left = d.list_position(branch_, index, true);
  const std::uint32_t right = left != kNone ? d.items[left].right : d.branches[branch_].start;
  const auto off = static_cast<std::uint32_t>(d.text.size());
  d.text += internal::to_utf16(utf8);
  const std::uint32_t i = d.new_item(internal::Kind::String, static_cast<std::uint32_t>(d.text.size()) - off, off);
  d.integrate_local(i, branch_, kNone, left, right);
  d.note_insert(branch_, index, d.items[i].len);
  return {};
}

std::expected<void, Error> TextRef::remove(Txn& txn, std::size_t index, std::size_t count) {
  DocImpl& d = check_txn(txn, doc_);
  if (index > size() || count > size() - index) return out_of_range(index + count, size());
  d.list_delete(branch_, index, count);
  return {};
}

const Any* as_any(const Out& out) { return std::get_if<Any>(&out); }

namespace {
template <class Ref>
std::optional<Ref> as_type(const Out& out, TypeKind kind) {
  const TypeRef* t = std::get_if<TypeRef>(&out);
  if (!t || (t->kind() != kind && t->kind() != TypeKind::Undefined)) return std::nullopt;
  return Ref(*t);
}
}  // namespace

std::optional<MapRef> as_map(const Out& out) { return as_type<MapRef>(out, TypeKind::Map); }
std::optional<ArrayRef> as_array(const Out& out) { return as_type<ArrayRef>(out, TypeKind::Array); }
std::optional<TextRef> as_text(const Out& out) { return as_type<TextRef>(out, TypeKind::Text); }

// ---- Canonical dump ----

namespace {
void json_string(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += fmt::format("\\u{:04x}", c);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

void dump_any(std::string& out, const Any& v);

void dump_number(std::string& out, double x) {
  if (std::isnan(x)) {
    out += R"({"$num":"NaN"})";
  } else if (std::isinf(x)) {
    out += x > 0 ? R"({"$num":"Infinity"})" : R"({"$num":"-Infinity"})";
  } else if (x == 0 && std::signbit(x)) {
    out += R"({"$num":"-0"})";
  } else if (std::floor(x) == x && std::fabs(x) <= 9007199254740992.0) {
    out += fmt::format("{}", static_cast<std::int64_t>(x));
  } else {
    out += fmt::format(R"({{"$f":"{:016x}"}})", std::bit_cast<std::uint64_t>(x));
  }
}

void dump_any(std::string& out, const Any& v) {
  if (v.is<Undefined>()) {
    out += R"({"$undef":1})";
  } else if (v.is<Null>()) {
    out += "null";
  } else if (v.is<bool>()) {
    out += v.as<bool>() ? "true" : "false";
  } else if (v.is<double>()) {
    dump_number(out, v.as<double>());
  } else if (v.is<BigInt>()) {
    out += fmt::format(R"({{"$big":"{}"}})", v.as<BigInt>().value);
  } else if (v.is<std::string>()) {
    json_string(out, v.as<std::string>());
  } else if (v.is<Bytes>()) {
    out += R"({"$bytes":")";
    for (auto b : v.as<Bytes>()) out += fmt::format("{:02x}", b);
    out += "\"}";
  } else if (v.is<AnyList>()) {
    out += R"({"$list":[)";
    bool first = true;
    for (const Any& x : v.as<AnyList>()) {
      if (!first) out += ',';
      first = false;
      dump_any(out, x);
    }
    out += "]}";
  } else {
    std::vector<std::pair<std::string, const Any*>> entries;
    for (const auto& [k, x] : v.as<AnyObject>()) entries.emplace_back(k, &x);
    std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.first < b.first; });
    out += R"({"$obj":{)";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i) out += ',';
      json_string(out, entries[i].first);
      out += ':';
      dump_any(out, *entries[i].second);
    }
    out += "}}";
  }
}

void dump_out(std::string& out, const Out& v);

void dump_type(std::string& out, TypeRef t) {
  const TypeKind kind = t.kind();
  if (kind == TypeKind::Map || (kind == TypeKind::Undefined && MapRef(t).size() > 0)) {
    MapRef m(t);
    auto keys = m.keys();
    std::sort(keys.begin(), keys.end());
    out += R"({"$map":{)";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i) out += ',';
      json_string(out, keys[i]);
      out += ':';
      dump_out(out, m.get(keys[i]));
    }
    out += "}}";
  } else if (kind == TypeKind::Text) {
    out += R"({"$text":)";
    json_string(out, TextRef(t).to_string());
    out += "}";
  } else {
    out += R"({"$array":[)";
    bool first = true;
    for (const Out& x : ArrayRef(t).to_vector()) {
      if (!first) out += ',';
      first = false;
      dump_out(out, x);
    }
    out += "]}";
  }
}

void dump_out(std::string& out, const Out& v) {
  if (const Any* a = std::get_if<Any>(&v)) {
    dump_any(out, *a);
  } else if (const TypeRef* t = std::get_if<TypeRef>(&v)) {
    dump_type(out, *t);
  } else {
    out += "null";
  }
}
}  // namespace

std::string to_canonical_json(const Any& value) {
  std::string out;
  dump_any(out, value);
  return out;
}

std::string to_canonical_json(const Out& value) {
  std::string out;
  dump_out(out, value);
  return out;
}

std::string Doc::to_canonical_json(const std::vector<std::string>& roots) const {
  std::vector<std::string> sorted = roots;
  std::sort(sorted.begin(), sorted.end());
  std::string out = "{";
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i) out += ',';
    json_string(out, sorted[i]);
    out += ':';
    auto it = impl_->roots.find(sorted[i]);
    if (it == impl_->roots.end()) {
      out += "null";
    } else {
      dump_type(out, impl_->type_ref(it->second));
    }
  }
  return out + "}";
}

bool Any::operator==(const Any& other) const {
  if (value.index() != other.value.index()) return false;
  if (is<double>()) {
    const double a = as<double>(), b = other.as<double>();
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
  }
  return value == other.value;
}

}  // namespace crdt
