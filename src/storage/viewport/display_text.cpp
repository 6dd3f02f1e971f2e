#include "storage/viewport/display_text.h"

#include "base/ascii.h"
#include "formats/value_display.h"
#include "storage/table_format.h"

namespace storage {

DisplayTexts::DisplayTexts(const StorageEngine& engine)
    : engine_(engine),
      formula_cells_(*engine.mirror),
      grid_of_([&engine](base::SheetId s) -> const base::GridIndex* {
        auto it = engine.grids.find(s);
        return it == engine.grids.end() ? nullptr : it->second.get();
      }),
      table_format_at_(table_format_at(engine)) {}

model::CellFormat DisplayTexts::layered_format(base::SheetId sheet, std::optional<base::CellId> cell,
                                               std::uint32_t row, std::uint32_t col) const {
  const base::IdHexBuf id_text = base::encode_id_hex(cell ? cell->v : base::Id128{});
  const std::string_view id(id_text.data(), cell ? id_text.size() : 0);
  const auto table = table_format_at_(sheet, row, col);
  model::CellFormat format =
      document::get_resolved_format(engine_.storage, sheet, id, row, col, table ? &*table : nullptr, grid_of_(sheet));
  if (cell && (!format.number_format || base::ascii_iequals(*format.number_format, "General")))
    if (auto inferred =
            document::infer_number_format(*cell, formula_cells_, engine_.storage, table_format_at_, grid_of_))
      format.number_format = std::move(inferred);
  return format;
}

std::string DisplayTexts::render(const values::CellValue& value, base::SheetId sheet, std::uint32_t row,
                                 std::uint32_t col) const {
  return render(value, sheet, engine_.mirror->cell_id_at(sheet, row, col), row, col);
}

std::string DisplayTexts::render(const values::CellValue& value, base::SheetId sheet, std::optional<base::CellId> cell,
                                 std::uint32_t row, std::uint32_t col) const {
  return format_display_text(engine_, value, layered_format(sheet, cell, row, col).number_format);
}

void fill_display_texts(const StorageEngine& engine, std::span<scheduler::ChangedCell> changed_cells) {
  if (changed_cells.empty() || !engine.mirror) return;
  const DisplayTexts texts(engine);
  for (scheduler::ChangedCell& c : changed_cells) {
    if (c.row == scheduler::kUnplaced || c.col == scheduler::kUnplaced) continue;
    auto sheet = base::parse_uuid(c.sheet_id);
    if (!sheet) continue;
    c.display_text = texts.render(c.value, base::SheetId{*sheet}, c.row, c.col);
  }
}

}  // namespace storage
