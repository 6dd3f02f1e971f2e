// A full recalculation on demand, with iteration settings for this one run.
//
//   auto options = json::read_argument_as<RecalcOptions>(R"({"iterative":true})");
//   auto result = recalc_full_with_options(s, mirror, *options);   // settings back after
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>

#include "json/spec_fwd.h"
#include "scheduler/recalc.h"

namespace json {
class Cursor;
struct Error;
}  // namespace json

namespace scheduler {

// Each setting that is given (not absent, not null) overrides the
// scheduler's for one run. Also read as an array of the three, trailing
// ones left off.
struct RecalcOptions {
  std::optional<bool> iterative;
  std::optional<std::uint32_t> max_iterations;
  std::optional<double> max_change;
};

const json::RecordSpec<RecalcOptions>& json_spec(json::Tag<RecalcOptions>);
// The method frame's reader of the host's argument.
std::expected<RecalcOptions, json::Error> read_argument_record(std::type_identity<RecalcOptions>, json::Cursor& c);
// The method frame's writer of the reply: the report's JSON text.
std::expected<void, std::string> write_result_json(std::string& out, const RecalcResult& result);

// Recalculates every formula under the options; the scheduler's own
// settings are back in place afterwards, whatever the outcome.
RecalcOutcome recalc_full_with_options(Scheduler& s, mirror::CellMirror& mirror, const RecalcOptions& options);

}  // namespace scheduler
