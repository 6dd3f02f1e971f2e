#include "xlsx/roundtrip/namespaces.h"

#include <array>

#include "base/unicode.h"
#include "xlsx/infra/scanner.h"
#include "xlsx/infra/xml.h"

namespace xlsx {

namespace {

constexpr std::array<std::string_view, 15> kKnownNamespaces = {
    "urn:schemas-microsoft-com:vml",
    "http://www.w3.org/XML/1998/namespace",
    "http://schemas.openxmlformats.org/drawingml/2006/main",
    "http://schemas.openxmlformats.org/drawingml/2006/chart",
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "http://schemas.openxmlformats.org/markup-compatibility/2006",
    "http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac",
    "http://schemas.openxmlformats.org/package/2006/content-types",
    "http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac",
    "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main",
    "http://schemas.microsoft.com/office/spreadsheetml/2010/11/main",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing",
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties",
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
};

// Position after Unicode white space starting at `pos`.
std::size_t skip_white(std::string_view s, std::size_t pos) {
  while (pos < s.size()) {
    std::size_t next = pos;
    if (!base::is_white_space(base::decode_utf8(s, next))) break;
    pos = next;
  }
  return pos;
}

// The quoted URI at `pos` (after '=' and white space): ' or " up to the same quote.
std::optional<std::string> quoted_at(std::string_view s, std::size_t pos) {
  pos = skip_white(s, pos);
  if (pos >= s.size() || (s[pos] != '"' && s[pos] != '\'')) return std::nullopt;
  const auto close = s.find(s[pos], pos + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(s.substr(pos + 1, close - pos - 1));
}

// End of the prefix that starts at `pos`: the first white space or '='.
std::optional<std::size_t> prefix_end(std::string_view s, std::size_t pos) {
  while (pos < s.size()) {
    if (s[pos] == '=') return pos;
    std::size_t next = pos;
    if (base::is_white_space(base::decode_utf8(s, next))) return pos;
    pos = next;
  }
  return std::nullopt;
}

}  // namespace

std::string decode_basic_entities(std::string_view bytes) {
  std::string text = utf8_lossy(bytes);
  if (text.find('&') == std::string::npos) return text;
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      const std::string_view rest = std::string_view(text).substr(i);
      for (const auto& [name, ch] : kEntities) {
        if (rest.starts_with(name)) {
          out += ch;
          i += name.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

bool is_known_namespace(std::string_view uri) {
  for (const auto known : kKnownNamespaces) {
    if (known.size() == uri.size() && known == uri) return true;
  }
  return false;
}

void collect_extra_namespaces(NamespaceRegistry& set, NamespaceDecl decl) {
  if (!decl.prefix) {
    set.default_uri = decl.uri;
  } else {
    set.by_prefix.insert_or_assign(*decl.prefix, decl.uri);
    set.by_uri.insert_or_assign(decl.uri, *decl.prefix);
  }
  set.decls.push_back(std::move(decl));
}

std::optional<std::pair<std::size_t, std::size_t>> find_root_start_tag(std::string_view part) {
  std::size_t pos = 0;
  if (part.size() > 4 && part.starts_with("<?")) {
    const auto end = part.find("?>");
    pos = end == std::string_view::npos ? 0 : end + 2;
  }
  while (pos < part.size() && is_xml_space(part[pos])) ++pos;
  if (pos + 1 >= part.size() || part[pos] != '<') return std::nullopt;
  char quote = 0;
  for (std::size_t i = pos + 1; i < part.size(); ++i) {
    const char c = part[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return std::pair{pos, i + 1};
    }
  }
  return std::nullopt;
}

NamespaceRegistry collect_root_namespaces(std::string_view part) {
  NamespaceRegistry set;
  const auto span = find_root_start_tag(part);
  if (!span) return set;
  const std::string_view tag = part.substr(span->first, span->second - span->first);
  if (!is_valid_utf8(tag)) return set;
  constexpr std::string_view kXmlns = "xmlns";
  for (auto at = tag.find(kXmlns); at != std::string_view::npos; at = tag.find(kXmlns, at + kXmlns.size())) {
    const std::size_t after = at + kXmlns.size();
    if (after >= tag.size()) break;
    if (tag[after] == '=') {
      if (auto uri = quoted_at(tag, after + 1)) {
        const bool known = is_known_namespace(*uri);
        collect_extra_namespaces(set, NamespaceDecl{std::move(*uri), std::nullopt, known});
      }
    } else if (tag[after] == ':' && after + 1 < tag.size()) {
      const auto end = prefix_end(tag, after + 1);
      if (!end) continue;
      const auto eq = tag.find('=', *end);
      if (eq == std::string_view::npos) continue;
      if (auto uri = quoted_at(tag, eq + 1)) {
        const bool known = is_known_namespace(*uri);
        collect_extra_namespaces(
            set, NamespaceDecl{std::move(*uri), std::string(tag.substr(after + 1, *end - after - 1)), known});
      }
    }
  }
  return set;
}

}  // namespace xlsx
