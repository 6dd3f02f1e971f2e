#include "model/custom_table_style.h"

#include "json/spec.h"

namespace model {

using json::field;

const json::RecordSpec<TableElementStyle>& json_spec(json::Tag<TableElementStyle>) {
  using E = TableElementStyle;
  static const json::RecordSpec<E> spec("TableElementStyle", {
      field("fill", &E::fill),
      field("fontColor", &E::font_color),
      field("fontBold", &E::font_bold),
      field("borderTop", &E::border_top),
      field("borderBottom", &E::border_bottom),
      field("borderLeft", &E::border_left),
      field("borderRight", &E::border_right),
  });
  return spec;
}

const json::RecordSpec<StripePattern>& json_spec(json::Tag<StripePattern>) {
  using S = StripePattern;
  static const json::RecordSpec<S> spec("StripePattern", {
      field("stripeSize", &S::stripe_size),
      field("stripe1Fill", &S::stripe1_fill),
      field("stripe2Fill", &S::stripe2_fill),
  });
  return spec;
}

const json::RecordSpec<CustomTableStyleConfig>& json_spec(json::Tag<CustomTableStyleConfig>) {
  using C = CustomTableStyleConfig;
  static const json::RecordSpec<C> spec("CustomTableStyleConfig", {
      field("id", &C::id),
      field("name", &C::name),
      field("createdAt", &C::created_at),
      field("updatedAt", &C::updated_at),
      field("headerRow", &C::header_row),
      field("totalRow", &C::total_row),
      field("firstColumn", &C::first_column),
      field("lastColumn", &C::last_column),
      field("rowStripes", &C::row_stripes),
      field("columnStripes", &C::column_stripes),
      field("wholeTable", &C::whole_table),
  });
  return spec;
}

}  // namespace model

ZUV_JSON_CODEC(model::CustomTableStyleConfig);
ZUV_JSON_CODEC(std::vector<model::CustomTableStyleConfig>);
