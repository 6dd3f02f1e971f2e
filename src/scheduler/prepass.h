// The aggregate pre-pass: runs of filled-down conditional aggregates
// (SUMIFS and kin with per-row criteria) answered together from one scan of
// their columns: per-row equalities through one keyed scan, per-row numeric
// bounds through one sorted list. A group either gets every member's exact
// ordinary value or is declined and left to the levels.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "functions/criteria_key.h"
#include "functions/sumifs_cache.h"
#include "scheduler/scheduler.h"

namespace scheduler {

enum class AggKind : std::uint8_t { CountIf, CountIfs, SumIf, SumIfs, AverageIf, AverageIfs, MaxIfs, MinIfs };

inline constexpr std::uint32_t kSliceToEnd = 0xFFFFFFFFu;

// Shorter runs are evaluated ordinarily: one shared scan only pays off over many members.
inline constexpr std::size_t kMinGroupMembers = 8;

struct ColumnSlice {
  SheetId sheet;
  std::uint32_t col = 0;
  std::uint32_t first_row = 0;
  std::uint32_t end_row = 0;  // exclusive; kSliceToEnd for a whole column
  friend bool operator==(const ColumnSlice&, const ColumnSlice&) = default;
};

namespace crit {
// The cell in this column on the formula's own row.
struct Dynamic {
  SheetId sheet;
  std::uint32_t col = 0;
  friend bool operator==(const Dynamic&, const Dynamic&) = default;
};
struct Literal {
  functions::CriteriaKey key;
  friend bool operator==(const Literal&, const Literal&) = default;
};
// A constant criterion that needs the matcher (operators, wildcards).
struct Pattern {
  std::string text;
  friend bool operator==(const Pattern&, const Pattern&) = default;
};
// prefix & the cell in this column on the formula's own row.
struct DynamicWithPrefix {
  std::string prefix;
  SheetId sheet;
  std::uint32_t col = 0;
  friend bool operator==(const DynamicWithPrefix&, const DynamicWithPrefix&) = default;
};
struct Fixed {
  SheetId sheet;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  friend bool operator==(const Fixed&, const Fixed&) = default;
};
}  // namespace crit
using CriterionSpec =
    std::variant<crit::Dynamic, crit::Literal, crit::Pattern, crit::DynamicWithPrefix, crit::Fixed>;

struct CriteriaPair {
  CriterionSpec criterion;
  ColumnSlice range;
  friend bool operator==(const CriteriaPair&, const CriteriaPair&) = default;
};

enum class WrapOp : std::uint8_t { None, Add, Sub, Mul, Div };
struct ResultWrapper {
  WrapOp op = WrapOp::None;
  std::variant<double, crit::Fixed> operand = 0.0;
  friend bool operator==(const ResultWrapper&, const ResultWrapper&) = default;
};

struct AggPattern {
  std::optional<ColumnSlice> values;
  std::vector<CriteriaPair> criteria;
  AggKind kind = AggKind::CountIf;
  ResultWrapper wrapper;
  friend bool operator==(const AggPattern&, const AggPattern&) = default;
};

struct PatternGroup {
  AggPattern pattern;
  SheetId sheet;
  std::uint32_t col = 0;
  std::uint32_t first_row = 0;
  std::uint32_t end_row = 0;
  std::vector<CellId> members;  // row order, one per row
};

using IdSet = boost::unordered_flat_set<CellId, base::IdHash>;

// Which cells a group may read: a formula cell is final once handled; with
// a dirty set, formula cells outside it are final too (an incremental run
// leaves them as they are).
struct Readiness {
  const IdSet& handled;
  const IdSet* dirty = nullptr;
};

// The pattern of a formula on `own_row` of `own_sheet`, or none.
std::optional<AggPattern> classify_formula_pattern(const formula::ASTNode& tree, SheetId own_sheet,
                                                   std::uint32_t own_row, const mirror::CellMirror& mirror);

// Runs of at least kMinGroupMembers formulas with one pattern on consecutive
// rows of one column.
std::vector<PatternGroup> find_pattern_groups(const Scheduler& s, const mirror::CellMirror& mirror,
                                              const IdSet& candidates);

// One value per member, or none when the group is declined.
std::optional<std::vector<CellValue>> evaluate_pattern_group(const PatternGroup& group, const Scheduler& s,
                                                             const mirror::CellMirror& mirror, Readiness ready);

struct PrepassResult {
  std::vector<std::pair<CellId, CellValue>> values;  // by group, members in row order
  std::size_t groups = 0;                            // groups answered
};

PrepassResult agg_prepass(const Scheduler& s, const mirror::CellMirror& mirror, const IdSet& candidates,
                          Readiness ready);

// The pre-pass between the levels of one recalculation: the groups among
// the dirty formulas are found once; before a level is evaluated, the groups
// whose members sit in it are answered when every cell they read is final
// (handled, or outside the dirty set).
class LevelPrepass {
 public:
  // None when the pre-pass is off or the dirty formulas form no group.
  static std::optional<LevelPrepass> plan(const Scheduler& s, const mirror::CellMirror& mirror, const IdSet& dirty,
                                          const IdSet& handled);

  PrepassResult answer_level(const Scheduler& s, const mirror::CellMirror& mirror, std::span<const CellId> level);

  // Cells whose values are final from now on.
  IdSet& handled() { return handled_; }

 private:
  std::vector<PatternGroup> groups_;
  boost::unordered_flat_map<CellId, std::uint32_t, base::IdHash> group_of_;
  const IdSet* dirty_ = nullptr;
  IdSet handled_;
};

// The SUMIF and SUMIFS calls of these formulas (at the top, or inside IF,
// IFERROR, IFNA, operators and parentheses) get their tables built on the
// calling thread; the calling thread's tables are then handed out for the
// pool's workers to seed their own caches with. Nothing when the function
// caches are off.
functions::SumifsEntries warm_sumifs_tables(const Scheduler& s, const mirror::CellMirror& mirror,
                                            std::span<const CellId> cells);

// Off: recalculations evaluate every formula ordinarily (the baseline the
// pre-pass is measured and checked against). On by default.
void set_agg_prepass_enabled(bool on);
bool agg_prepass_enabled();

}  // namespace scheduler
