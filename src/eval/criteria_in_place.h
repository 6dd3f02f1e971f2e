// The conditional aggregates (SUMIF, COUNTIF, AVERAGEIF and SUMIFS,
// COUNTIFS, AVERAGEIFS, MAXIFS, MINIFS) answered from the cell
// mirror's column storage, reading the criteria and value columns in place
// instead of materialising the ranges. An answer equals the registered
// function's, or the call declines.
#pragma once
#include <optional>

#include "eval/evaluator.h"
#include "functions/criteria_rows.h"

namespace eval {

// None when the call declines (override context, a range that is not one
// stored column, ranges of different heights, a multi-element criterion,
// an empty-accepting criterion over rows past the stored cells, ...).
std::optional<ValueResult> eval_in_place_multi_criteria(Evaluator& ev, const NodeList& args,
                                                        functions::CriteriaAggregateKind kind);

// Whether SUMIFS and its kin must refuse the call (#VALUE!): a range argument
// whose rows and columns, as written, differ from another's. Only shapes the
// formula shows (references, array constants) count: a computed range is
// read cut to the sheet's values and shows no shape of its own.
bool multi_criteria_shapes_differ(Evaluator& ev, const NodeList& args, functions::CriteriaAggregateKind kind);

// SUMIF, COUNTIF and AVERAGEIF; none when the call declines, likewise.
std::optional<ValueResult> eval_in_place_single_criterion(Evaluator& ev, const NodeList& args,
                                                          functions::CriteriaAggregateKind kind);

}  // namespace eval
