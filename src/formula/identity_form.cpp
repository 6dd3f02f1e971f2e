#include "formula/identity_form.h"

#include <array>

#include "formula/internal/text_writer.h"
#include "formula/lexer.h"
#include "formula/parser.h"

namespace formula {
namespace {

constexpr std::array<std::string_view, 12> kDynamicArrayFunctions = {
    "MAP", "SORT", "SCAN", "BYROW", "BYCOL", "SORTBY", "FILTER", "UNIQUE", "SEQUENCE", "RANDARRAY", "MAKEARRAY",
    "ANCHORARRAY"};
constexpr std::array<std::string_view, 6> kVolatileFunctions = {"NOW",    "RAND",     "TODAY",
                                                                 "OFFSET", "INDIRECT", "RANDBETWEEN"};

bool listed(std::string_view name, std::span<const std::string_view> list) {
  for (auto n : list)
    if (chars::equals_ascii_ci(name, n)) return true;
  return false;
}

class TemplateWriter : public internal::TextWriter {
 public:
  TemplateWriter(IdentityBinder& binder, SheetId sheet, std::vector<IdentityRef>& refs, std::string& out)
      : TextWriter(out), binder_(binder), sheet_(sheet), refs_(refs) {
    template_mode_ = true;
  }
  std::optional<ParseErrorKind> error;

 protected:
  bool write_reference(const ASTNode& n) override {
    switch (n.kind()) {
      case NodeKind::CellReference: {
        const auto& r = n.as<node::CellReference>().ref;
        return push(IdentityCellRef{cell_id(r.reference), r.abs_row, r.abs_col});
      }
      case NodeKind::Range: return write_range(n.as<node::Range>().range);
      case NodeKind::SheetRef: {
        const auto& s = n.as<node::SheetRef>();
        return with_sheet(s.sheet, *s.inner);
      }
      case NodeKind::UnresolvedSheetRef: {
        const auto& s = n.as<node::UnresolvedSheetRef>();
        if (auto id = binder_.sheet_id_by_name(s.sheet_name)) {
          // A sheet-scoped name keeps its sheet: it is no cell reference.
          if (s.inner->is<node::Identifier>()) return TextWriter::write_reference(n);
          return with_sheet(*id, *s.inner);
        }
        out_ += "#REF!";
        return true;
      }
      default: return write(n);
    }
  }

 private:
  bool with_sheet(SheetId sheet, const ASTNode& inner) {
    SheetId saved = sheet_;
    sheet_ = sheet;
    bool ok = write(inner);
    sheet_ = saved;
    return ok;
  }

  CellId cell_id(const CellRefTarget& t) {
    if (const auto* r = std::get_if<ResolvedTarget>(&t)) return r->id;
    const auto& p = std::get<PositionalTarget>(t);
    return binder_.bind_cell(p.sheet.value_or(sheet_), p.row, p.col);
  }

  bool push(IdentityRef ref) {
    out_ += '{';
    out_ += std::to_string(refs_.size());
    out_ += '}';
    refs_.push_back(std::move(ref));
    return true;
  }

  bool fail(ParseErrorKind kind) {
    error = std::move(kind);
    return false;
  }

