#include "runtime/frame.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "runtime/jobs/job_entry.h"

namespace runtime {

std::optional<BorrowGuard> BorrowGuard::take(ComputeEngineObject& engine, Borrow kind) {
  auto& flag = engine.borrow_flag;
  if (kind == Borrow::Exclusive) {
    std::intptr_t expected = 0;
    if (!flag.compare_exchange_strong(expected, -1, std::memory_order_seq_cst)) {
      set_runtime_error("Already borrowed");
      return std::nullopt;
    }
    return BorrowGuard(&flag, kind);
  }
  std::intptr_t seen = flag.load(std::memory_order_seq_cst);
  do {
    if (seen == -1) {
      set_runtime_error("Already mutably borrowed");
      return std::nullopt;
    }
  } while (!flag.compare_exchange_weak(seen, seen + 1, std::memory_order_seq_cst));
  return BorrowGuard(&flag, kind);
}

BorrowGuard::~BorrowGuard() {
  if (flag_ == nullptr) return;
  if (kind_ == Borrow::Exclusive) flag_->store(0, std::memory_order_release);
  else flag_->fetch_sub(1, std::memory_order_release);
}

ComputeEngineObject* downcast_compute_engine(PyObject* self) {
  PyTypeObject* type = compute_engine_type();
  if (type == nullptr) return nullptr;
  if (self == nullptr || !PyObject_TypeCheck(self, type)) {
    set_error(PyExc_TypeError, not_an_instance_text(self != nullptr ? self : Py_None, "ComputeEngine"));
    return nullptr;
  }
  return reinterpret_cast<ComputeEngineObject*>(self);
}

values::ComputeError not_available(std::string_view method) {
  return values::ComputeError::eval(fmt::format("{} is not available yet", method));
}

PyObject* report_api_error(const MethodInfo& m, const ApiError& error) {
  if (m.group == DeadWorkerGroup::Error) {
    set_runtime_error(values::ComputeError::eval(error.text()).text());
    return nullptr;
  }
  base::fault("bridge delegate: engine dispatch failed: " + error.debug());
}

namespace {

// A method whose job is not built yet: identity texts are still checked, then
// the worker answers with the uniform engine error.
PyObject* dispatch_pending(ComputeEngineObject& engine, const MethodInfo& m, std::vector<RawArg>& raw) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (m.param_types[i] != ParamType::Id) continue;
    auto id = parse_id_argument(std::get<std::string>(raw[i]));
    if (!id) {
      set_value_error(id.error());
      return nullptr;
    }
  }
  using Reply = std::expected<std::monostate, values::ComputeError>;
  auto outcome = call_engine<Reply>(engine, [args = std::move(raw), name = m.name](EngineState&) -> Reply {
    return std::unexpected(not_available(name));
  });
  return frame_detail::finish<ResultKind::Unit>(m, std::move(outcome));
}

// Needs no worker: hands over the first recalculation's text once.
PyObject* dispatch_take_lifecycle(ComputeEngineObject& engine, const MethodInfo&, std::vector<RawArg>&) {
  std::optional<scheduler::RecalcResult> result = std::exchange(engine.lifecycle_result, std::nullopt);
  if (!result) Py_RETURN_NONE;
  return make_str(result->serialize());
}

// Steps 5 to 7 of every method, from the subsystems' job entries. The build
// already checks the entries against the catalogue; this only guards the
// subsystem list itself.
std::array<Dispatch, kMethodCount> build_dispatch() {
  std::array<Dispatch, kMethodCount> table{};
  for (std::span<const JobEntry> entries : job_entry_tables()) {
    for (const JobEntry& e : entries) {
      Dispatch& slot = table[static_cast<std::size_t>(e.method)];
      ZUV_ASSERT(slot == nullptr, "job entries: a method registered twice");
      switch (e.kind) {
        case EntryKind::Job: slot = e.dispatch; break;
        case EntryKind::NotBuilt: slot = &dispatch_pending; break;
        // The static constructor never reaches a dispatch.
        case EntryKind::Frame:
          slot = e.method == Method::take_lifecycle_result ? &dispatch_take_lifecycle : &dispatch_pending;
          break;
      }
    }
  }
  for (Dispatch d : table) ZUV_ASSERT(d != nullptr, "job entries: a catalogue method without an entry");
  return table;
}

