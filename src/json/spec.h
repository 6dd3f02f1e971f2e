// Declarative records, enumerations and unions read from JSON text, buffered
// content or value trees, and written as text or trees, by one engine.
//
// A record is a plain struct plus one table of field lines:
//
//   struct Viewport { std::uint32_t start_row{}, start_col{}, end_row{}, end_col{};
//                     std::optional<std::string> label; };
//   const json::RecordSpec<Viewport>& json_spec(json::Tag<Viewport>) {
//     static const json::RecordSpec<Viewport> spec("Viewport", {
//         json::field("startRow", &Viewport::start_row),            // required
//         json::field("startCol", &Viewport::start_col).defaults(),  // T{} when absent
//         json::field("endRow", &Viewport::end_row).defaults(7u),
//         json::field("endCol", &Viewport::end_col).alias("ec"),
//         json::field("label", &Viewport::label),                    // optional: absent = none
//     });
//     return spec;
//   }
//   auto v = json::read_text<Viewport>(text);        // expected<Viewport, Error>
//   auto w = json::read_argument_as<Viewport>(text); // expected<Viewport, host message>
//   std::string out = json::to_json(*v);             // compact text, declaration order
//
// Presence: required (the default for non-optional members); optional (a
// std::optional member: absent or null is none, but the array form must hold
// its place); defaults (absent, or left off the end of the array form, takes
// the default). Codecs come from the member type (bool, integers with
// range-checked messages, double, std::string, base::SharedStr, json::Value
// passthrough, std::optional, std::vector, std::map keyed by text or by
// integers (written as text), std::pair/std::tuple, records,
// enums, unions); `.codec(json::usize_codec())` overrides, e.g. to name a
// size_t "usize", and json::text_codec<T, parse, format>() reads a member
// from a JSON string with its own parser (identities, colours).
// Write rules: Auto (absent members follow the WriteProfile: omitted or
// null), Always, OmitIfAbsent, NullIfAbsent, OnlyIfTrue, OmitIfEmpty,
// OmitIf(predicate), Never. `.flatten()` reads a record or union member from
// the keys its parent does not know, and writes it inline.
//
// Enumerations (value = index of the name):
//   enum class SortOrder { Asc, Desc };
//   const json::EnumSpec<SortOrder>& json_spec(json::Tag<SortOrder>) {
//     static const json::EnumSpec<SortOrder> spec("SortOrder", {"asc", "desc"});
//     return spec;
//   }
// Unions: a struct deriving from std::variant, one line per variant.
//   struct CFRule : std::variant<TimePeriod, NoRule> { using variant::variant; };
//   const json::UnionSpec<CFRule>& json_spec(json::Tag<CFRule>) {
//     static const json::UnionSpec<CFRule> spec("CFRule", json::internal_tag("type"), {
//         json::variant<TimePeriod>("timePeriod"),  // a record: its spec is named
//         json::unit<NoRule>("none"),               //   json::struct_variant("CFRule", "TimePeriod")
//     });                                           // (or json::external_tag, json::untagged)
//     return spec;
//   }
// Specs are immutable after their first use and safe to share across threads.
#pragma once
#include <cstddef>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <expected>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/shared_str.h"
#include "json/cursor.h"
#include "json/error.h"
#include "json/record_io.h"
#include "json/spec_fwd.h"
#include "json/value.h"
#include "json/writer.h"

