#include "formula/render.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/col_letters.h"
#include "formula/internal/text_writer.h"
#include "formula/lexer.h"
#include "formula/references.h"

namespace formula {
namespace {

void write_cell(const CellRefTarget& target, bool abs_col, bool abs_row, std::string& out) {
  const auto* pos = std::get_if<PositionalTarget>(&target);
  if (!pos) {
    out += "<resolved>";
    return;
  }
  if (abs_col) out += '$';
  base::col_to_letter(out, pos->col);
  if (abs_row) out += '$';
  out += std::to_string(static_cast<std::uint64_t>(pos->row) + 1);
}

void write_range(const RangeRef& r, std::string& out) {
  const auto* s = std::get_if<PositionalTarget>(&r.start);
  const auto* e = std::get_if<PositionalTarget>(&r.end);
  switch (r.range_type) {
    case RangeType::CellRange:
      write_cell(r.start, r.abs_start.col, r.abs_start.row, out);
      out += ':';
      write_cell(r.end, r.abs_end.col, r.abs_end.row, out);
      return;
    case RangeType::ColumnRange:
      if (!s || !e) {
        out += "<col-range>";
        return;
      }
      if (r.abs_start.col) out += '$';
      base::col_to_letter(out, s->col);
      out += ':';
      if (r.abs_end.col) out += '$';
      base::col_to_letter(out, e->col);
      return;
    case RangeType::RowRange:
      if (!s || !e) {
        out += "<row-range>";
        return;
      }
      if (r.abs_start.row) out += '$';
      out += std::to_string(static_cast<std::uint64_t>(s->row) + 1);
      out += ':';
      if (r.abs_end.row) out += '$';
      out += std::to_string(static_cast<std::uint64_t>(e->row) + 1);
      return;
  }
}

void write_quoted(std::string_view text, char q, std::string& out) {
  out += q;
  for (char ch : text) {
    out += ch;
    if (ch == q) out += q;
  }
  out += q;
}

// Plain when the name reads back as itself; otherwise in apostrophes with
// ' [ ] doubled, the form that unescape_column_name reads.
void write_column_name(std::string_view name, std::string& out) {
  bool plain = true;
  for (char ch : name)
    if (ch == '\'' || ch == '[' || ch == ']' || ch == '{') plain = false;
  if (!name.empty()) {
    char first = name.front();
    if (first == '#' || first == '@' || chars::is_whitespace(first) || chars::is_whitespace(name.back())) plain = false;
  }
  if (plain) {
    out += name;
    return;
  }
  out += '\'';
  for (char ch : name) {
    out += ch;
    if (ch == '\'' || ch == '[' || ch == ']') out += ch;
  }
  out += '\'';
}

void write_specifier(const StructuredRefSpecifier& s, std::string& out) {
  if (const auto* c = std::get_if<spec::Column>(&s)) {
    out += '[';
    write_column_name(c->name, out);
    out += ']';
  } else if (const auto* r = std::get_if<spec::ColumnRange>(&s)) {
    out += '[';
    write_column_name(r->start, out);
    out += "]:[";
    write_column_name(r->end, out);
    out += ']';
  } else if (std::holds_alternative<spec::ThisRow>(s)) {
    out += "[#This Row]";
  } else {
    static constexpr std::string_view kItems[] = {"[#All]", "[#Data]", "[#Headers]", "[#Totals]", "[#This Row]"};
    out += kItems[static_cast<std::size_t>(std::get<spec::Special>(s).item)];
  }
}

// Whether text written right after "A1:" would be read as the rest of a range
// token: a cell, column letters or "#REF!".
bool joins_cell(std::string_view text) {
  if (text.starts_with("#REF!")) return true;
  Cursor c(text);
  dollar(c);
  auto col = column_letters(c);
  if (!col || *col > base::kMaxCols) return false;
  if (c.peek() != '$' && !chars::is_digit(c.peek())) return true;
  dollar(c);
  auto row = row_digits(c);
  return row && *row >= 1 && *row <= base::kMaxRows && !chars::is_word_char(c.peek());
}

bool ends_in_number_or_name(const ASTNode& n) {
  switch (n.kind()) {
    case NodeKind::Number:
    case NodeKind::Identifier: return true;
    case NodeKind::RangeOp: return ends_in_number_or_name(*n.as<node::RangeOp>().end);
    case NodeKind::SheetRef: return ends_in_number_or_name(*n.as<node::SheetRef>().inner);
    case NodeKind::UnresolvedSheetRef: return ends_in_number_or_name(*n.as<node::UnresolvedSheetRef>().inner);
    case NodeKind::UnaryOp: {
      const auto& u = n.as<node::UnaryOp>();
      return u.op != UnaryOperator::Percent && ends_in_number_or_name(*u.operand);
    }
    case NodeKind::BinaryOp: return ends_in_number_or_name(*n.as<node::BinaryOp>().right);
    default: return false;
  }
}

bool ends_in_cell(const ASTNode& n) {
  if (const auto* s = n.get_if<node::SheetRef>()) return ends_in_cell(*s->inner);
  if (const auto* u = n.get_if<node::UnresolvedSheetRef>()) return ends_in_cell(*u->inner);
  return n.is<node::CellReference>();
}

}  // namespace

void write_number(double x, std::string& out) {
  if (std::isnan(x)) {
    out += "#NUM!";
  } else if (std::isinf(x)) {
    out += x > 0 ? "1E+999" : "-1E+999";
  } else if (x == 0) {
    out += '0';
  } else if (std::abs(x) < 1e15 && x == std::trunc(x)) {
    out += std::to_string(static_cast<std::int64_t>(x));
  } else {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    out.append(buf, r.ptr);
  }
}

void write_structured_ref(const StructuredRef& ref, std::string& out) {
  out += ref.table_name;
  const auto& specs = ref.specifiers;
  const auto* column = specs.empty() ? nullptr : std::get_if<spec::Column>(&specs.back());
  if (specs.size() == 1 && column) {
    out += '[';
    write_column_name(column->name, out);
    out += ']';
    return;
  }
  if (specs.size() == 2 && column && std::holds_alternative<spec::ThisRow>(specs.front())) {
    std::string name;
    write_column_name(column->name, name);
    out += name == column->name ? "[@" + name + "]" : "[@[" + name + "]]";
    return;
  }
  if (specs.size() == 1) {
    write_specifier(specs.front(), out);
    return;
  }
  out += '[';
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (i) out += ',';
    write_specifier(specs[i], out);
  }
  out += ']';
}

