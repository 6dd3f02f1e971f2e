#include "formula/identity.h"

#include <limits>

#include "base/col_letters.h"
#include "formula/internal/quoted.h"
#include "formula/lexer.h"
#include "formula/render.h"

namespace formula {
namespace {

void write_row(std::uint32_t row, bool absolute, std::string& out) {
  if (absolute) out += '$';
  out += std::to_string(static_cast<std::uint64_t>(row) + 1);
}

void write_col(std::uint32_t col, bool absolute, std::string& out) {
  if (absolute) out += '$';
  base::col_to_letter(out, col);
}

class RefWriter {
 public:
  RefWriter(ReferenceDisplay& display, SheetId current, bool always_qualify)
      : display_(display), current_(current), always_qualify_(always_qualify) {}

  // False when a lookup found nothing; `out` is then incomplete.
  bool operator()(const IdentityCellRef& r, std::string& out) {
    auto p = display_.cell_position(r.id);
    if (!p) return false;
    prefix(p->sheet, out);
    write_col(p->col, r.col_absolute, out);
    write_row(p->row, r.row_absolute, out);
    return true;
  }
  bool operator()(const IdentityRangeRef& r, std::string& out) {
    auto s = display_.cell_position(r.start_id);
    auto e = display_.cell_position(r.end_id);
    if (!s || !e) return false;
    prefix(s->sheet, out);
    write_col(s->col, r.start_col_absolute, out);
    write_row(s->row, r.start_row_absolute, out);
    out += ':';
    write_col(e->col, r.end_col_absolute, out);
    write_row(e->row, r.end_row_absolute, out);
    return true;
  }
  bool operator()(const IdentityFullRowRef& r, std::string& out) {
    auto row = display_.row_position(r.row_id);
    if (!row) return false;
    write_row(*row, r.absolute, out);
    out += ':';
    write_row(*row, r.absolute, out);
    return true;
  }
  bool operator()(const IdentityRowRangeRef& r, std::string& out) {
    auto s = display_.row_position(r.start_row_id);
    auto e = display_.row_position(r.end_row_id);
    if (!s || !e) return false;
    write_row(*s, r.start_absolute, out);
    out += ':';
    write_row(*e, r.end_absolute, out);
    return true;
  }
  bool operator()(const IdentityFullColRef& r, std::string& out) {
    auto col = display_.col_position(r.col_id);
    if (!col) return false;
    write_col(*col, r.absolute, out);
    out += ':';
    write_col(*col, r.absolute, out);
    return true;
  }
  bool operator()(const IdentityColRangeRef& r, std::string& out) {
    auto s = display_.col_position(r.start_col_id);
    auto e = display_.col_position(r.end_col_id);
    if (!s || !e) return false;
    write_col(*s, r.start_absolute, out);
    out += ':';
    write_col(*e, r.end_absolute, out);
    return true;
  }

 private:
  void prefix(SheetId sheet, std::string& out) {
    if (always_qualify_ || sheet != current_) write_sheet_prefix(sheet, display_, out);
  }
  ReferenceDisplay& display_;
  SheetId current_;
  bool always_qualify_;
};

// The reference number of a "{digits}" placeholder at text[i] and its length.
std::optional<std::pair<std::uint64_t, std::size_t>> placeholder_at(std::string_view text, std::size_t i) {
  std::size_t j = i + 1;
  std::uint64_t n = 0;
  bool overflow = false;
  while (j < text.size() && chars::is_digit(text[j])) {
    auto d = static_cast<std::uint64_t>(text[j] - '0');
    if (n > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
    else n = n * 10 + d;
    ++j;
  }
  if (j == i + 1 || j >= text.size() || text[j] != '}' || overflow) return std::nullopt;
  return std::pair{n, j + 1 - i};
}

}  // namespace

void write_sheet_prefix(SheetId sheet, ReferenceDisplay& display, std::string& out) {
  auto name = display.sheet_name(sheet);
  if (!name) return;
  write_sheet_name(*name, out);
  out += '!';
}

std::string render_identity_formula_a1(const IdentityFormula& formula, ReferenceDisplay& display, bool always_qualify) {
  RefWriter writer(display, display.current_sheet(), always_qualify);
  std::string_view t = formula.template_text;
  std::string out;
  out.reserve(t.size() + 8);
  out += '=';
  std::string ref_text;
  for (std::size_t i = 0; i < t.size();) {
    char ch = t[i];
    if (ch == '"' || ch == '\'') {
      // Text literals and quoted column names are copied whole: "{0}" inside
      // one is text, not a placeholder. A lone apostrophe (an unescaped name
      // from an older writer) is plain text.
      std::size_t j = internal::quoted_end(t, i);
      if (ch == '"' || (j - i >= 2 && t[j - 1] == '\'')) {
        out.append(t.substr(i, j - i));
        i = j;
        continue;
      }
    }
    if (ch == '{') {
      if (auto ph = placeholder_at(t, i)) {
        ref_text.clear();
        if (ph->first < formula.refs.size() &&
            std::visit([&](const auto& r) { return writer(r, ref_text); }, formula.refs[ph->first]))
          out += ref_text;
        else
          out += "#REF!";
        i += ph->second;
        continue;
      }
    }
    out += ch;
    ++i;
  }
  return out;
}

}  // namespace formula
