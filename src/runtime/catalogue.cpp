#include "runtime/catalogue.h"

#include "base/fault.h"

namespace runtime {
namespace {

// "(Id sheet_id, U32 row)" -> {"sheet_id", "row"}: the last word of each entry.
std::vector<std::string> names_of(std::string_view list) {
  std::vector<std::string> names;
  ZUV_ASSERT(list.size() >= 2 && list.front() == '(' && list.back() == ')', "catalogue: bad parameter list");
  list = list.substr(1, list.size() - 2);
  while (!list.empty()) {
    auto comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    auto space = item.rfind(' ');
    ZUV_ASSERT(space != std::string_view::npos, "catalogue: parameter without a type");
    names.emplace_back(item.substr(space + 1));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return names;
}

template <Method M>
MethodInfo info_of() {
  using T = MethodTraits<M>;
  MethodInfo info{M, T::name, T::block, T::borrow, T::group, T::result, Shape::FastCall, method_param_types<M>, names_of(T::param_list), {}, {}};
  ZUV_ASSERT(info.param_names.size() == info.param_types.size(), "catalogue: names and types differ");
  if (info.borrow == Borrow::None) info.shape = Shape::Static;
  else if (info.param_types.empty()) info.shape = Shape::NoArgs;
  info.qualified = "ComputeEngine." + std::string(info.name) + "()";
  info.doc = std::string(info.name) + "(";
  bool first = true;
  if (info.shape != Shape::Static) {
    info.doc += "$self";
    first = false;
  }
  for (const auto& n : info.param_names) {
    if (!first) info.doc += ", ";
    info.doc += n;
    first = false;
  }
  info.doc += ")\n--\n\n";
  return info;
}

std::vector<MethodInfo> build() {
  std::vector<MethodInfo> all;
  all.reserve(kMethodCount);
#define ZUV_METHOD(block, name, borrow, group, result, params) all.push_back(info_of<Method::name>());
#include "runtime/catalogue.def"
#undef ZUV_METHOD
  return all;
}

}  // namespace

const std::vector<MethodInfo>& catalogue() {
  static const std::vector<MethodInfo> table = build();
  return table;
}

}  // namespace runtime
