// The ComputeEngine class: one process-wide heap type, its constructor and
// deallocation.
#include <memory>
#include <new>

#include "json/record_io.h"
#include "model/snapshot.h"
#include "runtime/frame.h"
#include "storage/storage_engine.h"
#include "runtime/worker.h"

namespace runtime {
namespace {

const std::string kNewName = "ComputeEngine.__new__()";

PyObject* make_instance(PyTypeObject* type, JobSender sender, std::optional<scheduler::RecalcResult> lifecycle) {
  auto alloc = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
  PyObject* self = alloc(type, 0);
  if (self == nullptr) {
    shutdown_engine(sender);
    return nullptr;
  }
  auto* e = reinterpret_cast<ComputeEngineObject*>(self);
  new (&e->job_sender) JobSender(std::move(sender));
  new (&e->lifecycle_result) std::optional<scheduler::RecalcResult>(std::move(lifecycle));
  new (&e->borrow_flag) std::atomic<std::intptr_t>(0);
  return self;
}

}  // namespace

PyObject* new_compute_engine(PyTypeObject* type, std::expected<storage::BuiltEngine, values::ComputeError> built) {
  if (!built) {
    set_runtime_error(built.error().text());
    return nullptr;
  }
  // Written as text only when the host takes it.
  scheduler::RecalcResult lifecycle = std::move(built->first_recalc);
  auto sender = spawn_engine_thread(std::move(built->engine));
  if (!sender) {
    set_runtime_error(values::ComputeError::eval(sender.error().text()).text());
    return nullptr;
  }
  return make_instance(type, std::move(*sender), std::move(lifecycle));
}

namespace {

// The whole engine is built and recalculated on the calling thread; only the
// finished state moves into the worker.
PyObject* compute_engine_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return call_guarded([&]() -> PyObject* {
    static const std::vector<std::string> names{"snapshot"};
    std::array<PyObject*, 1> bound{};
    if (!bind_arguments_tuple(kNewName, names, args, kwargs, bound)) return nullptr;
    auto snapshot = convert_text(bound[0], names[0]);
    if (!snapshot) return nullptr;
    auto parsed = json::read_argument_as<model::WorkbookSnapshot>(*snapshot);
    if (!parsed) {
      set_value_error(parsed.error());
      return nullptr;
    }
    return new_compute_engine(type, storage::build_from_snapshot(std::move(*parsed)));
  });
}

// Never waits for the worker: it finishes queued jobs, then ends on its own.
void compute_engine_dealloc(PyObject* self) {
  auto* e = reinterpret_cast<ComputeEngineObject*>(self);
  PyTypeObject* type = Py_TYPE(self);
  shutdown_engine(e->job_sender);
  e->job_sender.~JobSender();
  e->lifecycle_result.~optional();
  e->borrow_flag.~atomic();
  auto free_fn = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
  free_fn(self);
  Py_DECREF(type);
}

PyMethodDef* method_defs() {
  static std::vector<PyMethodDef> defs = [] {
    std::vector<PyMethodDef> d;
    const auto& all = catalogue();
    d.reserve(all.size() + 1);
    for (std::size_t i = 0; i < all.size(); ++i) {
      const MethodInfo& m = all[i];
      int flags = 0;
      switch (m.shape) {
        case Shape::FastCall: flags = METH_FASTCALL | METH_KEYWORDS; break;
        case Shape::NoArgs: flags = METH_NOARGS; break;
        case Shape::Static: flags = METH_FASTCALL | METH_KEYWORDS | METH_STATIC; break;
      }
      // Names and docs live in the catalogue, which is never freed.
      d.push_back(PyMethodDef{m.name.data(), method_entry(i), flags, m.doc.c_str()});
    }
    d.push_back(PyMethodDef{nullptr, nullptr, 0, nullptr});
    return d;
  }();
  return defs.data();
}

PyTypeObject* create_type() {
  static char doc[] = "ComputeEngine(snapshot)\n--\n\n";
  PyType_Slot slots[] = {
      {Py_tp_doc, doc},
      {Py_tp_base, &PyBaseObject_Type},
      {Py_tp_dealloc, reinterpret_cast<void*>(compute_engine_dealloc)},
      {Py_tp_new, reinterpret_cast<void*>(compute_engine_tp_new)},
      {Py_tp_methods, method_defs()},
      {0, nullptr},
  };
  PyType_Spec spec = {"builtins.ComputeEngine", static_cast<int>(sizeof(ComputeEngineObject)), 0, Py_TPFLAGS_DEFAULT, slots};
  return reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&spec));
}

}  // namespace

PyTypeObject* compute_engine_type() {
  static std::atomic<PyTypeObject*> cache{nullptr};
  if (PyTypeObject* t = cache.load(std::memory_order_acquire)) return t;
  PyTypeObject* made = create_type();
  if (made == nullptr) return nullptr;
  PyTypeObject* expected = nullptr;
  if (!cache.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
    Py_DECREF(made);  // another thread won; every user sees the one class
    return expected;
  }
  return made;  // the cache keeps this reference for the life of the process
}

}  // namespace runtime
