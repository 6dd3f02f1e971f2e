// Module set-up of zuv._native: multi-phase initialisation, no module-level
// functions; the exec step adds the ComputeEngine class.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace {

struct ComputeEngineObject {
  PyObject_HEAD
};

PyType_Slot compute_engine_slots[] = {
    {Py_tp_doc, const_cast<char*>("Spreadsheet calculation engine for one workbook.")},
    {0, nullptr},
};

PyType_Spec compute_engine_spec = {
    "zuv._native.ComputeEngine",
    sizeof(ComputeEngineObject),
    0,
    Py_TPFLAGS_DEFAULT,
    compute_engine_slots,
};

int native_exec(PyObject* module) {
  PyObject* type = PyType_FromModuleAndSpec(module, &compute_engine_spec, nullptr);
  if (type == nullptr) return -1;
  if (PyModule_AddObjectRef(module, "ComputeEngine", type) < 0) {
    Py_DECREF(type);
    return -1;
  }
  Py_DECREF(type);
  PyObject* all = Py_BuildValue("[s]", "ComputeEngine");
  if (all == nullptr) return -1;
  int rc = PyModule_AddObjectRef(module, "__all__", all);
  Py_DECREF(all);
  return rc;
}

PyModuleDef_Slot native_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(native_exec)},
#if PY_VERSION_HEX >= 0x030C0000
    {Py_mod_multiple_interpreters, Py_MOD_PER_INTERPRETER_GIL_SUPPORTED},
#endif
#if PY_VERSION_HEX >= 0x030D0000
    {Py_mod_gil, Py_MOD_GIL_NOT_USED},
#endif
    {0, nullptr},
};

PyModuleDef native_module = {
    PyModuleDef_HEAD_INIT, "_native", nullptr, 0, nullptr, native_slots, nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__native(void) { return PyModuleDef_Init(&native_module); }