  bool write_range(const RangeRef& r) {
    if (r.range_type == RangeType::CellRange)
      return push(IdentityRangeRef{cell_id(r.start), cell_id(r.end), r.abs_start.row, r.abs_start.col, r.abs_end.row,
                                   r.abs_end.col});
    const auto* s = std::get_if<PositionalTarget>(&r.start);
    const auto* e = std::get_if<PositionalTarget>(&r.end);
    if (!s || !e) return fail(ParseErrorKind::of(ParseErrorCode::InvalidReference));
    SheetId sheet = s->sheet.value_or(sheet_);
    if (r.range_type == RangeType::RowRange) {
      auto start = binder_.row_id_at(sheet, s->row);
      if (!start) return fail(ParseErrorKind::row_out_of_range(s->row));
      auto end = binder_.row_id_at(sheet, e->row);
      if (!end) return fail(ParseErrorKind::row_out_of_range(e->row));
      // One line with mixed anchors ($1:1) keeps both as a range.
      if (s->row == e->row && r.abs_start.row == r.abs_end.row) return push(IdentityFullRowRef{*start, r.abs_start.row});
      return push(IdentityRowRangeRef{*start, *end, r.abs_start.row, r.abs_end.row});
    }
    auto start = binder_.col_id_at(sheet, s->col);
    if (!start) return fail(ParseErrorKind::column_out_of_range(s->col));
    auto end = binder_.col_id_at(sheet, e->col);
    if (!end) return fail(ParseErrorKind::column_out_of_range(e->col));
    if (s->col == e->col && r.abs_start.col == r.abs_end.col) return push(IdentityFullColRef{*start, r.abs_start.col});
    return push(IdentityColRangeRef{*start, *end, r.abs_start.col, r.abs_end.col});
  }

  IdentityBinder& binder_;
  SheetId sheet_;
  std::vector<IdentityRef>& refs_;
};

void collect_flags(const ASTNode& n, FormulaFlags& flags) {
  auto each = [&](const NodeList& list) {
    for (const auto& c : list) collect_flags(*c, flags);
  };
  switch (n.kind()) {
    case NodeKind::SheetRef: collect_flags(*n.as<node::SheetRef>().inner, flags); return;
    case NodeKind::UnresolvedSheetRef: collect_flags(*n.as<node::UnresolvedSheetRef>().inner, flags); return;
    case NodeKind::BinaryOp:
      collect_flags(*n.as<node::BinaryOp>().left, flags);
      collect_flags(*n.as<node::BinaryOp>().right, flags);
      return;
    case NodeKind::RangeOp:
      collect_flags(*n.as<node::RangeOp>().start, flags);
      collect_flags(*n.as<node::RangeOp>().end, flags);
      return;
    case NodeKind::UnaryOp: collect_flags(*n.as<node::UnaryOp>().operand, flags); return;
    case NodeKind::Paren: collect_flags(*n.as<node::Paren>().inner, flags); return;
    case NodeKind::Function: {
      const auto& f = n.as<node::Function>();
      if (listed(f.name.view(), kDynamicArrayFunctions)) flags.is_dynamic_array = true;
      if (listed(f.name.view(), kVolatileFunctions)) flags.is_volatile = true;
      each(f.args);
      return;
    }
    case NodeKind::Array:
      for (const auto& row : n.as<node::Array>().rows) each(row);
      return;
    case NodeKind::CallExpression:
      collect_flags(*n.as<node::CallExpression>().callee, flags);
      each(n.as<node::CallExpression>().args);
      return;
    case NodeKind::Union: each(n.as<node::Union>().ranges); return;
    default: return;
  }
}

}  // namespace

std::expected<void, ParseErrorKind> write_identity_template(const ASTNode& node, IdentityBinder& binder, SheetId sheet,
                                                            std::vector<IdentityRef>& refs, std::string& out) {
  TemplateWriter w(binder, sheet, refs, out);
  if (w.write(node)) return {};
  return std::unexpected(w.error.value_or(ParseErrorKind::of(ParseErrorCode::InvalidReference)));
}

FormulaFlags formula_flags(const ASTNode& node) {
  FormulaFlags flags;
  collect_flags(node, flags);
  return flags;
}

std::expected<IdentityFormula, ParseError> parse_to_identity_formula(std::string_view text, IdentityBinder& binder) {
  auto parsed = parse_formula(text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  IdentityFormula f;
  if (auto w = write_identity_template(*parsed->root, binder, binder.current_sheet(), f.refs, f.template_text); !w)
    return std::unexpected(ParseError{std::move(w.error()), 0, 0});
  auto flags = formula_flags(*parsed->root);
  f.is_dynamic_array = flags.is_dynamic_array;
  f.is_volatile = flags.is_volatile;
  return f;
}

}  // namespace formula
