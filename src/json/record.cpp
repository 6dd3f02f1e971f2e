// The one engine behind every record, enumeration and union spec.
#include <cstring>
#include <set>

#include "base/fault.h"
#include "json/argument.h"
#include "json/internal/source.h"
#include "json/spec.h"

namespace json {

// ---- Spec tables ------------------------------------------------------------

RecordSpecBase::RecordSpecBase(SpecName name, std::vector<FieldLine> fields)
    : name_(std::move(name.text)), fields_(std::move(fields)) {
  bool all_default = true;
  for (const auto& f : fields_) {
    ZUV_ASSERT(f.codec != nullptr, name_ + ": field " + std::string(f.name) + " has no codec");
    if (f.presence != Presence::Default) all_default = false;
    if (f.flatten) has_flatten_ = true;
  }
  std::set<std::string_view> keys;
  unique_keys_ = true;
  for (const auto& f : fields_) {
    if (f.flatten) continue;
    if (!keys.insert(f.name).second) unique_keys_ = false;
    if (!f.alias.empty() && !keys.insert(f.alias).second) unique_keys_ = false;
  }
  if (!all_default) {
    const auto n = fields_.size();
    arity_ = name_ + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
  }
}

std::size_t RecordSpecBase::find(std::string_view key) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const auto& f = fields_[i];
    if (f.flatten) continue;
    if (f.name == key || (!f.alias.empty() && f.alias == key)) return i;
  }
  return std::string_view::npos;
}

std::size_t EnumSpecBase::find(std::string_view given) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == given) return i;
  return std::string_view::npos;
}

std::string EnumSpecBase::unknown(std::string_view given) const {
  return unknown_variant_message(given, names_.data(), names_.size());
}

std::size_t UnionSpecBase::find(std::string_view given) const {
  for (std::size_t i = 0; i < variants_.size(); ++i)
    if (variants_[i].name == given) return i;
  return std::string_view::npos;
}

std::string UnionSpecBase::unknown(std::string_view given) const {
  std::vector<std::string_view> names;
  for (const auto& v : variants_) names.push_back(v.name);
  return unknown_variant_message(given, names.data(), names.size());
}

// ---- Plain codecs -----------------------------------------------------------

namespace {

constexpr IntInfo kU8{"u8", false, 1, 0, UINT8_MAX};
constexpr IntInfo kU16{"u16", false, 2, 0, UINT16_MAX};
constexpr IntInfo kU32{"u32", false, 4, 0, UINT32_MAX};
constexpr IntInfo kU64{"u64", false, 8, 0, UINT64_MAX};
constexpr IntInfo kUsize{"usize", false, 8, 0, UINT64_MAX};
constexpr IntInfo kI8{"i8", true, 1, INT8_MIN, INT8_MAX};
constexpr IntInfo kI16{"i16", true, 2, INT16_MIN, INT16_MAX};
constexpr IntInfo kI32{"i32", true, 4, INT32_MIN, INT32_MAX};
constexpr IntInfo kI64{"i64", true, 8, INT64_MIN, INT64_MAX};

void store_int(const IntInfo& info, void* out, std::uint64_t bits) {
  switch (info.bytes) {
    case 1: { auto v = static_cast<std::uint8_t>(bits); std::memcpy(out, &v, 1); return; }
    case 2: { auto v = static_cast<std::uint16_t>(bits); std::memcpy(out, &v, 2); return; }
    case 4: { auto v = static_cast<std::uint32_t>(bits); std::memcpy(out, &v, 4); return; }
    default: std::memcpy(out, &bits, 8); return;
  }
}

std::int64_t load_signed(const IntInfo& info, const void* in) {
  switch (info.bytes) {
    case 1: { std::int8_t v; std::memcpy(&v, in, 1); return v; }
    case 2: { std::int16_t v; std::memcpy(&v, in, 2); return v; }
    case 4: { std::int32_t v; std::memcpy(&v, in, 4); return v; }
    default: { std::int64_t v; std::memcpy(&v, in, 8); return v; }
  }
}

std::uint64_t load_unsigned(const IntInfo& info, const void* in) {
  switch (info.bytes) {
    case 1: { std::uint8_t v; std::memcpy(&v, in, 1); return v; }
    case 2: { std::uint16_t v; std::memcpy(&v, in, 2); return v; }
    case 4: { std::uint32_t v; std::memcpy(&v, in, 4); return v; }
    default: { std::uint64_t v; std::memcpy(&v, in, 8); return v; }
  }
}

}  // namespace

#define ZUV_JSON_INT_CODEC(fn, info)                                   \
  const Codec& fn() {                                                  \
    static const Codec c{.shape = Codec::Shape::Int, .int_info = &info}; \
    return c;                                                          \
  }
