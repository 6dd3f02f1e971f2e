#include "mirror/resolvers.h"

#include <algorithm>

#include "base/col_letters.h"
#include "mirror/sheet_names.h"

namespace mirror {

formula::CellRefTarget MirrorReferenceResolver::resolve_cell(std::optional<SheetId> sheet, std::uint32_t row,
                                                             std::uint32_t col) {
  if (auto cell = mirror_.cell_id_at(sheet.value_or(current_), row, col)) return formula::ResolvedTarget{*cell};
  return formula::PositionalTarget{sheet, row, col};
}

std::optional<SheetId> MirrorReferenceResolver::sheet_id_by_name(std::string_view name) {
  return resolve_sheet_id_by_name(mirror_, name);
}

std::optional<formula::ReferenceDisplay::CellPosition> MirrorReferenceDisplay::cell_position(CellId cell) {
  auto sheet = mirror_.sheet_of(cell);
  if (!sheet) return std::nullopt;
  auto pos = mirror_.position_in_sheet(*sheet, cell);
  if (!pos) return std::nullopt;
  return CellPosition{*sheet, pos->row, pos->col};
}

std::optional<std::string> MirrorReferenceDisplay::sheet_name(SheetId sheet) {
  const SheetMirror* sm = mirror_.sheet(sheet);
  if (!sm) return std::nullopt;
  return sm->name;
}

std::expected<CellId, values::ComputeError> NewCellIds::get_or_mint(const SheetPos& key, base::IdAllocator& allocator) {
  Shard& s = shard(key);
  std::lock_guard lock(s.mutex);
  if (auto it = s.map.find(key); it != s.map.end()) return it->second;
  auto id = allocator.allocate();
  if (!id) return std::unexpected(values::ComputeError::invalid_input(base::kIdAllocatorExhausted));
  s.map.emplace(key, CellId(*id));
  return CellId(*id);
}

std::optional<CellId> NewCellIds::find(const SheetPos& key) const {
  const Shard& s = shard(key);
  std::lock_guard lock(s.mutex);
  auto it = s.map.find(key);
  if (it == s.map.end()) return std::nullopt;
  return it->second;
}

std::size_t NewCellIds::size() const {
  std::size_t n = 0;
  for (const Shard& s : shards_) {
    std::lock_guard lock(s.mutex);
    n += s.map.size();
  }
  return n;
}

std::expected<CellId, values::ComputeError> MirrorBinder::try_bind_cell(SheetId sheet, std::uint32_t row,
                                                                        std::uint32_t col) {
  if (auto cell = mirror_.cell_id_at(sheet, row, col)) return *cell;
  return new_ids_.get_or_mint(SheetPos{sheet, row, col}, allocator_);
}

CellId MirrorBinder::bind_cell(SheetId sheet, std::uint32_t row, std::uint32_t col) {
  auto r = try_bind_cell(sheet, row, col);
  if (r) return *r;
  if (!error_) error_ = std::move(r.error());
  return CellId();
}

std::optional<SheetId> MirrorBinder::sheet_id_by_name(std::string_view name) {
  return resolve_sheet_id_by_name(mirror_, name);
}

namespace {

constexpr std::uint32_t kWhole = 0xFFFFFFFFu;
// Ranges on sheets the resolver does not know are kept only when small.
constexpr std::uint32_t kUnknownSheetLimit = 1000;

struct End {
  SheetId sheet;
  std::uint32_t row;
  std::uint32_t col;
};

std::optional<End> resolve_end(const RangeWalk& walk, const formula::CellRefTarget& target) {
  if (const auto* p = std::get_if<formula::PositionalTarget>(&target)) {
    auto sheet = p->sheet ? p->sheet : walk.current_sheet;
    if (!sheet) return std::nullopt;
    return End{*sheet, p->row, p->col};
  }
  const CellId cell = std::get<formula::ResolvedTarget>(target).id;
  auto sheet = walk.resolver.sheet_of(cell);
  if (!sheet) sheet = walk.current_sheet;
  if (!sheet) return std::nullopt;
  auto pos = walk.resolver.position_in_sheet(*sheet, cell);
  if (!pos) return std::nullopt;
  return End{*sheet, pos->row, pos->col};
}

void add_range(RangeWalk& walk, const formula::RangeRef& range) {
  auto a = resolve_end(walk, range.start);
  auto b = resolve_end(walk, range.end);
  if (!a || !b || a->sheet != b->sheet) return;
  RangeKey key{a->sheet, std::min(a->row, b->row), std::min(a->col, b->col), std::max(a->row, b->row),
               std::max(a->col, b->col)};
  if (range.range_type == formula::RangeType::ColumnRange) {
    key.first_row = 0;
    key.last_row = kWhole;
  } else if (range.range_type == formula::RangeType::RowRange) {
    key.first_col = 0;
    key.last_col = kWhole;
  }
  auto rows = walk.resolver.row_count(key.sheet);
  auto cols = walk.resolver.col_count(key.sheet);
  if (!rows || !cols) {
    if (key.last_row > kUnknownSheetLimit || key.last_col > kUnknownSheetLimit) return;
    walk.rects.insert(key);
    return;
  }
  if (key.first_row < *rows && key.first_col < *cols) {
    key.last_row = std::min(key.last_row, *rows - 1);
    key.last_col = std::min(key.last_col, *cols - 1);
  } else {
    // Wholly past the sheet's extent: kept within the grid, so that a later
    // write that grows the sheet into it still reaches the formula.
    key.last_row = std::min(key.last_row, base::kMaxRows - 1);
    key.last_col = std::min(key.last_col, base::kMaxCols - 1);
  }
  walk.rects.insert(key);
}

void walk_node(RangeWalk& walk, const formula::ASTNode& node);

void walk_list(RangeWalk& walk, const formula::NodeList& list) {
  for (const auto& n : list)
    if (n) walk_node(walk, *n);
}

void walk_child(RangeWalk& walk, const formula::NodePtr& child) {
  if (child) walk_node(walk, *child);
}

void walk_in_sheet(RangeWalk& walk, std::optional<SheetId> sheet, const formula::NodePtr& inner) {
  const std::optional<SheetId> saved = walk.current_sheet;
  walk.current_sheet = sheet;
  walk_child(walk, inner);
  walk.current_sheet = saved;
}

void walk_node(RangeWalk& walk, const formula::ASTNode& node) {
  namespace n = formula::node;
  if (const auto* r = node.get_if<n::Range>()) {
    add_range(walk, r->range);
  } else if (const auto* s = node.get_if<n::SheetRef>()) {
    walk_in_sheet(walk, s->sheet, s->inner);
  } else if (const auto* u = node.get_if<n::UnresolvedSheetRef>()) {
    // A missing sheet holds no range to read.
    if (auto found = walk.resolver.sheet_id_by_name(u->sheet_name)) walk_in_sheet(walk, found, u->inner);
  } else if (const auto* b = node.get_if<n::BinaryOp>()) {
    walk_child(walk, b->left);
    walk_child(walk, b->right);
  } else if (const auto* ro = node.get_if<n::RangeOp>()) {
    walk_child(walk, ro->start);
    walk_child(walk, ro->end);
  } else if (const auto* un = node.get_if<n::UnaryOp>()) {
    walk_child(walk, un->operand);
  } else if (const auto* p = node.get_if<n::Paren>()) {
    walk_child(walk, p->inner);
  } else if (const auto* f = node.get_if<n::Function>()) {
    walk_list(walk, f->args);
  } else if (const auto* c = node.get_if<n::CallExpression>()) {
    walk_child(walk, c->callee);
    walk_list(walk, c->args);
  } else if (const auto* un2 = node.get_if<n::Union>()) {
    walk_list(walk, un2->ranges);
  } else if (const auto* arr = node.get_if<n::Array>()) {
    for (const auto& row : arr->rows) walk_list(walk, row);
  }
}

}  // namespace

void collect_range_rects(RangeWalk& walk, const formula::ASTNode& root) { walk_node(walk, root); }

}  // namespace mirror
