// The method frame: the instance, its borrow, the call to the worker and the
// conversion of replies. A method's engine side is one job function,
//   R job(EngineState&, Params...)   with R a value or std::expected<V, ComputeError>,
// entered on its line in runtime/jobs/<subsystem>.def; the frame derives
// everything else from the catalogue.
#pragma once
#include "runtime/host.h"

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/fault.h"
#include "base/id.h"
#include "runtime/api_error.h"
#include "runtime/arguments.h"
#include "runtime/catalogue.h"
#include "runtime/channel.h"
#include "storage/storage_engine.h"
#include "values/compute_error.h"

namespace runtime {

struct ComputeEngineObject {
  PyObject_HEAD
  JobSender job_sender;
  std::optional<scheduler::RecalcResult> lifecycle_result;
  std::atomic<std::intptr_t> borrow_flag;  // 0 free, -1 exclusive, n shared borrowers
};

// The class, created on first use and kept for the process; null with an error set.
PyTypeObject* compute_engine_type();
// A new instance running `built` on its own worker, holding the first
// recalculation as its lifecycle result; null with the error set.
PyObject* new_compute_engine(PyTypeObject* type, std::expected<storage::BuiltEngine, values::ComputeError> built);
// Null with the TypeError set when `self` is no ComputeEngine.
ComputeEngineObject* downcast_compute_engine(PyObject* self);

// A held borrow, given back on every way out of the call.
class BorrowGuard {
 public:
  // Never waits: a conflict sets "Already borrowed" / "Already mutably borrowed".
  static std::optional<BorrowGuard> take(ComputeEngineObject& engine, Borrow kind);
  BorrowGuard(BorrowGuard&& o) noexcept : flag_(std::exchange(o.flag_, nullptr)), kind_(o.kind_) {}
  BorrowGuard(const BorrowGuard&) = delete;
  ~BorrowGuard();

 private:
  BorrowGuard(std::atomic<std::intptr_t>* flag, Borrow kind) : flag_(flag), kind_(kind) {}
  std::atomic<std::intptr_t>* flag_;
  Borrow kind_;
};

// An argument after host conversion; identity texts are still text here.
using RawArg = std::variant<std::string, std::uint32_t, std::int32_t, std::int64_t, double, bool, std::vector<std::uint8_t>>;

// The reply of a pair method when the job gives it ready-made.
struct BytesAndText {
  std::vector<std::uint8_t> bytes;
  std::string text;
};

// Sends `body` to the worker and waits (keeping the interpreter lock) for its
// one reply; EngineShutdown when the worker has ended before replying.
template <class R, class F>
std::expected<R, ApiError> call_engine(ComputeEngineObject& engine, F&& body) {
  auto [reply_tx, reply_rx] = make_reply_channel<R>();
  EngineJob job = [body = std::forward<F>(body), tx = std::move(reply_tx)](EngineState& state) mutable { tx.send(body(state)); };
  if (auto refused = engine.job_sender.send(std::move(job))) return std::unexpected(ApiError{ApiError::EngineShutdown{}});
  auto reply = reply_rx.recv();
  if (!reply) return std::unexpected(ApiError{ApiError::EngineShutdown{}});
  return std::move(*reply);
}

// Error group: runtime error with the Eval text; fault group: the fault.
PyObject* report_api_error(const MethodInfo& m, const ApiError& error);
// The uniform answer of a method whose engine side is not built yet.
values::ComputeError not_available(std::string_view method);

namespace frame_detail {

template <class T> struct IsExpected : std::false_type {};
template <class T, class E> struct IsExpected<std::expected<T, E>> : std::true_type {};

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

template <ResultKind K, class V>
PyObject* to_python(V&& v) {
  using T = std::remove_cvref_t<V>;
  if constexpr (std::is_same_v<T, std::monostate>) {
    if constexpr (K == ResultKind::Unit) Py_RETURN_NONE;
    else base::fault("dispatch type mismatch: empty reply");
  } else if constexpr (K == ResultKind::Text) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return make_str(std::string_view(v));
    } else {
      // A record, written as JSON text on this thread; the writer is the record's.
      std::string out;
      out.reserve(128);
      if (auto w = write_result_json(out, v); !w) {
        set_runtime_error(w.error());
        return nullptr;
      }
      return make_str(out);
    }
  } else if constexpr (K == ResultKind::Pair) {
    if constexpr (std::is_same_v<T, BytesAndText>) {
      return make_bytes_str_tuple(v.bytes, v.text);
    } else {
      auto parts = pair_parts(std::forward<V>(v));  // expected<BytesAndText, std::string>
      if (!parts) {
        set_runtime_error(parts.error());
        return nullptr;
      }
      return make_bytes_str_tuple(parts->bytes, parts->text);
    }
  } else if constexpr (K == ResultKind::Bytes) {
    return make_bytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(v.data()), v.size()));
  } else if constexpr (K == ResultKind::Bool) {
    static_assert(std::is_same_v<T, bool>);
    return PyBool_FromLong(v ? 1 : 0);
  } else if constexpr (K == ResultKind::Int) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    if constexpr (std::is_signed_v<T>) return PyLong_FromLongLong(static_cast<long long>(v));
    else return PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(v));
  } else if constexpr (K == ResultKind::Float) {
    static_assert(std::is_floating_point_v<T>);
    return PyFloat_FromDouble(static_cast<double>(v));
  } else if constexpr (K == ResultKind::Unit) {
    Py_RETURN_NONE;
  } else if constexpr (K == ResultKind::OptText) {
    static_assert(IsOptional<T>::value);
    if (!v) Py_RETURN_NONE;
    return make_str(*v);
  } else {
    static_assert(K != ResultKind::Engine, "the static constructor sends no job");
    return nullptr;
  }
}

