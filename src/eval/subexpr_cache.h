// Per-thread memory of array results of function calls, keyed by the call's
// syntax tree and the evaluation's sheet. Entries live for one run: the
// thread's cache empties itself when the run token it meets differs.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "eval/eval_value.h"

namespace eval {

// Volatile functions: the registry's flag plus NOW, TODAY, OFFSET,
// INDIRECT, RAND, RANDBETWEEN and RANDARRAY. `name` is upper-cased.
bool is_volatile_function(std::string_view name);

// A call whose value depends only on the cells it names: no name, no
// volatile function, nothing that reads the evaluating cell's position
// (ROW(), COLUMN(), SINGLE, [@Col], a table reference without a table name),
// and no cell-reference-shaped name bound by a LET or lambda (in `scopes` or
// inside the call).
bool is_cacheable_call(const formula::ASTNode& call, const ScopeStack& scopes);

std::uint64_t subexpr_key(const formula::ASTNode& node, base::SheetId sheet);
std::optional<CellValue> subexpr_cache_get(std::uint64_t key, const formula::ASTNode& node, base::SheetId sheet);
void subexpr_cache_insert(std::uint64_t key, const formula::ASTNode& node, base::SheetId sheet, CellValue value);
// Empties the calling thread's cache (the map keeps its capacity).
void subexpr_cache_clear();

// Counters of the calling thread's cache since its last clear.
struct SubexprCacheStats {
  std::uint64_t hits = 0;
  std::uint64_t inserts = 0;
};
SubexprCacheStats subexpr_cache_stats();

}  // namespace eval
