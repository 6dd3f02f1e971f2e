// Records kept partly in column slots and partly beside them must read as one
// plain map of records would: random writes, spills, clears and row or column
// changes on one sheet, checked against such a map after every step.
#include <gtest/gtest.h>

#include <map>

#include "mirror_fixture.h"
#include "model/structure_change.h"

namespace mirror_test {
namespace {

struct Model {
  struct Rec {
    std::optional<base::GridPos> pos;
    CellValue value;
    bool formula = false;
  };
  std::map<std::uint64_t, Rec> recs;

  void place(std::uint64_t n, base::GridPos pos) {
    for (auto& [k, r] : recs)
      if (k != n && r.pos && *r.pos == pos) r.pos.reset();
    recs[n].pos = pos;
  }
  void shift(bool rows, std::uint32_t from, std::int64_t delta) {
    for (auto& [k, r] : recs) {
      if (!r.pos) continue;
      std::uint32_t& line = rows ? r.pos->row : r.pos->col;
      if (line >= from) line = static_cast<std::uint32_t>(line + delta);
    }
  }
};

bool same(const CellValue& a, const CellValue& b) {
  if (a.tag() != b.tag()) return false;
  if (a.is_number()) return a.as_number() == b.as_number();
  if (a.is_array()) return &a.as_array() == &b.as_array();
  return true;
}

TEST(CellRecordsModel, SlotsAndSideRecordsReadAsOneMapOfRecords) {
  CellMirror m;
  m.insert_sheet(kS1, "Sheet1", 8, 4);
  Model model;
  std::uint64_t seed = 777;
  auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 33;
  };
  const CellValue arr = CellValue::array({num(1), num(2), num(3), num(4)}, 2);
  for (int i = 0; i < 4000; ++i) {
    const std::uint64_t n = next() % 30;
    const CellId c = cell(n);
    const auto r = static_cast<std::uint32_t>(next() % 6);
    const auto col = static_cast<std::uint32_t>(next() % 4);
    const CellValue v = next() % 4 == 0 ? CellValue() : num(i);
    const bool known = model.recs.contains(n);
    switch (next() % 12) {
      case 0:
        m.remove_cell(c);
        model.recs.erase(n);
        break;
      case 1:
        m.set_value(c, v);
        if (known) model.recs[n].value = v;
        break;
      case 2: {
        const CellValue x = next() % 2 ? arr : v;
        m.set_record_value(c, x);
        if (known) model.recs[n].value = x;
        break;
      }
      case 3: {
        const bool f = next() % 2;
        m.set_formula(c, f ? some_formula() : nullptr);
        if (known) model.recs[n].formula = f;
        break;
      }
      case 4:
        m.clear_rect(kS1, r, col, 2, 2);
        break;
      case 5:
        m.write_spill_array(kS1, r, col, arr);
        break;
      case 6:
        m.place_empty_record(kS1, c, r, col);
        model.place(n, {r, col});
        model.recs[n].value = CellValue();
        model.recs[n].formula = false;
        break;
      case 7: {
        const bool rows = next() % 2;
        const std::uint32_t at = rows ? r : col, count = 1 + next() % 2;
        if (rows) m.apply_structure_change(kS1, model::InsertRows{at, count, {}});
        else m.apply_structure_change(kS1, model::InsertCols{at, count, {}});
        model.shift(rows, at, count);
        break;
      }
      case 8: {
        const bool rows = next() % 2;
        const std::uint32_t at = rows ? r : col, count = 1;
        std::vector<CellId> gone;
        for (auto it = model.recs.begin(); it != model.recs.end();) {
          const auto& p = it->second.pos;
          if (p && (rows ? p->row : p->col) == at) {
            gone.push_back(cell(it->first));
            it = model.recs.erase(it);
          } else {
            ++it;
          }
        }
        if (rows) m.apply_structure_change(kS1, model::DeleteRows{at, count, gone});
        else m.apply_structure_change(kS1, model::DeleteCols{at, count, gone});
        model.shift(rows, at + count, -1);
        break;
      }
      default: {
        const bool f = next() % 3 == 0;
        m.write_cell(kS1, c, r, col, v, f ? some_formula() : nullptr);
        model.place(n, {r, col});
        model.recs[n].value = v;
        model.recs[n].formula = f;
        break;
      }
    }
    for (const auto& [k, want] : model.recs) {
      auto rec = m.record_of(cell(k));
      ASSERT_TRUE(rec) << "step " << i << " cell " << k;
      EXPECT_EQ(rec->has_formula(), want.formula) << "step " << i << " cell " << k;
      EXPECT_TRUE(same(rec->value, want.value)) << "step " << i << " cell " << k;
      EXPECT_EQ(m.position_of(cell(k)), want.pos) << "step " << i << " cell " << k;
      if (want.pos) {
        EXPECT_EQ(m.cell_id_at(kS1, want.pos->row, want.pos->col), cell(k));
      }
    }
    EXPECT_EQ(m.cell_index().size(), model.recs.size());
    if (i % 200 == 0) expect_consistent(m);
    if (::testing::Test::HasFailure()) return;
  }
  expect_consistent(m);
}

}  // namespace
}  // namespace mirror_test
