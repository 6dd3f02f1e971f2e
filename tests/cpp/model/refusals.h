// Tables of texts a record reader must refuse, with the exact message and place.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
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

// The same with the message alone, its place left aside.
template <class T>
void expect_refused_unplaced(const std::vector<std::pair<std::string, std::string>>& cases) {
  for (const auto& [text, message] : cases) {
    auto r = json::read_text<T>(text);
    ASSERT_FALSE(r.has_value()) << text;
    const std::string got = r.error().text();
    EXPECT_EQ(got.substr(0, got.rfind(" at line")), message) << text;
  }
}

}  // namespace model_test