ZUV_JSON_INT_CODEC(u8_codec, kU8)
ZUV_JSON_INT_CODEC(u16_codec, kU16)
ZUV_JSON_INT_CODEC(u32_codec, kU32)
ZUV_JSON_INT_CODEC(u64_codec, kU64)
ZUV_JSON_INT_CODEC(usize_codec, kUsize)
ZUV_JSON_INT_CODEC(i8_codec, kI8)
ZUV_JSON_INT_CODEC(i16_codec, kI16)
ZUV_JSON_INT_CODEC(i32_codec, kI32)
ZUV_JSON_INT_CODEC(i64_codec, kI64)
#undef ZUV_JSON_INT_CODEC

template <> const IntInfo& int_info_for<std::uint8_t>() { return kU8; }
template <> const IntInfo& int_info_for<std::uint16_t>() { return kU16; }
template <> const IntInfo& int_info_for<std::uint32_t>() { return kU32; }
template <> const IntInfo& int_info_for<std::uint64_t>() { return kU64; }
template <> const IntInfo& int_info_for<std::int8_t>() { return kI8; }
template <> const IntInfo& int_info_for<std::int16_t>() { return kI16; }
template <> const IntInfo& int_info_for<std::int32_t>() { return kI32; }
template <> const IntInfo& int_info_for<std::int64_t>() { return kI64; }

#define ZUV_JSON_SHAPE_CODEC(fn, shape_)         \
  const Codec& fn() {                            \
    static const Codec c{.shape = Codec::Shape::shape_}; \
    return c;                                    \
  }
ZUV_JSON_SHAPE_CODEC(bool_codec, Bool)
ZUV_JSON_SHAPE_CODEC(f64_codec, F64)
ZUV_JSON_SHAPE_CODEC(string_codec, String)
ZUV_JSON_SHAPE_CODEC(shared_string_codec, SharedString)
ZUV_JSON_SHAPE_CODEC(value_codec, Value)
#undef ZUV_JSON_SHAPE_CODEC

// ---- Reading ----------------------------------------------------------------

namespace {

using Result = std::expected<void, Error>;

#define ZUV_TRY(expr)                                            \
  do {                                                           \
    if (auto _r = (expr); !_r) return std::unexpected(std::move(_r.error())); \
  } while (0)

Result read_codec(const Codec& c, Source& src, void* out);

void* at(void* obj, std::size_t offset) { return static_cast<char*>(obj) + offset; }
const void* at(const void* obj, std::size_t offset) { return static_cast<const char*>(obj) + offset; }

Form buffered_form(const Source& src) { return src.form() == Form::Tree ? Form::Tree : Form::Buffered; }

// The next value must be of kind `want`; else the invalid-type text for `expected`.
Result expect_kind(Source& src, Kind want, std::string_view expected) {
  auto k = src.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k != want) return std::unexpected(src.invalid_type_next(expected));
  return {};
}

Result read_int(const IntInfo& info, Source& src, void* out) {
  ZUV_TRY(expect_kind(src, Kind::Number, info.name));
  auto n = src.read_number();
  if (!n) return std::unexpected(std::move(n.error()));
  switch (n->form) {
    case Number::Form::Float: return std::unexpected(src.error(invalid_type(n->found(), info.name)));
    case Number::Form::UInt:
      if (n->u > info.max) return std::unexpected(src.error(invalid_value(n->found(), info.name)));
      store_int(info, out, n->u);
      return {};
    case Number::Form::Int:
      if (!info.is_signed || n->i < info.min) return std::unexpected(src.error(invalid_value(n->found(), info.name)));
      store_int(info, out, static_cast<std::uint64_t>(n->i));
      return {};
  }
  return {};
}

// Whether a key's text is an integer of the key type's width.
bool integer_key_fits(const IntInfo& info, std::string_view key) {
  if (key.empty() || (key[0] != '-' && (key[0] < '0' || key[0] > '9'))) return false;
  Cursor c(key);
  auto n = c.read_number();
  if (!n || c.offset() != key.size()) return false;
  switch (n->form) {
    case Number::Form::UInt: return n->u <= info.max;
    case Number::Form::Int: return info.is_signed && n->i >= info.min;
    case Number::Form::Float: return false;
  }
  return false;
}

