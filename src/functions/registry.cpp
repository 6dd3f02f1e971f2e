// Registry lookup and the generic caller: argument counts, broadcasting with a
// cell cap, the error short-circuit of the conditional aggregates.
#include "functions/registry.h"

#include <fmt/format.h>

#include <boost/unordered/unordered_flat_map.hpp>
#include <vector>

#include "base/fault.h"
#include "base/unicode.h"
#include "functions/internal/common.h"

namespace functions {

std::string_view family_name(Family family) {
  switch (family) {
    case Family::Math: return "math";
    case Family::Text: return "text";
    case Family::Logical: return "logical";
    case Family::Lookup: return "lookup and dynamic arrays";
    case Family::Criteria: return "conditional aggregates";
    case Family::Statistics: return "statistics";
    case Family::DateTime: return "date and time";
    case Family::Financial: return "financial";
    case Family::Engineering: return "engineering";
    case Family::Database: return "database";
    case Family::Information: return "information";
  }
  return "unknown";
}

CriteriaParamKind CriteriaSignature::kind_at(std::size_t i) const {
  if (i < params.size()) return params[i].kind;
  if (!repeating.empty()) return repeating[(i - params.size()) % repeating.size()];
  return CriteriaParamKind::Scalar;
}

std::optional<std::size_t> FunctionEntry::max_args() const {
  if (kind == Kind::Criteria) return signature->max_args;
  if (max == kAnyArgs) return std::nullopt;
  return max;
}

bool FunctionEntry::is_scalar_param(std::size_t position) const {
  if (kind == Kind::Criteria) return signature->kind_at(position) == CriteriaParamKind::Scalar;
  return scalar == kScalarAll || position < scalar;
}

struct FunctionRegistry::Index {
  boost::unordered_flat_map<std::string_view, std::uint16_t> by_name;
};

FunctionRegistry::FunctionRegistry() {
  auto* index = new Index();
  auto table = function_table();
  index->by_name.reserve(600);
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::string_view name = table[i].name;
    ZUV_ASSERT(base::to_upper(name) == name, fmt::format("function name not upper case: {}", name));
    bool inserted = index->by_name.emplace(name, static_cast<std::uint16_t>(i)).second;
    ZUV_ASSERT(inserted, fmt::format("function registered twice: {}", name));
  }
  index_ = index;
}

const FunctionRegistry& FunctionRegistry::instance() {
  // Never destroyed: workers may still call in while the process exits.
  static const FunctionRegistry* registry = new FunctionRegistry();
  return *registry;
}

std::span<const FunctionEntry> FunctionRegistry::entries() const { return function_table(); }

std::size_t FunctionRegistry::index_of(const FunctionEntry& entry) const {
  return static_cast<std::size_t>(&entry - function_table().data());
}

const FunctionEntry* FunctionRegistry::get(std::string_view name) const {
  if (index_->by_name.empty()) return nullptr;
  auto table = function_table();
  auto it = index_->by_name.find(name);
  if (it == index_->by_name.end()) {
    std::string upper = base::to_upper(name);
    it = index_->by_name.find(std::string_view(upper));
    if (it == index_->by_name.end()) return nullptr;
  }
  return it->second < table.size() ? &table[it->second] : nullptr;
}

std::optional<CellValue> check_arg_count(const FunctionEntry& entry, std::string_view name, std::size_t count) {
  std::size_t min = entry.min_args();
  if (count < min) {
    return CellValue::error(CellErrorKind::Value,
                            fmt::format("{} requires at least {} argument(s), got {}", name, min, count));
  }
  auto max = entry.max_args();
  if (max && count > *max) {
    return CellValue::error(CellErrorKind::Value,
                            fmt::format("{} accepts at most {} argument(s), got {}", name, *max, count));
  }
  return std::nullopt;
}

CellValue call_function_by_name(std::string_view name, std::span<const CellValue> args) {
  const FunctionEntry* entry = FunctionRegistry::instance().get(name);
  if (!entry) return CellValue::error(CellErrorKind::Name, fmt::format("Unknown function '{}'", name));
  if (auto refused = check_arg_count(*entry, name, args.size())) return std::move(*refused);
  return invoke_with_broadcast(*entry, args);
}

namespace {

CellValue invoke_direct(const FunctionEntry& entry, std::span<const CellValue> args) {
  if (entry.kind == FunctionEntry::Kind::Criteria) {
    // A criterion may itself be an error value; any other error argument decides.
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i].is_error() && entry.signature->kind_at(i) != CriteriaParamKind::Criteria) {
        return CellValue::error(args[i].error_kind());
      }
    }
  }
  if (!entry.eval) {
    return CellValue::error(CellErrorKind::Calc,
                            fmt::format("{}: not implemented ({} functions)", entry.name, family_name(entry.family)));
  }
  return entry.eval(args);
}

