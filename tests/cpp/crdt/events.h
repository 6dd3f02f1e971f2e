// Deep events written in the Node peer's canonical form, for comparison.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "actions.h"

namespace crdt_test {

inline std::string origin_text(const crdt::Origin& o) {
  if (o.is_undo_manager()) return "\"undo-manager\"";
  if (!o.present()) return "null";
  std::string out;
  json_str(out, o.tag());
  return out;
}

inline std::string event_text(const crdt::Origin& origin, const crdt::Event& e) {
  std::string out = "{\"origin\":" + origin_text(origin) + ",\"path\":[";
  for (std::size_t i = 0; i < e.path.size(); ++i) {
    if (i) out += ',';
    if (const auto* k = std::get_if<std::string>(&e.path[i])) {
      json_str(out, *k);
    } else {
      out += std::to_string(std::get<std::size_t>(e.path[i]));
    }
  }
  out += "],\"keys\":{";
  auto keys = e.keys;
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) out += ',';
    json_str(out, keys[i].first);
    const crdt::KeyChange& c = keys[i].second;
    out += c.change == crdt::Change::Inserted  ? ":{\"action\":\"add\""
           : c.change == crdt::Change::Updated ? ":{\"action\":\"update\""
                                               : ":{\"action\":\"delete\"";
    if (c.change != crdt::Change::Inserted) out += ",\"old\":" + crdt::to_canonical_json(c.old_value);
    out += '}';
  }
  out += "},\"delta\":[";
  for (std::size_t i = 0; i < e.delta.size(); ++i) {
    if (i) out += ',';
    const crdt::DeltaOp& d = e.delta[i];
    if (d.op == crdt::DeltaOp::Op::Insert) {
      out += "{\"insert\":";
      if (d.values.empty() && !d.text.empty()) {
        json_str(out, d.text);
      } else {
        out += '[';
        for (std::size_t k = 0; k < d.values.size(); ++k) out += (k ? "," : "") + crdt::to_canonical_json(d.values[k]);
        out += ']';
      }
      out += '}';
    } else {
      out += (d.op == crdt::DeltaOp::Op::Retain ? "{\"retain\":" : "{\"delete\":") + std::to_string(d.len) + "}";
    }
  }
  return out + "]}";
}

// Collects one sorted list of event texts per transaction, as the peer does.
struct EventLog {
  std::vector<std::vector<std::string>> txns;
  crdt::DeepObserver observer() {
    return [this](const crdt::Origin& origin, const std::vector<crdt::Event>& events) {
      std::vector<std::string> texts;
      for (const auto& e : events) texts.push_back(event_text(origin, e));
      std::sort(texts.begin(), texts.end());
      txns.push_back(std::move(texts));
    };
  }
  // The JSON text JSON.stringify gives for the same lists; forgets them.
  std::string take() {
    std::string out = "[";
    for (std::size_t t = 0; t < txns.size(); ++t) {
      out += t ? ",[" : "[";
      for (std::size_t i = 0; i < txns[t].size(); ++i) {
        if (i) out += ',';
        json_str(out, txns[t][i]);
      }
      out += ']';
    }
    txns.clear();
    return out + "]";
  }
};

}  // namespace crdt_test