// Element i of a fixed-length array form goes to slot(i); `required(i)` says
// whether an array ending before it fails, else `fill(i)` supplies it.
template <class Slot, class Required, class Fill>
Result read_fixed_array(Source& src, std::size_t n, std::string_view short_name, Slot&& slot, Required&& required,
                        Fill&& fill) {
  ZUV_TRY(src.begin_array());
  for (std::size_t i = 0; i < n; ++i) {
    auto more = src.next_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) {
      for (std::size_t j = i; j < n; ++j) {
        if (required(j)) return std::unexpected(src.error(invalid_length(j, short_name)));
        fill(j);
      }
      return {};
    }
    ZUV_TRY(slot(i));
  }
  auto more = src.next_element();
  if (!more) return std::unexpected(std::move(more.error()));
  if (*more) return std::unexpected(src.extra_element(n));
  return {};
}

Result read_record(const RecordSpecBase& spec, Source& src, void* obj);

Result read_record_object(const RecordSpecBase& spec, Source& src, void* obj) {
  const auto& fields = spec.fields();
  ZUV_TRY(src.begin_object());
  // Seen fields: a word covers all but the largest records.
  std::uint64_t seen_word = 0;
  std::vector<char> seen_more(fields.size() > 64 ? fields.size() : 0, 0);
  auto seen = [&](std::size_t i) { return i < 64 ? (seen_word >> i & 1) != 0 : seen_more[i] != 0; };
  auto mark = [&](std::size_t i) {
    if (i < 64)
      seen_word |= std::uint64_t{1} << i;
    else
      seen_more[i] = 1;
  };
  Value flat;
  if (spec.has_flatten()) flat = Value::object();
  std::size_t next = 0;
  for (;;) {
    auto key = src.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) break;
    const std::size_t i = spec.find_from(next, **key);
    if (i == std::string_view::npos) {
      if (spec.has_flatten()) {
        std::string k(**key);
        auto b = src.buffer(Duplicates::Keep);
        if (!b) return std::unexpected(std::move(b.error()));
        flat.append(k, b->value ? *b->value : std::move(b->owned));
      } else {
        ZUV_TRY(src.skip_value());
      }
      continue;
    }
    const FieldLine& f = fields[i];
    if (seen(i)) return std::unexpected(src.error(duplicate_field(f.name)));
    mark(i);
    next = i + 1;
    ZUV_TRY(read_codec(*f.codec, src, at(obj, f.offset)));
  }
  // The record's own missing members are reported before its flattened ones.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldLine& f = fields[i];
    if (seen(i) || f.flatten) continue;
    if (f.presence == Presence::Required) return std::unexpected(src.error(missing_field(f.name)));
    if (f.presence == Presence::Default) f.set_default(at(obj, f.offset));
  }
  if (spec.has_flatten()) {
    const Place place = src.place_here();
    for (const auto& f : fields) {
      if (!f.flatten) continue;
      TreeSource ts(flat, buffered_form(src), place);
      ZUV_TRY(read_codec(*f.codec, ts, at(obj, f.offset)));
    }
  }
  return {};
}

Result read_record(const RecordSpecBase& spec, Source& src, void* obj) {
  auto k = src.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k == Kind::Object) return read_record_object(spec, src, obj);
  if (*k == Kind::Array && !spec.has_flatten()) {
    const auto& fields = spec.fields();
    return read_fixed_array(
        src, fields.size(), spec.arity(),
        [&](std::size_t i) { return read_codec(*fields[i].codec, src, at(obj, fields[i].offset)); },
        [&](std::size_t i) { return fields[i].presence != Presence::Default; },
        [&](std::size_t i) { fields[i].set_default(at(obj, fields[i].offset)); });
  }
  return std::unexpected(src.invalid_type_next(spec.name()));
}

// The value of a unit variant's one-member object form.
Result read_unit_content(Source& src) {
  auto k = src.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k == Kind::Null) return src.read_null();
  if (*k == Kind::Object && src.form() != Form::Text && src.next_size() == 0) {
    ZUV_TRY(src.begin_object());
    auto key = src.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    return {};
  }
  // A value tree's own reader names the unit variant it expected.
  return std::unexpected(src.invalid_type_next(src.form() == Form::Tree ? "unit variant" : "unit"));
}

// Opens the one-member object form and returns its key.
std::expected<std::string, Error> open_single_member(Source& src) {
  if (src.form() != Form::Text && src.next_size() != 1) {
    std::string found = *src.describe_next();
    return std::unexpected(src.error(invalid_value(found, "map with a single key")));
  }
  ZUV_TRY(src.begin_object());
  auto key = src.next_key();
  if (!key) return std::unexpected(std::move(key.error()));
  if (!*key) return std::unexpected(src.error("expected value"));
  return std::string(**key);
}

// Neither a name nor an object where an enumeration or union is expected.
Error not_name_or_map(Source& src, Kind k) {
  if (src.form() != Form::Text) return src.invalid_type_next("string or map");
  if (k == Kind::End) return src.error("EOF while parsing a value");
  return src.error_at_next("expected value");
}

