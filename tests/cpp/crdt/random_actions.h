// Seeded random edit scripts over roots "m" (map), "a" (array) and "t" (text).
#pragma once
#include <cstdlib>
#include <random>

#include "actions.h"

namespace crdt_test {

inline const std::string kRoots = R"({"a":"array","m":"map","t":"text"})";
inline const std::vector<std::string> kRootNames{"a", "m", "t"};

// The seed from ZUV_SEED when set (to replay a failure), else a fresh one.
inline std::uint64_t test_seed() {
  if (const char* s = std::getenv("ZUV_SEED")) return std::strtoull(s, nullptr, 10);
  return std::random_device{}();
}

class ActionGen {
 public:
  explicit ActionGen(std::uint64_t seed) : rng_(seed) {}

  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  Any value() {
    switch (pick(9)) {
      case 0: return Any(static_cast<double>(static_cast<int>(pick(2000)) - 1000));
      case 1: return Any(static_cast<double>(pick(1000)) / 7.0);
      case 2: return Any(std::string(1 + pick(3), static_cast<char>('a' + pick(26))));
      case 3: return Any(pick(2) == 0);
      case 4: return Any(nullptr);
      case 5: return Any(crdt::AnyObject{{"k", Any(static_cast<double>(pick(10)))}, {"b", Any("x")}});
      case 6: return Any(crdt::AnyList{Any(1), Any("y")});
      case 7: return Any("é😀");
      default: return Any(crdt::Undefined{});
    }
  }

  Input input() {
    if (pick(6) == 0) return Input(crdt::PrelimMap{{{"v", value()}, {"f", value()}}});
    if (pick(12) == 0) {
      crdt::PrelimArray arr{{value(), value()}};
      for (Input& in : arr.values) list_safe(in);
      return Input(std::move(arr));
    }
    return Input(value());
  }

  // The peer cannot put a bare undefined into a list.
  static void list_safe(Input& in) {
    if (auto* v = std::get_if<Any>(&in.value); v && v->is<crdt::Undefined>()) *v = Any(nullptr);
  }

  std::string key() { return std::string(1, static_cast<char>('a' + pick(6))); }

  // One random action that is valid on doc's current contents.
  Action next(crdt::Doc& doc) {
    Action a;
    const std::size_t kind = pick(10);
    if (kind < 4) {
      a.root_kind = "map";
      a.root = "m";
      auto m = doc.map("m");
      std::vector<std::string> nested;
      for (const auto& k : m.keys()) {
        crdt::Out o = m.get(k);
        if (auto* t = std::get_if<crdt::TypeRef>(&o); t && t->kind() == crdt::TypeKind::Map) nested.push_back(k);
      }
      std::sort(nested.begin(), nested.end());
      if (!nested.empty() && pick(2) == 0) a.path.push_back(nested[pick(nested.size())]);
      a.key = key();
      a.op = pick(5) == 0 ? "map.delete" : "map.set";
      if (a.op == "map.set") a.values.push_back(a.path.empty() ? input() : Input(value()));
    } else if (kind < 8) {
      a.root_kind = "array";
      a.root = "a";
      const std::size_t n = doc.array("a").size();
      const std::size_t op = pick(4);
      if (op == 0 && n > 0) {
        a.op = "array.delete";
        a.index = pick(n);
        a.count = 1 + pick(std::min<std::size_t>(3, n - a.index));
      } else if (op == 1) {
        a.op = "array.push";
        a.values.push_back(input());
      } else {
        a.op = "array.insert";
        a.index = pick(n + 1);
        for (std::size_t k = 1 + pick(3); k > 0; --k) a.values.push_back(pick(4) == 0 ? input() : Input(value()));
      }
      for (Input& in : a.values) list_safe(in);
    } else {
      a.root_kind = "text";
      a.root = "t";
      const std::size_t n = doc.text("t").size();
      if (n > 0 && pick(3) == 0) {
        a.op = "text.delete";
        a.index = pick(n);
        a.count = 1 + pick(std::min<std::size_t>(4, n - a.index));
      } else {
        a.op = "text.insert";
        a.index = pick(n + 1);
        static const char* words[] = {"ab", "x", "hello", "é", "😀", "zz"};
        a.text = words[pick(6)];
      }
    }
    return a;
  }

  std::vector<Action> script(crdt::Doc& doc, std::size_t n) {
    // Each action is generated against the document after the previous ones,
    // so a scratch copy of the document runs them as they are made.
    crdt::Doc scratch(doc.client_id());
    (void)scratch.apply_update(doc.encode_full_state());
    std::vector<Action> out;
    for (std::size_t i = 0; i < n; ++i) {
      out.push_back(next(scratch));
      auto txn = scratch.transact();
      run_action(scratch, *txn, out.back());
    }
    return out;
  }

 private:
  std::mt19937_64 rng_;
};

}  // namespace crdt_test
