#include "model/search_options.h"

#include "json/custom_codec.h"
#include "json/spec.h"

namespace model {

using json::field;

namespace {

// The search switches: a boolean, or null for "not given" (false).
const json::Codec& switch_codec() {
  static const json::Codec c{
      .shape = json::Codec::Shape::Custom,
      .custom_read = [](json::Source& src, void* out) -> std::expected<void, json::Error> {
        auto k = src.peek();
        if (!k) return std::unexpected(std::move(k.error()));
        if (*k == json::Kind::Null) {
          *static_cast<bool*>(out) = false;
          return src.read_null();
        }
        if (*k != json::Kind::Bool) return std::unexpected(src.invalid_type_next("a boolean"));
        auto b = src.read_bool();
        if (!b) return std::unexpected(std::move(b.error()));
        *static_cast<bool*>(out) = *b;
        return {};
      },
      .custom_write = [](json::Sink& sink, const void* in) { sink.boolean(*static_cast<const bool*>(in)); },
      .custom_name = "a boolean"};
  return c;
}

}  // namespace

// Optional members take `defaults()` so that they may be left off the end of
// the array form as well as out of the object.

const json::RecordSpec<RegexSearchOptions>& json_spec(json::Tag<RegexSearchOptions>) {
  using R = RegexSearchOptions;
  static const json::RecordSpec<R> spec("RegexSearchOptions", {
      field("patterns", &R::patterns),
      field("caseSensitive", &R::case_sensitive).defaults(false).codec(switch_codec()),
      field("wholeCell", &R::whole_cell).defaults(false).codec(switch_codec()),
      field("includeFormulas", &R::include_formulas).defaults(false).codec(switch_codec()),
      field("startRow", &R::start_row).defaults(),
      field("endRow", &R::end_row).defaults(),
      field("startCol", &R::start_col).defaults(),
      field("endCol", &R::end_col).defaults(),
  });
  return spec;
}

const json::RecordSpec<FindInRangeOptions>& json_spec(json::Tag<FindInRangeOptions>) {
  using F = FindInRangeOptions;
  static const json::RecordSpec<F> spec("FindInRangeOptions", {
      field("text", &F::text),
      field("caseSensitive", &F::case_sensitive).defaults(),
      field("wholeCell", &F::whole_cell).defaults(),
  });
  return spec;
}

const json::RecordSpec<SignCheckOptions>& json_spec(json::Tag<SignCheckOptions>) {
  static const json::RecordSpec<SignCheckOptions> spec("SignCheckOptions", {
      field("axis", &SignCheckOptions::axis).defaults(),
      field("window", &SignCheckOptions::window).defaults(),
  });
  return spec;
}

const json::RecordSpec<SignCheckNeighbor>& json_spec(json::Tag<SignCheckNeighbor>) {
  static const json::RecordSpec<SignCheckNeighbor> spec("SignCheckNeighbor", {
      field("cell", &SignCheckNeighbor::cell),
      field("value", &SignCheckNeighbor::value),
  });
  return spec;
}

const json::RecordSpec<SignCheckAnomaly>& json_spec(json::Tag<SignCheckAnomaly>) {
  using A = SignCheckAnomaly;
  static const json::RecordSpec<A> spec("SignCheckAnomaly", {
      field("row", &A::row),
      field("col", &A::col),
      field("cell", &A::cell),
      field("value", &A::value),
      field("disagreement", &A::disagreement),
      field("neighbors", &A::neighbors),
  });
  return spec;
}

const json::RecordSpec<SignCheckResult>& json_spec(json::Tag<SignCheckResult>) {
  static const json::RecordSpec<SignCheckResult> spec("SignCheckResult", {
      field("cellsChecked", &SignCheckResult::cells_checked),
      field("anomalies", &SignCheckResult::anomalies),
  });
  return spec;
}

const json::RecordSpec<Viewport>& json_spec(json::Tag<Viewport>) {
  static const json::RecordSpec<Viewport> spec("Viewport", {
      field("startRow", &Viewport::start_row),
      field("endRow", &Viewport::end_row),
      field("startCol", &Viewport::start_col),
      field("endCol", &Viewport::end_col),
  });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(model::SignCheckResult);