// A name (string form) or the one-member object form with its key read;
// the index of the name in the record spec.
struct Named {
  std::size_t index;
  bool object_form;
};
template <class Spec>
std::expected<Named, Error> read_named(const Spec& spec, Source& src) {
  auto k = src.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  std::string name;
  bool object_form = false;
  if (*k == Kind::String) {
    auto s = src.read_string();
    if (!s) return std::unexpected(std::move(s.error()));
    name.assign(*s);
  } else if (*k == Kind::Object) {
    auto key = open_single_member(src);
    if (!key) return std::unexpected(std::move(key.error()));
    name = std::move(*key);
    object_form = true;
  } else {
    return std::unexpected(not_name_or_map(src, *k));
  }
  const std::size_t i = spec.find(name);
  if (i == std::string_view::npos) return std::unexpected(src.error(spec.unknown(name)));
  return Named{i, object_form};
}

Result read_enum(const EnumSpecBase& spec, Source& src, void* out) {
  auto n = read_named(spec, src);
  if (!n) return std::unexpected(std::move(n.error()));
  if (n->object_form) {
    ZUV_TRY(read_unit_content(src));
    ZUV_TRY(src.close_object());
  }
  spec.set(out, n->index);
  return {};
}

// A tag's value: a name string only.
template <class Spec>
std::expected<std::size_t, Error> read_variant_name(const Spec& spec, Source& src) {
  ZUV_TRY(expect_kind(src, Kind::String, "variant identifier"));
  auto s = src.read_string();
  if (!s) return std::unexpected(std::move(s.error()));
  const std::size_t i = spec.find(*s);
  if (i == std::string_view::npos) return std::unexpected(src.error(spec.unknown(*s)));
  return i;
}

Result read_variant_content(const VariantLine& line, Source& src, void* alt) {
  switch (line.kind) {
    case VariantLine::Kind::Unit: return {};
    case VariantLine::Kind::Newtype:
    case VariantLine::Kind::Struct: return read_codec(*line.codec(), src, alt);
  }
  return {};
}

Result read_internal(const UnionSpecBase& spec, Source& src, void* out) {
  const std::string expected = "internally tagged enum " + std::string(spec.name());
  auto k = src.peek();
  if (!k) return std::unexpected(std::move(k.error()));
  if (*k != Kind::Object && *k != Kind::Array) return std::unexpected(src.invalid_type_next(expected));
  auto b = src.buffer(Duplicates::Keep);
  if (!b) return std::unexpected(std::move(b.error()));
  const Value& whole = b->get();
  // The tag and the content are read from the buffer as buffered content,
  // also when the union itself comes from a value tree.
  const Form form = Form::Buffered;
  auto fail = [&](std::string message) { return std::unexpected(Error{std::move(message), b->place.get()}); };
  const Value* tag = nullptr;
  Value rest;
  if (whole.is_object()) {
    rest = Value::object();
    for (const auto& m : whole.members()) {
      if (m.key == spec.tagging().key) {
        if (tag) return fail(duplicate_field(m.key.view()));
        tag = &m.value;
      } else {
        rest.append(m.key, m.value);
      }
    }
    if (!tag) return fail(missing_field(spec.tagging().key));
  } else {
    const auto items = whole.items();
    if (items.empty()) return fail(missing_field(spec.tagging().key));  // no tag
    tag = &items[0];
    rest = Value::array(std::vector<Value>(items.begin() + 1, items.end()));
  }
  TreeSource tag_src(*tag, form, b->place);
  std::expected<std::size_t, Error> i;
  if (spec.tagging().index_tags && tag->type() == Value::Type::UInt) {
    const std::size_t n = spec.variants().size();
    if (tag->as_uint() >= n)
      return fail(invalid_value(tag->found(), "variant index 0 <= i < " + std::to_string(n)));
    i = static_cast<std::size_t>(tag->as_uint());
  } else {
    i = read_variant_name(spec, tag_src);
  }
  if (!i) return std::unexpected(std::move(i.error()));
  const VariantLine& line = spec.variants()[*i];
  void* alt = spec.emplace(out, line.alternative);
  if (line.kind == VariantLine::Kind::Unit) return {};
  TreeSource content(rest, form, b->place);
  return read_variant_content(line, content, alt);
}

