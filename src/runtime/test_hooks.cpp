#include "runtime/test_hooks.h"

#include "runtime/frame.h"

namespace runtime {
namespace {

// A job that breaks an invariant, so the worker ends as after any fault.
PyObject* fault_worker(PyObject*, PyObject* arg) {
  return call_guarded([&]() -> PyObject* {
    ComputeEngineObject* engine = downcast_compute_engine(arg);
    if (engine == nullptr) return nullptr;
    auto outcome = call_engine<std::monostate>(*engine, [](EngineState&) -> std::monostate { base::fault("test fault"); });
    return PyBool_FromLong(outcome ? 1 : 0);
  });
}

// A job that does nothing, through the borrow and the reply channel.
PyObject* round_trip(PyObject*, PyObject* arg) {
  return call_guarded([&]() -> PyObject* {
    ComputeEngineObject* engine = downcast_compute_engine(arg);
    if (engine == nullptr) return nullptr;
    auto borrow = BorrowGuard::take(*engine, Borrow::Shared);
    if (!borrow) return nullptr;
    auto outcome = call_engine<std::monostate>(*engine, [](EngineState&) { return std::monostate{}; });
    if (!outcome) {
      set_runtime_error(outcome.error().text());
      return nullptr;
    }
    Py_RETURN_NONE;
  });
}

PyMethodDef hooks[] = {
    {"_test_fault_worker", fault_worker, METH_O, nullptr},
    {"_test_round_trip", round_trip, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int add_test_hooks(PyObject* module) { return PyModule_AddFunctions(module, hooks); }

}  // namespace runtime
