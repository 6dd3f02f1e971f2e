#include "formula/render.h"

#include <charconv>
#include <cmath>

#include "base/col_letters.h"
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
    if (ch == '\'' || ch == '[' || ch == ']') plain = false;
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

void write_list(const NodeList& list, std::string& out) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += ',';
    write_text(*list[i], out);
  }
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

void write_sheet_name(std::string_view name, std::string& out) {
  if (sheet_name_needs_quotes(name)) write_quoted(name, '\'', out);
  else out += name;
}

void write_text(const ASTNode& n, std::string& out) {
  switch (n.kind()) {
    case NodeKind::Number: write_number(n.as<node::Number>().value, out); return;
    case NodeKind::Text: write_quoted(n.as<node::Text>().value, '"', out); return;
    case NodeKind::Boolean: out += n.as<node::Boolean>().value ? "TRUE" : "FALSE"; return;
    case NodeKind::Error: out += values::error_text(n.as<node::Error>().kind); return;
    case NodeKind::CellReference: {
      const auto& r = n.as<node::CellReference>().ref;
      write_cell(r.reference, r.abs_col, r.abs_row, out);
      return;
    }
    case NodeKind::Range: write_range(n.as<node::Range>().range, out); return;
    case NodeKind::SheetRef: {
      const auto& s = n.as<node::SheetRef>();
      out += "Sheet(";
      out += base::uuid_hyphenated(s.sheet.value());
      out += ")!";
      write_text(*s.inner, out);
      return;
    }
    case NodeKind::UnresolvedSheetRef: {
      const auto& s = n.as<node::UnresolvedSheetRef>();
      write_sheet_name(s.sheet_name, out);
      out += '!';
      write_text(*s.inner, out);
      return;
    }
    case NodeKind::StructuredRef: {
      const auto& s = n.as<node::StructuredRef>().ref;
      out += s.table_name;
      out += '[';
      for (std::size_t i = 0; i < s.specifiers.size(); ++i) {
        if (i) out += ',';
        write_specifier(s.specifiers[i], out);
      }
      out += ']';
      return;
    }
    case NodeKind::BinaryOp: {
      const auto& b = n.as<node::BinaryOp>();
      write_text(*b.left, out);
      out += operator_text(b.op);
      write_text(*b.right, out);
      return;
    }
    case NodeKind::UnaryOp: {
      const auto& u = n.as<node::UnaryOp>();
      if (u.op == UnaryOperator::Plus) out += '+';
      if (u.op == UnaryOperator::Minus) out += '-';
      write_text(*u.operand, out);
      if (u.op == UnaryOperator::Percent) out += '%';
      return;
    }
    case NodeKind::Function: {
      const auto& f = n.as<node::Function>();
      out += f.name.view();
      out += '(';
      write_list(f.args, out);
      out += ')';
      return;
    }
    case NodeKind::Paren:
      out += '(';
      write_text(*n.as<node::Paren>().inner, out);
      out += ')';
      return;
    case NodeKind::Identifier: out += n.as<node::Identifier>().name; return;
    case NodeKind::Array: {
      const auto& a = n.as<node::Array>();
      out += '{';
      for (std::size_t i = 0; i < a.rows.size(); ++i) {
        if (i) out += ';';
        write_list(a.rows[i], out);
      }
      out += '}';
      return;
    }
    case NodeKind::CallExpression: {
      const auto& c = n.as<node::CallExpression>();
      write_text(*c.callee, out);
      out += '(';
      write_list(c.args, out);
      out += ')';
      return;
    }
    case NodeKind::Omitted: return;
    case NodeKind::RangeOp: {
      const auto& r = n.as<node::RangeOp>();
      write_text(*r.start, out);
      out += ':';
      write_text(*r.end, out);
      return;
    }
    case NodeKind::Union:
      out += '(';
      write_list(n.as<node::Union>().ranges, out);
      out += ')';
      return;
  }
}

std::string to_text(const ASTNode& node) {
  std::string out;
  write_text(node, out);
  return out;
}

}  // namespace formula