// One broadcast, nested levels included, shares one cell budget so that arrays
// of arrays cannot multiply past the cap, and one budget for the bytes of its
// texts, so that long texts cannot multiply past memory.
class Broadcaster {
 public:
  explicit Broadcaster(const FunctionEntry& entry) : entry_(entry) {}

  CellValue run(std::span<const CellValue> args) {
    CellValue result = step(args);
    if (exceeded_) {
      return CellValue::error(CellErrorKind::Calc,
                              fmt::format("{}: array result exceeds {} cells", entry_.name, kMaxArrayCells));
    }
    if (texts_exceeded_) return internal::text_budget_error(entry_.name);
    return result;
  }

 private:
  bool take(std::uint64_t cells) {
    if (exceeded_ || cells > budget_) {
      exceeded_ = true;
      return false;
    }
    budget_ -= cells;
    return true;
  }

  // One element's result, counted against the text budget.
  CellValue call_one(std::span<const CellValue> args) {
    CellValue v = invoke_direct(entry_, args);
    if (!texts_.take(v)) texts_exceeded_ = true;
    return v;
  }

  CellValue step(std::span<const CellValue> args) {
    if (entry_.returns_array() || args.empty()) return invoke_direct(entry_, args);
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i].is_array() && entry_.is_scalar_param(i)) positions.push_back(i);
    }
    if (positions.empty()) return invoke_direct(entry_, args);
    if (positions.size() == 1) return broadcast_one(args, positions[0]);
    return broadcast_many(args, positions);
  }

  CellValue broadcast_one(std::span<const CellValue> args, std::size_t p) {
    CellValue holder = args[p];  // keeps the array alive while the slot is reused
    const values::CellArray& a = holder.as_array();
    if (!take(a.size())) return CellValue();
    std::vector<CellValue> call(args.begin(), args.end());
    std::vector<CellValue> out;
    out.reserve(a.size());
    for (const CellValue& element : a.data()) {
      call[p] = element;
      // Only a nested array can broadcast again; the other scalar positions hold none.
      out.push_back(element.is_array() ? step(call) : call_one(call));
      if (exceeded_ || texts_exceeded_) return CellValue();
    }
    return CellValue::array(std::move(out), a.cols());
  }

  CellValue broadcast_many(std::span<const CellValue> args, const std::vector<std::size_t>& positions) {
    std::uint64_t rows = 1, cols = 1;
    for (std::size_t p : positions) {
      const values::CellArray& a = args[p].as_array();
      if (a.cols() == 0) continue;
      std::uint64_t r = a.rows(), c = a.cols();
      if (r > 1) {
        if (rows == 1) rows = r;
        else if (rows != r) return CellValue::error(CellErrorKind::Value);
      }
      if (c > 1) {
        if (cols == 1) cols = c;
        else if (cols != c) return CellValue::error(CellErrorKind::Value);
      }
    }
    if (!take(rows * cols)) return CellValue();
    std::vector<CellValue> holders;
    holders.reserve(positions.size());
    for (std::size_t p : positions) holders.push_back(args[p]);
    std::vector<CellValue> call(args.begin(), args.end());
    std::vector<CellValue> out;
    out.reserve(rows * cols);
    for (std::uint64_t r = 0; r < rows; ++r) {
      for (std::uint64_t c = 0; c < cols; ++c) {
        for (std::size_t k = 0; k < positions.size(); ++k) {
          const values::CellArray& a = holders[k].as_array();
          std::uint64_t ri = a.rows() == 1 ? 0 : r;
          std::uint64_t ci = a.cols() == 1 ? 0 : c;
          call[positions[k]] = (ri < a.rows() && ci < a.cols())
                                   ? a.at(static_cast<std::uint32_t>(ri), static_cast<std::uint32_t>(ci))
                                   : CellValue::error(CellErrorKind::Na);
        }
        out.push_back(call_one(call));
        if (texts_exceeded_) return CellValue();
      }
    }
    return CellValue::array(std::move(out), static_cast<std::uint32_t>(cols));
  }

  const FunctionEntry& entry_;
  std::uint64_t budget_ = kMaxArrayCells;
  bool exceeded_ = false;
  values::TextBudget texts_;
  bool texts_exceeded_ = false;
};

}  // namespace

CellValue invoke_with_broadcast(const FunctionEntry& entry, std::span<const CellValue> args) {
  return Broadcaster(entry).run(args);
}

}  // namespace functions
