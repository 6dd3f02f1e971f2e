// The mirror behind the formula layer's interfaces: binding references while
// parsing, showing identities as positions and sheet names, binding positions
// to identities for the parallel formula set-up, and collecting the range
// rectangles of a syntax tree.
#pragma once
#include <array>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/id.h"
#include "base/id_allocator.h"
#include "formula/ast.h"
#include "formula/identity.h"
#include "formula/references.h"
#include "mirror/cell_mirror.h"
#include "values/compute_error.h"

namespace mirror {

// Parsing on a sheet: a reference to a place that holds a cell binds to it.
class MirrorReferenceResolver final : public formula::ReferenceResolver {
 public:
  MirrorReferenceResolver(const CellMirror& mirror, SheetId current) : mirror_(mirror), current_(current) {}
  formula::CellRefTarget resolve_cell(std::optional<SheetId> sheet, std::uint32_t row, std::uint32_t col) override;
  std::optional<SheetId> sheet_id_by_name(std::string_view name) override;
  std::optional<SheetId> current_sheet() override { return current_; }

 private:
  const CellMirror& mirror_;
  SheetId current_;
};

// Identities back to places, for the writers of A1 text. Whole-row and
// whole-column identities are not known to the mirror (the defaults answer none).
class MirrorReferenceDisplay final : public formula::ReferenceDisplay {
 public:
  MirrorReferenceDisplay(const CellMirror& mirror, SheetId current) : mirror_(mirror), current_(current) {}
  std::optional<CellPosition> cell_position(CellId cell) override;
  std::optional<std::uint32_t> row_position(formula::RowId row) override { return mirror_.row_position(row); }
  std::optional<std::uint32_t> col_position(formula::ColId col) override { return mirror_.col_position(col); }
  std::optional<std::string> sheet_name(SheetId sheet) override;
  SheetId current_sheet() override { return current_; }

 private:
  const CellMirror& mirror_;
  SheetId current_;
};

struct SheetPos {
  SheetId sheet;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  friend bool operator==(const SheetPos&, const SheetPos&) = default;
};
struct SheetPosHash {
  std::size_t operator()(const SheetPos& k) const noexcept {
    base::FxHasher h;
    h.add(k.sheet.v.lo);
    h.add(k.sheet.v.hi);
    h.add((static_cast<std::uint64_t>(k.row) << 32) | k.col);
    return h.finish();
  }
};

// Identities minted for empty places during one set-up run, shared by all
// workers; sharded so binders of different places rarely wait for each other.
class NewCellIds {
 public:
  static constexpr std::size_t kShards = 64;
  // The identity of the place, minting one from the allocator when it has
  // none yet; an exhausted allocator is an error.
  std::expected<CellId, values::ComputeError> get_or_mint(const SheetPos& key, base::IdAllocator& allocator);
  std::optional<CellId> find(const SheetPos& key) const;
  std::size_t size() const;
  // Every entry, shard by shard (for the set-up that records them).
  template <class F>
  void for_each(F&& f) const {
    for (const Shard& s : shards_) {
      std::lock_guard lock(s.mutex);
      for (const auto& [k, v] : s.map) f(k, v);
    }
  }

 private:
  struct Shard {
    mutable std::mutex mutex;
    boost::unordered_flat_map<SheetPos, CellId, SheetPosHash> map;
  };
  Shard& shard(const SheetPos& key) { return shards_[SheetPosHash{}(key) % kShards]; }
  const Shard& shard(const SheetPos& key) const { return shards_[SheetPosHash{}(key) % kShards]; }
  std::array<Shard, kShards> shards_;
};

// Binding for the parallel formula set-up; the mirror itself is not changed.
// Identities of empty places come from `new_ids`, shared by all workers.
class MirrorBinder final : public formula::IdentityBinder {
 public:
  MirrorBinder(const CellMirror& mirror, SheetId current, NewCellIds& new_ids, base::IdAllocator& allocator)
      : mirror_(mirror), current_(current), new_ids_(new_ids), allocator_(allocator) {}
  std::expected<CellId, values::ComputeError> try_bind_cell(SheetId sheet, std::uint32_t row, std::uint32_t col);
  // The interface cannot carry an error: an exhausted allocator gives the nil
  // identity (which no cell has, so it shows as #REF!) and is kept in
  // `error()` for the set-up to report.
  CellId bind_cell(SheetId sheet, std::uint32_t row, std::uint32_t col) override;
  std::optional<formula::RowId> row_id_at(SheetId sheet, std::uint32_t row) override {
    return mirror_.row_id_at(sheet, row);
  }
  std::optional<formula::ColId> col_id_at(SheetId sheet, std::uint32_t col) override {
    return mirror_.col_id_at(sheet, col);
  }
  std::optional<SheetId> sheet_id_by_name(std::string_view name) override;
  SheetId current_sheet() override { return current_; }
  const std::optional<values::ComputeError>& error() const { return error_; }

 private:
  const CellMirror& mirror_;
  SheetId current_;
  NewCellIds& new_ids_;
  base::IdAllocator& allocator_;
  std::optional<values::ComputeError> error_;
};

using RangeKeySet = boost::unordered_flat_set<RangeKey, RangeKeyHash>;

struct RangeWalk {
  std::optional<SheetId> current_sheet;
  const CellResolver& resolver;
  RangeKeySet& rects;
};

// Adds the rectangles of every range in the tree to `walk.rects`.
void collect_range_rects(RangeWalk& walk, const formula::ASTNode& root);

}  // namespace mirror