template <ResultKind K, class R>
PyObject* finish(const MethodInfo& m, std::expected<R, ApiError>&& outcome) {
  if (!outcome) return report_api_error(m, outcome.error());
  if constexpr (IsExpected<R>::value) {
    if (!*outcome) {
      set_runtime_error(outcome->error().text());
      return nullptr;
    }
    return to_python<K>(std::move(**outcome));
  } else {
    return to_python<K>(std::move(*outcome));
  }
}

// Step 5 for one parameter of a built job: from its raw form to the job's type.
template <ParamType T, class P>
bool decode_one(RawArg& raw, std::optional<P>& out) {
  if constexpr (T == ParamType::Id) {
    auto id = parse_id_argument(std::get<std::string>(raw));
    if (!id) {
      set_value_error(id.error());
      return false;
    }
    if constexpr (std::is_same_v<P, base::Id128>) out.emplace(*id);
    else out.emplace(P(*id));
  } else if constexpr (T == ParamType::Text) {
    if constexpr (std::is_same_v<P, std::string>) {
      out.emplace(std::move(std::get<std::string>(raw)));
    } else {
      auto record = decode_record_argument<P>(std::get<std::string>(raw));
      if (!record) {
        set_value_error(record.error());
        return false;
      }
      out.emplace(std::move(*record));
    }
  } else {
    using Raw = std::conditional_t<T == ParamType::U32, std::uint32_t,
                std::conditional_t<T == ParamType::I32, std::int32_t,
                std::conditional_t<T == ParamType::I64, std::int64_t,
                std::conditional_t<T == ParamType::F64, double,
                std::conditional_t<T == ParamType::Bool, bool, std::vector<std::uint8_t>>>>>>;
    static_assert(std::is_same_v<P, Raw>, "a job takes this parameter in its catalogue type");
    out.emplace(std::move(std::get<Raw>(raw)));
  }
  return true;
}

template <class F> struct JobTraits;
template <class R, class... P>
struct JobTraits<R (*)(EngineState&, P...)> {
  using Params = std::tuple<std::decay_t<P>...>;
  using Reply = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
  static constexpr bool returns_void = std::is_void_v<R>;
};

template <auto Job, class JT>
typename JT::Reply invoke_job(EngineState& state, typename JT::Params& args) {
  if constexpr (JT::returns_void) {
    std::apply([&](auto&... a) { Job(state, std::move(a)...); }, args);
    return std::monostate{};
  } else {
    return std::apply([&](auto&... a) -> typename JT::Reply { return Job(state, std::move(a)...); }, args);
  }
}

}  // namespace frame_detail

// A method may refuse its decoded arguments on the calling thread before any
// job is sent: specialise this (in namespace runtime, before the subsystem's
// entry table) with a `check` over the job's parameters giving the ValueError text.
template <Method M>
struct ArgumentCheck {
  template <class... P>
  static std::optional<std::string> check(const P&...) { return std::nullopt; }
};

// Steps 5 to 7 for a method whose job is built.
template <Method M, auto Job>
PyObject* dispatch_job(ComputeEngineObject& engine, const MethodInfo& m, std::vector<RawArg>& raw) {
  using JT = frame_detail::JobTraits<decltype(Job)>;
  using Params = typename JT::Params;
  constexpr auto& types = method_param_types<M>;
  static_assert(std::tuple_size_v<Params> == types.size(), "a job takes the catalogue's parameters");
  return [&]<std::size_t... I>(std::index_sequence<I...>) -> PyObject* {
    std::tuple<std::optional<std::tuple_element_t<I, Params>>...> decoded;
    if (!(frame_detail::decode_one<types[I]>(raw[I], std::get<I>(decoded)) && ...)) return nullptr;
    if (auto refused = ArgumentCheck<M>::check(*std::get<I>(decoded)...)) {
      set_value_error(*refused);
      return nullptr;
    }
    auto outcome = call_engine<typename JT::Reply>(
        engine, [args = Params(std::move(*std::get<I>(decoded))...)](EngineState& state) mutable {
          return frame_detail::invoke_job<Job, JT>(state, args);
        });
    return frame_detail::finish<MethodTraits<M>::result>(m, std::move(outcome));
  }(std::make_index_sequence<types.size()>{});
}

// The methods' entry functions, by catalogue position.
PyCFunction method_entry(std::size_t index);

using Dispatch = PyObject* (*)(ComputeEngineObject&, const MethodInfo&, std::vector<RawArg>&);
// A fast call of method `m` whose steps 5 to 7 are `dispatch` (for tests of the typed path).
PyObject* call_method_with(Method m, PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                           Dispatch dispatch);

}  // namespace runtime
