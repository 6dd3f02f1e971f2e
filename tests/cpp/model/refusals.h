// Tables of texts a record reader must refuse, with the exact message and place.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/spec.h"

namespace model_test {

struct Bad {
  std::string text;
  const char* message;  // with " at line L column C"
};

template <class T>
void expect_refused(const std::vector<Bad>& cases) {
  for (const auto& b : cases) {
    auto r = json::read_text<T>(b.text);
    ASSERT_FALSE(r.has_value()) << b.text;
    EXPECT_EQ(r.error().text(), b.message) << b.text;
  }
}

}  // namespace model_test
