// A storage engine built from snapshot JSON text, failing the test on error:
//   auto e = engine_test::from_snapshot(R"({"sheets":[...]})");
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "json/spec.h"
#include "storage/storage_engine.h"

namespace engine_test {

inline std::unique_ptr<storage::StorageEngine> from_snapshot(std::string_view text) {
  auto snap = json::read_argument_as<model::WorkbookSnapshot>(text);
  EXPECT_TRUE(snap.has_value()) << snap.error();
  if (!snap) return nullptr;
  auto built = storage::build_from_snapshot(std::move(*snap));
  EXPECT_TRUE(built.has_value()) << built.error().text();
  if (!built) return nullptr;
  return std::move(built->engine);
}

}  // namespace engine_test
