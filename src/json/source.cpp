// The text and tree sources of the record engine.
#include "json/internal/source.h"

#include "base/fault.h"

namespace json {

Error Source::invalid_type_next(std::string_view expected) {
  auto k = peek();
  if (!k) return std::move(k.error());
  if (*k == Kind::Array) return error_at_next(invalid_type("sequence", expected));
  if (*k == Kind::Object) return error_at_next(invalid_type("map", expected));
  auto found = describe_next();
  if (!found) return std::move(found.error());
  return error(invalid_type(*found, expected));
}

std::expected<void, Error> TextSource::close_object() { return c_.end_object(); }

std::expected<Buffer, Error> TextSource::buffer(Duplicates mode) {
  auto v = parse_value(c_, mode);
  if (!v) return std::unexpected(std::move(v.error()));
  Buffer b;
  b.owned = std::move(*v);
  b.place = place_here();
  return b;
}

namespace {
Kind kind_of(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return Kind::Null;
    case Value::Type::Bool: return Kind::Bool;
    case Value::Type::UInt:
    case Value::Type::Int:
    case Value::Type::Float: return Kind::Number;
    case Value::Type::String: return Kind::String;
    case Value::Type::Array: return Kind::Array;
    case Value::Type::Object: return Kind::Object;
  }
  return Kind::Other;
}
}  // namespace

const Value& TreeSource::take() {
  ZUV_ASSERT(cur_ != nullptr, "json tree source: no value to read");
  const Value* v = cur_;
  cur_ = nullptr;
  return *v;
}

std::expected<Kind, Error> TreeSource::peek() {
  ZUV_ASSERT(cur_ != nullptr, "json tree source: no value to peek");
  return kind_of(*cur_);
}

std::expected<void, Error> TreeSource::read_null() {
  if (!cur_->is_null()) return std::unexpected(invalid_type_next("unit"));
  take();
  return {};
}

std::expected<bool, Error> TreeSource::read_bool() {
  if (!cur_->is_bool()) return std::unexpected(invalid_type_next("a boolean"));
  return take().as_bool();
}

std::expected<Number, Error> TreeSource::read_number() {
  if (!cur_->is_number()) return std::unexpected(invalid_type_next("a number"));
  return take().as_number();
}

std::expected<std::string_view, Error> TreeSource::read_string() {
  if (!cur_->is_string()) return std::unexpected(invalid_type_next("a string"));
  return take().as_string();
}

std::expected<void, Error> TreeSource::begin_array() {
  if (!cur_->is_array()) return std::unexpected(invalid_type_next("a sequence"));
  stack_.push_back({&take(), 0});
  return {};
}

std::expected<void, Error> TreeSource::begin_object() {
  if (!cur_->is_object()) return std::unexpected(invalid_type_next("a map"));
  stack_.push_back({&take(), 0});
  return {};
}

std::expected<bool, Error> TreeSource::next_element() {
  ZUV_ASSERT(!stack_.empty() && stack_.back().container->is_array(), "json tree source: not in an array");
  Frame& f = stack_.back();
  const auto items = f.container->items();
  if (f.next < items.size()) {
    cur_ = &items[f.next++];
    return true;
  }
  stack_.pop_back();
  return false;
}

std::expected<std::optional<std::string_view>, Error> TreeSource::next_key() {
  ZUV_ASSERT(!stack_.empty() && stack_.back().container->is_object(), "json tree source: not in an object");
  Frame& f = stack_.back();
  const auto members = f.container->members();
  if (f.next < members.size()) {
    const Member& m = members[f.next++];
    cur_ = &m.value;
    return std::optional<std::string_view>(m.key.view());
  }
  stack_.pop_back();
  return std::optional<std::string_view>();
}

std::expected<void, Error> TreeSource::skip_value() {
  take();
  return {};
}

std::expected<std::string, Error> TreeSource::describe_next() { return take().found(); }

std::optional<std::size_t> TreeSource::next_size() const {
  if (cur_ == nullptr) return std::nullopt;
  if (cur_->is_array() || cur_->is_object()) return cur_->size();
  return std::nullopt;
}

std::expected<void, Error> TreeSource::close_object() {
  auto k = next_key();
  if (*k) return std::unexpected(error(invalid_value("map", "map with a single key")));
  return {};
}

std::expected<Buffer, Error> TreeSource::buffer(Duplicates) {
  Buffer b;
  b.value = &take();
  b.place = place_;
  return b;
}

Error TreeSource::extra_element(std::size_t count) {
  const std::size_t total = stack_.back().container->items().size();
  // A value tree's own array reader words it differently from buffered content.
  if (form_ == Form::Tree) return error(invalid_length(total, "fewer elements in array"));
  return error(invalid_length(total, std::to_string(count) + " elements in sequence"));
}

}  // namespace json
