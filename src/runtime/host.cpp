#include "runtime/host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "base/fault.h"

namespace runtime {
namespace {

constexpr const char* kOutOfRange = "out of range integral type conversion attempted";

std::string utf8_of(PyObject* s) {
  Py_ssize_t n = 0;
  const char* p = PyUnicode_AsUTF8AndSize(s, &n);
  if (p == nullptr) {
    PyErr_Clear();
    return "<unprintable>";
  }
  return std::string(p, static_cast<std::size_t>(n));
}

void set_argument_type_error(const std::string& param, const std::string& message) {
  set_error(PyExc_TypeError, fmt::format("argument '{}': {}", param, message));
}

// A converter's TypeError becomes "argument '<param>': <message>" carrying the
// original's cause; any other error passes unchanged.
void name_type_error(const std::string& param) {
  if (!PyErr_ExceptionMatches(PyExc_TypeError)) return;
  PyRef original = take_error();
  PyRef text(PyObject_Str(original.get()));
  std::string message = text ? utf8_of(text.get()) : std::string();
  if (!text) PyErr_Clear();
  PyObject* cause = PyException_GetCause(original.get());  // new reference or null
  PyRef fresh = new_exception(PyExc_TypeError, fmt::format("argument '{}': {}", param, message));
  if (!fresh) {
    Py_XDECREF(cause);
    return;
  }
  if (cause != nullptr) PyException_SetCause(fresh.get(), cause);  // steals
  PyErr_SetObject(PyExc_TypeError, fresh.get());
}

std::optional<long long> convert_integer(PyObject* o, const std::string& param, long long lo, long long hi) {
  long long v = PyLong_AsLongLong(o);
  if (v == -1 && PyErr_Occurred()) {
    name_type_error(param);
    return std::nullopt;
  }
  if (v < lo || v > hi) {
    set_error(PyExc_OverflowError, kOutOfRange);
    return std::nullopt;
  }
  return v;
}

bool bind_core(const std::string& q, std::span<const std::string> names, std::span<PyObject* const> positional,
               std::span<PyObject* const> keys, std::span<PyObject* const> values, std::span<PyObject*> out) {
  const std::size_t n = names.size();
  if (positional.size() > n) {
    set_error(PyExc_TypeError, fmt::format("{} takes {} positional arguments but {} {} given", q, n, positional.size(),
                                           positional.size() == 1 ? "was" : "were"));
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = i < positional.size() ? positional[i] : nullptr;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    std::size_t found = n;
    if (PyUnicode_Check(keys[k])) {
      for (std::size_t i = 0; i < n && found == n; ++i)
        if (PyUnicode_CompareWithASCIIString(keys[k], names[i].c_str()) == 0) found = i;
    }
    if (found == n) {
      PyRef text(PyObject_Str(keys[k]));
      if (!text) return false;
      set_error(PyExc_TypeError, fmt::format("{} got an unexpected keyword argument '{}'", q, utf8_of(text.get())));
      return false;
    }
    if (out[found] != nullptr) {
      set_error(PyExc_TypeError, fmt::format("{} got multiple values for argument '{}'", q, names[found]));
      return false;
    }
    out[found] = values[k];
  }
  std::vector<std::string_view> missing;
  for (std::size_t i = 0; i < n; ++i)
    if (out[i] == nullptr) missing.push_back(names[i]);
  if (!missing.empty()) {
    std::string msg = fmt::format("{} missing {} required positional argument{}: ", q, missing.size(), missing.size() == 1 ? "" : "s");
    for (std::size_t i = 0; i < missing.size(); ++i) {
      if (i != 0) {
        if (missing.size() > 2) msg += ',';
        msg += i + 1 == missing.size() ? " and " : " ";
      }
      msg += '\'';
      msg += missing[i];
      msg += '\'';
    }
    set_error(PyExc_TypeError, msg);
    return false;
  }
  return true;
}

}  // namespace

PyRef take_error() {
#if PY_VERSION_HEX >= 0x030C0000
  return PyRef(PyErr_GetRaisedException());
#else
  PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
  PyErr_Fetch(&type, &value, &tb);
  PyErr_NormalizeException(&type, &value, &tb);
  if (value != nullptr && tb != nullptr) PyException_SetTraceback(value, tb);
  Py_XDECREF(type);
  Py_XDECREF(tb);
  return PyRef(value);
#endif
}

PyObject* panic_exception_type() {
  static PyObject* const type = [] {
    PyObject* t = PyErr_NewExceptionWithDoc("zuv._native.PanicException",
                                            "An internal fault of the engine; derives from BaseException.",
                                            PyExc_BaseException, nullptr);
    if (t == nullptr) base::fault("could not create the panic exception class");
    return t;  // kept for the life of the process
  }();
  return type;
}

void raise_panic(const char* message) {
  std::fprintf(stderr, "zuv: fault: %s\n", message);
  set_error(panic_exception_type(), message);
}

void fatal_out_of_memory() {
  std::fputs("memory allocation failed\n", stderr);
  std::abort();
}

void fatal_panic_at_boundary() {
  std::fputs("uncaught panic at ffi boundary\n", stderr);
  std::abort();
}

std::string type_qualname(PyObject* o) {
  PyRef name(PyType_GetQualName(Py_TYPE(o)));
  if (!name) {
    PyErr_Clear();
    return Py_TYPE(o)->tp_name;
  }
  return utf8_of(name.get());
}

std::string not_an_instance_text(PyObject* o, std::string_view class_name) {
  if (o == Py_None) return fmt::format("'None' is not an instance of '{}'", class_name);
  return fmt::format("'{}' object is not an instance of '{}'", type_qualname(o), class_name);
}

bool bind_arguments(const std::string& q, std::span<const std::string> names, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames, std::span<PyObject*> out) {
  const std::size_t np = static_cast<std::size_t>(PyVectorcall_NARGS(nargs));
  const std::size_t nk = kwnames != nullptr ? static_cast<std::size_t>(PyTuple_GET_SIZE(kwnames)) : 0;
  std::span<PyObject* const> keys;
  if (nk != 0) keys = std::span<PyObject* const>(&PyTuple_GET_ITEM(kwnames, 0), nk);
  return bind_core(q, names, std::span<PyObject* const>(args, np), keys, std::span<PyObject* const>(args + np, nk), out);
}

bool bind_arguments_tuple(const std::string& q, std::span<const std::string> names, PyObject* args, PyObject* kwargs,
                          std::span<PyObject*> out) {
  std::vector<PyObject*> positional;
  for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(args); ++i) positional.push_back(PyTuple_GET_ITEM(args, i));
  std::vector<PyObject*> keys, values;
  if (kwargs != nullptr) {
    PyObject *key = nullptr, *value = nullptr;
    Py_ssize_t pos = 0;
    while (PyDict_Next(kwargs, &pos, &key, &value)) {
      keys.push_back(key);
      values.push_back(value);
    }
  }
  return bind_core(q, names, positional, keys, values, out);
}

