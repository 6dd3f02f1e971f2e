#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "base/grid_index.h"
#include "base/id.h"
#include "base/id_allocator.h"

using namespace base;

TEST(IdHex, EncodesHighHalfFirstZeroPadded) {
  EXPECT_EQ(id_hex(Id128{0, 1}), std::string(31, '0') + "1");
  EXPECT_EQ(id_hex(Id128{0xABCDEF, 0x10}), "0000000000abcdef0000000000000010");
  EXPECT_EQ(id_hex(Id128{~0ULL, ~0ULL}), std::string(32, 'f'));
}

TEST(IdHex, DocumentReader) {
  struct Case {
    std::string text;
    std::optional<Id128> want;
  };
  const Id128 max{~0ULL, ~0ULL};
  const Case cases[] = {
      {"+1F", Id128{0, 31}},
      {"1f", Id128{0, 31}},
      {"0" + std::string(32, 'f'), max},  // 33 digits, leading zero
      {"000000000000000000000000000000000000001", Id128{0, 1}},
      {"1" + std::string(32, '0'), std::nullopt},  // 33 significant digits
      {"-1", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"12g", std::nullopt},
      {" 1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_id_hex(c.text), c.want) << c.text;
}

TEST(Uuid, AllFourFormsGiveTheSameId) {
  const std::string simple = "67e5504410b1426f9247bb680e5fe0c8";
  auto want = parse_uuid(simple);
  ASSERT_TRUE(want.has_value());
  EXPECT_EQ(id_hex(*want), simple);
  for (std::string text : {"67E55044-10B1-426F-9247-BB680E5FE0C8", "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
                           "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8", "67E5504410B1426F9247BB680E5FE0C8"}) {
    auto got = parse_uuid(text);
    ASSERT_TRUE(got.has_value()) << text << ": " << got.error();
    EXPECT_EQ(*got, *want) << text;
  }
  EXPECT_EQ(uuid_hyphenated(*want), "67e55044-10b1-426f-9247-bb680e5fe0c8");
}

TEST(Uuid, ErrorKinds) {
  struct Case {
    std::string text;
    std::string prefix;
  };
  const Case cases[] = {
      {"67e5504410b1426f9247bb680e5fe0c", "invalid length: expected length 32 for simple format, found 31"},
      {"", "invalid length: expected length 32 for simple format, found 0"},
      {"67e5504410b1426f9247bb680e5fe0cz", "invalid character: found `z` at "},
      {"67e55044-10b1-426f-9247", "invalid group count: expected 5, found 4"},
      {"67e55044-10b1-426f-9247-bb680e5fe0c8-1", "invalid group count: expected 5, found 6"},
      {"67e5504-410b1-426f-9247-bb680e5fe0c8", "invalid group length in group 0: expected 8, found 7"},
      {"67e55044-10b1-426f-9247-bb680e5fe0c", "invalid group length in group 4: expected 12, found 11"},
      {"67e55044-10b1-426f-924x-bb680e5fe0c8", "invalid character: found `x` at "},
  };
  for (const auto& c : cases) {
    auto got = parse_uuid(c.text);
    ASSERT_FALSE(got.has_value()) << c.text;
    EXPECT_EQ(got.error().substr(0, c.prefix.size()), c.prefix) << c.text << " -> " << got.error();
  }
}

TEST(IdDiagnostics, HyphenatedInsideTypeName) {
  EXPECT_EQ(debug_text(CellId(0x0123456789abcdefULL, 0xfedcba9876543210ULL)),
            "CellId(01234567-89ab-cdef-fedc-ba9876543210)");
  EXPECT_EQ(debug_text(SheetId(0, 1)), "SheetId(00000000-0000-0000-0000-000000000001)");
}

TEST(GridKey, RowHexColonColHex) {
  auto key = encode_grid_key(RowId(0, 1), ColId(0, 2));
  EXPECT_EQ(std::string(grid_key_view(key)), std::string(31, '0') + "1:" + std::string(31, '0') + "2");
}

TEST(IdAllocator, SequentialTextsAndBase) {
  IdAllocator grid(Id128{0, 0}, 100000);
  EXPECT_EQ(id_hex(*grid.allocate()), std::string(27, '0') + "186a0");
  EXPECT_EQ(id_hex(*grid.allocate()), std::string(27, '0') + "186a1");

  IdAllocator client(Id128{42, 0x100}, 1);
  EXPECT_EQ(*client.allocate(), (Id128{42, 0x101}));
}

TEST(IdAllocator, ExhaustionIsAnErrorAndNeverWraps) {
  const auto max = std::numeric_limits<std::uint64_t>::max();
  IdAllocator a(Id128{}, max - 1);
  EXPECT_EQ(a.allocate(), (Id128{0, max - 1}));
  EXPECT_EQ(a.allocate(), std::nullopt);
  EXPECT_EQ(a.allocate(), std::nullopt);
  EXPECT_EQ(a.next(), max);
}

TEST(IdAllocator, EnsureAtLeastOnlyRaises) {
  IdAllocator a(Id128{}, 50);
  a.ensure_at_least(10);
  EXPECT_EQ(a.next(), 50u);
  a.ensure_at_least(500);
  EXPECT_EQ(a.next(), 500u);
}

namespace {
SharedIdAllocator alloc(std::uint64_t start = 1) { return std::make_shared<IdAllocator>(Id128{}, start); }
}  // namespace

TEST(GridIndex, NewAllocatesRowsThenColumns) {
  auto g = GridIndex::create(SheetId(0, 9), 3, 2, alloc(10));
  ASSERT_TRUE(g);
  ASSERT_EQ(g->row_ids().size(), 3u);
  ASSERT_EQ(g->col_ids().size(), 2u);
  EXPECT_EQ(g->row_ids()[0], RowId(0, 10));
  EXPECT_EQ(g->row_ids()[2], RowId(0, 12));
  EXPECT_EQ(g->col_ids()[0], ColId(0, 13));
  EXPECT_EQ(g->row_of(RowId(0, 11)), 1u);
  EXPECT_EQ(g->col_of(ColId(0, 14)), 1u);
  EXPECT_EQ(g->bound_cells(), 0u);
}

TEST(GridIndex, FromIdTextsKeepsTheSlotOfAnUnreadableEntry) {
  std::vector<std::string> rows = {"a", "not-hex", "", "c"};
  std::vector<std::string> cols = {"1", "zz"};
  auto g = GridIndex::from_id_texts(SheetId(0, 1), rows, cols, alloc(50));
  ASSERT_TRUE(g);
  ASSERT_EQ(g->row_ids().size(), 4u);
  ASSERT_EQ(g->col_ids().size(), 2u);
  EXPECT_EQ(g->row_ids()[3], RowId(0, 0xc));
  EXPECT_EQ(g->row_of(RowId(0, 0xa)), 0u);
  EXPECT_EQ(g->row_of(RowId(0, 0xc)), 3u);
  // Each unreadable entry holds its place under an identity of its own.
  EXPECT_EQ(g->row_ids()[1], RowId(0, 50));
  EXPECT_EQ(g->row_ids()[2], RowId(0, 51));
  EXPECT_EQ(g->row_of(RowId(0, 51)), 2u);
  EXPECT_EQ(g->col_ids()[1], ColId(0, 52));
  EXPECT_EQ(g->col_of(ColId(0, 52)), 1u);
  // Readable orders take nothing from the allocator; without one, a gap cannot be held.
  auto readable = GridIndex::from_id_texts(SheetId(0, 1), std::vector<std::string>{"5"}, {}, nullptr);
  ASSERT_TRUE(readable);
  EXPECT_EQ(readable->row_of(RowId(0, 5)), 0u);
  EXPECT_FALSE(GridIndex::from_id_texts(SheetId(0, 1), rows, cols, nullptr));
}

// Pieces of runs and texts build the index that their texts build, repeats
// and unreadable entries included.
TEST(GridIndex, FromOrderPiecesMatchesTheTexts) {
  using base::OrderPiece;
  std::vector<OrderPiece> rows = {{{0, 10}, 5, {}}, {{}, 0, "zz"}, {{}, 0, "b"}, {{0, 12}, 3, {}}, {{0, 1}, 1000000, {}}};
  std::vector<OrderPiece> cols = {{{0, 2000000}, 16384, {}}};
  std::vector<std::string> row_texts, col_texts;
  for (const auto& [pieces, texts] : {std::pair{&rows, &row_texts}, std::pair{&cols, &col_texts}})
    for (const OrderPiece& p : *pieces) {
      if (p.count == 0) texts->push_back(p.text);
      for (std::uint32_t k = 0; k < p.count; ++k) texts->push_back(base::id_hex(base::Id128{p.first.hi, p.first.lo + k}));
    }
  auto a = GridIndex::from_order_pieces(SheetId(0, 1), rows, cols, alloc(5000000));
  auto b = GridIndex::from_id_texts(SheetId(0, 1), row_texts, col_texts, alloc(5000000));
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->row_ids().size(), b->row_ids().size());
  for (std::uint32_t r : {0u, 4u, 5u, 6u, 7u, 9u, 10u, 500000u, 1000009u}) {
    EXPECT_EQ(a->row_ids()[r], b->row_ids()[r]) << r;
    EXPECT_EQ(a->row_of(a->row_ids()[r]), b->row_of(b->row_ids()[r])) << r;
  }
  EXPECT_EQ(a->row_of(RowId(0, 13)), 22u);  // a repeat: its last place
  EXPECT_EQ(b->row_of(RowId(0, 13)), 22u);
  EXPECT_EQ(a->col_of(ColId(0, 2016383)), 16383u);
  EXPECT_EQ(a->col_of(ColId(0, 2016384)), std::nullopt);
}

TEST(GridIndex, BindMovesAndEvicts) {
  auto g = *GridIndex::create(SheetId(), 2, 2, alloc(100));
  const CellId a(0, 1), b(0, 2);
  ASSERT_TRUE(g.bind_cell_id(a, 1, 1));
  ASSERT_TRUE(g.bind_cell_id(b, 0, 0));
  ASSERT_TRUE(g.bind_cell_id(a, 0, 0));
  EXPECT_EQ(g.cell_at(0, 0), a);
  EXPECT_EQ(g.cell_at(1, 1), std::nullopt);
  EXPECT_EQ(g.pos_of(b), std::nullopt);
  EXPECT_EQ(g.pos_of(a), (GridPos{0, 0}));
  // Rebinding in place changes nothing.
  ASSERT_TRUE(g.bind_cell_id(a, 0, 0));
  EXPECT_EQ(g.bound_cells(), 1u);
  g.unbind_cell_id(a);
  g.unbind_cell_id(a);
  EXPECT_EQ(g.cell_at(0, 0), std::nullopt);
  EXPECT_EQ(g.bound_cells(), 0u);
}

TEST(GridIndex, GetOrCreateExtendsRowsThenColsThenCell) {
  auto g = *GridIndex::create(SheetId(), 2, 2, alloc(1));  // rows 1,2 cols 3,4
  auto cell = g.get_or_create_cell_id(5, 2);
  ASSERT_TRUE(cell);
  ASSERT_EQ(g.row_ids().size(), 6u);
  EXPECT_EQ(g.row_ids()[2], RowId(0, 5));
  EXPECT_EQ(g.row_ids()[5], RowId(0, 8));
  EXPECT_EQ(g.col_ids()[2], ColId(0, 9));
  EXPECT_EQ(*cell, CellId(0, 10));
  EXPECT_EQ(g.get_or_create_cell_id(5, 2), cell);
}

TEST(GridIndex, ExhaustedAllocatorIsReportedNotWrapped) {
  auto a = std::make_shared<IdAllocator>(Id128{}, std::numeric_limits<std::uint64_t>::max() - 2);
  EXPECT_FALSE(GridIndex::create(SheetId(), 2, 2, a));
  auto g = *GridIndex::from_id_texts(SheetId(), {}, {}, a);
  EXPECT_FALSE(g.get_or_create_cell_id(3, 3));
  EXPECT_FALSE(GridIndex::from_id_texts(SheetId(), std::vector<std::string>{"x", "y", "z"}, {}, a));
}

namespace {

// An order kept as runs answers places and lookups like a list and a map
// filled in order, repeated identities included (the last place wins).
TEST(IdOrder, RunsAnswerLikeAListAndAMap) {
  using base::Id128;
  using base::RowId;
  std::vector<RowId> plain;
  for (std::uint64_t k = 1; k <= 1000; ++k) plain.emplace_back(Id128{0, k});
  plain.emplace_back(Id128{0, 5000});
  plain.emplace_back(Id128{7, 1001});  // counts on, but another high half
  plain.emplace_back(Id128{0, 1001});
  plain.emplace_back(Id128{0, 500});   // a repeat
  plain.emplace_back(Id128{0, 1002});  // after a repeat: a run of its own
  plain.emplace_back(Id128{0, 0});
  base::IdOrder<RowId> order;
  for (RowId id : plain) order.push_back(id);
  ASSERT_EQ(order.size(), plain.size());
  std::map<Id128, std::uint32_t> last;
  for (std::uint32_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(order[i], plain[i]) << i;
    last[plain[i].v] = i;
  }
  for (const auto& [id, place] : last) EXPECT_EQ(order.index_of(RowId(id)), place);
  EXPECT_EQ(order.index_of(RowId(Id128{0, 1003})), std::nullopt);
  EXPECT_EQ(order.index_of(RowId(Id128{0, 4999})), std::nullopt);
  EXPECT_EQ(order.index_of(RowId(Id128{7, 1000})), std::nullopt);
  EXPECT_EQ(std::vector<RowId>(order.begin(), order.end()), plain);
}

}  // namespace
