// A small workbook for graph tests: formula cells by A1 address, registered
// through parsing and reference extraction like the engine does.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "formula/parser.h"
#include "graph/extraction.h"
#include "mirror/resolvers.h"

namespace graph_test {

using base::CellId;
using base::SheetId;

inline const SheetId kSheet{0x5, 1};

inline std::pair<std::uint32_t, std::uint32_t> a1(std::string_view ref) {
  std::uint32_t col = 0, row = 0;
  std::size_t i = 0;
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) col = col * 26 + (ref[i] - 'A' + 1);
  for (; i < ref.size(); ++i) row = row * 10 + (ref[i] - '0');
  return {row - 1, col - 1};
}

class Book {
 public:
  Book() { mirror.insert_sheet(kSheet, "Sheet1", 1000, 50); }

  CellId id(std::string_view ref) {
    auto [r, c] = a1(ref);
    if (auto existing = mirror.cell_id_at(kSheet, r, c)) return *existing;
    const CellId fresh(0xCE, next_++);
    mirror.write_cell(kSheet, fresh, r, c, values::CellValue::number(0), nullptr);
    names_[fresh] = std::string(ref);
    return fresh;
  }
  void formula(std::string_view ref, std::string text) { formulas_.emplace_back(id(ref), std::move(text)); }

  // Parses and registers every formula (cells named by the formulas exist
  // first, so references bind to them).
  void register_all() {
    std::vector<formula::NodePtr> trees;
    std::vector<graph::FormulaToRegister> batch;
    for (auto& [cell, text] : formulas_) {
      mirror::MirrorReferenceResolver resolver(mirror, kSheet);
      auto parsed = formula::parse_formula(text, &resolver);
      ASSERT_TRUE(parsed) << text;
      trees.push_back(std::move(parsed->root));
      batch.push_back({cell, kSheet, trees.back().get()});
      formula_cells.insert(cell);
    }
    graph::register_formulas(graph, batch, mirror);
    graph.rebuild_range_index();
  }

  std::string name(CellId c) const {
    auto it = names_.find(c);
    return it == names_.end() ? "?" : it->second;
  }
  std::vector<std::string> names(const std::vector<CellId>& cells) const {
    std::vector<std::string> out;
    for (CellId c : cells) out.push_back(name(c));
    return out;
  }
  std::vector<std::vector<std::string>> names(const std::vector<std::vector<CellId>>& levels, bool sort = false) const {
    std::vector<std::vector<std::string>> out;
    for (const auto& l : levels) {
      out.push_back(names(l));
      if (sort) std::sort(out.back().begin(), out.back().end());
    }
    return out;
  }
  std::vector<CellId> formula_list() const {
    std::vector<CellId> out;
    for (const auto& [c, t] : formulas_) out.push_back(c);
    return out;
  }

  mirror::CellMirror mirror;
  graph::DependencyGraph graph;
  graph::DependencyGraph::IdSet formula_cells;

 private:
  std::uint64_t next_ = 1;
  std::vector<std::pair<CellId, std::string>> formulas_;
  std::map<CellId, std::string> names_;
};

}  // namespace graph_test
