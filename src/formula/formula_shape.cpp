#include "formula/formula_shape.h"

#include <fmt/format.h>

#include "base/col_letters.h"
#include "formula/internal/quoted.h"

namespace formula {
namespace {

bool word_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '$' || c == '\\' || u >= 0x80;
}

struct RefWord {
  std::uint32_t row = 0;  // 0-based
  std::uint32_t col = 0;
  bool abs_row = false;
  bool abs_col = false;
};

// A whole word that reads as one cell reference inside the grid.
std::optional<RefWord> ref_word(std::string_view w) {
  RefWord r;
  std::size_t i = 0;
  if (i < w.size() && w[i] == '$') r.abs_col = true, ++i;
  const std::size_t letters = i;
  std::uint32_t col = 0;
  for (; i < w.size() && i - letters < 4; ++i) {
    char c = w[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + static_cast<std::uint32_t>(c - 'A' + 1);
  }
  if (i == letters || i - letters > 3 || col > base::kMaxCols) return std::nullopt;
  if (i < w.size() && w[i] == '$') r.abs_row = true, ++i;
  const std::size_t digits = i;
  std::uint64_t row = 0;
  for (; i < w.size() && w[i] >= '0' && w[i] <= '9'; ++i) {
    row = row * 10 + static_cast<std::uint64_t>(w[i] - '0');
    if (row > base::kMaxRows) return std::nullopt;
  }
  if (i == digits || i != w.size() || row == 0) return std::nullopt;
  r.row = static_cast<std::uint32_t>(row - 1);
  r.col = col - 1;
  return r;
}

struct Segment {
  std::size_t begin = 0, end = 0;
  bool word = false;
  std::optional<RefWord> ref;
};

}  // namespace

std::optional<ShapeKey> shape_key(std::string_view text, std::uint32_t row, std::uint32_t col) {
  std::vector<Segment> segs;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '[') return std::nullopt;
    if (c == '"' || c == '\'') {
      const std::size_t end = internal::quoted_end(text, i);
      segs.push_back({i, end, false, std::nullopt});
      i = end;
      continue;
    }
    if (word_char(c)) {
      std::size_t j = i;
      while (j < text.size() && word_char(text[j])) ++j;
      segs.push_back({i, j, true, ref_word(text.substr(i, j - i))});
      i = j;
      continue;
    }
    segs.push_back({i, i + 1, false, std::nullopt});
    ++i;
  }
  // A word that the parser reads as a function name or a sheet name, or that
  // pairs through ":" with a column or row end (a whole-column or whole-row
  // range), stays as written.
  auto next_char = [&](std::size_t k) -> char {
    for (std::size_t p = segs[k].end; p < text.size(); ++p)
      if (text[p] != ' ') return text[p];
    return '\0';
  };
  auto colon_partner_plain = [&](std::size_t k, int step) {
    const std::size_t colon = k + static_cast<std::size_t>(step);
    const std::size_t other = k + static_cast<std::size_t>(2 * step);
    if (colon >= segs.size() || other >= segs.size()) return false;
    if (segs[colon].word || text[segs[colon].begin] != ':') return false;
    return segs[other].word && !segs[other].ref;
  };
  ShapeKey key;
  key.text.reserve(text.size() + 16);
  for (std::size_t k = 0; k < segs.size(); ++k) {
    const Segment& s = segs[k];
    const std::string_view raw = text.substr(s.begin, s.end - s.begin);
    const char after = next_char(k);
    const bool relative = s.ref && after != '(' && after != '!' && !colon_partner_plain(k, 1) &&
                          !(k >= 2 && colon_partner_plain(k, -1));
    if (!relative) {
      key.text.append(raw);
      continue;
    }
    const RefWord& r = *s.ref;
    key.text.push_back('\x01');
    if (r.abs_col) fmt::format_to(std::back_inserter(key.text), "${}", r.col);
    else fmt::format_to(std::back_inserter(key.text), "~{}", static_cast<std::int64_t>(r.col) - col);
    if (r.abs_row) fmt::format_to(std::back_inserter(key.text), "${}", r.row);
    else fmt::format_to(std::back_inserter(key.text), "~{}", static_cast<std::int64_t>(r.row) - row);
    key.text.push_back('\x01');
    ++key.refs;
  }
  return key;
}

