// A filter's header cells and rows as the engine finds them: the header cell
// of a column, the data rows a filter evaluates and the criteria it skips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/engine_fixture.h"
#include "document/filters_doc.h"
#include "json/record_io.h"
#include "storage/filters.h"
#include "storage/storage_engine.h"

namespace {

using base::SheetId;

const SheetId kS1{0, 1};
const std::string kA1 = "00000000000000000000000000000011", kB1 = "00000000000000000000000000000012",
                  kA3 = "00000000000000000000000000000031";

// A1 "h", B1 "k", A2 1, A3 2; B2 and B3 empty.
constexpr const char* kBook = R"js({"sheets":[{"id":"00000000-0000-0000-0000-000000000001","name":"S",
  "rows":6,"cols":4,"cells":[
  {"cellId":"00000000-0000-0000-0000-000000000011","row":0,"col":0,"value":"h"},
  {"cellId":"00000000-0000-0000-0000-000000000012","row":0,"col":1,"value":"k"},
  {"cellId":"00000000-0000-0000-0000-000000000021","row":1,"col":0,"value":1},
  {"cellId":"00000000-0000-0000-0000-000000000031","row":2,"col":0,"value":2}]}]})js";

void put(storage::StorageEngine& e, const model::StoredFilter& f) {
  auto filters = document::get_sheet_filters_map(e.storage.sheets, base::id_hex(kS1));
  auto txn = e.storage.doc->transact();
  document::write_filter_record(*filters, *txn, f.id, f);
}

model::StoredFilter filter(std::string header, std::string data_end) {
  model::StoredFilter f;
  f.id = "f";
  f.header_start_cell_id = std::move(header);
  f.data_end_cell_id = std::move(data_end);
  return f;
}

model::ColumnFilter criterion(const char* text) { return json::read_text<model::ColumnFilter>(text).value(); }

TEST(FilterHeaderCell, FoundFromTheHeaderStartCellsRow) {
  auto e = engine_test::from_snapshot(kBook);
  ASSERT_NE(e, nullptr);
  struct Case {
    std::string header;
    std::uint32_t col;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases = {
      {kA1, 1, kB1},
      {"+" + kA1, 1, kB1},
      {"00000000000000000000000000000000011", 0, kA1},  // leading zeros beyond 32 digits
      {"0000000000000000000000000000000011A", 0, std::nullopt},  // 33 significant digits
      {"-" + kA1, 1, std::nullopt},
      {" " + kA1, 1, std::nullopt},
      {kA1, 3, std::nullopt},  // a header position never bound
      {kA3, 0, kA3},           // the header row is where the start cell now is
  };
  for (const Case& c : cases) {
    put(*e, filter(c.header, kA3));
    EXPECT_EQ(storage::filter_header_cell_id(*e, kS1, "f", c.col), c.want) << c.header << " " << c.col;
  }
  EXPECT_EQ(storage::filter_header_cell_id(*e, kS1, "g", 0), std::nullopt);
}

TEST(FilterRows, DataRowsAndSkippedCriteria) {
  auto e = engine_test::from_snapshot(kBook);
  ASSERT_NE(e, nullptr);
  model::StoredFilter f = filter(kA1, kA3);
  // A key that names no cell is skipped; alone it evaluates no row.
  f.column_filters.emplace("ffffffffffffffffffffffffffffffff", criterion(R"({"type":"values","values":[]})"));
  put(*e, f);
  EXPECT_TRUE(storage::evaluate_filter_rows(*e, kS1, "f").empty());
  // An empty cell of a filtered column evaluates as the empty value.
  f.column_filters.emplace(kB1, criterion(R"({"type":"values","values":[],"include_blanks":true})"));
  f.column_filters.emplace(kA1, criterion(R"({"type":"values","values":[2]})"));
  put(*e, f);
  auto rows = storage::evaluate_filter_rows(*e, kS1, "f");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].row, 1u);
  EXPECT_FALSE(rows[0].visible);
  EXPECT_EQ(rows[1].row, 2u);
  EXPECT_TRUE(rows[1].visible);
  // The data end on the header row, or no header cell at all: no rows.
  for (const auto& [header, end] : {std::pair{kA3, kA1}, std::pair{kA1, kA1}, std::pair{std::string(), kA3}}) {
    model::StoredFilter g = f;
    g.header_start_cell_id = header;
    g.data_end_cell_id = end;
    put(*e, g);
    EXPECT_TRUE(storage::evaluate_filter_rows(*e, kS1, "f").empty()) << header << " " << end;
  }
}

}  // namespace
