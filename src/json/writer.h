// JSON writers: compact text and value trees behind one Sink interface.
//
//   std::string out;
//   json::TextWriter w(out);                 // or TextWriter(out, ExponentForm::Bare)
//   w.begin_object(); w.key("a"); w.number(3.0); w.key("b"); w.string("x\n");
//   w.end_object();                          // out == R"({"a":3.0,"b":"x\n"})"
//   json::TreeWriter t; ...same calls...; json::Value v = t.take();
//
// Doubles: shortest digits that read back exactly, ".0" on whole values,
// exponent form when the decimal exponent is below -5 or above 15 ("1e+16"
// with ExponentForm::Plus, "1e16" with ExponentForm::Bare), null when not
// finite. Strings escape '"', '\\' and U+0000..U+001F (\b \t \n \f \r, else
// \u00xx); everything else, '/' and non-ASCII included, is written unchanged.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace json {

enum class ExponentForm : std::uint8_t { Plus, Bare };

void append_double(std::string& out, double d, ExponentForm form = ExponentForm::Plus);
std::string format_double(double d, ExponentForm form = ExponentForm::Plus);
void append_escaped(std::string& out, std::string_view s);  // with the quotes
void write_value(std::string& out, const Value& v, ExponentForm form = ExponentForm::Plus);
std::string to_text(const Value& v, ExponentForm form = ExponentForm::Plus);

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void begin_object() = 0;
  virtual void end_object() = 0;
  virtual void begin_array() = 0;
  virtual void end_array() = 0;
  virtual void key(std::string_view k) = 0;
  virtual void null() = 0;
  virtual void boolean(bool b) = 0;
  virtual void integer(std::int64_t i) = 0;
  virtual void uinteger(std::uint64_t u) = 0;
  virtual void number(double d) = 0;
  virtual void string(std::string_view s) = 0;
  virtual void value(const Value& v) = 0;
};

class TextWriter final : public Sink {
 public:
  explicit TextWriter(std::string& out, ExponentForm form = ExponentForm::Plus) : out_(out), form_(form) {}
  void begin_object() override { sep(); out_.push_back('{'); comma_ = false; }
  void end_object() override { out_.push_back('}'); comma_ = true; }
  void begin_array() override { sep(); out_.push_back('['); comma_ = false; }
  void end_array() override { out_.push_back(']'); comma_ = true; }
  void key(std::string_view k) override { sep(); append_escaped(out_, k); out_.push_back(':'); comma_ = false; }
  void null() override { sep(); out_.append("null"); comma_ = true; }
  void boolean(bool b) override { sep(); out_.append(b ? "true" : "false"); comma_ = true; }
  void integer(std::int64_t i) override;
  void uinteger(std::uint64_t u) override;
  void number(double d) override { sep(); append_double(out_, d, form_); comma_ = true; }
  void string(std::string_view s) override { sep(); append_escaped(out_, s); comma_ = true; }
  void value(const Value& v) override { sep(); write_value(out_, v, form_); comma_ = true; }
  // Appends ready-made JSON text as one value.
  void raw(std::string_view json) { sep(); out_.append(json); comma_ = true; }
  std::string& out() { return out_; }

 private:
  void sep() { if (comma_) out_.push_back(','); }
  std::string& out_;
  ExponentForm form_;
  bool comma_ = false;
};

class TreeWriter final : public Sink {
 public:
  void begin_object() override;
  void end_object() override;
  void begin_array() override;
  void end_array() override;
  void key(std::string_view k) override;
  void null() override { put(Value()); }
  void boolean(bool b) override { put(Value::boolean(b)); }
  void integer(std::int64_t i) override { put(Value::integer(i)); }
  void uinteger(std::uint64_t u) override { put(Value::uinteger(u)); }
  void number(double d) override { put(Value::number(d)); }
  void string(std::string_view s) override { put(Value::string(s)); }
  void value(const Value& v) override { put(v); }
  // The finished value (null when nothing was written).
  Value take();

 private:
  void put(Value v);
  std::vector<Value> stack_;
  std::vector<std::string> keys_;
  Value root_;
  std::string pending_key_;
};

}  // namespace json
