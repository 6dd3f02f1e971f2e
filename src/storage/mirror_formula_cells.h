// A formula's first single-cell reference and where cells are, as the cell
// mirror knows them, for number-format inheritance.
#pragma once
#include "document/format_layers.h"
#include "mirror/cell_mirror.h"

namespace storage {

class MirrorFormulaCells final : public document::FormulaCellSource {
 public:
  explicit MirrorFormulaCells(const mirror::CellMirror& m) : mirror_(m) {}
  std::optional<base::CellId> first_cell_reference(base::CellId cell) const override;
  std::optional<Position> position_of(base::CellId cell) const override;

 private:
  const mirror::CellMirror& mirror_;
};

}  // namespace storage
