// Namespace declarations of a part's root element, kept so the writer can
// declare again those it does not write by itself; and the five-entity
// decoding shared by the sheet-name and relationship readers.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace xlsx {

struct NamespaceDecl {
  std::string uri;                    // as written between the quotes
  std::optional<std::string> prefix;  // absent for a default declaration
  bool known = false;                 // one the writer declares by itself
  friend bool operator==(const NamespaceDecl&, const NamespaceDecl&) = default;
};

// The declarations of one root element, repeats included, in tag order.
struct NamespaceRegistry {
  std::vector<NamespaceDecl> decls;
  std::optional<std::string> default_uri;  // the last default declaration
  std::unordered_map<std::string, std::string> by_prefix;  // later declarations replace
  std::unordered_map<std::string, std::string> by_uri;
};
using NamespaceSet = NamespaceRegistry;

// Lossy UTF-8, then &amp; &lt; &gt; &quot; &apos; in one pass; other
// references (numeric ones included) stay as written.
std::string decode_basic_entities(std::string_view bytes);

// One of the fifteen namespaces of the package, SpreadsheetML, DrawingML,
// VML, markup compatibility and the spreadsheet extensions; exact bytes.
bool is_known_namespace(std::string_view uri);

void collect_extra_namespaces(NamespaceRegistry& set, NamespaceDecl decl);

// [start, end) of the root element's start tag, after an XML declaration and
// white space. A comment before the root is taken as the root.
std::optional<std::pair<std::size_t, std::size_t>> find_root_start_tag(std::string_view part);

// The xmlns declarations of the root start tag; empty when there is none.
NamespaceRegistry collect_root_namespaces(std::string_view part);

}  // namespace xlsx