std::optional<std::string> convert_text(PyObject* o, const std::string& param) {
  if (!PyUnicode_Check(o)) {
    set_argument_type_error(param, not_an_instance_text(o, "str"));
    return std::nullopt;
  }
  Py_ssize_t n = 0;
  const char* p = PyUnicode_AsUTF8AndSize(o, &n);
  if (p == nullptr) return std::nullopt;  // no UTF-8 form: the host's own error
  return std::string(p, static_cast<std::size_t>(n));
}

std::optional<std::uint32_t> convert_u32(PyObject* o, const std::string& param) {
  auto v = convert_integer(o, param, 0, std::numeric_limits<std::uint32_t>::max());
  if (!v) return std::nullopt;
  return static_cast<std::uint32_t>(*v);
}

std::optional<std::int32_t> convert_i32(PyObject* o, const std::string& param) {
  auto v = convert_integer(o, param, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  if (!v) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::optional<std::int64_t> convert_i64(PyObject* o, const std::string& param) {
  auto v = convert_integer(o, param, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
  if (!v) return std::nullopt;
  return static_cast<std::int64_t>(*v);
}

std::optional<double> convert_f64(PyObject* o, const std::string& param) {
  if (PyFloat_CheckExact(o)) return PyFloat_AS_DOUBLE(o);
  double v = PyFloat_AsDouble(o);
  if (v == -1.0 && PyErr_Occurred()) {
    name_type_error(param);
    return std::nullopt;
  }
  return v;
}

namespace {
// numpy's boolean scalar, recognised by its type's module and name.
bool is_numpy_bool(PyObject* o) {
  PyTypeObject* t = Py_TYPE(o);
  PyRef module(PyObject_GetAttrString(reinterpret_cast<PyObject*>(t), "__module__"));
  if (!module || !PyUnicode_Check(module.get())) {
    PyErr_Clear();
    return false;
  }
  if (PyUnicode_CompareWithASCIIString(module.get(), "numpy") != 0) return false;
  PyRef name(PyType_GetName(t));
  if (!name) {
    PyErr_Clear();
    return false;
  }
  return PyUnicode_CompareWithASCIIString(name.get(), "bool_") == 0 || PyUnicode_CompareWithASCIIString(name.get(), "bool") == 0;
}
}  // namespace

std::optional<bool> convert_bool(PyObject* o, const std::string& param) {
  if (o == Py_True) return true;
  if (o == Py_False) return false;
  if (is_numpy_bool(o)) {
    auto nb_bool = reinterpret_cast<inquiry>(PyType_GetSlot(Py_TYPE(o), Py_nb_bool));
    if (nb_bool == nullptr) {
      set_argument_type_error(param, fmt::format("object of type '{}' does not define a '__bool__' conversion", type_qualname(o)));
      return std::nullopt;
    }
    int r = nb_bool(o);
    if (r < 0) {
      name_type_error(param);
      return std::nullopt;
    }
    return r != 0;
  }
  set_argument_type_error(param, not_an_instance_text(o, "bool"));
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> convert_bytes(PyObject* o, const std::string& param) {
  if (PyBytes_Check(o)) {
    auto* p = reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(o));
    return std::vector<std::uint8_t>(p, p + PyBytes_GET_SIZE(o));
  }
  if (PyByteArray_Check(o)) {
    auto* p = reinterpret_cast<const std::uint8_t*>(PyByteArray_AS_STRING(o));
    return std::vector<std::uint8_t>(p, p + PyByteArray_GET_SIZE(o));
  }
  if (PyUnicode_Check(o)) {
    set_argument_type_error(param, "Can't extract `str` to `Vec`");
    return std::nullopt;
  }
  if (!PySequence_Check(o)) {
    set_argument_type_error(param, fmt::format("'{}' object cannot be converted to 'Sequence'", type_qualname(o)));
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  // The length is the object's own claim: reserve no more than a modest
  // amount on its word, so a lying __len__ cannot exhaust memory.
  Py_ssize_t hint = PySequence_Size(o);
  if (hint < 0) PyErr_Clear();
  else out.reserve(std::min<std::size_t>(static_cast<std::size_t>(hint), std::size_t{1} << 16));
  PyRef it(PyObject_GetIter(o));
  if (!it) {
    name_type_error(param);
    return std::nullopt;
  }
  while (PyRef item{PyIter_Next(it.get())}) {
    auto v = convert_integer(item.get(), param, 0, 255);
    if (!v) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(*v));
  }
  if (PyErr_Occurred()) {
    name_type_error(param);
    return std::nullopt;
  }
  return out;
}

namespace {
[[noreturn]] void host_object_fault(const char* what) {
  PyRef error = take_error();
  std::string detail;
  if (error) {
    PyRef text(PyObject_Str(error.get()));
    if (text) detail = utf8_of(text.get());
    else PyErr_Clear();
  }
  base::fault(fmt::format("could not create the {} result: {}", what, detail));
}
}  // namespace

PyObject* make_str(std::string_view text) {
  PyObject* s = PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
  if (s == nullptr) host_object_fault("str");
  return s;
}

PyObject* make_bytes(std::span<const std::uint8_t> data) {
  PyObject* b = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(data.data()), static_cast<Py_ssize_t>(data.size()));
  if (b == nullptr) host_object_fault("bytes");
  return b;
}

PyObject* make_bytes_str_tuple(std::span<const std::uint8_t> data, std::string_view text) {
  PyRef b(make_bytes(data));
  PyRef s(make_str(text));
  PyObject* t = PyTuple_New(2);
  if (t == nullptr) host_object_fault("tuple");
  PyTuple_SET_ITEM(t, 0, b.release());
  PyTuple_SET_ITEM(t, 1, s.release());
  return t;
}

namespace {
// Decoded with replacement, so that a message is never cut or lost.
PyRef message_object(std::string_view text) {
  return PyRef(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
}
}  // namespace

PyRef new_exception(PyObject* type, std::string_view text) {
  PyRef message = message_object(text);
  if (!message) return PyRef();
  return PyRef(PyObject_CallOneArg(type, message.get()));
}

void set_error(PyObject* type, std::string_view text) {
  PyRef message = message_object(text);
  if (!message) return;
  PyErr_SetObject(type, message.get());
}
void set_runtime_error(const std::string& text) { set_error(PyExc_RuntimeError, text); }
void set_value_error(const std::string& text) { set_error(PyExc_ValueError, text); }

}  // namespace runtime
