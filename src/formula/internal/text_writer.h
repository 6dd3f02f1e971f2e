// The one walk that writes a tree as formula text. The text form and the
// identity template differ only in how references are written and in keeping
// "{digits}" out of template text; both derive from this writer.
#pragma once
#include <string>

#include "formula/ast.h"

namespace formula::internal {

class TextWriter {
 public:
  explicit TextWriter(std::string& out) : out_(out) {}
  virtual ~TextWriter() = default;
  // False when a reference could not be written (the derived writer keeps why).
  bool write(const ASTNode& n);

 protected:
  // CellReference, Range, SheetRef and UnresolvedSheetRef; the default writes the text form.
  virtual bool write_reference(const ASTNode& n);
  // Template text must never hold "{digits}" outside a placeholder.
  bool template_mode_ = false;
  std::string& out_;

 private:
  bool write_list(const NodeList& list);
};

}  // namespace formula::internal
