// A sheet's print settings and the pictures of its page headers and footers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/spec_fwd.h"

namespace model {

struct PrintRange {
  std::uint32_t start_row = 0, start_col = 0, end_row = 0, end_col = 0;
  friend bool operator==(const PrintRange&, const PrintRange&) = default;
};

// Rows and columns repeated on every printed page, each as (first, last).
struct PrintTitles {
  std::optional<std::pair<std::uint32_t, std::uint32_t>> repeat_rows;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> repeat_cols;
  friend bool operator==(const PrintTitles&, const PrintTitles&) = default;
};

struct PageMargins {
  double top = 0, bottom = 0, left = 0, right = 0, header = 0, footer = 0;
  friend bool operator==(const PageMargins&, const PageMargins&) = default;
};

struct HeaderFooter {
  std::optional<std::string> odd_header, odd_footer, even_header, even_footer, first_header, first_footer;
  bool different_odd_even = false;
  bool different_first = false;
  std::optional<bool> scale_with_doc;
  std::optional<bool> align_with_margins;
  friend bool operator==(const HeaderFooter&, const HeaderFooter&) = default;
};

struct PrintSettings {
  bool gridlines = false, headings = false, h_centered = false, v_centered = false, black_and_white = false,
       draft = false, use_first_page_number = false, has_print_options = false, has_page_setup = false;
  std::optional<bool> use_printer_defaults;
  std::optional<std::uint32_t> paper_size, scale, fit_to_width, fit_to_height, first_page_number, horizontal_dpi,
      vertical_dpi;
  std::optional<std::string> orientation, page_order, r_id, cell_comments, print_errors;
  std::optional<PageMargins> margins;
  std::optional<HeaderFooter> header_footer;
  friend bool operator==(const PrintSettings&, const PrintSettings&) = default;
};

enum class HeaderFooterImagePosition : std::uint8_t {
  LeftHeader, CenterHeader, RightHeader, LeftFooter, CenterFooter, RightFooter
};

struct HeaderFooterImageInfo {
  HeaderFooterImagePosition position = HeaderFooterImagePosition::LeftHeader;
  std::string src;
  std::string title;
  double width_pt = 0;
  double height_pt = 0;
  friend bool operator==(const HeaderFooterImageInfo&, const HeaderFooterImageInfo&) = default;
};

// A run of columns with common settings, kept from a file for its writer.
struct TrailingColRange {
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  double width = 0;
  bool best_fit = false;
  bool hidden = false;
  bool collapsed = false;
  bool custom_width = false;
  std::optional<std::uint32_t> style_id;
  friend bool operator==(const TrailingColRange&, const TrailingColRange&) = default;
};

const json::RecordSpec<PrintRange>& json_spec(json::Tag<PrintRange>);
const json::RecordSpec<PrintTitles>& json_spec(json::Tag<PrintTitles>);
const json::RecordSpec<PageMargins>& json_spec(json::Tag<PageMargins>);
const json::RecordSpec<HeaderFooter>& json_spec(json::Tag<HeaderFooter>);
// The host's form: the six print flags required; in the array form the first
// fourteen values hold their places and the last ten may be left off.
const json::RecordSpec<PrintSettings>& json_spec(json::Tag<PrintSettings>);
const json::EnumSpec<HeaderFooterImagePosition>& json_spec(json::Tag<HeaderFooterImagePosition>);
const json::RecordSpec<HeaderFooterImageInfo>& json_spec(json::Tag<HeaderFooterImageInfo>);
const json::RecordSpec<TrailingColRange>& json_spec(json::Tag<TrailingColRange>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::HeaderFooter);
ZUV_JSON_EXTERN_CODEC(model::PageMargins);
ZUV_JSON_EXTERN_CODEC(model::PrintRange);
ZUV_JSON_EXTERN_CODEC(std::optional<model::PrintRange>);
ZUV_JSON_EXTERN_CODEC(model::PrintSettings);
ZUV_JSON_EXTERN_CODEC(model::HeaderFooterImagePosition);
ZUV_JSON_EXTERN_CODEC(model::HeaderFooterImageInfo);
ZUV_JSON_EXTERN_CODEC(model::PrintTitles);
ZUV_JSON_EXTERN_CODEC(std::vector<model::HeaderFooterImageInfo>);
ZUV_JSON_EXTERN_CODEC(std::vector<model::TrailingColRange>);
