// A sheet's print setup as its "meta" map keeps it: print area, print titles,
// print settings, manual page breaks and header and footer pictures. The
// readers never fail (an unknown sheet reads as having no setup); each writer
// is one "user" transaction and refuses a sheet the workbook lacks.
//
//   auto reply = storage::set_print_area(engine, sheet, model::PrintRange{0, 0, 9, 3});
//   std::optional<model::PrintRange> area = storage::read_print_area(engine.storage, sheet);
#pragma once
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

// The copy step: the target reads the source's print setup.
void copy_print_setup(StorageEngine& engine, crdt::Txn& txn, base::SheetId source, base::SheetId target,
                      const CopiedCellIds& copied_cells);

}  // namespace storage