Result read_external(const UnionSpecBase& spec, Source& src, void* out) {
  auto n = read_named(spec, src);
  if (!n) return std::unexpected(std::move(n.error()));
  const VariantLine& line = spec.variants()[n->index];
  if (!n->object_form && line.kind != VariantLine::Kind::Unit)
    return std::unexpected(
        src.error(invalid_type("unit variant", line.kind == VariantLine::Kind::Struct ? "struct variant" : "newtype variant")));
  void* alt = spec.emplace(out, line.alternative);
  if (!n->object_form) return {};
  if (line.kind == VariantLine::Kind::Unit) {
    ZUV_TRY(read_unit_content(src));
  } else {
    ZUV_TRY(read_variant_content(line, src, alt));
  }
  return src.close_object();
}

Result read_untagged(const UnionSpecBase& spec, Source& src, void* out) {
  auto b = src.buffer(Duplicates::Keep);
  if (!b) return std::unexpected(std::move(b.error()));
  const Value& v = b->get();
  for (const auto& line : spec.variants()) {
    if (line.kind == VariantLine::Kind::Unit) {
      if (!v.is_null()) continue;
      spec.emplace(out, line.alternative);
      return {};
    }
    TreeSource ts(v, buffered_form(src), b->place);
    void* alt = spec.emplace(out, line.alternative);
    if (read_variant_content(line, ts, alt)) return {};
  }
  return std::unexpected(Error{"data did not match any variant of untagged enum " + std::string(spec.name()), b->place.get()});
}

Result read_union(const UnionSpecBase& spec, Source& src, void* out) {
  switch (spec.tagging().kind) {
    case Tagging::Kind::Internal: return read_internal(spec, src, out);
    case Tagging::Kind::External: return read_external(spec, src, out);
    case Tagging::Kind::Untagged: return read_untagged(spec, src, out);
  }
  return {};
}

Result read_codec(const Codec& c, Source& src, void* out) {
  switch (c.shape) {
    case Codec::Shape::Bool: {
      ZUV_TRY(expect_kind(src, Kind::Bool, "a boolean"));
      auto b = src.read_bool();
      if (!b) return std::unexpected(std::move(b.error()));
      *static_cast<bool*>(out) = *b;
      return {};
    }
    case Codec::Shape::Int: return read_int(*c.int_info, src, out);
    case Codec::Shape::F64: {
      ZUV_TRY(expect_kind(src, Kind::Number, "f64"));
      auto n = src.read_number();
      if (!n) return std::unexpected(std::move(n.error()));
      *static_cast<double*>(out) = n->as_double();
      return {};
    }
    case Codec::Shape::String:
    case Codec::Shape::SharedString: {
      ZUV_TRY(expect_kind(src, Kind::String, "a string"));
      auto s = src.read_string();
      if (!s) return std::unexpected(std::move(s.error()));
      if (c.shape == Codec::Shape::String)
        static_cast<std::string*>(out)->assign(*s);
      else
        *static_cast<base::SharedStr*>(out) = base::SharedStr(*s);
      return {};
    }
    case Codec::Shape::Value: {
      auto b = src.buffer(Duplicates::LastWins);
      if (!b) return std::unexpected(std::move(b.error()));
      *static_cast<Value*>(out) = b->value ? *b->value : std::move(b->owned);
      return {};
    }
    case Codec::Shape::Optional: {
      auto k = src.peek();
      if (!k) return std::unexpected(std::move(k.error()));
      if (*k == Kind::Null) {
        ZUV_TRY(src.read_null());
        c.optional_ops->reset(out);
        return {};
      }
      return read_codec(*c.inner(), src, c.optional_ops->emplace(out));
    }
    case Codec::Shape::Vector: {
      ZUV_TRY(expect_kind(src, Kind::Array, "a sequence"));
      ZUV_TRY(src.begin_array());
      c.vector_ops->clear(out);
      const Codec& inner = *c.inner();
      for (;;) {
        auto more = src.next_element();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) return {};
        ZUV_TRY(read_codec(inner, src, c.vector_ops->push(out)));
      }
    }
    case Codec::Shape::Map: {
      ZUV_TRY(expect_kind(src, Kind::Object, "a map"));
      ZUV_TRY(src.begin_object());
      c.map_ops->clear(out);
      const Codec& inner = *c.inner();
      for (;;) {
        auto key = src.next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        if (!*key) return {};
        if (c.map_ops->int_key && !integer_key_fits(*c.map_ops->int_key, **key))
          return std::unexpected(src.error("invalid value: expected key to be a number in quotes"));
        ZUV_TRY(read_codec(inner, src, c.map_ops->slot(out, **key)));
      }
    }
    case Codec::Shape::Tuple: {
      const std::string name = "a tuple of size " + std::to_string(c.tuple_size);
      ZUV_TRY(expect_kind(src, Kind::Array, name));
      return read_fixed_array(
          src, c.tuple_size, name,
          [&](std::size_t i) { return read_codec(*c.tuple[i].codec(), src, at(out, c.tuple[i].offset)); },
          [](std::size_t) { return true; }, [](std::size_t) {});
    }
    case Codec::Shape::Record: return read_record(c.record(), src, out);
    case Codec::Shape::Enum: {
      const EnumSpecBase& spec = c.enumeration();
      if (!c.names_only) return read_enum(spec, src, out);
      auto i = read_variant_name(spec, src);
      if (!i) return std::unexpected(std::move(i.error()));
      spec.set(out, *i);
      return {};
    }
    case Codec::Shape::Union: return read_union(c.union_spec(), src, out);
    case Codec::Shape::Text: {
      ZUV_TRY(expect_kind(src, Kind::String, "a string"));
      auto s = src.read_string();
      if (!s) return std::unexpected(std::move(s.error()));
      if (auto r = c.parse_text(*s, out); !r) return std::unexpected(src.error(std::move(r.error())));
      return {};
    }
    case Codec::Shape::Custom: return c.custom_read(src, out);
  }
  return {};
}

}  // namespace

