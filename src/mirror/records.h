// Stand-ins for the workbook's table and pivot records, carrying only the
// fields the mirror reads; they give way to the shared record structs once
// those exist.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/id.h"

namespace mirror {

// Stand-in for the snapshot's table record.
struct TableDef {
  std::string name;
  base::SheetId sheet;
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
  bool has_headers = true;
  bool has_totals = false;
  std::vector<std::string> columns;
};

// Stand-in for a registered pivot table: its name, its sheet's identity text
// and its inclusive output rectangle.
struct PivotTableDef {
  std::string name;
  std::string sheet;
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
};

}  // namespace mirror
