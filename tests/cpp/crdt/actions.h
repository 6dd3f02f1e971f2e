// Edit scripts that run the same way on our documents and on the Node peer.
#pragma once
#include <fmt/format.h>

#include <bit>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "crdt/doc.h"
#include "helpers.h"

namespace crdt_test {

using crdt::Any;
using crdt::Input;

struct Step {
  std::variant<std::string, std::size_t> at;
};

struct Action {
  std::string op;  // map.set map.delete array.insert array.push array.delete text.insert text.delete
  std::string root_kind;  // map, array, text
  std::string root;
  std::vector<std::variant<std::string, std::size_t>> path;  // nested steps below the root
  std::string key;
  std::size_t index = 0;
  std::size_t count = 0;
  std::vector<Input> values;  // map.set uses values[0]
  std::string text;
};

inline void json_str(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c < 0x20) {
      out += fmt::format("\\u{:04x}", c);
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
}

inline void value_json(std::string& out, const Any& v) {
  if (v.is<crdt::Undefined>()) {
    out += R"({"$undef":1})";
  } else if (v.is<crdt::Null>()) {
    out += "null";
  } else if (v.is<bool>()) {
    out += v.as<bool>() ? "true" : "false";
  } else if (v.is<double>()) {
    const double x = v.as<double>();
    out += fmt::format(R"({{"$f":"{:016x}"}})", std::bit_cast<std::uint64_t>(x));
  } else if (v.is<crdt::BigInt>()) {
    out += fmt::format(R"({{"$big":"{}"}})", v.as<crdt::BigInt>().value);
  } else if (v.is<std::string>()) {
    json_str(out, v.as<std::string>());
  } else if (v.is<crdt::Bytes>()) {
    out += R"({"$bytes":")";
    for (auto b : v.as<crdt::Bytes>()) out += fmt::format("{:02x}", b);
    out += "\"}";
  } else if (v.is<crdt::AnyList>()) {
    out += R"({"$list":[)";
    for (std::size_t i = 0; i < v.as<crdt::AnyList>().size(); ++i) {
      if (i) out += ',';
      value_json(out, v.as<crdt::AnyList>()[i]);
    }
    out += "]}";
  } else {
    out += R"({"$obj":[)";
    bool first = true;
    for (const auto& [k, x] : v.as<crdt::AnyObject>()) {
      if (!first) out += ',';
      first = false;
      out += '[';
      json_str(out, k);
      out += ',';
      value_json(out, x);
      out += ']';
    }
    out += "]}";
  }
}

inline void input_json(std::string& out, const Input& in) {
  if (auto* a = std::get_if<Any>(&in.value)) {
    value_json(out, *a);
  } else if (auto* m = std::get_if<crdt::PrelimMap>(&in.value)) {
    out += R"({"$map":[)";
    for (std::size_t i = 0; i < m->entries.size(); ++i) {
      if (i) out += ',';
      out += '[';
      json_str(out, m->entries[i].first);
      out += ',';
      input_json(out, m->entries[i].second);
      out += ']';
    }
    out += "]}";
  } else if (auto* l = std::get_if<crdt::PrelimArray>(&in.value)) {
    out += R"({"$array":[)";
    for (std::size_t i = 0; i < l->values.size(); ++i) {
      if (i) out += ',';
      input_json(out, l->values[i]);
    }
    out += "]}";
  } else {
    out += R"({"$text":)";
    json_str(out, std::get<crdt::PrelimText>(in.value).text);
    out += '}';
  }
}

inline std::string action_json(const Action& a) {
  std::string out = "{\"op\":";
  json_str(out, a.op);
  out += ",\"path\":[";
  json_str(out, a.root_kind);
  out += ',';
  json_str(out, a.root);
  for (const auto& s : a.path) {
    out += ',';
    if (auto* k = std::get_if<std::string>(&s)) {
      json_str(out, *k);
    } else {
      out += std::to_string(std::get<std::size_t>(s));
    }
  }
  out += "],\"key\":";
  json_str(out, a.key);
  out += fmt::format(",\"index\":{},\"count\":{},\"text\":", a.index, a.count);
  json_str(out, a.text);
  out += ",\"values\":[";
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    if (i) out += ',';
    input_json(out, a.values[i]);
  }
  out += "]";
  if (!a.values.empty()) {
    out += ",\"value\":";
    input_json(out, a.values[0]);
  }
  return out + "}";
}

inline crdt::TypeRef resolve(crdt::Doc& doc, const Action& a) {
  crdt::TypeRef t = a.root_kind == "map"     ? crdt::TypeRef(doc.map(a.root))
                    : a.root_kind == "array" ? crdt::TypeRef(doc.array(a.root))
                                             : crdt::TypeRef(doc.text(a.root));
  for (const auto& s : a.path) {
    crdt::Out o = std::holds_alternative<std::string>(s) ? crdt::MapRef(t).get(std::get<std::string>(s))
                                                         : crdt::ArrayRef(t).get(std::get<std::size_t>(s));
    t = std::get<crdt::TypeRef>(o);
  }
  return t;
}

// Runs one action on our document; false when the API refused it.
inline bool run_action(crdt::Doc& doc, crdt::Txn& txn, const Action& a) {
  crdt::TypeRef t = resolve(doc, a);
  if (a.op == "map.set") {
    crdt::MapRef(t).set(txn, a.key, a.values[0]);
  } else if (a.op == "map.delete") {
    crdt::MapRef(t).remove(txn, a.key);
  } else if (a.op == "array.insert") {
    return crdt::ArrayRef(t).insert(txn, a.index, a.values).has_value();
  } else if (a.op == "array.push") {
    crdt::ArrayRef(t).push_back(txn, a.values);
  } else if (a.op == "array.delete") {
    return crdt::ArrayRef(t).remove(txn, a.index, a.count).has_value();
  } else if (a.op == "text.insert") {
    return crdt::TextRef(t).insert(txn, a.index, a.text).has_value();
  } else if (a.op == "text.delete") {
    return crdt::TextRef(t).remove(txn, a.index, a.count).has_value();
  }
  return true;
}

// Runs a script in one transaction and returns the transaction's update.
inline std::string run_script(crdt::Doc& doc, const std::vector<Action>& script, crdt::Origin origin = {}) {
  std::string update;
  auto sub = doc.on_update([&update](const std::string& u, const crdt::Origin&) { update = u; });
  {
    auto txn = doc.transact(origin);
    for (const Action& a : script) run_action(doc, *txn, a);
  }
  return update;
}

}  // namespace crdt_test
