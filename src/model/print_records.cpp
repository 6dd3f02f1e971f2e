#include "model/print_records.h"

#include "json/spec.h"

namespace model {

using json::field;
using json::WriteRule;

const json::RecordSpec<PrintRange>& json_spec(json::Tag<PrintRange>) {
  using R = PrintRange;
  static const json::RecordSpec<R> spec("PrintRange", {
      field("startRow", &R::start_row), field("startCol", &R::start_col),
      field("endRow", &R::end_row), field("endCol", &R::end_col),
  });
  return spec;
}

const json::RecordSpec<PrintTitles>& json_spec(json::Tag<PrintTitles>) {
  using T = PrintTitles;
  static const json::RecordSpec<T> spec("PrintTitles", {
      field("repeatRows", &T::repeat_rows).write(WriteRule::OmitIfAbsent),
      field("repeatCols", &T::repeat_cols).write(WriteRule::OmitIfAbsent),
  });
  return spec;
}

const json::RecordSpec<PageMargins>& json_spec(json::Tag<PageMargins>) {
  using M = PageMargins;
  static const json::RecordSpec<M> spec("PageMargins", {
      field("top", &M::top), field("bottom", &M::bottom), field("left", &M::left),
      field("right", &M::right), field("header", &M::header), field("footer", &M::footer),
  });
  return spec;
}

const json::RecordSpec<HeaderFooter>& json_spec(json::Tag<HeaderFooter>) {
  using H = HeaderFooter;
  static const json::RecordSpec<H> spec("HeaderFooter", {
      field("oddHeader", &H::odd_header).write(WriteRule::NullIfAbsent),
      field("oddFooter", &H::odd_footer).write(WriteRule::NullIfAbsent),
      field("evenHeader", &H::even_header).write(WriteRule::NullIfAbsent),
      field("evenFooter", &H::even_footer).write(WriteRule::NullIfAbsent),
      field("firstHeader", &H::first_header).write(WriteRule::NullIfAbsent),
      field("firstFooter", &H::first_footer).write(WriteRule::NullIfAbsent),
      field("differentOddEven", &H::different_odd_even),
      field("differentFirst", &H::different_first),
      field("scaleWithDoc", &H::scale_with_doc).defaults().write(WriteRule::OmitIfAbsent),
      field("alignWithMargins", &H::align_with_margins).defaults().write(WriteRule::OmitIfAbsent),
  });
  return spec;
}

const json::RecordSpec<PrintSettings>& json_spec(json::Tag<PrintSettings>) {
  using P = PrintSettings;
  static const json::RecordSpec<P> spec("PrintSettings", {
      field("paperSize", &P::paper_size).write(WriteRule::NullIfAbsent),
      field("orientation", &P::orientation).write(WriteRule::NullIfAbsent),
      field("scale", &P::scale).write(WriteRule::NullIfAbsent),
      field("fitToWidth", &P::fit_to_width).write(WriteRule::NullIfAbsent),
      field("fitToHeight", &P::fit_to_height).write(WriteRule::NullIfAbsent),
      field("gridlines", &P::gridlines), field("headings", &P::headings),
      field("hCentered", &P::h_centered), field("vCentered", &P::v_centered),
      field("margins", &P::margins).write(WriteRule::NullIfAbsent),
      field("headerFooter", &P::header_footer).write(WriteRule::NullIfAbsent),
      field("blackAndWhite", &P::black_and_white), field("draft", &P::draft),
      field("firstPageNumber", &P::first_page_number).write(WriteRule::NullIfAbsent),
      field("pageOrder", &P::page_order).defaults().write(WriteRule::OmitIfAbsent),
      field("usePrinterDefaults", &P::use_printer_defaults).defaults().write(WriteRule::OmitIfAbsent),
      field("horizontalDpi", &P::horizontal_dpi).defaults().write(WriteRule::OmitIfAbsent),
      field("verticalDpi", &P::vertical_dpi).defaults().write(WriteRule::OmitIfAbsent),
      field("rId", &P::r_id).defaults().write(WriteRule::OmitIfAbsent),
      field("hasPrintOptions", &P::has_print_options).defaults(),
      field("useFirstPageNumber", &P::use_first_page_number).defaults(),
      field("hasPageSetup", &P::has_page_setup).defaults(),
      field("cellComments", &P::cell_comments).defaults().write(WriteRule::OmitIfAbsent),
      field("printErrors", &P::print_errors).defaults().write(WriteRule::OmitIfAbsent),
  });
  return spec;
}

const json::EnumSpec<HeaderFooterImagePosition>& json_spec(json::Tag<HeaderFooterImagePosition>) {
  static const json::EnumSpec<HeaderFooterImagePosition> spec(
      "HeaderFooterImagePosition",
      {"leftHeader", "centerHeader", "rightHeader", "leftFooter", "centerFooter", "rightFooter"});
  return spec;
}

const json::RecordSpec<HeaderFooterImageInfo>& json_spec(json::Tag<HeaderFooterImageInfo>) {
  using I = HeaderFooterImageInfo;
  static const json::RecordSpec<I> spec("HeaderFooterImageInfo", {
      field("position", &I::position), field("src", &I::src), field("title", &I::title),
      field("widthPt", &I::width_pt), field("heightPt", &I::height_pt),
  });
  return spec;
}

const json::RecordSpec<TrailingColRange>& json_spec(json::Tag<TrailingColRange>) {
  using T = TrailingColRange;
  static const json::RecordSpec<T> spec("TrailingColRange", {
      field("min", &T::min), field("max", &T::max), field("width", &T::width),
      field("bestFit", &T::best_fit).defaults(), field("hidden", &T::hidden).defaults(),
      field("collapsed", &T::collapsed).defaults(), field("customWidth", &T::custom_width).defaults(),
      field("styleId", &T::style_id).write(WriteRule::OmitIfAbsent),
  });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(model::HeaderFooter);
ZUV_JSON_CODEC(model::PageMargins);
ZUV_JSON_CODEC(model::PrintRange);
ZUV_JSON_CODEC(std::optional<model::PrintRange>);
ZUV_JSON_CODEC(model::PrintSettings);
ZUV_JSON_CODEC(model::HeaderFooterImagePosition);
ZUV_JSON_CODEC(model::HeaderFooterImageInfo);
ZUV_JSON_CODEC(model::PrintTitles);
ZUV_JSON_CODEC(std::vector<model::HeaderFooterImageInfo>);
ZUV_JSON_CODEC(std::vector<model::TrailingColRange>);
