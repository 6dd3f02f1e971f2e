#include "eval/subexpr_cache.h"

#include <bit>
#include <cstring>
#include <unordered_map>

#include "base/ascii.h"
#include "eval/internal/tree_walk.h"
#include "eval/lambda.h"
#include "base/hash.h"
#include "functions/function_caches.h"
#include "functions/registry.h"

namespace eval {

namespace n = formula::node;
using internal::for_each_child;
using internal::upper_ascii;
using formula::ASTNode;

bool is_volatile_function(std::string_view name) {
  static constexpr std::string_view kAlways[] = {"NOW", "TODAY", "OFFSET", "INDIRECT", "RAND", "RANDBETWEEN",
                                                 "RANDARRAY"};
  for (std::string_view v : kAlways)
    if (name == v) return true;
  const functions::FunctionEntry* entry = functions::FunctionRegistry::instance().get(name);
  return entry && entry->is_volatile();
}

namespace {

bool reads_current_row(const formula::StructuredRef& ref) {
  if (ref.table_name.empty()) return true;
  for (const auto& s : ref.specifiers) {
    if (std::holds_alternative<formula::spec::ThisRow>(s)) return true;
    const auto* sp = std::get_if<formula::spec::Special>(&s);
    if (sp && sp->item == formula::SpecialItem::ThisRow) return true;
  }
  return false;
}

struct CacheableWalk {
  const ScopeStack& scopes;
  std::vector<std::string> bound;

  bool bound_reference(const formula::CellRefTarget& t) const {
    const std::string text = reference_text(t);
    if (!scopes.empty() && scopes.lookup_reference(text)) return true;
    for (const auto& b : bound)
      if (base::ascii_iequals(b, text)) return true;
    return false;
  }