namespace json {

class Source;  // the engine's reading interface over the three input forms
class RecordSpecBase;
class EnumSpecBase;
class UnionSpecBase;

enum class Presence : std::uint8_t { Required, Optional, Default };
enum class WriteRule : std::uint8_t { Auto, Always, OmitIfAbsent, NullIfAbsent, OnlyIfTrue, OmitIfEmpty, OmitIf, Never };

struct IntInfo {
  std::string_view name;  // "u32", "i64", "usize" ...
  bool is_signed;
  std::uint8_t bytes;
  std::int64_t min;
  std::uint64_t max;
};

struct OptionalOps {
  bool (*has)(const void*);
  void (*reset)(void*);
  void* (*emplace)(void*);
  const void* (*get)(const void*);
};
struct VectorOps {
  void (*clear)(void*);
  void* (*push)(void*);
  std::size_t (*size)(const void*);
  const void* (*at)(const void*, std::size_t);
};
// Maps keyed by text or by integers written as text; entries in key order.
struct MapOps {
  void (*clear)(void*);
  // The slot of a key (inserted, or reset when given again: the last wins).
  void* (*slot)(void*, std::string_view key);
  const IntInfo* int_key;  // null for text keys
  void (*each)(const void*, void* ctx, void (*fn)(void* ctx, std::string_view key, const void* value));
};
struct Codec;
struct TupleElement {
  std::size_t offset;
  const Codec* (*codec)();
};

struct Codec {
  enum class Shape : std::uint8_t {
    Bool, Int, F64, String, SharedString, Value, Optional, Vector, Map, Tuple, Record, Enum, Union, Text, Custom
  };
  Shape shape;
  const IntInfo* int_info = nullptr;
  const Codec* (*inner)() = nullptr;  // element of optional and vector
  const OptionalOps* optional_ops = nullptr;
  const VectorOps* vector_ops = nullptr;
  const MapOps* map_ops = nullptr;
  const TupleElement* tuple = nullptr;
  std::size_t tuple_size = 0;
  const RecordSpecBase& (*record)() = nullptr;
  const EnumSpecBase& (*enumeration)() = nullptr;
  const UnionSpecBase& (*union_spec)() = nullptr;
  // Enumerations read by name only: a JSON string, nothing else.
  bool names_only = false;
  // Text codecs: a JSON string converted by the member's own parser and
  // formatter (identities, colours ...); a refused text fails with the
  // parser's message, placed behind the string.
  std::expected<void, std::string> (*parse_text)(std::string_view, void*) = nullptr;
  void (*format_text)(const void*, std::string&) = nullptr;
  // Custom codecs: a hand-written reader over the engine's Source (so all three
  // input forms keep their messages and places) and a writer of one value, for
  // members no spec can describe (cell values, tagged payloads).
  std::expected<void, Error> (*custom_read)(Source&, void*) = nullptr;
  void (*custom_write)(Sink&, const void*) = nullptr;
  std::string_view custom_name = {};
  // Whether a custom value counts as empty for WriteRule::OmitIfEmpty.
  bool (*custom_empty)(const void*) = nullptr;
};

// The codecs of plain members.
const Codec& bool_codec();
const Codec& u8_codec();
const Codec& u16_codec();
const Codec& u32_codec();
const Codec& u64_codec();
const Codec& usize_codec();
const Codec& i8_codec();
const Codec& i16_codec();
const Codec& i32_codec();
const Codec& i64_codec();
const Codec& f64_codec();
const Codec& string_codec();
const Codec& shared_string_codec();
const Codec& value_codec();
// The width and name of an integer type's codec (for integer map keys).
template <class I>
const IntInfo& int_info_for();

namespace detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_map : std::false_type {};
template <class K, class V, class C, class A>
struct is_map<std::map<K, V, C, A>> : std::true_type {};
template <class T>
struct is_tuple : std::false_type {};
template <class... Ts>
struct is_tuple<std::tuple<Ts...>> : std::true_type {};
template <class A, class B>
struct is_tuple<std::pair<A, B>> : std::true_type {};

template <class T>
using spec_type = std::remove_cvref_t<decltype(json_spec(Tag<T>{}))>;
template <class T>
concept has_spec = requires { json_spec(Tag<T>{}); };

template <class T>
const Codec* codec_ptr() { return &codec_for<T>(); }

template <class O>
const Codec& optional_codec() {
  using T = typename O::value_type;
  static const OptionalOps ops{
      [](const void* p) { return static_cast<const O*>(p)->has_value(); },
      [](void* p) { static_cast<O*>(p)->reset(); },
      [](void* p) -> void* { return &static_cast<O*>(p)->emplace(); },
      [](const void* p) -> const void* { return &**static_cast<const O*>(p); },
  };
  static const Codec c{.shape = Codec::Shape::Optional, .inner = &codec_ptr<T>, .optional_ops = &ops};
  return c;
}

template <class V>
const Codec& vector_codec() {
  using T = typename V::value_type;
  static const VectorOps ops{
      [](void* p) { static_cast<V*>(p)->clear(); },
      [](void* p) -> void* { return &static_cast<V*>(p)->emplace_back(); },
      [](const void* p) { return static_cast<const V*>(p)->size(); },
      [](const void* p, std::size_t i) -> const void* { return &(*static_cast<const V*>(p))[i]; },
  };
  static const Codec c{.shape = Codec::Shape::Vector, .inner = &codec_ptr<T>, .vector_ops = &ops};
  return c;
}

template <class M>
const Codec& map_codec() {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  static const MapOps ops{
      [](void* p) { static_cast<M*>(p)->clear(); },
      [](void* p, std::string_view key) -> void* {
        K k{};
        if constexpr (std::is_same_v<K, std::string>) {
          k = std::string(key);
        } else {
          static_assert(std::is_integral_v<K>, "map keys are text or integers");
          std::from_chars(key.data(), key.data() + key.size(), k);  // checked by the engine first
        }
        V& v = (*static_cast<M*>(p))[std::move(k)];
        v = V{};
        return &v;
      },
      [] {
        if constexpr (std::is_same_v<K, std::string>) return static_cast<const IntInfo*>(nullptr);
        else return &int_info_for<K>();
      }(),
      [](const void* p, void* ctx, void (*fn)(void*, std::string_view, const void*)) {
        for (const auto& [k, v] : *static_cast<const M*>(p)) {
          if constexpr (std::is_same_v<K, std::string>) {
            fn(ctx, k, &v);
          } else {
            const std::string text = std::to_string(k);
            fn(ctx, text, &v);
          }
        }
      },
  };
  static const Codec c{.shape = Codec::Shape::Map, .inner = &codec_ptr<V>, .map_ops = &ops};
  return c;
}

template <class Tup, std::size_t... I>
const TupleElement* tuple_elements(std::index_sequence<I...>) {
  static const TupleElement elems[] = {
      TupleElement{[] {
                     Tup probe{};
                     return static_cast<std::size_t>(reinterpret_cast<const char*>(&std::get<I>(probe)) -
                                                     reinterpret_cast<const char*>(&probe));
                   }(),
                   &codec_ptr<std::remove_cvref_t<std::tuple_element_t<I, Tup>>>}...};
  return elems;
}

template <class Tup>
const Codec& tuple_codec() {
  constexpr std::size_t n = std::tuple_size_v<Tup>;
  static const Codec c{.shape = Codec::Shape::Tuple,
                       .tuple = tuple_elements<Tup>(std::make_index_sequence<n>{}),
                       .tuple_size = n};
  return c;
}

}  // namespace detail