namespace {

// Visits the reference ends of a tree in one fixed order: for a cell
// reference its target, for a cell range its start then its end. Other
// ranges (whole rows and columns) are as written and not visited.
template <class Node, class Fn>
bool visit_ends(Node& n, Fn&& fn) {
  auto child = [&](auto& p) { return !p || visit_ends(*p, fn); };
  auto list = [&](auto& l) {
    for (auto& p : l)
      if (!child(p)) return false;
    return true;
  };
  switch (n.kind()) {
    case NodeKind::CellReference: {
      auto& ref = std::get<node::CellReference>(n.v).ref;
      return fn(ref.reference, ref.abs_row, ref.abs_col);
    }
    case NodeKind::Range: {
      auto& r = std::get<node::Range>(n.v).range;
      if (r.range_type != RangeType::CellRange) return true;
      return fn(r.start, r.abs_start.row, r.abs_start.col) && fn(r.end, r.abs_end.row, r.abs_end.col);
    }
    case NodeKind::SheetRef: return child(std::get<node::SheetRef>(n.v).inner);
    case NodeKind::UnresolvedSheetRef: return child(std::get<node::UnresolvedSheetRef>(n.v).inner);
    case NodeKind::BinaryOp: {
      auto& b = std::get<node::BinaryOp>(n.v);
      return child(b.left) && child(b.right);
    }
    case NodeKind::UnaryOp: return child(std::get<node::UnaryOp>(n.v).operand);
    case NodeKind::Function: return list(std::get<node::Function>(n.v).args);
    case NodeKind::Paren: return child(std::get<node::Paren>(n.v).inner);
    case NodeKind::Array:
      for (auto& row : std::get<node::Array>(n.v).rows)
        if (!list(row)) return false;
      return true;
    case NodeKind::CallExpression: {
      auto& c = std::get<node::CallExpression>(n.v);
      return child(c.callee) && list(c.args);
    }
    case NodeKind::RangeOp: {
      auto& r = std::get<node::RangeOp>(n.v);
      return child(r.start) && child(r.end);
    }
    case NodeKind::Union: return list(std::get<node::Union>(n.v).ranges);
    default: return true;
  }
}

// The place `p` moved by the offset where its parts are relative.
std::optional<ShapePlace> moved(const ShapePlace& p, bool abs_row, bool abs_col, std::int64_t dr, std::int64_t dc) {
  const std::int64_t r = static_cast<std::int64_t>(p.row) + (abs_row ? 0 : dr);
  const std::int64_t c = static_cast<std::int64_t>(p.col) + (abs_col ? 0 : dc);
  if (r < 0 || c < 0 || r >= base::kMaxRows || c >= base::kMaxCols) return std::nullopt;
  return ShapePlace{p.sheet, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)};
}

}  // namespace

std::optional<FormulaShape> make_shape(const ASTNode& root, const IdentityFormula& identity, std::uint32_t row,
                                       std::uint32_t col, std::uint32_t key_refs, ShapeCells& cells) {
  FormulaShape shape{&root, &identity, row, col, {}, {}};
  auto place = [&](CellId id, std::vector<ShapePlace>& out) {
    auto p = cells.place_of(id);
    if (p) out.push_back(*p);
    return p.has_value();
  };
  std::uint32_t cell_refs = 0;
  const bool bound = visit_ends(root, [&](const CellRefTarget& t, bool, bool) {
    const auto* r = std::get_if<ResolvedTarget>(&t);
    return r && place(r->id, shape.tree_places);
  });
  if (!bound) return std::nullopt;
  for (const IdentityRef& ref : identity.refs) {
    if (const auto* c = std::get_if<IdentityCellRef>(&ref)) {
      if (!place(c->id, shape.identity_places)) return std::nullopt;
      ++cell_refs;
    } else if (const auto* r = std::get_if<IdentityRangeRef>(&ref)) {
      if (!place(r->start_id, shape.identity_places) || !place(r->end_id, shape.identity_places)) return std::nullopt;
      cell_refs += 2;
    }
  }
  // Every reference end the parser found must be one the key made relative:
  // otherwise equal keys would not mean equal formulas up to the offset.
  if (cell_refs != key_refs || shape.tree_places.size() != key_refs) return std::nullopt;
  return shape;
}

std::optional<ShapeCopy> instantiate(const FormulaShape& shape, std::uint32_t row, std::uint32_t col,
                                     ShapeCells& cells) {
  const std::int64_t dr = static_cast<std::int64_t>(row) - shape.row;
  const std::int64_t dc = static_cast<std::int64_t>(col) - shape.col;
  auto moved_id = [&](const ShapePlace& p, bool abs_row, bool abs_col) -> std::optional<CellId> {
    auto to = moved(p, abs_row, abs_col, dr, dc);
    if (!to) return std::nullopt;
    return cells.cell_at(to->sheet, to->row, to->col);
  };
  ShapeCopy copy{shape.root->clone(), *shape.identity};
  std::size_t at = 0;
  const bool tree_ok = visit_ends(*copy.root, [&](CellRefTarget& t, bool abs_row, bool abs_col) {
    auto id = moved_id(shape.tree_places[at++], abs_row, abs_col);
    if (id) t = ResolvedTarget{*id};
    return id.has_value();
  });
  if (!tree_ok) return std::nullopt;
  at = 0;
  for (IdentityRef& ref : copy.identity.refs) {
    if (auto* c = std::get_if<IdentityCellRef>(&ref)) {
      auto id = moved_id(shape.identity_places[at++], c->row_absolute, c->col_absolute);
      if (!id) return std::nullopt;
      c->id = *id;
    } else if (auto* r = std::get_if<IdentityRangeRef>(&ref)) {
      auto start = moved_id(shape.identity_places[at++], r->start_row_absolute, r->start_col_absolute);
      auto end = moved_id(shape.identity_places[at++], r->end_row_absolute, r->end_col_absolute);
      if (!start || !end) return std::nullopt;
      r->start_id = *start;
      r->end_id = *end;
    }
  }
  return copy;
}

}  // namespace formula
