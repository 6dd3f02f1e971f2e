// Mangled and random input never crashes the parser; whatever parses renders
// to a text that parses and renders back to itself. (Trees may differ where
// the text form joins tokens: "A1: B1" is a range operation over two cells,
// its text A1:B1 one range token.)
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "formula/normalize.h"
#include "formula/corpus.h"
#include "formula/parser.h"
#include "formula/render.h"
#include "formula/structured_ref.h"

using namespace formula;

namespace {


void check(const std::string& text) {
  auto r = parse_formula(text);
  if (r) {
    std::string rendered = to_text(*r->root);
    auto back = parse_formula(rendered);
    ASSERT_TRUE(back) << text << " -> " << rendered;
    EXPECT_EQ(to_text(*back->root), rendered) << text;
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
    for (int round = 0; round < 40; ++round) {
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
