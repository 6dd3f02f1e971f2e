// 128-bit identities of sheets, rows, columns and cells, and their text forms.
#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/hash.h"

namespace base {

struct Id128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;
  constexpr bool is_nil() const { return hi == 0 && lo == 0; }
  friend constexpr auto operator<=>(const Id128&, const Id128&) = default;
  friend constexpr bool operator==(const Id128&, const Id128&) = default;
};

// Distinct value types over Id128 so a row id never passes for a cell id.
template <class Tag>
struct StrongId {
  Id128 v;
  constexpr StrongId() = default;
  constexpr explicit StrongId(Id128 value) : v(value) {}
  constexpr StrongId(std::uint64_t hi, std::uint64_t lo) : v{hi, lo} {}
  constexpr Id128 value() const { return v; }
  constexpr bool is_nil() const { return v.is_nil(); }
  friend constexpr auto operator<=>(const StrongId&, const StrongId&) = default;
  friend constexpr bool operator==(const StrongId&, const StrongId&) = default;
};

struct SheetTag {};
struct RowTag {};
struct ColTag {};
struct CellTag {};
using SheetId = StrongId<SheetTag>;
using RowId = StrongId<RowTag>;
using ColId = StrongId<ColTag>;
using CellId = StrongId<CellTag>;

// Hash over the halves, low half first.
// One piece of a row or column order as the document holds it: `count`
// identities from `first` counting up, or (count 0) one entry's text.
struct OrderPiece {
  Id128 first;
  std::uint32_t count = 0;
  std::string text;
};

struct IdHash {
  std::size_t operator()(const Id128& id) const noexcept {
    FxHasher h;
    h.add(id.lo);
    h.add(id.hi);
    return h.finish();
  }
  template <class Tag>
  std::size_t operator()(const StrongId<Tag>& id) const noexcept { return (*this)(id.v); }
};

using IdHexBuf = std::array<char, 32>;

// The one text form: 32 lowercase hex digits, high half first, zero-padded.
IdHexBuf encode_id_hex(Id128 id);
std::string id_hex(Id128 id);
template <class Tag>
std::string id_hex(StrongId<Tag> id) { return id_hex(id.v); }

// Reader for document texts: optional "+", then hex digits of either case,
// leading zeros allowed beyond 32 digits while the value fits in 128 bits.
std::optional<Id128> parse_id_hex(std::string_view text);

// Reader for snapshot and API texts: the simple, hyphenated, braced and URN
// UUID forms; the 16 bytes read big-endian. The error is the parser's message.
std::expected<Id128, std::string> parse_uuid(std::string_view text);

// Hyphenated 8-4-4-4-12 lowercase text.
std::string uuid_hyphenated(Id128 id);

// Diagnostic forms "CellId(<uuid>)" and "SheetId(<uuid>)".
std::string debug_text(CellId id);
std::string debug_text(SheetId id);

// Grid key "<rowIdHex>:<colIdHex>", built in a fixed 65-byte buffer.
using GridKeyBuf = std::array<char, 65>;
GridKeyBuf encode_grid_key(RowId row, ColId col);
inline std::string_view grid_key_view(const GridKeyBuf& buf) { return {buf.data(), buf.size()}; }

}  // namespace base

template <class Tag>
struct std::hash<base::StrongId<Tag>> {
  std::size_t operator()(const base::StrongId<Tag>& id) const noexcept { return base::IdHash{}(id); }
};
template <>
struct std::hash<base::Id128> {
  std::size_t operator()(const base::Id128& id) const noexcept { return base::IdHash{}(id); }
};
