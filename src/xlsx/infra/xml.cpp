// Attribute values and reference decoding.
#include "xlsx/infra/xml.h"

#include <charconv>

#include "base/col_letters.h"
#include "base/unicode.h"

namespace xlsx {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::uint32_t> parse_u32(std::string_view digits, int base) {
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

bool is_scalar(std::uint32_t cp) { return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

// Length of the valid UTF-8 sequence at `pos`, or 0 when the bytes there do
// not start one; `bad` gets the length of the maximal invalid subpart.
std::size_t utf8_sequence(std::string_view s, std::size_t pos, std::size_t& bad) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(pos);
  bad = 1;
  if (c < 0x80) return 1;
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) len = 2;
  else if (c >= 0xE0 && c <= 0xEF) len = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
  else if (c >= 0xF0 && c <= 0xF4) len = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if (pos + i >= s.size()) return 0;
    const unsigned char cc = b(pos + i);
    if (cc < (i == 1 ? lo : 0x80) || cc > (i == 1 ? hi : 0xBF)) return 0;
    bad = i + 1;
  }
  return len;
}

void append_replacement(std::string& out) { out += "\xEF\xBF\xBD"; }

}  // namespace

std::optional<std::size_t> find_attr(std::string_view s, std::string_view probe) {
  if (s.empty() || probe.empty()) return std::nullopt;
  for (std::size_t k = s.find(probe); k != std::string_view::npos; k = s.find(probe, k + 1)) {
    if (k == 0 || is_space(s[k - 1])) {
      const std::size_t c = k + probe.size();
      if (c == s.size()) return std::nullopt;
      return c;
    }
  }
  return std::nullopt;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0, bad = 0; pos < text.size();) {
    const std::size_t n = utf8_sequence(text, pos, bad);
    if (n == 0) return false;
    pos += n;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0, bad = 0; pos < bytes.size();) {
    const std::size_t n = utf8_sequence(bytes, pos, bad);
    if (n == 0) {
      append_replacement(out);
      pos += bad;
    } else {
      out.append(bytes.substr(pos, n));
      pos += n;
    }
  }
  return out;
}

std::optional<std::string_view> read_attr_raw(std::string_view tag, std::string_view probe) {
  const auto c = find_attr(tag, probe);
  if (!c) return std::nullopt;
  const auto q = tag.find('"', *c);
  return tag.substr(*c, (q == std::string_view::npos ? tag.size() : q) - *c);
}

std::optional<std::string> read_attr(std::string_view tag, std::string_view probe) {
  const auto raw = read_attr_raw(tag, probe);
  if (!raw) return std::nullopt;
  return unescape_xml(*raw);
}

bool read_bool_attr(std::string_view tag, std::string_view probe) {
  const auto c = find_attr(tag, probe);
  if (!c) return false;
  const auto q = tag.find('"', *c);
  if (q == std::string_view::npos || q == *c) return false;
  const char first = tag[*c];
  return first == '1' || first == 't' || first == 'T';
}

std::optional<std::uint32_t> read_u32_attr(std::string_view tag, std::string_view probe) {
  const auto c = find_attr(tag, probe);
  if (!c) return std::nullopt;
  std::uint64_t value = 0;
  std::size_t i = *c;
  for (; i < tag.size() && tag[i] >= '0' && tag[i] <= '9'; ++i) {
    value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(tag[i] - '0'), 0xFFFFFFFF);
  }
  if (i == *c) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::string unescape_xml(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '&') {
      const std::string_view rest = s.substr(i);
      static constexpr std::pair<std::string_view, char> kEntities[] = {
          {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
      bool done = false;
      for (const auto& [name, ch] : kEntities) {
        if (rest.starts_with(name)) {
          out += ch;
          i += name.size();
          done = true;
          break;
        }
      }
      if (done) continue;
      if (rest.size() >= 4 && rest[1] == '#') {
        const bool hex = rest[2] == 'x' || rest[2] == 'X';
        const std::size_t digits = hex ? 3 : 2;
        const auto semi = rest.find(';', digits);
        if (semi != std::string_view::npos) {
          const auto cp = parse_u32(rest.substr(digits, semi - digits), hex ? 16 : 10);
          if (cp && is_scalar(*cp)) {
            base::append_utf8(out, static_cast<char32_t>(*cp));
            i += semi + 1;
            continue;
          }
        }
      }
      out += '&';
      ++i;
    } else if (c == '_') {
      if (s.size() - i >= 7 && s[i + 1] == 'x' && s[i + 6] == '_') {
        std::uint32_t cp = 0;
        bool ok = true;
        for (std::size_t k = 2; k < 6; ++k) {
          const int h = hex_value(s[i + k]);
          ok = ok && h >= 0;
          cp = cp * 16 + static_cast<std::uint32_t>(h < 0 ? 0 : h);
        }
        if (ok && is_scalar(cp)) {
          base::append_utf8(out, static_cast<char32_t>(cp));
          i += 7;
          continue;
        }
      }
      out += '_';
      ++i;
    } else {
      const auto lead = static_cast<unsigned char>(c);
      std::size_t len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
      len = std::min(len, s.size() - i);
      const std::string_view chunk = s.substr(i, len);
      if (is_valid_utf8(chunk)) out.append(chunk);
      else append_replacement(out);
      i += len;
    }
  }
  return out;
}

std::optional<std::uint32_t> parse_u32_text(std::string_view text) {
  if (!is_valid_utf8(text)) return std::nullopt;
  return parse_u32(base::trim_white_space(text), 10);
}

std::string zero_based_to_a1(std::uint32_t col, std::uint32_t row) {
  std::string out;
  base::col_to_letter(out, col);
  out += std::to_string(static_cast<std::uint64_t>(row) + 1);
  return out;
}

}  // namespace xlsx
