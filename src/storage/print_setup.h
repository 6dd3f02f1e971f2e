// A sheet's print setup as its "meta" map keeps it: print area, print titles,
// print settings, manual page breaks and header and footer pictures. The
// readers never fail (an unknown sheet reads as having no setup); each writer
// is one "user" transaction and refuses a sheet the workbook lacks.
//
//   auto reply = storage::set_print_area(engine, sheet, model::PrintRange{0, 0, 9, 3});
//   std::optional<model::PrintRange> area = storage::read_print_area(engine.storage, sheet);
#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "base/id.h"
#include "crdt/doc.h"
#include "document/workbook_document.h"
#include "model/print_records.h"
#include "model/workbook_records.h"
#include "storage/mutation_result.h"
#include "storage/sheet_copy_step.h"
#include "values/compute_error.h"

namespace storage {

struct StorageEngine;

using PrintReply = std::expected<MutationResult, values::ComputeError>;

std::optional<model::PrintRange> read_print_area(const document::WorkbookStorage& storage, base::SheetId sheet);
model::PrintTitles read_print_titles(const document::WorkbookStorage& storage, base::SheetId sheet);
model::PrintSettings read_print_settings(const document::WorkbookStorage& storage, base::SheetId sheet);

// Positions beyond the grid are refused before anything is written.
PrintReply set_print_area(StorageEngine& engine, base::SheetId sheet, const std::optional<model::PrintRange>& area);
PrintReply set_print_titles(StorageEngine& engine, base::SheetId sheet, const model::PrintTitles& titles);
// Replaces the whole stored record.
PrintReply set_print_settings(StorageEngine& engine, base::SheetId sheet, const model::PrintSettings& settings);

// Manual page breaks: "rowBreaks" between rows, "colBreaks" between columns.
struct PageBreaks {
  std::vector<model::PageBreakEntry> rows;
  std::vector<model::PageBreakEntry> cols;
};
PageBreaks read_page_breaks(const document::WorkbookStorage& storage, base::SheetId sheet);
// Adds a manual break spanning the whole sheet unless one has the index,
// keeping the list in ascending index order; removes every break with the
// index. Indexes beyond the grid are refused; an unchanged list is not written.
PrintReply add_page_break(StorageEngine& engine, base::SheetId sheet, bool rows, std::uint32_t index);
PrintReply remove_page_break(StorageEngine& engine, base::SheetId sheet, bool rows, std::uint32_t index);
// Both lists written empty.
PrintReply clear_page_breaks(StorageEngine& engine, base::SheetId sheet);

// The header and footer pictures; the source text is kept as data, never
// opened or fetched, and bounded in size.
inline constexpr std::size_t kMaxPictureSourceBytes = std::size_t{16} << 20;
std::vector<model::HeaderFooterImageInfo> read_hf_images(const document::WorkbookStorage& storage,
                                                         base::SheetId sheet);
// Replaces the first picture at the position in place, else appends.
PrintReply set_hf_image(StorageEngine& engine, base::SheetId sheet, const model::HeaderFooterImageInfo& info);
// Removes every picture at the position; the list is written back either way.
PrintReply remove_hf_image(StorageEngine& engine, base::SheetId sheet, model::HeaderFooterImagePosition position);

// The copy step: the target reads the source's print setup.
void copy_print_setup(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                      const CopiedCellIds& copied_cells);

}  // namespace storage
