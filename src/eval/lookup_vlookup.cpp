// VLOOKUP and HLOOKUP. Errors made here carry no message; an argument's
// error passes with its kind only. In the mirror context a VLOOKUP table
// written as a range is first answered from its first column's lookup index.
#include <cmath>

#include "base/saturating_cast.h"
#include "eval/internal/handlers.h"
#include "eval/internal/lookup_handlers.h"
#include "eval/lookup_primitives.h"
#include "values/coerce.h"

namespace eval::internal {

namespace {

using mirror::LookupProbe;

CellValue err(CellErrorKind k) { return CellValue::error(k); }

// The 0-based offset of a 1-based column or row number.
std::expected<std::uint32_t, CellErrorKind> offset_argument(const CellValue& v) {
  if (v.is_error()) return std::unexpected(v.error_kind());
  auto number = values::coerce_to_number(v);
  if (!number) return std::unexpected(number.error());
  if (std::isnan(*number) || *number < 1) return std::unexpected(CellErrorKind::Value);
  return base::saturating_cast<std::uint32_t>(std::trunc(*number)) - 1;
}

// Whether the match is exact: an omitted or empty flag means sorted data.
std::expected<bool, ComputeError> read_exact(const NodeList& args, Evaluator& ev, CellValue& failure) {
  if (args.size() < 4) return false;
  ValueResult flag = ev.eval_value(*args[3]);
  if (!flag) return std::unexpected(std::move(flag.error()));
  if (flag->is_null()) return false;
  if (flag->is_error()) {
    failure = err(flag->error_kind());
    return false;
  }
  auto b = values::coerce_to_bool(*flag);
  if (!b) {
    failure = err(b.error());
    return false;
  }
  return !*b;
}

// One result per element of a one-row or one-column lookup array.
template <class Search>
ValueResult each_element(const CellValue& lookup, const ASTNode& table_node, bool exact, Evaluator& ev,
                         Search search) {
  const values::CellArray& keys = lookup.as_array();
  if (keys.rows() > 1 && keys.cols() > 1) return err(CellErrorKind::Value);
  ValueResult table = ev.eval_value(table_node);
  if (!table) return table;
  if (table->is_error()) return err(table->error_kind());
  if (!table->is_array()) return err(CellErrorKind::Value);
  std::vector<CellValue> out;
  out.reserve(keys.size());
  for (const CellValue& key : keys.data()) {
    if (key.is_error())
      out.push_back(err(key.error_kind()));
    else if (key.is_null() && !exact)
      out.push_back(err(CellErrorKind::Na));
    else
      out.push_back(search(key, table->as_array()));
  }
  return CellValue::array(std::move(out), keys.cols());
}

struct Common {
  CellValue lookup;
  std::uint32_t offset = 0;
  bool exact = false;
};

// Lookup value, then the column or row number, then the flag; an early
// answer (an error value) or the three read.
std::expected<std::variant<CellValue, Common>, ComputeError> read_common(const NodeList& args, Evaluator& ev) {
  ValueResult lookup = ev.eval_value(*args[0]);
  if (!lookup) return std::unexpected(std::move(lookup.error()));
  if (lookup->is_error()) return err(lookup->error_kind());
  ValueResult number = ev.eval_value(*args[2]);
  if (!number) return std::unexpected(std::move(number.error()));
  auto offset = offset_argument(*number);
  if (!offset) return err(offset.error());
  CellValue failure;
  auto exact = read_exact(args, ev, failure);
  if (!exact) return std::unexpected(std::move(exact.error()));
  if (failure.is_error()) return failure;
  return Common{std::move(*lookup), *offset, *exact};
}

// VLOOKUP (`vertical`) and HLOOKUP share everything but the direction and
// VLOOKUP's index attempt.
ValueResult table_lookup(const NodeList& args, Evaluator& ev, bool vertical) {
  if (args.size() < 3 || args.size() > 4) return err(CellErrorKind::Value);
  auto read = read_common(args, ev);
  if (!read) return std::unexpected(std::move(read.error()));
  if (auto* early = std::get_if<CellValue>(&*read)) return std::move(*early);
  const Common& c = std::get<Common>(*read);
  const auto rect = lookup::resolve_range_rect(*args[1], ev.context());
  const std::uint64_t target =
      rect ? std::uint64_t{vertical ? rect->first_col : rect->first_row} + c.offset : 0;
  // Inside a range table, places past a read cut to the sheet's values are empty cells.
  const bool in_range = rect && target <= (vertical ? rect->last_col : rect->last_row);
  auto search = [&](const CellValue& key, const values::CellArray& table) {
    return vertical ? lookup::vlookup_in_array(key, table, c.offset, c.exact, in_range)
                    : lookup::hlookup_in_array(key, table, c.offset, c.exact, in_range);
  };
  if (c.lookup.is_array()) return each_element(c.lookup, *args[1], c.exact, ev, search);
  if (c.lookup.is_null() && !c.exact) return err(CellErrorKind::Na);
  if (rect) {
    // An offset past a range table is known without reading it.
    if (!in_range) return err(CellErrorKind::Ref);
    if (vertical) {
      LookupProbe probe = lookup::index_probe(ev.context(), rect->sheet, rect->first_col, c.lookup, c.exact,
                                              rect->first_row, rect->last_row);
      if (probe.kind == LookupProbe::Kind::NotFound) return err(CellErrorKind::Na);
      if (probe.kind == LookupProbe::Kind::Found)
        return lookup::cell_at(ev.context(), rect->sheet, probe.row, static_cast<std::uint32_t>(target));
    }
  }
  ValueResult table = ev.eval_value(*args[1]);
  if (!table) return table;
  if (table->is_error()) return err(table->error_kind());
  if (!table->is_array()) return err(CellErrorKind::Value);
  return search(c.lookup, table->as_array());
}

}  // namespace

ValueResult fn_vlookup(std::string_view, const NodeList& args, Evaluator& ev) { return table_lookup(args, ev, true); }

ValueResult fn_hlookup(std::string_view, const NodeList& args, Evaluator& ev) { return table_lookup(args, ev, false); }

}  // namespace eval::internal