namespace detail {
// Whether codec_for<T> has a codec; other members need `.codec()`.
template <class T>
constexpr bool has_codec() {
  return std::is_same_v<T, bool> || std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::uint16_t> ||
         std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t> || std::is_same_v<T, std::int8_t> ||
         std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t> ||
         std::is_same_v<T, double> || std::is_same_v<T, std::string> || std::is_same_v<T, base::SharedStr> ||
         std::is_same_v<T, Value> || is_optional<T>::value || is_vector<T>::value || is_map<T>::value ||
         is_tuple<T>::value || has_spec<T>;
}
}  // namespace detail

template <class T>
const Codec& codec_for() {
  if constexpr (std::is_same_v<T, bool>) return bool_codec();
  else if constexpr (std::is_same_v<T, std::uint8_t>) return u8_codec();
  else if constexpr (std::is_same_v<T, std::uint16_t>) return u16_codec();
  else if constexpr (std::is_same_v<T, std::uint32_t>) return u32_codec();
  else if constexpr (std::is_same_v<T, std::uint64_t>) return u64_codec();
  else if constexpr (std::is_same_v<T, std::int8_t>) return i8_codec();
  else if constexpr (std::is_same_v<T, std::int16_t>) return i16_codec();
  else if constexpr (std::is_same_v<T, std::int32_t>) return i32_codec();
  else if constexpr (std::is_same_v<T, std::int64_t>) return i64_codec();
  else if constexpr (std::is_same_v<T, double>) return f64_codec();
  else if constexpr (std::is_same_v<T, std::string>) return string_codec();
  else if constexpr (std::is_same_v<T, base::SharedStr>) return shared_string_codec();
  else if constexpr (std::is_same_v<T, Value>) return value_codec();
  else if constexpr (detail::is_optional<T>::value) return detail::optional_codec<T>();
  else if constexpr (detail::is_vector<T>::value) return detail::vector_codec<T>();
  else if constexpr (detail::is_map<T>::value) return detail::map_codec<T>();
  else if constexpr (detail::is_tuple<T>::value) return detail::tuple_codec<T>();
  else if constexpr (detail::has_spec<T>) {
    using S = detail::spec_type<T>;
    if constexpr (std::is_same_v<S, RecordSpec<T>>) {
      static const Codec c{.shape = Codec::Shape::Record,
                           .record = []() -> const RecordSpecBase& { return json_spec(Tag<T>{}); }};
      return c;
    } else if constexpr (std::is_same_v<S, EnumSpec<T>>) {
      static const Codec c{.shape = Codec::Shape::Enum,
                           .enumeration = []() -> const EnumSpecBase& { return json_spec(Tag<T>{}); }};
      return c;
    } else {
      static_assert(std::is_same_v<S, UnionSpec<T>>, "json_spec must return a RecordSpec, EnumSpec or UnionSpec");
      static const Codec c{.shape = Codec::Shape::Union,
                           .union_spec = []() -> const UnionSpecBase& { return json_spec(Tag<T>{}); }};
      return c;
    }
  } else {
    static_assert(sizeof(T) == 0, "no JSON codec for this member type: declare json_spec(json::Tag<T>) or pass .codec()");
  }
}

