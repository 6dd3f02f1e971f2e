// Immutable UTF-8 text behind one pointer with an atomic count: copying bumps
// the count, so values holding text stay pointer-sized.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace base {

class SharedStr {
 public:
  SharedStr() = default;
  SharedStr(std::string_view text);  // NOLINT: implicit from text is the common case
  SharedStr(const char* text) : SharedStr(std::string_view(text)) {}
  SharedStr(const std::string& text) : SharedStr(std::string_view(text)) {}
  SharedStr(const SharedStr& o) noexcept : rep_(o.rep_) { retain(); }
  SharedStr(SharedStr&& o) noexcept : rep_(o.rep_) { o.rep_ = nullptr; }
  SharedStr& operator=(const SharedStr& o) noexcept {
    if (rep_ != o.rep_) {
      o.retain();
      release();
      rep_ = o.rep_;
    }
    return *this;
  }
  SharedStr& operator=(SharedStr&& o) noexcept {
    if (this != &o) {
      release();
      rep_ = o.rep_;
      o.rep_ = nullptr;
    }
    return *this;
  }
  ~SharedStr() { release(); }

  std::string_view view() const { return rep_ ? std::string_view(rep_->data, rep_->size) : std::string_view(); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  const char* data() const { return rep_ ? rep_->data : ""; }
  std::size_t size() const { return rep_ ? rep_->size : 0; }
  bool empty() const { return size() == 0; }
  // Same allocation: a cheap identity test before comparing bytes.
  bool same_rep(const SharedStr& o) const { return rep_ == o.rep_; }
  std::uint32_t use_count() const { return rep_ ? rep_->count.load(std::memory_order_relaxed) : 0; }

  // Raw handle for owners that keep the pointer in a union (CellValue):
  // into_raw gives up ownership, from_raw takes it back, retain_raw adds one.
  void* into_raw() && noexcept {
    void* p = rep_;
    rep_ = nullptr;
    return p;
  }
  static SharedStr from_raw(void* p) noexcept {
    SharedStr s;
    s.rep_ = static_cast<Rep*>(p);
    return s;
  }
  static void retain_raw(void* p) noexcept {
    if (p) static_cast<Rep*>(p)->count.fetch_add(1, std::memory_order_relaxed);
  }
  // Views the raw handle without taking ownership.
  static const SharedStr& view_raw(void* const& p) noexcept { return *reinterpret_cast<const SharedStr*>(&p); }

  friend bool operator==(const SharedStr& a, const SharedStr& b) { return a.rep_ == b.rep_ || a.view() == b.view(); }
  friend bool operator==(const SharedStr& a, std::string_view b) { return a.view() == b; }
  friend auto operator<=>(const SharedStr& a, const SharedStr& b) { return a.view() <=> b.view(); }

 private:
  struct Rep {
    std::atomic<std::uint32_t> count;
    std::uint32_t size;
    char data[1];
  };
  void retain() const noexcept {
    if (rep_) rep_->count.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept;

  Rep* rep_ = nullptr;
};

}  // namespace base

template <>
struct std::hash<base::SharedStr> {
  std::size_t operator()(const base::SharedStr& s) const noexcept { return std::hash<std::string_view>{}(s.view()); }
};
