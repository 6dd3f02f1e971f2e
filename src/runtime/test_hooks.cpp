#include "runtime/test_hooks.h"

#include <pthread.h>

#include <fmt/format.h>

#include "json/error.h"
#include "json/writer.h"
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

// The stack size the worker runs its jobs on.
PyObject* worker_stack_size(PyObject*, PyObject* arg) {
  return call_guarded([&]() -> PyObject* {
    ComputeEngineObject* engine = downcast_compute_engine(arg);
    if (engine == nullptr) return nullptr;
    auto outcome = call_engine<std::size_t>(*engine, [](EngineState&) {
      pthread_attr_t attr;
      std::size_t size = 0;
      if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
      }
      return size;
    });
    if (!outcome) {
      set_runtime_error(outcome.error().text());
      return nullptr;
    }
    return PyLong_FromSize_t(*outcome);
  });
}

}  // namespace

// Sample record and jobs for the typed path of the frame: a record argument
// read by its own reader, a record reply written by its own writer.
namespace sample {

struct Options {
  double a = 0;
  bool b = false;
};

std::expected<Options, json::Error> read_argument_record(std::type_identity<Options>, json::Cursor& c) {
  if (auto r = c.begin_object(); !r) return std::unexpected(r.error());
  Options o;
  bool have_a = false;
  while (true) {
    auto key = c.next_key();
    if (!key) return std::unexpected(key.error());
    if (!*key) break;
    if (**key == "a") {
      auto n = c.read_number();
      if (!n) return std::unexpected(n.error());
      o.a = n->as_double();
      have_a = true;
    } else if (**key == "b") {
      auto b = c.read_bool();
      if (!b) return std::unexpected(b.error());
      o.b = *b;
    } else if (auto r = c.skip_value(); !r) {
      return std::unexpected(r.error());
    }
  }
  if (!have_a) return std::unexpected(c.error_here(json::missing_field("a")));
  return o;
}

struct Echo {
  std::string text;
};

std::expected<void, std::string> write_result_json(std::string& out, const Echo& e) {
  json::TextWriter w(out);
  w.begin_object();
  w.key("echo");
  w.string(e.text);
  w.end_object();
  return {};
}

BytesAndText set_cell_job(EngineState&, base::SheetId sheet, base::CellId cell, std::uint32_t row, std::uint32_t col,
                          std::string input) {
  return {{1, 2, 3}, fmt::format("{}|{}|{}|{}|{}", base::id_hex(sheet), base::id_hex(cell), row, col, input)};
}

std::expected<Echo, values::ComputeError> full_recalc_job(EngineState&, Options o) {
  if (o.a < 0) return std::unexpected(values::ComputeError::invalid_input("negative"));
  return Echo{fmt::format("{} {}", o.a, o.b)};
}

}  // namespace sample

namespace {

PyObject* typed(Method m, Dispatch d, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  Py_ssize_t n = PyVectorcall_NARGS(nargs);
  if (n < 1) {
    set_error(PyExc_TypeError, "the engine comes first");
    return nullptr;
  }
  return call_method_with(m, args[0], args + 1, n - 1, kwnames, d);
}

PyObject* typed_set_cell(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return typed(Method::compute_set_cell, &dispatch_job<Method::compute_set_cell, &sample::set_cell_job>, args, nargs, kwnames);
}

PyObject* typed_full_recalc(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return typed(Method::compute_full_recalc, &dispatch_job<Method::compute_full_recalc, &sample::full_recalc_job>, args, nargs,
               kwnames);
}

// Texts and diagnostic forms of sample method-layer errors, by name.
PyObject* error_texts(PyObject*, PyObject*) {
  return call_guarded([&]() -> PyObject* {
    using E = ApiError;
    const std::pair<const char*, ApiError> api[] = {
        {"SheetNotFound", E{E::SheetNotFound{"s1"}}},
        {"InvalidAddress", E{E::InvalidAddress{"A0", "row 0"}}},
        {"InvalidRange", E{E::InvalidRange{"", ""}}},
        {"InvalidOperation", E{E::InvalidOperation{"no"}}},
        {"CellError", E{E::CellError{values::CellErrorKind::Circ}}},
        {"EngineShutdown", E{E::EngineShutdown{}}},
        {"ThreadSpawn", E{E::ThreadSpawn{11}}},
        {"Compute", E{E::Compute{values::ComputeError::sheet_not_found("s2")}}},
    };
    PyRef out(PyDict_New());
    if (!out) return nullptr;
    auto put = [&](const std::string& key, const std::string& text) {
      PyRef value(make_str(text));
      return PyDict_SetItemString(out.get(), key.c_str(), value.get()) == 0;
    };
    for (const auto& [name, error] : api)
      if (!put(name, error.text()) || !put(std::string(name) + ".debug", error.debug())) return nullptr;
    const std::pair<const char*, SyncError::Kind> sync[] = {
        {"DecodeStateVector", SyncError::Kind::DecodeStateVector},
        {"DecodeUpdate", SyncError::Kind::DecodeUpdate},
        {"EncodeDiff", SyncError::Kind::EncodeDiff},
        {"ApplyUpdate", SyncError::Kind::ApplyUpdate},
    };
    for (const auto& [name, kind] : sync)
      if (!put(name, SyncError{kind, "m"}.text())) return nullptr;
    return out.release();
  });
}

PyMethodDef hooks[] = {
    {"_test_error_texts", error_texts, METH_NOARGS, nullptr},
    {"_test_fault_worker", fault_worker, METH_O, nullptr},
    {"_test_round_trip", round_trip, METH_O, nullptr},
    {"_test_worker_stack_size", worker_stack_size, METH_O, nullptr},
    {"_test_typed_set_cell", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(typed_set_cell)),
     METH_FASTCALL | METH_KEYWORDS, nullptr},
    {"_test_typed_full_recalc", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(typed_full_recalc)),
     METH_FASTCALL | METH_KEYWORDS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

int add_test_hooks(PyObject* module) { return PyModule_AddFunctions(module, hooks); }

}  // namespace runtime
