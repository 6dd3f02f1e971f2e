// Module set-up of zuv._native: multi-phase initialisation; the exec step
// publishes the ComputeEngine class and adds it to __all__.
#include <cstdlib>

#include "runtime/frame.h"
#include "runtime/test_hooks.h"

namespace runtime {
namespace {

int exec_steps(PyObject* module) {
  if (!PyModule_Check(module)) {
    set_error(PyExc_TypeError, "'" + type_qualname(module) + "' object cannot be converted to 'PyModule'");
    return -1;
  }
  PyTypeObject* type = compute_engine_type();
  if (type == nullptr) {
    PyRef cause = take_error();
    PyRef error = new_exception(PyExc_RuntimeError, "An error occurred while initializing class ComputeEngine");
    if (!error) return -1;
    if (cause) PyException_SetCause(error.get(), cause.release());  // steals
    PyErr_SetObject(PyExc_RuntimeError, error.get());
    return -1;
  }
  PyRef all(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return -1;
    PyErr_Clear();
    all = PyRef(PyList_New(0));
    if (!all || PyObject_SetAttrString(module, "__all__", all.get()) < 0) return -1;
  } else if (!PyList_Check(all.get())) {
    set_error(PyExc_TypeError, "'" + type_qualname(all.get()) + "' object cannot be converted to 'PyList'");
    return -1;
  }
  PyRef name(PyUnicode_FromString("ComputeEngine"));
  if (!name || PyList_Append(all.get(), name.get()) < 0) base::fault("could not append __name__ to __all__");
  if (PyModule_AddObjectRef(module, "ComputeEngine", reinterpret_cast<PyObject*>(type)) < 0) return -1;
  if (const char* hooks = std::getenv("ZUV_TEST_HOOKS"); hooks != nullptr && hooks[0] == '1') {
    if (add_test_hooks(module) < 0) return -1;
  }
  return 0;
}

int exec_native_module(PyObject* module) {
  PyObject* ok = call_guarded([&]() -> PyObject* { return exec_steps(module) == 0 ? Py_None : nullptr; });
  return ok != nullptr ? 0 : -1;
}

PyModuleDef_Slot native_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(exec_native_module)},
#if PY_VERSION_HEX >= 0x030D0000
    {Py_mod_gil, Py_MOD_GIL_NOT_USED},
#endif
    {0, nullptr},
};

PyModuleDef native_module = {
    PyModuleDef_HEAD_INIT, "_native", "", 0, nullptr, native_slots, nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace runtime

PyMODINIT_FUNC PyInit__native(void) { return PyModuleDef_Init(&runtime::native_module); }
