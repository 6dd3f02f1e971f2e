// The method catalogue of ComputeEngine, derived from catalogue.def: the
// method enum, per-method compile-time traits and the runtime table that the
// frame, the method tables and the doc texts read.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

enum class Borrow : std::uint8_t { Exclusive, Shared, None };
// How a call reports a worker that has ended.
enum class DeadWorkerGroup : std::uint8_t { Error, Fault, NoJob };
enum class ResultKind : std::uint8_t { Text, Pair, Bytes, Bool, Int, Float, Unit, OptText, Engine };
enum class ParamType : std::uint8_t { Text, Id, U32, I32, I64, F64, Bool, Bytes };
enum class Shape : std::uint8_t { FastCall, NoArgs, Static };

// Marker types naming the parameter types in the catalogue rows.
namespace marker {
struct Text {};
struct Id {};
struct U32 {};
struct I32 {};
struct I64 {};
struct F64 {};
struct Bool {};
struct Bytes {};

template <class T> constexpr ParamType param_type_of();
template <> constexpr ParamType param_type_of<Text>() { return ParamType::Text; }
template <> constexpr ParamType param_type_of<Id>() { return ParamType::Id; }
template <> constexpr ParamType param_type_of<U32>() { return ParamType::U32; }
template <> constexpr ParamType param_type_of<I32>() { return ParamType::I32; }
template <> constexpr ParamType param_type_of<I64>() { return ParamType::I64; }
template <> constexpr ParamType param_type_of<F64>() { return ParamType::F64; }
template <> constexpr ParamType param_type_of<Bool>() { return ParamType::Bool; }
template <> constexpr ParamType param_type_of<Bytes>() { return ParamType::Bytes; }
}  // namespace marker

enum class Method : std::uint16_t {
#define ZUV_METHOD(block, name, borrow, group, result, params) name,
#include "runtime/catalogue.def"
#undef ZUV_METHOD
};

inline constexpr std::size_t kMethodCount = 0
#define ZUV_METHOD(block, name, borrow, group, result, params) +1
#include "runtime/catalogue.def"
#undef ZUV_METHOD
    ;

namespace catalogue_detail {
constexpr Borrow borrow_X = Borrow::Exclusive;
constexpr Borrow borrow_S = Borrow::Shared;
constexpr Borrow borrow_N = Borrow::None;
constexpr DeadWorkerGroup group_E = DeadWorkerGroup::Error;
constexpr DeadWorkerGroup group_F = DeadWorkerGroup::Fault;
constexpr DeadWorkerGroup group_N = DeadWorkerGroup::NoJob;

template <class Sig> struct SignatureParams;
template <class... P> struct SignatureParams<void(P...)> {
  static constexpr std::array<ParamType, sizeof...(P)> types{marker::param_type_of<P>()...};
};
}  // namespace catalogue_detail

// Declarations whose types spell each row's parameters in marker types.
namespace marker {
#define ZUV_METHOD(block, name, borrow, group, result, params) void signature_##name params;
#include "runtime/catalogue.def"
#undef ZUV_METHOD
}  // namespace marker

// Compile-time facts of one method; Signature is `void(markers...)`.
template <Method M> struct MethodTraits;

#define ZUV_METHOD(block_no, method_name, borrow_kind, group_kind, result_kind, params) \
  template <> struct MethodTraits<Method::method_name> {                                \
    static constexpr std::string_view name = #method_name;                               \
    static constexpr int block = block_no;                                               \
    static constexpr Borrow borrow = catalogue_detail::borrow_##borrow_kind;             \
    static constexpr DeadWorkerGroup group = catalogue_detail::group_##group_kind;       \
    static constexpr ResultKind result = ResultKind::result_kind;                        \
    using Signature = decltype(marker::signature_##method_name);                         \
    static constexpr std::string_view param_list = #params;                              \
  };
#include "runtime/catalogue.def"
#undef ZUV_METHOD

template <Method M>
inline constexpr auto method_param_types = catalogue_detail::SignatureParams<typename MethodTraits<M>::Signature>::types;

// One method as the frame and the type see it.
struct MethodInfo {
  Method method;
  std::string_view name;
  int block;
  Borrow borrow;
  DeadWorkerGroup group;
  ResultKind result;
  Shape shape;
  std::span<const ParamType> param_types;
  std::vector<std::string> param_names;
  std::string qualified;  // "ComputeEngine.<name>()", the prefix of binding errors
  std::string doc;        // "<name>($self, a, b)\n--\n\n"
};

// The whole catalogue in block order, built once per process.
const std::vector<MethodInfo>& catalogue();
inline const MethodInfo& method_info(Method m) { return catalogue()[static_cast<std::size_t>(m)]; }

}  // namespace runtime
