// Compact JSON text and value-tree writers.
#include "json/writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/fault.h"

namespace json {

void append_double(std::string& out, double d, ExponentForm form) {
  if (!std::isfinite(d)) {
    out.append("null");
    return;
  }
  // Shortest round-trip digits, read back out of the scientific form.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  ZUV_ASSERT(ec == std::errc(), "append_double: to_chars failed");
  const char* p = buf;
  if (*p == '-') {
    out.push_back('-');
    ++p;
  }
  char digits[32];
  int len = 0;
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') digits[len++] = *p;
  int exp = 0;
  std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, end, exp);
  if (exp >= -5 && exp <= 15) {
    if (exp >= 0) {
      const int whole = exp + 1;
      for (int i = 0; i < whole; ++i) out.push_back(i < len ? digits[i] : '0');
      out.push_back('.');
      if (len > whole)
        out.append(digits + whole, static_cast<std::size_t>(len - whole));
      else
        out.push_back('0');
    } else {
      out.append("0.");
      out.append(static_cast<std::size_t>(-exp - 1), '0');
      out.append(digits, static_cast<std::size_t>(len));
    }
    return;
  }
  out.push_back(digits[0]);
  if (len > 1) {
    out.push_back('.');
    out.append(digits + 1, static_cast<std::size_t>(len - 1));
  }
  out.push_back('e');
  if (exp < 0)
    out.push_back('-');
  else if (form == ExponentForm::Plus)
    out.push_back('+');
  char ebuf[8];
  auto [eend, eec] = std::to_chars(ebuf, ebuf + sizeof ebuf, std::abs(exp));
  out.append(ebuf, eend);
}

std::string format_double(double d, ExponentForm form) {
  std::string s;
  append_double(s, d, form);
  return s;
}

namespace {
struct EscapeTable {
  char code[256] = {};  // 0: as is; 'u': \u00xx; else the letter after '\'
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) code[c] = 'u';
    code[static_cast<unsigned char>('\b')] = 'b';
    code[static_cast<unsigned char>('\t')] = 't';
    code[static_cast<unsigned char>('\n')] = 'n';
    code[static_cast<unsigned char>('\f')] = 'f';
    code[static_cast<unsigned char>('\r')] = 'r';
    code[static_cast<unsigned char>('"')] = '"';
    code[static_cast<unsigned char>('\\')] = '\\';
  }
};
constexpr EscapeTable kEscape;
}  // namespace

void append_escaped(std::string& out, std::string_view s) {
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char code = kEscape.code[static_cast<unsigned char>(s[i])];
    if (code == 0) continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    out.push_back('\\');
    if (code == 'u') {
      static constexpr char kHex[] = "0123456789abcdef";
      const auto c = static_cast<unsigned char>(s[i]);
      out.append("u00");
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(code);
    }
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

namespace {
template <class I>
void append_int(std::string& out, I v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}
}  // namespace

void write_value(std::string& out, const Value& v, ExponentForm form) {
  switch (v.type()) {
    case Value::Type::Null: out.append("null"); return;
    case Value::Type::Bool: out.append(v.as_bool() ? "true" : "false"); return;
    case Value::Type::UInt: append_int(out, v.as_uint()); return;
    case Value::Type::Int: append_int(out, v.as_int()); return;
    case Value::Type::Float: append_double(out, v.as_double(), form); return;
    case Value::Type::String: append_escaped(out, v.as_string()); return;
    case Value::Type::Array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : v.items()) {
        if (!first) out.push_back(',');
        first = false;
        write_value(out, item, form);
      }
      out.push_back(']');
      return;
    }
    case Value::Type::Object: {
      out.push_back('{');
      bool first = true;
      for (const auto& m : v.members()) {
        if (!first) out.push_back(',');
        first = false;
        append_escaped(out, m.key.view());
        out.push_back(':');
        write_value(out, m.value, form);
      }
      out.push_back('}');
      return;
    }
  }
}

std::string to_text(const Value& v, ExponentForm form) {
  std::string s;
  write_value(s, v, form);
  return s;
}

void TextWriter::integer(std::int64_t i) {
  sep();
  append_int(out_, i);
  comma_ = true;
}

void TextWriter::uinteger(std::uint64_t u) {
  sep();
  append_int(out_, u);
  comma_ = true;
}

void TreeWriter::begin_object() {
  keys_.push_back(std::move(pending_key_));
  stack_.push_back(Value::object());
}

void TreeWriter::begin_array() {
  keys_.push_back(std::move(pending_key_));
  stack_.push_back(Value::array());
}

void TreeWriter::end_object() {
  ZUV_ASSERT(!stack_.empty() && stack_.back().is_object(), "TreeWriter: end_object without an open object");
  Value v = std::move(stack_.back());
  stack_.pop_back();
  pending_key_ = std::move(keys_.back());
  keys_.pop_back();
  put(std::move(v));
}

void TreeWriter::end_array() {
  ZUV_ASSERT(!stack_.empty() && stack_.back().is_array(), "TreeWriter: end_array without an open array");
  Value v = std::move(stack_.back());
  stack_.pop_back();
  pending_key_ = std::move(keys_.back());
  keys_.pop_back();
  put(std::move(v));
}

void TreeWriter::key(std::string_view k) { pending_key_.assign(k); }

void TreeWriter::put(Value v) {
  if (stack_.empty()) {
    root_ = std::move(v);
  } else if (stack_.back().is_array()) {
    stack_.back().push_back(std::move(v));
  } else {
    stack_.back().insert(pending_key_, std::move(v));
  }
}

Value TreeWriter::take() {
  ZUV_ASSERT(stack_.empty(), "TreeWriter: take with open containers");
  return std::move(root_);
}

}  // namespace json
