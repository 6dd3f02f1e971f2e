// MATCH. Errors made here carry no message; an argument's error passes with
// its kind only. In the mirror context a one-column range is first searched
// through the column's lookup index; type 0 reads an unescaped "*" or "?" as
// a wildcard on both paths, so the index and the scan agree.
#include <cmath>

#include "base/saturating_cast.h"
#include "eval/internal/lookup_handlers.h"
#include "eval/lookup_primitives.h"
#include "values/coerce.h"

namespace eval::internal {

namespace {

using mirror::LookupProbe;

CellValue err(CellErrorKind k) { return CellValue::error(k); }

// The candidates of a lookup array: a one-row array's row, else the first
// column; any other value is a list of one.
std::vector<CellValue> candidates(const CellValue& v) {
  if (!v.is_array()) return {v};
  const values::CellArray& a = v.as_array();
  if (a.empty() || a.cols() == 0) return {};
  if (a.rows() == 1) return a.data();
  return a.col(0);
}

}  // namespace

ValueResult fn_match(std::string_view, const NodeList& args, Evaluator& ev) {
  if (args.size() < 2 || args.size() > 3) return err(CellErrorKind::Value);
  ValueResult lookup = ev.eval_value(*args[0]);
  if (!lookup) return lookup;
  int match_type = 1;
  if (args.size() == 3) {
    ValueResult type = ev.eval_value(*args[2]);
    if (!type) return type;
    if (type->is_error()) return err(type->error_kind());
    if (!type->is_null()) {
      auto number = values::coerce_to_number(*type);
      if (!number) return err(number.error());
      match_type = base::saturating_cast<int>(std::trunc(*number));
    }
  }
  if (lookup->is_error()) return err(lookup->error_kind());
  if (!lookup->is_array() && (match_type == 0 || match_type == 1)) {
    auto rect = lookup::resolve_range_rect(*args[1], ev.context());
    if (rect && rect->first_col == rect->last_col) {
      LookupProbe probe = lookup::index_probe(ev.context(), rect->sheet, rect->first_col, *lookup, match_type == 0,
                                              rect->first_row, rect->last_row);
      if (probe.kind == LookupProbe::Kind::NotFound) return err(CellErrorKind::Na);
      if (probe.kind == LookupProbe::Kind::Found)
        return CellValue::number(static_cast<double>(probe.row - rect->first_row) + 1);
    }
  }
  ValueResult array = ev.eval_value(*args[1]);
  if (!array) return array;
  const std::vector<CellValue> list = candidates(*array);
  if (!lookup->is_array()) return lookup::match_in_values(*lookup, list, match_type);
  const values::CellArray& keys = lookup->as_array();
  std::vector<CellValue> out;
  out.reserve(keys.size());
  for (const CellValue& key : keys.data())
    out.push_back(key.is_error() ? err(key.error_kind()) : lookup::match_in_values(key, list, match_type));
  return CellValue::array(std::move(out), keys.cols());
}

}  // namespace eval::internal
