// The engine's reading interface over the three input forms: JSON text (a
// cursor, errors placed where they are seen), buffered content (a tree read
// out of text, errors placed behind it) and value trees (no place).
#pragma once
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/cursor.h"
#include "json/error.h"
#include "json/spec.h"
#include "json/value.h"

namespace json {

enum class Form : std::uint8_t { Text, Buffered, Tree };

// Where errors about buffered content go: a byte offset of the text (line
// and column are counted only when an error is made), a fixed place, or none.
struct Place {
  std::string_view text;
  std::size_t offset = std::string_view::npos;
  std::optional<Position> fixed;
  std::optional<Position> get() const {
    if (offset != std::string_view::npos) return position_of(text, offset);
    return fixed;
  }
};

// The next value as a tree (for tagged unions, untagged unions, flatten).
struct Buffer {
  Value owned;
  const Value* value = nullptr;
  Place place;
  const Value& get() const { return value ? *value : owned; }
};

class Source {
 public:
  virtual ~Source() = default;
  virtual Form form() const = 0;
  virtual std::expected<Kind, Error> peek() = 0;
  virtual std::expected<void, Error> read_null() = 0;
  virtual std::expected<bool, Error> read_bool() = 0;
  virtual std::expected<Number, Error> read_number() = 0;
  virtual std::expected<std::string_view, Error> read_string() = 0;
  virtual std::expected<void, Error> begin_array() = 0;
  virtual std::expected<bool, Error> next_element() = 0;
  virtual std::expected<void, Error> begin_object() = 0;
  virtual std::expected<std::optional<std::string_view>, Error> next_key() = 0;
  virtual std::expected<void, Error> skip_value() = 0;
  // Found text of the next value; scalars are consumed.
  virtual std::expected<std::string, Error> describe_next() = 0;
  // Members of the next object, elements of the next array (trees only).
  virtual std::optional<std::size_t> next_size() const = 0;
  // The object must close now (text: "expected value" at the next byte).
  virtual std::expected<void, Error> close_object() = 0;
  virtual std::expected<Buffer, Error> buffer(Duplicates mode) = 0;
  // An element beyond the last one of a fixed-length array form.
  virtual Error extra_element(std::size_t count) = 0;
  virtual std::optional<Position> here() const = 0;
  virtual Place place_here() const = 0;
  // The place covering the next byte (text); `here` otherwise.
  virtual std::optional<Position> at_next() const = 0;

  Error error(std::string message) const { return Error{std::move(message), here()}; }
  Error error_at_next(std::string message) const { return Error{std::move(message), at_next()}; }
  // "invalid type: <found>, expected <expected>" for the next value.
  Error invalid_type_next(std::string_view expected);
};

class TextSource final : public Source {
 public:
  explicit TextSource(Cursor& c) : c_(c) {}
  Form form() const override { return Form::Text; }
  std::expected<Kind, Error> peek() override { return c_.peek(); }
  std::expected<void, Error> read_null() override { return c_.read_null(); }
  std::expected<bool, Error> read_bool() override { return c_.read_bool(); }
  std::expected<Number, Error> read_number() override { return c_.read_number(); }
  std::expected<std::string_view, Error> read_string() override { return c_.read_string(); }
  std::expected<void, Error> begin_array() override { return c_.begin_array(); }
  std::expected<bool, Error> next_element() override { return c_.next_element(); }
  std::expected<void, Error> begin_object() override { return c_.begin_object(); }
  std::expected<std::optional<std::string_view>, Error> next_key() override { return c_.next_key(); }
  std::expected<void, Error> skip_value() override { return c_.skip_value(); }
  std::expected<std::string, Error> describe_next() override { return c_.describe_next(); }
  std::optional<std::size_t> next_size() const override { return std::nullopt; }
  std::expected<void, Error> close_object() override;
  std::expected<Buffer, Error> buffer(Duplicates mode) override;
  Error extra_element(std::size_t) override { return c_.error_at_peek("trailing characters"); }
  std::optional<Position> here() const override { return position_of(c_.text(), c_.offset()); }
  Place place_here() const override { return Place{c_.text(), c_.offset(), std::nullopt}; }
  std::optional<Position> at_next() const override { return c_.error_at_peek("").position; }

 private:
  Cursor& c_;
};

class TreeSource final : public Source {
 public:
  TreeSource(const Value& root, Form form, Place place) : cur_(&root), form_(form), place_(place) {}
  Form form() const override { return form_; }
  std::expected<Kind, Error> peek() override;
  std::expected<void, Error> read_null() override;
  std::expected<bool, Error> read_bool() override;
  std::expected<Number, Error> read_number() override;
  std::expected<std::string_view, Error> read_string() override;
  std::expected<void, Error> begin_array() override;
  std::expected<bool, Error> next_element() override;
  std::expected<void, Error> begin_object() override;
  std::expected<std::optional<std::string_view>, Error> next_key() override;
  std::expected<void, Error> skip_value() override;
  std::expected<std::string, Error> describe_next() override;
  std::optional<std::size_t> next_size() const override;
  std::expected<void, Error> close_object() override;
  std::expected<Buffer, Error> buffer(Duplicates mode) override;
  Error extra_element(std::size_t count) override;
  std::optional<Position> here() const override { return place_.get(); }
  Place place_here() const override { return place_; }
  std::optional<Position> at_next() const override { return place_.get(); }

 private:
  const Value& take();
  struct Frame {
    const Value* container;
    std::size_t next;
  };
  const Value* cur_;
  Form form_;
  Place place_;
  std::vector<Frame> stack_;
};

}  // namespace json
