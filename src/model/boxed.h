// An optional value held behind one pointer: for rarely present members of
// records that come by the million (a cell's identity formula), so that the
// record stays small. Copies are deep; absent and JSON null are the same.
#pragma once
#include <memory>
#include <utility>

namespace model {

template <class T>
class Boxed {
 public:
  Boxed() = default;
  Boxed(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: a value boxes implicitly
  Boxed(const Boxed& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;

  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const T& operator*() const { return *p_; }
  const T* operator->() const { return p_.get(); }
  T& emplace() { p_ = std::make_unique<T>(); return *p_; }
  void reset() { p_.reset(); }
  // Hands the value over (a loader moving it into shared ownership).
  std::unique_ptr<T> release() noexcept { return std::move(p_); }

  friend bool operator==(const Boxed& a, const Boxed& b) {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace model
