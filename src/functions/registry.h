// The registered spreadsheet functions: one declaration row per function in
// one table, and the one call protocol (lookup, argument counts, element-wise
// broadcasting) that every call goes through.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "values/cell_value.h"

namespace functions {

using values::CellErrorKind;
using values::CellValue;

// A function body: called only with an argument count inside its bounds.
using EvalFn = CellValue (*)(std::span<const CellValue> args);
// The value put in place of an omitted argument at a position, if any.
using DefaultArgFn = std::optional<CellValue> (*)(std::size_t position);

enum class Family : std::uint8_t {
  Math,
  Text,
  Logical,
  Lookup,
  Criteria,
  Statistics,
  DateTime,
  Financial,
  Engineering,
  Database,
  Information,
};
std::string_view family_name(Family family);

enum class CriteriaParamKind : std::uint8_t { Range = 0, Criteria = 1, Scalar = 2 };

struct CriteriaParam {
  std::string_view name;
  CriteriaParamKind kind;
  bool optional;
};

struct CriteriaSignature {
  std::optional<std::size_t> max_args;
  std::span<const CriteriaParam> params;
  std::span<const CriteriaParamKind> repeating;  // empty: no repeating group
  std::size_t min_args;

  // Kind of argument position i; positions past a signature without a
  // repeating group count as Scalar.
  CriteriaParamKind kind_at(std::size_t i) const;
};

inline constexpr std::uint16_t kAnyArgs = 0xFFFF;
inline constexpr std::uint8_t kScalarNone = 0;
inline constexpr std::uint8_t kScalarAll = 0xFF;

// One declaration row. `scalar` is kScalarNone, kScalarAll, or the count n of
// leading scalar positions 0..n-1.
struct FunctionEntry {
  enum class Kind : std::uint8_t { Builtin = 0, Criteria = 1 };

  std::string_view name;
  Kind kind;
  Family family;
  std::uint16_t min;
  std::uint16_t max;
  std::uint8_t scalar;
  bool array_result;
  bool volatile_;
  DefaultArgFn defaults;
  EvalFn eval;  // nullptr while the function's family is not built
  const CriteriaSignature* signature;  // Criteria entries only

  std::size_t min_args() const { return kind == Kind::Criteria ? signature->min_args : min; }
  std::optional<std::size_t> max_args() const;
  bool is_volatile() const { return volatile_; }
  bool returns_array() const { return array_result; }
  std::optional<CellValue> default_arg(std::size_t position) const {
    return defaults ? defaults(position) : std::nullopt;
  }
  bool is_scalar_param(std::size_t position) const;
  bool implemented() const { return eval != nullptr; }
};

class FunctionRegistry {
 public:
  // The process-wide registry, built on first use.
  static const FunctionRegistry& instance();

  // Exact name first, then its full upper-case mapping.
  const FunctionEntry* get(std::string_view name) const;
  std::span<const FunctionEntry> entries() const;
  std::size_t index_of(const FunctionEntry& entry) const;

 private:
  FunctionRegistry();
  struct Index;
  const Index* index_;
};

// The declaration table in registration order (453 rows).
std::span<const FunctionEntry> function_table();

// The complete call: lookup, argument-count checks, then invoke_with_broadcast.
CellValue call_function_by_name(std::string_view name, std::span<const CellValue> args);

// "#VALUE!" with the at-least / at-most message when the count is outside the
// entry's bounds; `name` is spelled as the caller wrote it.
std::optional<CellValue> check_arg_count(const FunctionEntry& entry, std::string_view name, std::size_t count);

// Applies an entry to arguments whose count is already checked, element by
// element where an array meets a scalar parameter.
CellValue invoke_with_broadcast(const FunctionEntry& entry, std::span<const CellValue> args);

// Largest number of cells a broadcast or an array kernel may produce; past it
// the call answers #CALC!.
inline constexpr std::uint64_t kMaxArrayCells = 2'000'000;

}  // namespace functions
