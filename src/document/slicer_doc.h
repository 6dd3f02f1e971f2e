// Slicers in the workbook's "slicers" map as nested maps under two-letter
// keys: the writer and the one reader every slicer query and job uses.
// The reader never fails: without a usable "id" or "sr" the entry is not a
// slicer; every other damaged member takes its default.
#pragma once
#include <optional>
#include <string_view>

#include "crdt/doc.h"
#include "model/slicer_records.h"

namespace document {

// Always the fifteen members, absent ones (and an empty selection) as null;
// source, style, position and selection as JSON texts.
crdt::PrelimMap slicer_to_doc_entries(const model::StoredSlicer& slicer);
std::optional<model::StoredSlicer> read_slicer_entry(const crdt::MapRef& entry);
// None for an entry that is not a nested map (a slicer kept as JSON text).
std::optional<model::StoredSlicer> read_slicer_entry(const crdt::Out& entry);
// A slicer kept as the JSON text of a `StoredSlicer` (as a file import
// writes them); none for anything else.
std::optional<model::StoredSlicer> read_slicer_text_entry(const crdt::Out& entry);
// A slicer in either stored form, and which form it had.
struct SlicerEntry {
  model::StoredSlicer slicer;
  bool as_text = false;
};
std::optional<SlicerEntry> read_any_slicer_entry(const crdt::Out& entry);
// Replaces whatever the slicer's id held in "slicers".
void put_slicer_entry(crdt::Txn& txn, const crdt::MapRef& slicers, const model::StoredSlicer& slicer);

}  // namespace document
