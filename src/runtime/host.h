// Host-side helpers of the method frame: owned references, the guard that
// turns faults into the panic exception, argument binding and converters.
#pragma once
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/catalogue.h"

namespace runtime {

// An owned (strong) reference.
class PyRef {
 public:
  PyRef() = default;
  explicit PyRef(PyObject* o) : o_(o) {}
  PyRef(PyRef&& r) noexcept : o_(r.o_) { r.o_ = nullptr; }
  PyRef& operator=(PyRef&& r) noexcept {
    if (this != &r) {
      Py_XDECREF(o_);
      o_ = r.o_;
      r.o_ = nullptr;
    }
    return *this;
  }
  PyRef(const PyRef&) = delete;
  ~PyRef() { Py_XDECREF(o_); }
  PyObject* get() const { return o_; }
  PyObject* release() {
    PyObject* o = o_;
    o_ = nullptr;
    return o;
  }
  explicit operator bool() const { return o_ != nullptr; }

 private:
  PyObject* o_ = nullptr;
};

// The current error as an exception object, leaving none set.
PyRef take_error();

// The panic exception class (derived from BaseException), created once.
PyObject* panic_exception_type();
// Raises the panic exception with `message` and reports it on stderr.
void raise_panic(const char* message);
[[noreturn]] void fatal_out_of_memory();
[[noreturn]] void fatal_panic_at_boundary();

// The body of every entry function: a fault thrown by `body` becomes the panic
// exception; out of memory ends the process.
template <class F>
PyObject* call_guarded(F&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    fatal_out_of_memory();
  } catch (const std::exception& e) {
    try {
      raise_panic(e.what());
    } catch (...) {
      fatal_panic_at_boundary();
    }
  } catch (...) {
    try {
      raise_panic("unknown fault");
    } catch (...) {
      fatal_panic_at_boundary();
    }
  }
  return nullptr;
}

// Qualified name of an object's type, as used in the host's messages.
std::string type_qualname(PyObject* o);
// "'<type>' object is not an instance of '<class>'" ("'None' is not ..." for None).
std::string not_an_instance_text(PyObject* o, std::string_view class_name);

// Fills `out` (one borrowed reference per parameter) from a fast call; false
// with a TypeError set on a binding failure.
bool bind_arguments(const std::string& qualified, std::span<const std::string> names, PyObject* const* args,
                    Py_ssize_t nargs, PyObject* kwnames, std::span<PyObject*> out);
// The same for a tuple and keyword dictionary (the constructor).
bool bind_arguments_tuple(const std::string& qualified, std::span<const std::string> names, PyObject* args,
                          PyObject* kwargs, std::span<PyObject*> out);

// Converters: none with the host error set. Type errors name the parameter.
std::optional<std::string> convert_text(PyObject* o, const std::string& param);
std::optional<std::uint32_t> convert_u32(PyObject* o, const std::string& param);
std::optional<std::int32_t> convert_i32(PyObject* o, const std::string& param);
std::optional<std::int64_t> convert_i64(PyObject* o, const std::string& param);
std::optional<double> convert_f64(PyObject* o, const std::string& param);
std::optional<bool> convert_bool(PyObject* o, const std::string& param);
std::optional<std::vector<std::uint8_t>> convert_bytes(PyObject* o, const std::string& param);

// Result objects; the host failing to build one is a fault.
PyObject* make_str(std::string_view text);
PyObject* make_bytes(std::span<const std::uint8_t> data);
PyObject* make_bytes_str_tuple(std::span<const std::uint8_t> data, std::string_view text);

PyRef new_exception(PyObject* type, std::string_view text);
void set_error(PyObject* type, std::string_view text);
void set_runtime_error(const std::string& text);
void set_value_error(const std::string& text);

}  // namespace runtime
