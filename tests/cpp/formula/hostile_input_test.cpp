// Mangled and random input never crashes the parser; whatever parses renders
// to a text that parses back to the same tree, and its identity form shows as
// A1 text that converts back to the same identity form.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "formula/identity_form.h"
#include "formula/identity_refs.h"
#include "formula/normalize.h"
#include "formula/corpus.h"
#include "formula/parser.h"
#include "formula/render.h"
#include "formula/structured_ref.h"

using namespace formula;

namespace {


// Every place has an identity, rows and columns too; two sheets.
class Places : public IdentityBinder, public ReferenceDisplay {
 public:
  static constexpr std::uint64_t kSheetBit = 1ull << 40;
  CellId bind_cell(SheetId s, std::uint32_t row, std::uint32_t col) override {
    return CellId{(s.v.lo == 2 ? kSheetBit : 0) | row, col};
  }
  std::optional<RowId> row_id_at(SheetId, std::uint32_t row) override { return RowId{0, row}; }
  std::optional<ColId> col_id_at(SheetId, std::uint32_t col) override { return ColId{0, col}; }
  std::optional<SheetId> sheet_id_by_name(std::string_view name) override {
    if (name == "Sheet2" || name == "My Sheet") return SheetId{0, 2};
    return std::nullopt;
  }
  SheetId current_sheet() override { return SheetId{0, 1}; }
  std::optional<CellPosition> cell_position(CellId id) override {
    return CellPosition{SheetId{0, (id.v.hi & kSheetBit) ? 2u : 1u}, static_cast<std::uint32_t>(id.v.hi & 0xFFFFFFFF),
                        static_cast<std::uint32_t>(id.v.lo)};
  }
  std::optional<std::uint32_t> row_position(RowId id) override { return static_cast<std::uint32_t>(id.v.lo); }
  std::optional<std::uint32_t> col_position(ColId id) override { return static_cast<std::uint32_t>(id.v.lo); }
  std::optional<std::string> sheet_name(SheetId s) override { return s.v.lo == 2 ? "My Sheet" : "Sheet1"; }
};

void check_identity(const std::string& text) {
  Places places;
  auto f = parse_to_identity_formula(text, places);
  // An unknown sheet's reference becomes "#REF!", which may absorb or break
  // what follows it; such formulas do not round-trip by design.
  if (!f || f->template_text.find("#REF!") != std::string::npos) return;
  std::string a1 = render_identity_formula_a1(*f, places, false);
  auto again = parse_to_identity_formula(a1, places);
  ASSERT_TRUE(again) << text << " -> " << a1;
  EXPECT_EQ(*again, *f) << text << " -> " << a1;
  auto refs = read_identity_refs(write_identity_refs(f->refs));
  ASSERT_TRUE(refs);
  EXPECT_EQ(*refs, f->refs);
}

void check(const std::string& text) {
  check_identity(text);
  auto r = parse_formula(text);
  if (r) {
    std::string rendered = to_text(*r->root);
    auto back = parse_formula(rendered);
    ASSERT_TRUE(back) << text << " -> " << rendered;
    EXPECT_EQ(*back->root, *r->root) << text << " -> " << rendered;
  } else {
    EXPECT_LE(r.error().position, text.size()) << text;
  }
  normalize_formula_text(text, {"My Sheet", "It's"});
  strip_function_prefixes(text);
  decode_xml_entities(text);
  (void)parse_structured_reference(text);
}

}  // namespace

TEST(HostileInput, MutatedCorpus) {
  // Fixed seed: the run is reproducible.
  std::mt19937 rng(20261217);
  const std::string alphabet = "=+-*/^&%<>:,;!$#@'\"()[]{} \t1029.eEAaZzXFD_\\RC\xc3\xa9";
  auto formulas = load_formula_corpus();
  for (const auto& f : formulas) {
    for (int round = 0; round < 100; ++round) {
      std::string m = f;
      int edits = 1 + static_cast<int>(rng() % 3);
      for (int e = 0; e < edits; ++e) {
        std::size_t at = m.empty() ? 0 : rng() % (m.size() + 1);
        switch (rng() % 3) {
          case 0: m.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
          case 1: if (at < m.size()) m.erase(at, 1); break;
          default: if (at < m.size()) m[at] = alphabet[rng() % alphabet.size()];
        }
      }
      check(m);
      // Truncations end mid-token.
      check(m.substr(0, rng() % (m.size() + 1)));
    }
  }
}

TEST(HostileInput, PathologicalShapes) {
  check(std::string(100000, '('));
  check("=" + std::string(100000, '-') + "1");
  check("=" + std::string(50000, '{'));
  check("=SUM(" + std::string(20000, ',') + ")");
  check("=T" + std::string(5000, '[') + std::string(5000, ']'));
  check("=#REF!" + std::string(10000, ':'));
  check("=\"" + std::string(100000, '"'));
  check("='" + std::string(99999, '\'') + "!A1");
  check(std::string("=A1\0B1", 6));
  check("=" + std::string(300, '9') + "e99999999999999999999999");
}
