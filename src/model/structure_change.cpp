#include "model/structure_change.h"

#include <fmt/format.h>

#include "json/spec.h"
#include "model/snapshot.h"

namespace model {

using json::field;

const json::RecordSpec<InsertRows>& json_spec(json::Tag<InsertRows>) {
  static const json::RecordSpec<InsertRows> spec(json::struct_variant("StructureChange", "InsertRows"), {
      field("at", &InsertRows::at),
      field("count", &InsertRows::count),
      field("new_row_ids", &InsertRows::new_row_ids),
  });
  return spec;
}

const json::RecordSpec<DeleteRows>& json_spec(json::Tag<DeleteRows>) {
  static const json::RecordSpec<DeleteRows> spec(json::struct_variant("StructureChange", "DeleteRows"), {
      field("at", &DeleteRows::at),
      field("count", &DeleteRows::count),
      field("deleted_cell_ids", &DeleteRows::deleted_cell_ids),
  });
  return spec;
}

const json::RecordSpec<InsertCols>& json_spec(json::Tag<InsertCols>) {
  static const json::RecordSpec<InsertCols> spec(json::struct_variant("StructureChange", "InsertCols"), {
      field("at", &InsertCols::at),
      field("count", &InsertCols::count),
      field("new_col_ids", &InsertCols::new_col_ids),
  });
  return spec;
}

const json::RecordSpec<DeleteCols>& json_spec(json::Tag<DeleteCols>) {
  static const json::RecordSpec<DeleteCols> spec(json::struct_variant("StructureChange", "DeleteCols"), {
      field("at", &DeleteCols::at),
      field("count", &DeleteCols::count),
      field("deleted_cell_ids", &DeleteCols::deleted_cell_ids),
  });
  return spec;
}

const json::RecordSpec<RemapPositions>& json_spec(json::Tag<RemapPositions>) {
  static const json::RecordSpec<RemapPositions> spec(json::struct_variant("StructureChange", "RemapPositions"), {
      field("updates", &RemapPositions::updates),
  });
  return spec;
}

const json::UnionSpec<StructureChange>& json_spec(json::Tag<StructureChange>) {
  static const json::UnionSpec<StructureChange> spec("StructureChange", json::external_tag, {
      json::variant<InsertRows>("InsertRows"),
      json::variant<DeleteRows>("DeleteRows"),
      json::variant<InsertCols>("InsertCols"),
      json::variant<DeleteCols>("DeleteCols"),
      json::variant<RemapPositions>("RemapPositions"),
  });
  return spec;
}

namespace {

std::expected<void, values::ComputeError> check_span(std::string_view what, std::uint32_t at, std::uint32_t count,
                                                     std::uint32_t limit) {
  // 64-bit sum: at + count may pass 2^32.
  if (std::uint64_t{at} + count > limit)
    return std::unexpected(values::ComputeError::invalid_input(
        fmt::format("{} {} from {} reach past the sheet's limit of {} {}", count, what, at, limit, what)));
  return {};
}

}  // namespace

std::expected<void, values::ComputeError> check_structure_change(const StructureChange& change) {
  return std::visit(
      [](const auto& c) -> std::expected<void, values::ComputeError> {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, InsertRows> || std::is_same_v<C, DeleteRows>) {
          return check_span("rows", c.at, c.count, kMaxRows);
        } else if constexpr (std::is_same_v<C, InsertCols> || std::is_same_v<C, DeleteCols>) {
          return check_span("columns", c.at, c.count, kMaxCols);
        } else {
          for (const auto& [id, row, col] : c.updates)
            if (row >= kMaxRows || col >= kMaxCols)
              return std::unexpected(values::ComputeError::invalid_input(fmt::format(
                  "cell {} cannot move to row {}, column {}: outside the sheet's {} rows and {} columns",
                  base::id_hex(id), row, col, kMaxRows, kMaxCols)));
          return {};
        }
      },
      static_cast<const StructureChange::variant&>(change));
}

}  // namespace model
