// The wire form of stored defined names: scope texts read as hexadecimal
// sheet identities, and plain definitions turned into identity formulas.
#include <gtest/gtest.h>

#include "document/defined_name_wire.h"

namespace {

model::DefinedName named(std::string refers_to, std::optional<std::string> scope) {
  model::DefinedName d;
  d.id = "i";
  d.name = "N";
  d.refers_to = std::move(refers_to);
  d.scope = std::move(scope);
  return d;
}

TEST(DefinedNameWire, ScopeTexts) {
  const std::string hex = "0123456789abcdef0123456789ABCDEF";
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, R"("Workbook")"},
      {hex, R"({"Sheet":"01234567-89ab-cdef-0123-456789abcdef"})"},
      {"+ff", R"({"Sheet":"00000000-0000-0000-0000-0000000000ff"})"},
      {"00" + hex, R"({"Sheet":"01234567-89ab-cdef-0123-456789abcdef"})"},
      {"1" + hex, R"("Workbook")"},  // beyond 128 bits
      {"", R"("Workbook")"}, {"+", R"("Workbook")"}, {"-1", R"("Workbook")"}, {"Sheet1", R"("Workbook")"},
      {"01234567-89ab-cdef-0123-456789abcdef", R"("Workbook")"},
  };
  for (const auto& [scope, want] : cases) {
    const std::string got = document::write_defined_names_wire({named("=1", scope)});
    EXPECT_NE(got.find(R"("scope":)" + want + ","), std::string::npos) << scope.value_or("<none>") << " " << got;
  }
}

TEST(DefinedNameWire, PlainTextBecomesTheTemplate) {
  model::DefinedName d = named("=Sheet1!A1", std::nullopt);
  d.comment = "a \"b\"\n";
  EXPECT_EQ(document::write_defined_names_wire({d}),
            R"([{"id":"i","name":"N","refersTo":{"template":"Sheet1!A1","refs":[],"is_dynamic_array":false,)"
            R"("is_volatile":false},"scope":"Workbook","comment":"a \"b\"\n","visible":true}])");
  // Only one "=" goes.
  EXPECT_EQ(document::wire_identity_formula("==1").template_text, "=1");
  EXPECT_EQ(document::write_defined_names_wire({}), "[]");
}

}  // namespace
