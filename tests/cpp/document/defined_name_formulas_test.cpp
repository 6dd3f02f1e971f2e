// Stored definitions of defined names: which texts read as identity
// formulas (the rest are plain formula text).
#include <gtest/gtest.h>

#include "document/defined_name_formulas.h"

namespace {

TEST(StoredDefinitions, IdentityFormulaTextsAndPlainText) {
  const std::string id = "0000000000000000000000000000abcd";
  auto with_ref = [](const std::string& ref) {
    return R"({"template":"{0}","refs":[)" + ref + R"(],"is_dynamic_array":false,"is_volatile":false})";
  };
  auto cell = [&](const std::string& text) { return R"({"Cell":{"id":")" + text + R"(","row_absolute":true,"col_absolute":false}})"; };
  const auto want = document::stored_identity_formula(with_ref(cell(id)));
  ASSERT_TRUE(want.has_value());
  for (const std::string& same :
       {with_ref(cell("0000000000000000000000000000ABCD")), with_ref(cell("00000000-0000-0000-0000-00000000abcd")),
        with_ref(cell("{00000000-0000-0000-0000-00000000ABCD}")),
        with_ref(R"({"Cell":{"col_absolute":false,"future":1,"id":")" + id + R"(","row_absolute":true}})"),
        with_ref(R"({"Cell":[")" + id + R"(",true,false]})"),
        R"( ["{0}",[{"Cell":{"id":")" + id + R"(","row_absolute":true,"col_absolute":false}}],false,false] )"})
    EXPECT_EQ(document::stored_identity_formula(same), want) << same;
  // The writer's form reads back.
  EXPECT_EQ(document::stored_identity_formula(document::identity_formula_json(*want)), want);
  EXPECT_EQ(document::identity_formula_json(formula::IdentityFormula{}),
            R"({"template":"","refs":[],"is_dynamic_array":false,"is_volatile":false})");
  for (const std::string& plain :
       {std::string("SUM(A1:B2)"), std::string("=Sheet1!$A$1"), std::string(R"({"template":"{0}","refs":[],"is_dynamic_array":false})"),
        with_ref(R"({"Cell":{"id":")" + id + R"(","row_absolute":true,"col_absolute":false},"Range":{}})"),
        with_ref(R"("Cell")"), with_ref(R"({"cell":{"id":")" + id + R"(","row_absolute":true,"col_absolute":false}})"),
        with_ref(R"({"Cell":[")" + id + R"(",true]})"), with_ref(cell("abcd")),
        std::string(R"({"template":"x","refs":[],"is_dynamic_array":null,"is_volatile":false})"),
        std::string(R"(["x",[],false,false,true])")})
    EXPECT_FALSE(document::stored_identity_formula(plain).has_value()) << plain;
}

}  // namespace