std::expected<void, Error> read_with(const Codec& codec, Source& src, void* out) { return read_codec(codec, src, out); }

std::expected<void, Error> read_from_text(const Codec& codec, Cursor& cursor, void* out) {
  TextSource src(cursor);
  return read_codec(codec, src, out);
}

std::expected<void, Error> read_from_buffer(const Codec& codec, const Value& value, std::optional<Position> position,
                                            void* out) {
  TreeSource src(value, Form::Buffered, Place{{}, std::string_view::npos, position});
  return read_codec(codec, src, out);
}

std::expected<void, Error> read_from_tree(const Codec& codec, const Value& value, void* out) {
  TreeSource src(value, Form::Tree, Place{});
  return read_codec(codec, src, out);
}

std::string argument_message(const Error& e, std::string_view text) { return argument_error_text(e, text); }

// ---- Writing ----------------------------------------------------------------

namespace {

void write_codec(const Codec& c, Sink& s, const void* in, const WriteProfile& p);
void write_fields(const RecordSpecBase& spec, Sink& s, const void* obj, const WriteProfile& p);

const VariantLine& current_variant(const UnionSpecBase& spec, const void* in) {
  const std::size_t alt = spec.index(in);
  for (const auto& line : spec.variants())
    if (line.alternative == alt) return line;
  base::fault("json union " + std::string(spec.name()) + ": alternative without a variant line");
}

// A variant's content inside an object its caller opened.
void write_content_inline(const VariantLine& line, Sink& s, const void* alt, const WriteProfile& p) {
  if (line.kind == VariantLine::Kind::Unit) return;
  const Codec& c = *line.codec();
  ZUV_ASSERT(c.shape == Codec::Shape::Record, "json union: inline content must be a record");
  write_fields(c.record(), s, alt, p);
}

// Members of a flattened field, into the parent's object.
void write_inline(const Codec& c, Sink& s, const void* in, const WriteProfile& p) {
  switch (c.shape) {
    case Codec::Shape::Record: write_fields(c.record(), s, in, p); return;
    case Codec::Shape::Optional:
      if (c.optional_ops->has(in)) write_inline(*c.inner(), s, c.optional_ops->get(in), p);
      return;
    case Codec::Shape::Union: {
      const UnionSpecBase& spec = c.union_spec();
      const VariantLine& line = current_variant(spec, in);
      const void* alt = spec.get(in, line.alternative);
      switch (spec.tagging().kind) {
        case Tagging::Kind::Internal:
          s.key(spec.tagging().key);
          s.string(line.name);
          write_content_inline(line, s, alt, p);
          return;
        case Tagging::Kind::External:
          if (line.kind == VariantLine::Kind::Unit) return;
          s.key(line.name);
          write_codec(*line.codec(), s, alt, p);
          return;
        case Tagging::Kind::Untagged: write_content_inline(line, s, alt, p); return;
      }
      return;
    }
    default: base::fault("json: only records and unions can be flattened");
  }
}

bool is_absent(const Codec& c, const void* in) {
  return c.shape == Codec::Shape::Optional && !c.optional_ops->has(in);
}

bool is_empty(const Codec& c, const void* in) {
  switch (c.shape) {
    case Codec::Shape::Optional: return !c.optional_ops->has(in) || is_empty(*c.inner(), c.optional_ops->get(in));
    case Codec::Shape::Vector: return c.vector_ops->size(in) == 0;
    case Codec::Shape::Map: {
      bool any = false;
      c.map_ops->each(in, &any, [](void* ctx, std::string_view, const void*) { *static_cast<bool*>(ctx) = true; });
      return !any;
    }
    case Codec::Shape::String: return static_cast<const std::string*>(in)->empty();
    case Codec::Shape::SharedString: return static_cast<const base::SharedStr*>(in)->empty();
    case Codec::Shape::Custom: return c.custom_empty != nullptr && c.custom_empty(in);
    default: return false;
  }
}

bool is_true(const Codec& c, const void* in) {
  if (c.shape == Codec::Shape::Bool) return *static_cast<const bool*>(in);
  if (c.shape == Codec::Shape::Optional) return c.optional_ops->has(in) && is_true(*c.inner(), c.optional_ops->get(in));
  return true;
}

void write_fields(const RecordSpecBase& spec, Sink& s, const void* obj, const WriteProfile& p) {
  for (const auto& f : spec.fields()) {
    const void* in = at(obj, f.offset);
    if (f.flatten) {
      if (f.rule != WriteRule::Never) write_inline(*f.codec, s, in, p);
      continue;
    }
    const bool absent = is_absent(*f.codec, in);
    switch (f.rule) {
      case WriteRule::Auto:
        if (absent && !p.absent_as_null) continue;
        break;
      case WriteRule::Always:
      case WriteRule::NullIfAbsent: break;
      case WriteRule::OmitIfAbsent:
        if (absent) continue;
        break;
      case WriteRule::OnlyIfTrue:
        if (!is_true(*f.codec, in)) continue;
        break;
      case WriteRule::OmitIfEmpty:
        if (is_empty(*f.codec, in)) continue;
        break;
      case WriteRule::OmitIf:
        if (f.omit_if(in)) continue;
        break;
      case WriteRule::Never: continue;
    }
    s.key(f.name);
    write_codec(*f.codec, s, in, p);
  }
}

void write_codec(const Codec& c, Sink& s, const void* in, const WriteProfile& p) {
  switch (c.shape) {
    case Codec::Shape::Bool: s.boolean(*static_cast<const bool*>(in)); return;
    case Codec::Shape::Int:
      if (c.int_info->is_signed)
        s.integer(load_signed(*c.int_info, in));
      else
        s.uinteger(load_unsigned(*c.int_info, in));
      return;
    case Codec::Shape::F64: s.number(*static_cast<const double*>(in)); return;
    case Codec::Shape::String: s.string(*static_cast<const std::string*>(in)); return;
    case Codec::Shape::SharedString: s.string(static_cast<const base::SharedStr*>(in)->view()); return;
    case Codec::Shape::Value: s.value(*static_cast<const Value*>(in)); return;
    case Codec::Shape::Optional:
      if (c.optional_ops->has(in))
        write_codec(*c.inner(), s, c.optional_ops->get(in), p);
      else
        s.null();
      return;
    case Codec::Shape::Vector: {
      s.begin_array();
      const Codec& inner = *c.inner();
      const std::size_t n = c.vector_ops->size(in);
      for (std::size_t i = 0; i < n; ++i) write_codec(inner, s, c.vector_ops->at(in, i), p);
      s.end_array();
      return;
    }
    case Codec::Shape::Map: {
      struct Ctx {
        Sink& s;
        const Codec& inner;
        const WriteProfile& p;
      } ctx{s, *c.inner(), p};
      s.begin_object();
      c.map_ops->each(in, &ctx, [](void* raw, std::string_view key, const void* value) {
        auto& x = *static_cast<Ctx*>(raw);
        x.s.key(key);
        write_codec(x.inner, x.s, value, x.p);
      });
      s.end_object();
      return;
    }
    case Codec::Shape::Tuple:
      s.begin_array();
      for (std::size_t i = 0; i < c.tuple_size; ++i) write_codec(*c.tuple[i].codec(), s, at(in, c.tuple[i].offset), p);
      s.end_array();
      return;
    case Codec::Shape::Record:
      s.begin_object();
      write_inline(c, s, in, p);
      s.end_object();
      return;
    case Codec::Shape::Enum: {
      const EnumSpecBase& spec = c.enumeration();
      const std::size_t i = spec.get(in);
      ZUV_ASSERT(i < spec.names().size(), "json enum " + std::string(spec.name()) + ": value without a name");
      s.string(spec.names()[i]);
      return;
    }
    case Codec::Shape::Union: {
      const UnionSpecBase& spec = c.union_spec();
      const VariantLine& line = current_variant(spec, in);
      const bool unit = line.kind == VariantLine::Kind::Unit;
      switch (spec.tagging().kind) {
        case Tagging::Kind::Untagged:
          if (unit)
            s.null();
          else
            write_codec(*line.codec(), s, spec.get(in, line.alternative), p);
          return;
        case Tagging::Kind::External:
          if (unit) {
            s.string(line.name);
            return;
          }
          break;
        case Tagging::Kind::Internal: break;
      }
      // {"type":"Name", members...} or {"Name": content}.
      s.begin_object();
      write_inline(c, s, in, p);
      s.end_object();
      return;
    }
    case Codec::Shape::Text: {
      std::string text;
      c.format_text(in, text);
      s.string(text);
      return;
    }
    case Codec::Shape::Custom: c.custom_write(s, in); return;
  }
}

}  // namespace

