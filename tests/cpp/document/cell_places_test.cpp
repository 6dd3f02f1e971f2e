// Reading a document state that concurrent edits can reach: contested cell
// places, duplicate and foreign order entries, sheets without a usable name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crdt/doc.h"
#include "document/cell_places.h"
#include "document/keys.h"
#include "document/workbook_document.h"

namespace {

namespace key = document::key;

std::string hex(std::uint64_t n) { return base::id_hex(base::Id128{0, n}); }
base::CellId cid(std::uint64_t n) { return base::CellId{0, n}; }

const std::string kR0 = hex(0xa0), kR1 = hex(0xa1), kC0 = hex(0xb0);
std::string place(const std::string& row) { return row + ":" + kC0; }

struct Claim {
  std::uint64_t id;
  const std::string* row;  // "cellPos" entry; none for a "cellGrid" entry alone
  bool content;
};
struct Case {
  const char* what;
  std::vector<Claim> claims;
  std::uint64_t grid_names;  // the "cellGrid" entry at row 0; 0 for none
  std::uint64_t winner;
};

TEST(CellPlaces, ContestedPlacesSettleByOneRule) {
  const std::vector<Case> cases = {
      {"the cell cellGrid names wins among cells with content", {{1, &kR0, true}, {2, &kR0, true}}, 2, 2},
      {"the same whichever is listed first", {{2, &kR0, true}, {1, &kR0, true}}, 1, 1},
      {"content beats a bare identity cellGrid names", {{1, &kR0, false}, {2, &kR0, true}}, 1, 2},
      {"the smallest when cellGrid names no claimant", {{3, &kR0, true}, {2, &kR0, true}}, 9, 2},
      {"bare identities alone: cellGrid's", {{1, &kR0, false}, {2, &kR0, false}}, 2, 2},
      {"a cellGrid entry alone claims for an id without cellPos", {{5, nullptr, true}, {4, &kR0, false}}, 5, 5},
  };
  for (const Case& c : cases) {
    crdt::Doc doc(7);
    auto sheet = doc.map("s");
    {
      auto txn = doc.transact();
      sheet.set_map(*txn, std::string(key::kCellGrid), crdt::PrelimMap{});
      sheet.set_map(*txn, std::string(key::kCellPos), crdt::PrelimMap{});
      sheet.set_map(*txn, std::string(key::kCells), crdt::PrelimMap{});
      auto grid = *crdt::as_map(sheet.get(key::kCellGrid));
      auto pos = *crdt::as_map(sheet.get(key::kCellPos));
      auto cells = *crdt::as_map(sheet.get(key::kCells));
      if (c.grid_names) grid.set(*txn, place(kR0), crdt::Any(hex(c.grid_names)));
      for (const Claim& k : c.claims) {
        if (k.row) pos.set(*txn, hex(k.id), crdt::Any(place(*k.row)));
        if (k.content) cells.set_map(*txn, hex(k.id), crdt::PrelimMap{{{"v", crdt::Input(crdt::Any(1.0))}}});
      }
      txn->commit();
    }
    const document::IdTextIndex rows = document::index_id_texts({kR0, kR1}), cols = document::index_id_texts({kC0});
    auto places = document::resolve_cell_places(sheet, rows, cols);
    ASSERT_EQ(places.placed.size(), 1u) << c.what;
    EXPECT_EQ(places.placed[0].first, cid(c.winner)) << c.what;
    EXPECT_EQ(places.placed[0].second, (base::GridPos{0, 0})) << c.what;
    for (const Claim& k : c.claims)
      if (k.id != c.winner) EXPECT_EQ(places.displaced.at(cid(k.id)), cid(c.winner)) << c.what;
  }
}

TEST(CellPlaces, FormulasReadingALoserReadTheWinner) {
  formula::IdentityFormula f;
  f.template_text = "{0}+{1}";
  f.refs = {formula::IdentityCellRef{cid(1)}, formula::IdentityRangeRef{cid(3), cid(1)}};
  document::DisplacedCells gone{{cid(1), cid(2)}};
  auto moved = document::formula_with_holders(f, gone);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(std::get<formula::IdentityCellRef>(moved->refs[0]).id, cid(2));
  EXPECT_EQ(std::get<formula::IdentityRangeRef>(moved->refs[1]).start_id, cid(3));
  EXPECT_EQ(std::get<formula::IdentityRangeRef>(moved->refs[1]).end_id, cid(2));
  EXPECT_FALSE(document::formula_with_holders(f, document::DisplacedCells{{cid(9), cid(2)}}).has_value());
}

// "sheetOrder" with a sheet twice and an entry that is no id; sheets without
// a name, with a number for a name, and with a taken name; a row order with a
// duplicate and a foreign entry.
TEST(CellPlaces, OrdersAndSheetNamesFromConcurrentEdits) {
  crdt::Doc doc(9);
  const std::string s1 = hex(1), s2 = hex(2), s3 = hex(3), s4 = hex(4);
  {
    auto txn = doc.transact();
    doc.map("workbook").set(*txn, std::string(key::kSheetOrder),
                            crdt::PrelimArray{{crdt::Any(s1), crdt::Any("not an id"), crdt::Any(s2), crdt::Any(s1),
                                               crdt::Any(s3), crdt::Any(s4)}});
    auto named = [&](const std::string& id, crdt::Any name, std::vector<crdt::Input> rows) {
      crdt::PrelimMap meta;
      if (!name.is<crdt::Undefined>()) meta.entries.emplace_back(std::string(key::kName), crdt::Input(std::move(name)));
      doc.map("sheets").set_map(*txn, id, crdt::PrelimMap{{
          {std::string(key::kMeta), crdt::Input(std::move(meta))},
          {std::string(key::kRowOrder), crdt::Input(crdt::PrelimArray{std::move(rows)})},
          {std::string(key::kColOrder), crdt::Input(crdt::PrelimArray{{crdt::Any(kC0)}})},
      }});
    };
    named(s1, crdt::Any("Sheet2"), {crdt::Any(kR0), crdt::Any(kR0), crdt::Any(7.0), crdt::Any(kR1)});
    named(s2, crdt::Any(), {crdt::Any(kR0)});
    named(s3, crdt::Any(12.0), {crdt::Any(kR0)});
    named(s4, crdt::Any("sheet2"), {crdt::Any(kR0)});
    txn->commit();
  }
  document::WorkbookStorage storage;
  storage.workbook = doc.map("workbook");
  storage.sheets = doc.map("sheets");
  auto snapshot = document::snapshot_from_document(storage);
  ASSERT_TRUE(snapshot.has_value()) << snapshot.error().text();
  std::vector<std::string> names;
  for (const auto& s : snapshot->sheets) names.push_back(s.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Sheet2", "Sheet1", "Sheet3", "Sheet4"}));
  // Every entry keeps its row; the duplicate and the foreign one hold nothing.
  EXPECT_EQ(snapshot->sheets[0].rows, 4u);
}

}  // namespace