// A member written as a JSON string and converted by `Parse` and `Format`:
//   std::expected<void, std::string> parse_id(std::string_view, base::Id128&);
//   void format_id(const base::Id128&, std::string&);
//   json::field("sheetId", &R::sheet).codec(json::text_codec<base::Id128, parse_id, format_id>())
template <class T, auto Parse, auto Format>
const Codec& text_codec() {
  static const Codec c{
      .shape = Codec::Shape::Text,
      .parse_text = [](std::string_view text, void* out) -> std::expected<void, std::string> {
        return Parse(text, *static_cast<T*>(out));
      },
      .format_text = [](const void* in, std::string& out) { Format(*static_cast<const T*>(in), out); },
  };
  return c;
}

// An enumeration read only as a name string (no one-member object form);
// other values fail as "invalid type: <found>, expected variant identifier".
template <class E>
const Codec& enum_name_codec() {
  static const Codec c{.shape = Codec::Shape::Enum,
                       .enumeration = []() -> const EnumSpecBase& { return json_spec(Tag<E>{}); },
                       .names_only = true};
  return c;
}

// ---- Records -------------------------------------------------------------

// Sets a member to its field's default. Small trivially copyable defaults
// (flags, counts, enumerations) are kept as bytes, so a field line costs no
// code of its own; other types get one assignment each.
class DefaultSetter {
 public:
  DefaultSetter() = default;
  template <class M>
  static DefaultSetter value_initialised() {
    if constexpr (fits_inline<M>()) return of(M{});
    else {
      DefaultSetter d;
      d.assign_ = [](void* member, const void*) { *static_cast<M*>(member) = M{}; };
      return d;
    }
  }
  template <class M>
  static DefaultSetter of(M value) {
    DefaultSetter d;
    if constexpr (fits_inline<M>()) {
      d.size_ = sizeof(M);
      std::memcpy(d.bytes_, &value, sizeof(M));
    } else {
      d.box_ = std::make_shared<const M>(std::move(value));
      d.assign_ = [](void* member, const void* box) { *static_cast<M*>(member) = *static_cast<const M*>(box); };
    }
    return d;
  }
  void operator()(void* member) const {
    if (assign_) assign_(member, box_.get());
    else std::memcpy(member, bytes_, size_);
  }
  explicit operator bool() const { return assign_ != nullptr || size_ != 0; }

 private:
  template <class M>
  static constexpr bool fits_inline() {
    return std::is_trivially_copyable_v<M> && sizeof(M) <= sizeof(bytes_) && alignof(M) <= alignof(std::max_align_t);
  }
  void (*assign_)(void* member, const void* box) = nullptr;
  std::shared_ptr<const void> box_;
  std::size_t size_ = 0;
  alignas(std::max_align_t) unsigned char bytes_[16] = {};
};