void write_to(const Codec& codec, Sink& sink, const void* in, const WriteProfile& profile) {
  write_codec(codec, sink, in, profile);
}

// ---- Catalogue --------------------------------------------------------------

std::vector<std::string> check_catalogue(const std::vector<CatalogueEntry>& entries) {
  std::vector<std::string> problems;
  std::set<std::pair<std::string, std::string>> record_names;
  std::set<std::string> other_names;
  for (const auto& e : entries) {
    if (e.record) {
      const RecordSpecBase& spec = *e.record;
      if (!record_names.insert({spec.name(), spec.arity()}).second) problems.push_back("record listed twice: " + spec.name());
      std::set<std::string_view> keys;
      for (const auto& f : spec.fields()) {
        if (f.name.empty()) problems.push_back(spec.name() + ": a field without a name");
        if (!f.flatten && !keys.insert(f.name).second) problems.push_back(spec.name() + ": key used twice: " + std::string(f.name));
        if (!f.alias.empty() && !keys.insert(f.alias).second)
          problems.push_back(spec.name() + ": key used twice: " + std::string(f.alias));
        if (f.presence == Presence::Default && !f.set_default) problems.push_back(spec.name() + ": default without a value");
        if (f.rule == WriteRule::OmitIf && !f.omit_if) problems.push_back(spec.name() + ": omit rule without a predicate");
      }
      // Write, read back, write again: both texts must agree, under both profiles.
      for (bool as_null : {false, true}) {
        const WriteProfile profile{as_null};
        void* obj = spec.create();
        std::string first;
        {
          TextWriter w(first);
          w.begin_object();
          write_fields(spec, w, obj, profile);
          w.end_object();
        }
        void* back = spec.create();
        Cursor c(first);
        TextSource src(c);
        auto r = read_record(spec, src, back);
        bool broken = false;
        if (!r) {
          problems.push_back(spec.name() + ": its own text does not read back: " + r.error().text() + " in " + first);
          broken = true;
        } else {
          std::string second;
          TextWriter w(second);
          w.begin_object();
          write_fields(spec, w, back, profile);
          w.end_object();
          if (second != first) {
            problems.push_back(spec.name() + ": round trip changed " + first + " into " + second);
            broken = true;
          }
        }
        spec.destroy(obj);
        spec.destroy(back);
        if (broken) break;
      }
    } else if (e.enumeration) {
      const EnumSpecBase& spec = *e.enumeration;
      if (!other_names.insert("enum " + std::string(spec.name())).second)
        problems.push_back("enum listed twice: " + std::string(spec.name()));
      std::set<std::string_view> names;
      for (auto n : spec.names())
        if (!names.insert(n).second) problems.push_back(std::string(spec.name()) + ": name used twice: " + std::string(n));
    } else if (e.union_spec) {
      const UnionSpecBase& spec = *e.union_spec;
      if (!other_names.insert("union " + std::string(spec.name())).second)
        problems.push_back("union listed twice: " + std::string(spec.name()));
      std::set<std::string_view> names;
      std::set<std::size_t> alternatives;
      for (const auto& line : spec.variants()) {
        const std::string where = std::string(spec.name()) + "::" + std::string(line.name);
        if (!names.insert(line.name).second) problems.push_back(where + ": name used twice");
        if (!alternatives.insert(line.alternative).second) problems.push_back(where + ": alternative used twice or missing");
        if (line.kind == VariantLine::Kind::Struct) {
          const std::string want = "struct variant " + std::string(spec.name()) + "::";
          if (!line.codec()->record().name().starts_with(want))
            problems.push_back(where + ": its record is named " + line.codec()->record().name() + ", not " + want + "...");
        }
        if (spec.tagging().kind != Tagging::Kind::External && line.kind == VariantLine::Kind::Newtype &&
            line.codec()->shape != Codec::Shape::Record && spec.tagging().kind == Tagging::Kind::Internal)
          problems.push_back(where + ": an internally tagged variant must hold a record");
      }
    } else {
      problems.push_back("empty catalogue entry");
    }
  }
  return problems;
}

}  // namespace json

// Plain lists read and written where no record owns them.
ZUV_JSON_CODEC(std::vector<std::string>);
ZUV_JSON_CODEC(std::vector<std::pair<std::string, std::string>>);
