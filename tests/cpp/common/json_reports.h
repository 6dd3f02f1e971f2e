// Reading a report's JSON text back in tests: the tree, and an object's keys
// in their written order.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/spec.h"
#include "json/value.h"

namespace json_test {

// The parsed text; a parse failure fails the test and gives null.
inline json::Value parse(const std::string& text) {
  auto v = json::parse_value(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v ? *v : json::Value();
}

inline std::vector<std::string> keys_of(const json::Value& object) {
  std::vector<std::string> out;
  for (const auto& m : object.members()) out.emplace_back(m.key.view());
  return out;
}

}  // namespace json_test
