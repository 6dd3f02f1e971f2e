#include "model/search_options.h"

#include "json/spec.h"

namespace model {

using json::field;

// Optional members take `defaults()` so that they may be left off the end of
// the array form as well as out of the object.

const json::RecordSpec<RegexSearchOptions>& json_spec(json::Tag<RegexSearchOptions>) {
  using R = RegexSearchOptions;
  static const json::RecordSpec<R> spec("RegexSearchOptions", {
      field("patterns", &R::patterns),
      field("caseSensitive", &R::case_sensitive).defaults(false),
      field("wholeCell", &R::whole_cell).defaults(false),
      field("includeFormulas", &R::include_formulas).defaults(false),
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