  bool walk(const ASTNode& node) {
    return std::visit(
        [&](const auto& alt) -> bool {
          using T = std::decay_t<decltype(alt)>;
          if constexpr (std::is_same_v<T, n::Identifier> || std::is_same_v<T, n::UnresolvedSheetRef>) {
            return false;
          } else if constexpr (std::is_same_v<T, n::Function>) {
            const std::string name = upper_ascii(alt.name.view());
            if (is_volatile_function(name) || name == "SINGLE") return false;
            if ((name == "ROW" || name == "COLUMN") && alt.args.empty()) return false;
            for (const auto& a : alt.args)
              if (!walk(*a)) return false;
            return true;
          } else if constexpr (std::is_same_v<T, n::CellReference>) {
            return !bound_reference(alt.ref.reference);
          } else if constexpr (std::is_same_v<T, n::StructuredRef>) {
            return !reads_current_row(alt.ref);
          } else if constexpr (std::is_same_v<T, n::SheetRef> || std::is_same_v<T, n::Paren>) {
            return walk(*alt.inner);
          } else if constexpr (std::is_same_v<T, n::BinaryOp>) {
            return walk(*alt.left) && walk(*alt.right);
          } else if constexpr (std::is_same_v<T, n::RangeOp>) {
            return walk(*alt.start) && walk(*alt.end);
          } else if constexpr (std::is_same_v<T, n::UnaryOp>) {
            return walk(*alt.operand);
          } else if constexpr (std::is_same_v<T, n::Array>) {
            for (const auto& row : alt.rows)
              for (const auto& e : row)
                if (!walk(*e)) return false;
            return true;
          } else if constexpr (std::is_same_v<T, n::CallExpression>) {
            if (!walk(*alt.callee)) return false;
            for (const auto& a : alt.args)
              if (!walk(*a)) return false;
            return true;
          } else if constexpr (std::is_same_v<T, n::Union>) {
            for (const auto& a : alt.ranges)
              if (!walk(*a)) return false;
            return true;
          } else {
            return true;
          }
        },
        node.v);
  }
};

void hash_text(base::FxHasher& h, std::string_view s) {
  h.add(s.size());
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h.add(w);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, s.data() + i, s.size() - i);
  h.add(tail);
}

void hash_target(base::FxHasher& h, const formula::CellRefTarget& t) {
  h.add(t.index());
  if (const auto* r = std::get_if<formula::ResolvedTarget>(&t)) {
    h.add(r->id.v.lo);
    h.add(r->id.v.hi);
    return;
  }
  const auto& p = std::get<formula::PositionalTarget>(t);
  h.add(p.sheet ? p.sheet->v.lo ^ (p.sheet->v.hi << 1) : 0);
  h.add((std::uint64_t{p.row} << 32) | p.col);
}

void hash_node(base::FxHasher& h, const ASTNode& node) {
  h.add(static_cast<std::uint64_t>(node.kind()));
  std::visit(
      [&](const auto& alt) {
        using T = std::decay_t<decltype(alt)>;
        if constexpr (std::is_same_v<T, n::Number>) {
          h.add(std::bit_cast<std::uint64_t>(alt.value));
        } else if constexpr (std::is_same_v<T, n::Text> || std::is_same_v<T, n::Identifier>) {
          if constexpr (std::is_same_v<T, n::Text>) hash_text(h, alt.value);
          else hash_text(h, alt.name);
        } else if constexpr (std::is_same_v<T, n::Boolean>) {
          h.add(alt.value ? 1 : 0);
        } else if constexpr (std::is_same_v<T, n::Error>) {
          h.add(static_cast<std::uint64_t>(alt.kind));
        } else if constexpr (std::is_same_v<T, n::CellReference>) {
          hash_target(h, alt.ref.reference);
        } else if constexpr (std::is_same_v<T, n::Range>) {
          hash_target(h, alt.range.start);
          hash_target(h, alt.range.end);
          h.add(static_cast<std::uint64_t>(alt.range.range_type));
        } else if constexpr (std::is_same_v<T, n::SheetRef>) {
          h.add(alt.sheet.v.lo);
          h.add(alt.sheet.v.hi);
        } else if constexpr (std::is_same_v<T, n::UnresolvedSheetRef>) {
          hash_text(h, alt.sheet_name);
        } else if constexpr (std::is_same_v<T, n::StructuredRef>) {
          hash_text(h, alt.ref.table_name);
          h.add(alt.ref.specifiers.size());
        } else if constexpr (std::is_same_v<T, n::BinaryOp> || std::is_same_v<T, n::UnaryOp>) {
          h.add(static_cast<std::uint64_t>(alt.op));
        } else if constexpr (std::is_same_v<T, n::Function>) {
          hash_text(h, alt.name.view());
          h.add(alt.args.size());
        } else if constexpr (std::is_same_v<T, n::Array>) {
          h.add(alt.rows.size());
          h.add(alt.rows.empty() ? 0 : alt.rows[0].size());
        } else if constexpr (std::is_same_v<T, n::CallExpression> || std::is_same_v<T, n::Union>) {
          if constexpr (std::is_same_v<T, n::CallExpression>) h.add(alt.args.size());
          else h.add(alt.ranges.size());
        }
      },
      node.v);
  for_each_child(node, [&](const ASTNode& c) { hash_node(h, c); });
}

struct Entry {
  formula::NodePtr node;
  base::SheetId sheet;
  CellValue value;
};

struct ThreadCache {
  functions::CacheRunToken token;
  std::unordered_map<std::uint64_t, Entry> map;
  SubexprCacheStats stats;

  // Entries of another run (or engine) are never read.
  void sync() {
    const functions::CacheRunToken now = functions::current_cache_run();
    if (now == token) return;
    map.clear();
    stats = {};
    token = now;
  }
};

ThreadCache& cache() {
  thread_local ThreadCache c;
  c.sync();
  return c;
}

}  // namespace

bool is_cacheable_call(const ASTNode& call, const ScopeStack& scopes) {
  if (!call.is<n::Function>()) return false;
  CacheableWalk walk{scopes, {}};
  collect_bound_names(call, walk.bound);
  return walk.walk(call);
}

std::uint64_t subexpr_key(const ASTNode& node, base::SheetId sheet) {
  base::FxHasher h;
  h.add(sheet.v.lo);
  h.add(sheet.v.hi);
  hash_node(h, node);
  return h.finish();
}

std::optional<CellValue> subexpr_cache_get(std::uint64_t key, const ASTNode& node, base::SheetId sheet) {
  ThreadCache& c = cache();
  auto it = c.map.find(key);
  if (it == c.map.end() || it->second.sheet != sheet || !(*it->second.node == node)) return std::nullopt;
  ++c.stats.hits;
  return it->second.value;
}

void subexpr_cache_insert(std::uint64_t key, const ASTNode& node, base::SheetId sheet, CellValue value) {
  ThreadCache& c = cache();
  c.map.insert_or_assign(key, Entry{node.clone(), sheet, std::move(value)});
  ++c.stats.inserts;
}

void subexpr_cache_clear() {
  ThreadCache& c = cache();
  c.map.clear();
  c.stats = {};
}

SubexprCacheStats subexpr_cache_stats() { return cache().stats; }

}  // namespace eval