const std::array<Dispatch, kMethodCount>& dispatch_table() {
  static const std::array<Dispatch, kMethodCount> table = build_dispatch();
  return table;
}
constexpr std::size_t max_param_count() {
  std::size_t most = 0;
#define ZUV_METHOD(block, name, borrow, group, result, params) most = std::max(most, method_param_types<Method::name>.size());
#include "runtime/catalogue.def"
#undef ZUV_METHOD
  return most;
}
constexpr std::size_t kMaxParams = max_param_count();

bool convert_raw(ParamType t, PyObject* o, const std::string& name, std::vector<RawArg>& out) {
  auto put = [&](auto&& v) {
    if (!v) return false;
    out.emplace_back(std::move(*v));
    return true;
  };
  switch (t) {
    case ParamType::Text:
    case ParamType::Id: return put(convert_text(o, name));
    case ParamType::U32: return put(convert_u32(o, name));
    case ParamType::I32: return put(convert_i32(o, name));
    case ParamType::I64: return put(convert_i64(o, name));
    case ParamType::F64: return put(convert_f64(o, name));
    case ParamType::Bool: return put(convert_bool(o, name));
    case ParamType::Bytes: return put(convert_bytes(o, name));
  }
  return false;
}

// Built on the calling thread like the constructor; only the finished state
// moves into the worker.
PyObject* construct_from_state(const MethodInfo&, std::vector<RawArg>& raw) {
  PyTypeObject* type = compute_engine_type();
  if (type == nullptr) return nullptr;
  const auto& bytes = std::get<std::vector<std::uint8_t>>(raw.at(0));
  std::string_view state(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return new_compute_engine(type, storage::build_from_state(state));
}

PyObject* run_method(std::size_t index, PyObject* self, std::span<PyObject*> bound, Dispatch dispatch) {
  const MethodInfo& m = catalogue()[index];
  std::vector<RawArg> raw;
  if (m.shape == Shape::Static) {
    raw.reserve(bound.size());
    for (std::size_t i = 0; i < bound.size(); ++i)
      if (!convert_raw(m.param_types[i], bound[i], m.param_names[i], raw)) return nullptr;
    return construct_from_state(m, raw);
  }
  ComputeEngineObject* engine = downcast_compute_engine(self);
  if (engine == nullptr) return nullptr;
  auto borrow = BorrowGuard::take(*engine, m.borrow);
  if (!borrow) return nullptr;
  raw.reserve(bound.size());
  for (std::size_t i = 0; i < bound.size(); ++i)
    if (!convert_raw(m.param_types[i], bound[i], m.param_names[i], raw)) return nullptr;
  return dispatch(*engine, m, raw);
}

// Steps 1 to 4 of a fast call, then `dispatch`.
PyObject* fast_call(std::size_t index, PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    Dispatch dispatch) {
  const MethodInfo& m = catalogue()[index];
  std::array<PyObject*, kMaxParams> bound{};
  std::span<PyObject*> out(bound.data(), m.param_names.size());
  if (!bind_arguments(m.qualified, m.param_names, args, nargs, kwnames, out)) return nullptr;
  return run_method(index, self, out, dispatch);
}

template <std::size_t I>
PyObject* fast_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return call_guarded([&]() -> PyObject* { return fast_call(I, self, args, nargs, kwnames, dispatch_table()[I]); });
}

template <std::size_t I>
PyObject* noargs_entry(PyObject* self, PyObject*) {
  return call_guarded([&]() -> PyObject* { return run_method(I, self, {}, dispatch_table()[I]); });
}

template <std::size_t... I>
std::array<PyCFunction, kMethodCount> entry_table(std::index_sequence<I...>) {
  return {(method_param_types<static_cast<Method>(I)>.empty() && MethodTraits<static_cast<Method>(I)>::borrow != Borrow::None
               ? reinterpret_cast<PyCFunction>(&noargs_entry<I>)
               : reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&fast_entry<I>)))...};
}

}  // namespace

PyObject* call_method_with(Method m, PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                           Dispatch dispatch) {
  return call_guarded([&]() -> PyObject* { return fast_call(static_cast<std::size_t>(m), self, args, nargs, kwnames, dispatch); });
}

PyCFunction method_entry(std::size_t index) {
  dispatch_table();  // a subsystem list that misses a method fails at import, not at its first call
  static const auto table = entry_table(std::make_index_sequence<kMethodCount>{});
  return table.at(index);
}

}  // namespace runtime