void write_sheet_name(std::string_view name, std::string& out) {
  if (sheet_name_needs_quotes(name)) write_quoted(name, '\'', out);
  else out += name;
}

namespace internal {

bool TextWriter::write_list(const NodeList& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out_ += ',';
    if (!write(*list[i])) return false;
  }
  return true;
}

bool TextWriter::write_reference(const ASTNode& n) {
  switch (n.kind()) {
    case NodeKind::CellReference: {
      const auto& r = n.as<node::CellReference>().ref;
      write_cell(r.reference, r.abs_col, r.abs_row, out_);
      return true;
    }
    case NodeKind::Range: write_range(n.as<node::Range>().range, out_); return true;
    case NodeKind::SheetRef: {
      const auto& s = n.as<node::SheetRef>();
      out_ += "Sheet(";
      out_ += base::uuid_hyphenated(s.sheet.value());
      out_ += ")!";
      return write(*s.inner);
    }
    case NodeKind::UnresolvedSheetRef: {
      const auto& s = n.as<node::UnresolvedSheetRef>();
      write_sheet_name(s.sheet_name, out_);
      out_ += '!';
      return write(*s.inner);
    }
    default: return write(n);
  }
}

bool TextWriter::write(const ASTNode& n) {
  std::string& out = out_;
  switch (n.kind()) {
    case NodeKind::Number: write_number(n.as<node::Number>().value, out); return true;
    case NodeKind::Text: write_quoted(n.as<node::Text>().value, '"', out); return true;
    case NodeKind::Boolean: out += n.as<node::Boolean>().value ? "TRUE" : "FALSE"; return true;
    case NodeKind::Error: out += values::error_text(n.as<node::Error>().kind); return true;
    case NodeKind::CellReference:
    case NodeKind::Range:
    case NodeKind::SheetRef:
    case NodeKind::UnresolvedSheetRef:
      return write_reference(n);
    case NodeKind::StructuredRef: {
      const auto& s = n.as<node::StructuredRef>().ref;
      out += s.table_name;
      out += '[';
      for (std::size_t i = 0; i < s.specifiers.size(); ++i) {
        if (i) out += ',';
        write_specifier(s.specifiers[i], out);
      }
      out += ']';
      return true;
    }
    case NodeKind::BinaryOp: {
      const auto& b = n.as<node::BinaryOp>();
      if (!write(*b.left)) return false;
      out += operator_text(b.op);
      return write(*b.right);
    }
    case NodeKind::UnaryOp: {
      const auto& u = n.as<node::UnaryOp>();
      if (u.op == UnaryOperator::Plus) out += '+';
      if (u.op == UnaryOperator::Minus) out += '-';
      if (!write(*u.operand)) return false;
      if (u.op == UnaryOperator::Percent) out += '%';
      return true;
    }
    case NodeKind::Function: {
      const auto& f = n.as<node::Function>();
      out += f.name.view();
      out += '(';
      if (!write_list(f.args)) return false;
      out += ')';
      return true;
    }
    case NodeKind::Paren:
      out += '(';
      if (!write(*n.as<node::Paren>().inner)) return false;
      out += ')';
      return true;
    case NodeKind::Identifier: out += n.as<node::Identifier>().name; return true;
    case NodeKind::Array: {
      const auto& a = n.as<node::Array>();
      std::size_t open = out.size();
      out += '{';
      for (std::size_t i = 0; i < a.rows.size(); ++i) {
        if (i) out += ';';
        if (!write_list(a.rows[i])) return false;
      }
      out += '}';
      // {0} would read as a placeholder; the blank keeps it an array.
      if (template_mode_ && out.size() - open > 2 &&
          std::all_of(out.begin() + static_cast<std::ptrdiff_t>(open) + 1, out.end() - 1, chars::is_digit))
        out.insert(open + 1, 1, ' ');
      return true;
    }
    case NodeKind::CallExpression: {
      const auto& c = n.as<node::CallExpression>();
      if (!write(*c.callee)) return false;
      out += '(';
      if (!write_list(c.args)) return false;
      out += ')';
      return true;
    }
    case NodeKind::Omitted: return true;
    case NodeKind::RangeOp: {
      const auto& r = n.as<node::RangeOp>();
      if (!write(*r.start)) return false;
      // "2:3" and "A:A" read as row and column ranges: a number or a name
      // before the colon keeps a blank.
      out += ends_in_number_or_name(*r.start) ? " :" : ":";
      std::size_t end_at = out.size();
      if (!write(*r.end)) return false;
      // Right after a cell, "A1:B1", "A1:C" and "A1:#REF!" read as one token;
      // a blank keeps the operation (A1 then the name C) when read back.
      // In a template the end may be a placeholder that shows as a cell.
      if (ends_in_cell(*r.start) &&
          (joins_cell(std::string_view(out).substr(end_at)) || (template_mode_ && is_reference_like(*r.end))))
        out.insert(end_at, 1, ' ');
      return true;
    }
    case NodeKind::Union:
      out += '(';
      if (!write_list(n.as<node::Union>().ranges)) return false;
      out += ')';
      return true;
  }
  return true;
}

}  // namespace internal

void write_text(const ASTNode& n, std::string& out) {
  internal::TextWriter w(out);
  w.write(n);
}

std::string to_text(const ASTNode& node) {
  std::string out;
  write_text(node, out);
  return out;
}

}  // namespace formula
