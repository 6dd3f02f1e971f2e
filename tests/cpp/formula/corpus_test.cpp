// Every formula of the corpus parses, and its text form parses back to the same tree.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "formula/corpus.h"
#include "formula/parser.h"
#include "formula/render.h"

using namespace formula;

namespace {


// Knows every sheet, so qualified references become SheetRef; no cells exist.
class AllSheets : public ReferenceResolver {
 public:
  CellRefTarget resolve_cell(std::optional<SheetId> sheet, std::uint32_t row, std::uint32_t col) override {
    return PositionalTarget{sheet, row, col};
  }
  std::optional<SheetId> sheet_id_by_name(std::string_view name) override { return SheetId{7, name.size()}; }
  std::optional<SheetId> current_sheet() override { return SheetId{1, 1}; }
};

}  // namespace

TEST(Corpus, EveryFormulaParsesAndRoundTrips) {
  auto formulas = load_formula_corpus();
  ASSERT_GE(formulas.size(), 300u);
  for (const auto& f : formulas) {
    auto r = parse_formula(f);
    EXPECT_TRUE(r) << f << "\n" << r.error().text();
    if (!r) continue;
    std::string text = to_text(*r->root);
    auto back = parse_formula(text);
    EXPECT_TRUE(back) << f << " -> " << text << "\n" << back.error().text();
    if (!back) continue;
    EXPECT_EQ(*back->root, *r->root) << f << " -> " << text;
    EXPECT_EQ(to_text(*back->root), text);

    AllSheets sheets;
    EXPECT_TRUE(parse_formula(f, &sheets)) << f;
  }
}