namespace detail {
// One value-initialised instance per record type, to measure member offsets.
template <class T>
const T& layout_probe() {
  static const T probe{};
  return probe;
}
}  // namespace detail

struct FieldLine {
  std::string_view name;
  std::string_view alias;
  std::size_t offset = 0;
  const Codec* codec = nullptr;
  Presence presence = Presence::Required;
  WriteRule rule = WriteRule::Auto;
  bool flatten = false;
  DefaultSetter set_default;
  std::function<bool(const void*)> omit_if;
};

template <class T, class M>
class FieldBuilder {
 public:
  FieldBuilder(std::string_view name, M T::*member) {
    line_.name = name;
    const T& probe = detail::layout_probe<T>();
    line_.offset = static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                            reinterpret_cast<const char*>(&probe));
    if constexpr (detail::has_codec<M>()) line_.codec = &codec_for<M>();
    line_.presence = detail::is_optional<M>::value ? Presence::Optional : Presence::Required;
  }
  FieldBuilder&& required() && { line_.presence = Presence::Required; return std::move(*this); }
  FieldBuilder&& optional() && { line_.presence = Presence::Optional; return std::move(*this); }
  // Absent (or cut off the end of the array form): the member's value-initialised default.
  FieldBuilder&& defaults() && {
    line_.presence = Presence::Default;
    line_.set_default = DefaultSetter::value_initialised<M>();
    return std::move(*this);
  }
  FieldBuilder&& defaults(M value) && {
    line_.presence = Presence::Default;
    line_.set_default = DefaultSetter::of<M>(std::move(value));
    return std::move(*this);
  }
  FieldBuilder&& alias(std::string_view a) && { line_.alias = a; return std::move(*this); }
  FieldBuilder&& codec(const Codec& c) && { line_.codec = &c; return std::move(*this); }
  FieldBuilder&& write(WriteRule r) && { line_.rule = r; return std::move(*this); }
  FieldBuilder&& omit_if(std::function<bool(const M&)> pred) && {
    line_.rule = WriteRule::OmitIf;
    line_.omit_if = [pred = std::move(pred)](const void* p) { return pred(*static_cast<const M*>(p)); };
    return std::move(*this);
  }
  FieldBuilder&& flatten() && { line_.flatten = true; return std::move(*this); }
  operator FieldLine() && { return std::move(line_); }  // NOLINT

 private:
  FieldLine line_;
};

template <class T, class M>
FieldBuilder<T, M> field(std::string_view name, M T::*member) {
  return FieldBuilder<T, M>(name, member);
}

// The expected-type name of a record: "struct X" or "struct variant U::V".
struct SpecName {
  std::string text;
  SpecName(std::string_view type_name) : text("struct " + std::string(type_name)) {}  // NOLINT
  SpecName(const char* type_name) : SpecName(std::string_view(type_name)) {}        // NOLINT
  static SpecName raw(std::string text) { SpecName n(""); n.text = std::move(text); return n; }
};
inline SpecName struct_variant(std::string_view union_name, std::string_view variant_name) {
  return SpecName::raw("struct variant " + std::string(union_name) + "::" + std::string(variant_name));
}

class RecordSpecBase {
 public:
  RecordSpecBase(SpecName name, std::vector<FieldLine> fields);
  const std::string& name() const { return name_; }
  // "<name> with N elements"; empty when every field has a default.
  const std::string& arity() const { return arity_; }
  const std::vector<FieldLine>& fields() const { return fields_; }
  bool has_flatten() const { return has_flatten_; }
  // Equal bytes; short keys by fixed-size (overlapping) loads, not a call.
  static bool same_key(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    // First and last W bytes of both; together they cover n in [W, 2W].
    auto ends_equal = [&]<class W>(W) {
      W x1, x2, y1, y2;
      std::memcpy(&x1, a.data(), sizeof(W));
      std::memcpy(&y1, b.data(), sizeof(W));
      std::memcpy(&x2, a.data() + n - sizeof(W), sizeof(W));
      std::memcpy(&y2, b.data() + n - sizeof(W), sizeof(W));
      return ((x1 ^ y1) | (x2 ^ y2)) == 0;
    };
    if (n >= 8 && n <= 16) return ends_equal(std::uint64_t{});
    if (n >= 4 && n < 8) return ends_equal(std::uint32_t{});
    return std::memcmp(a.data(), b.data(), n) == 0;
  }
  // Index of the field a key selects (name or alias, exact bytes), or npos.
  std::size_t find(std::string_view key) const;
  // The same, trying field `hint` first: keys mostly come in declaration
  // order, so the next field is the likely one.
  std::size_t find_from(std::size_t hint, std::string_view key) const {
    if (unique_keys_ && hint < fields_.size() && !fields_[hint].flatten && same_key(fields_[hint].name, key)) return hint;
    return find(key);
  }

