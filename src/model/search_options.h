// Options records of the search, find-in-range, sign-check and outline
// viewport queries, as the host gives them. Rows and columns are 0-based;
// bounds are inclusive.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/spec_fwd.h"

namespace model {

struct RegexSearchOptions {
  std::vector<std::string> patterns;
  bool case_sensitive = false;
  bool whole_cell = false;
  bool include_formulas = false;
  std::optional<std::uint32_t> start_row;  // none: no limit
  std::optional<std::uint32_t> end_row;
  std::optional<std::uint32_t> start_col;
  std::optional<std::uint32_t> end_col;
};

struct FindInRangeOptions {
  std::string text;
  std::optional<bool> case_sensitive;
  std::optional<bool> whole_cell;
};

struct SignCheckOptions {
  std::optional<std::string> axis;  // passed on unchanged
  std::optional<std::uint32_t> window;
};

struct SignCheckNeighbor {
  std::string cell;  // A1 address, no sheet name
  double value = 0;
};

struct SignCheckAnomaly {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::string cell;
  double value = 0;
  double disagreement = 0;
  std::vector<SignCheckNeighbor> neighbors;
};

struct SignCheckResult {
  std::uint32_t cells_checked = 0;
  std::vector<SignCheckAnomaly> anomalies;
};

struct Viewport {
  std::uint32_t start_row = 0;
  std::uint32_t end_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_col = 0;
};

const json::RecordSpec<RegexSearchOptions>& json_spec(json::Tag<RegexSearchOptions>);
const json::RecordSpec<FindInRangeOptions>& json_spec(json::Tag<FindInRangeOptions>);
const json::RecordSpec<SignCheckOptions>& json_spec(json::Tag<SignCheckOptions>);
const json::RecordSpec<SignCheckNeighbor>& json_spec(json::Tag<SignCheckNeighbor>);
const json::RecordSpec<SignCheckAnomaly>& json_spec(json::Tag<SignCheckAnomaly>);
const json::RecordSpec<SignCheckResult>& json_spec(json::Tag<SignCheckResult>);
const json::RecordSpec<Viewport>& json_spec(json::Tag<Viewport>);

}  // namespace model
