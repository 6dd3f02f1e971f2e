// One table row per rendering: a value, a code, the expected text and colour.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/number_format.h"

namespace formats::testing {

struct RenderCase {
  double value;
  const char* code;
  std::string text;
  std::optional<FormatColor> color = std::nullopt;
};

inline void check_renderings(const std::vector<RenderCase>& cases, const LocaleInfo& loc) {
  for (const auto& c : cases) {
    auto r = format_number(c.code, loc, c.value);
    EXPECT_EQ(r.text, c.text) << c.value << " under " << c.code;
    EXPECT_EQ(r.color, c.color) << c.value << " under " << c.code;
    EXPECT_FALSE(r.is_error);
  }
}

}  // namespace formats::testing