  // Type-erased life cycle, for catalogue round trips.
  void* (*create)() = nullptr;
  void (*destroy)(void*) = nullptr;

 private:
  std::string name_;
  std::string arity_;
  std::vector<FieldLine> fields_;
  bool has_flatten_ = false;
  // No key selects two fields, so a hit on the hint is the field find() gives.
  bool unique_keys_ = false;
};

template <class T>
class RecordSpec : public RecordSpecBase {
 public:
  RecordSpec(SpecName name, std::initializer_list<FieldLine> fields)
      : RecordSpec(std::move(name), std::vector<FieldLine>(fields)) {}
  // Lines assembled by a helper (fields shared by several records).
  RecordSpec(SpecName name, std::vector<FieldLine> fields) : RecordSpecBase(std::move(name), std::move(fields)) {
    create = []() -> void* { return new T{}; };
    destroy = [](void* p) { delete static_cast<T*>(p); };
  }
};

// ---- Enumerations --------------------------------------------------------

class EnumSpecBase {
 public:
  EnumSpecBase(std::string_view name, std::vector<std::string_view> names) : name_(name), names_(std::move(names)) {}
  std::string_view name() const { return name_; }
  const std::vector<std::string_view>& names() const { return names_; }
  // Index of an exact name, or npos.
  std::size_t find(std::string_view given) const;
  std::string unknown(std::string_view given) const;

  std::size_t (*get)(const void*) = nullptr;
  void (*set)(void*, std::size_t) = nullptr;

 private:
  std::string_view name_;
  std::vector<std::string_view> names_;
};

template <class E>
class EnumSpec : public EnumSpecBase {
 public:
  EnumSpec(std::string_view name, std::initializer_list<std::string_view> names) : EnumSpecBase(name, names) {
    get = [](const void* p) { return static_cast<std::size_t>(*static_cast<const E*>(p)); };
    set = [](void* p, std::size_t i) { *static_cast<E*>(p) = static_cast<E>(i); };
  }
};

// ---- Unions ---------------------------------------------------------------

struct Tagging {
  enum class Kind : std::uint8_t { Internal, External, Untagged };
  Kind kind;
  std::string_view key;  // the tag key of an internally tagged union
  bool index_tags = false;  // the tag may also be the variant's position
};
inline Tagging internal_tag(std::string_view key) { return {Tagging::Kind::Internal, key}; }
// Also accepts a non-negative integer tag, the variant's position.
inline Tagging internal_tag_or_index(std::string_view key) { return {Tagging::Kind::Internal, key, true}; }
inline constexpr Tagging external_tag{Tagging::Kind::External, {}};
inline constexpr Tagging untagged{Tagging::Kind::Untagged, {}};

struct VariantLine {
  enum class Kind : std::uint8_t { Unit, Newtype, Struct };
  std::string_view name;
  Kind kind;
  const void* type_key;
  const Codec* (*codec)();
  std::size_t alternative = 0;  // filled by the UnionSpec
};

namespace detail {
template <class T>
struct TypeKey {
  static constexpr char id = 0;
};
template <class A>
constexpr bool is_record() {
  if constexpr (has_spec<A>) return std::is_same_v<spec_type<A>, RecordSpec<A>>;
  else return false;
}
}  // namespace detail

// A variant with content: a record (struct variant) or any other codec (newtype).
template <class A>
VariantLine variant(std::string_view name) {
  return {name, detail::is_record<A>() ? VariantLine::Kind::Struct : VariantLine::Kind::Newtype, &detail::TypeKey<A>::id,
          &detail::codec_ptr<A>};
}
// A variant without content; A is an empty struct.
template <class A>
VariantLine unit(std::string_view name) {
  static_assert(std::is_empty_v<A>, "a unit variant's alternative is an empty struct");
  return {name, VariantLine::Kind::Unit, &detail::TypeKey<A>::id, nullptr};
}

