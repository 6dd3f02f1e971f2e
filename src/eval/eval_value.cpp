#include "eval/eval_value.h"

#include "base/ascii.h"
#include "base/col_letters.h"
#include "base/id.h"

namespace eval {

void BindingFrame::bind(std::string name, EvalValue value) {
  for (auto& [k, v] : entries_) {
    if (k == name) {
      v = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(name), std::move(value));
}

const EvalValue* BindingFrame::find(std::string_view name) const {
  for (const auto& [k, v] : entries_)
    if (k == name) return &v;
  return nullptr;
}

const EvalValue* BindingFrame::find_ascii_ci(std::string_view name) const {
  for (const auto& [k, v] : entries_)
    if (base::ascii_iequals(k, name)) return &v;
  return nullptr;
}

std::expected<void, ComputeError> ScopeStack::push(BindingFrame frame) {
  if (frames_.size() >= kMaxFrames) return std::unexpected(ComputeError::depth_limit());
  frames_.push_back(std::move(frame));
  return {};
}

const EvalValue* ScopeStack::lookup(std::string_view name) const {
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
    if (const EvalValue* v = it->find(name)) return v;
  return nullptr;
}

const EvalValue* ScopeStack::lookup_reference(std::string_view name) const {
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
    if (const EvalValue* v = it->find_ascii_ci(name)) return v;
  return nullptr;
}

std::string reference_text(const formula::CellRefTarget& target) {
  if (const auto* r = std::get_if<formula::ResolvedTarget>(&target)) {
    const base::IdHexBuf hex = base::encode_id_hex(r->id.v);
    std::string out = "__resolved_";
    out.append(hex.data(), hex.size());
    return out;
  }
  const auto& p = std::get<formula::PositionalTarget>(target);
  std::string out;
  base::col_to_letter(out, p.col);
  out += std::to_string(std::uint64_t{p.row} + 1);
  return out;
}

}  // namespace eval
