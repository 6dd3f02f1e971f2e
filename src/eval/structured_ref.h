// Table references as grid rectangles. Stand-in for the tables area's
// resolver, which replaces resolve_structured_ref when it lands.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "formula/ast.h"
#include "mirror/cell_mirror.h"

namespace eval {

struct StructuredRefSpan {
  std::uint32_t first_row = 0;
  std::uint32_t last_row = 0;
  std::vector<std::uint32_t> columns;
};

// The specifiers measured against one table; none when they do not resolve.
std::optional<std::vector<StructuredRefSpan>> resolve_structured_ref(
    const std::vector<formula::StructuredRefSpecifier>& specifiers, const mirror::TableDef& table,
    std::optional<std::uint32_t> current_row);

struct ResolvedTableArea {
  base::SheetId sheet;
  std::vector<StructuredRefSpan> spans;
};

// The table named by the reference (ASCII case folding) and its area; none
// for an unknown table or specifiers that do not resolve.
std::optional<ResolvedTableArea> resolve_structured_reference(const formula::StructuredRef& ref,
                                                              const mirror::CellMirror& mirror,
                                                              std::optional<std::uint32_t> current_row);

}  // namespace eval