class UnionSpecBase {
 public:
  UnionSpecBase(std::string_view name, Tagging tagging, std::vector<VariantLine> variants)
      : name_(name), tagging_(tagging), variants_(std::move(variants)) {}
  std::string_view name() const { return name_; }
  const Tagging& tagging() const { return tagging_; }
  const std::vector<VariantLine>& variants() const { return variants_; }
  std::size_t find(std::string_view given) const;  // by name, or npos
  std::string unknown(std::string_view given) const;

  std::size_t (*index)(const void*) = nullptr;
  void* (*emplace)(void*, std::size_t alternative) = nullptr;
  const void* (*get)(const void*, std::size_t alternative) = nullptr;

 protected:
  std::vector<VariantLine>& lines() { return variants_; }

 private:
  std::string_view name_;
  Tagging tagging_;
  std::vector<VariantLine> variants_;
};

namespace detail {
template <class V, std::size_t... I>
void* emplace_at(void* p, std::size_t alt, std::index_sequence<I...>) {
  void* out = nullptr;
  ((alt == I ? (out = &static_cast<V*>(p)->template emplace<I>(), true) : false) || ...);
  return out;
}
template <class V, std::size_t... I>
const void* get_at(const void* p, std::size_t alt, std::index_sequence<I...>) {
  const void* out = nullptr;
  ((alt == I ? (out = std::get_if<I>(static_cast<const V*>(p)), true) : false) || ...);
  return out;
}
template <class V, std::size_t... I>
const void* type_key_at(std::size_t alt, std::index_sequence<I...>) {
  const void* out = nullptr;
  ((alt == I ? (out = &TypeKey<std::variant_alternative_t<I, V>>::id, true) : false) || ...);
  return out;
}
template <class U>
struct variant_base;
template <class... Ts>
struct variant_base<std::variant<Ts...>> {
  using type = std::variant<Ts...>;
};
template <class... Ts>
std::variant<Ts...> as_variant_base(const std::variant<Ts...>*);
}  // namespace detail

template <class U>
class UnionSpec : public UnionSpecBase {
  using V = decltype(detail::as_variant_base(static_cast<const U*>(nullptr)));
  static constexpr std::size_t N = std::variant_size_v<V>;

 public:
  UnionSpec(std::string_view name, Tagging tagging, std::initializer_list<VariantLine> variants)
      : UnionSpecBase(name, tagging, variants) {
    for (auto& line : lines()) {
      line.alternative = N;
      for (std::size_t i = 0; i < N; ++i)
        if (detail::type_key_at<V>(i, std::make_index_sequence<N>{}) == line.type_key) line.alternative = i;
    }
    index = [](const void* p) { return static_cast<const V*>(static_cast<const U*>(p))->index(); };
    emplace = [](void* p, std::size_t alt) {
      return detail::emplace_at<V>(static_cast<V*>(static_cast<U*>(p)), alt, std::make_index_sequence<N>{});
    };
    get = [](const void* p, std::size_t alt) {
      return detail::get_at<V>(static_cast<const V*>(static_cast<const U*>(p)), alt, std::make_index_sequence<N>{});
    };
  }
};

// ---- Catalogue -------------------------------------------------------------

struct CatalogueEntry {
  const RecordSpecBase* record = nullptr;
  const EnumSpecBase* enumeration = nullptr;
  const UnionSpecBase* union_spec = nullptr;
};
template <class T>
CatalogueEntry catalogue_entry() {
  const auto& s = json_spec(Tag<T>{});
  using S = std::remove_cvref_t<decltype(s)>;
  if constexpr (std::is_same_v<S, RecordSpec<T>>) return {.record = &s};
  else if constexpr (std::is_same_v<S, EnumSpec<T>>) return {.enumeration = &s};
  else return {.union_spec = &s};
}
// Problems of a list of specs (empty when sound): unique keys and names,
// resolved variant alternatives, and a write-read-write round trip of each
// record's default value.
std::vector<std::string> check_catalogue(const std::vector<CatalogueEntry>& entries);

}  // namespace json
