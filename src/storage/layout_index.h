// Row heights or column widths of one sheet in pixels: where index i starts
// and which index lies under a pixel. Only the entries that differ from the
// default (custom or hidden) are stored, with running totals of their
// differences, so a sheet of a million rows costs nothing until rows change.
//
//   storage::LayoutIndex rows(100, 20.0);
//   rows.set_size(3, 30.0);                       // offset_of(4) == 90
//   rows.hide(3);                                 // offset_of(4) == 60
//   rows.index_at_offset(25.0);                   // 1
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace storage {

class LayoutIndex {
 public:
  LayoutIndex(std::uint64_t n, double default_size);

  double offset_of(std::uint64_t i) const;
  std::vector<double> offsets_in_range(std::uint64_t start, std::uint64_t end) const;
  // Indexes at or past n are not tracked: these change nothing there.
  void set_size(std::uint64_t i, double size);
  void hide(std::uint64_t i);
  void unhide(std::uint64_t i);
  // The index whose span [start, start + size) holds `pixel`: hidden entries
  // are passed over; past the end, the last tracked index; 0 for a negative
  // pixel, NaN or an empty layout.
  std::uint32_t index_at_offset(double pixel) const;
  // Past the tracked entries, the default.
  double size_of(std::uint64_t i) const;
  // Tracks n entries when it tracked fewer; the new ones have the default size.
  void grow(std::uint64_t n);

  std::uint64_t count() const { return n_; }
  double default_size() const { return default_; }
  bool is_hidden(std::uint64_t i) const { return hidden_.contains(i); }
  const std::map<std::uint64_t, double>& custom_sizes() const { return custom_; }
  const std::set<std::uint64_t>& hidden() const { return hidden_; }

 private:
  // The sum of the differences from the default of the entries before k.
  double prefix(std::uint64_t k) const;
  double stored_size(std::uint64_t i) const;

  std::uint64_t n_;
  double default_;
  std::map<std::uint64_t, double> custom_;
  std::set<std::uint64_t> hidden_;
  // (index, total difference of the entries up to and including it), built
  // again on the first read after a change.
  mutable std::vector<std::pair<std::uint64_t, double>> totals_;
  mutable bool stale_ = false;
};

}  // namespace storage
