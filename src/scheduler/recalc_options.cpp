#include "scheduler/recalc_options.h"

#include "json/spec.h"

namespace scheduler {

const json::RecordSpec<RecalcOptions>& json_spec(json::Tag<RecalcOptions>) {
  using R = RecalcOptions;
  static const json::RecordSpec<R> spec("RecalcOptions", {
      json::field("iterative", &R::iterative).defaults(),
      json::field("maxIterations", &R::max_iterations).defaults(),
      json::field("maxChange", &R::max_change).defaults(),
  });
  return spec;
}

std::expected<RecalcOptions, json::Error> read_argument_record(std::type_identity<RecalcOptions>, json::Cursor& c) {
  return json::read<RecalcOptions>(c);
}

std::expected<void, std::string> write_result_json(std::string& out, const RecalcResult& result) {
  out += result.serialize();
  return {};
}

RecalcOutcome recalc_full_with_options(Scheduler& s, mirror::CellMirror& mirror, const RecalcOptions& options) {
  const bool iterative = s.iterative;
  const std::uint32_t max_iterations = s.max_iterations;
  const double max_change = s.max_change;
  if (options.iterative) s.iterative = *options.iterative;
  if (options.max_iterations) s.max_iterations = *options.max_iterations;
  if (options.max_change) s.max_change = *options.max_change;
  RecalcOutcome result = recalc_full(s, mirror);
  s.iterative = iterative;
  s.max_iterations = max_iterations;
  s.max_change = max_change;
  return result;
}

}  // namespace scheduler
