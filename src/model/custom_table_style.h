// A user's table style: how each element of a table is drawn, read from
// and written as the host's JSON (object form or an array of the values in
// declaration order; colour and border texts are kept as sent).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/spec_fwd.h"

namespace model {

struct TableElementStyle {
  std::optional<std::string> fill;
  std::optional<std::string> font_color;
  std::optional<bool> font_bold;
  std::optional<std::string> border_top;
  std::optional<std::string> border_bottom;
  std::optional<std::string> border_left;
  std::optional<std::string> border_right;
  friend bool operator==(const TableElementStyle&, const TableElementStyle&) = default;
};

struct StripePattern {
  std::uint8_t stripe_size = 0;
  std::optional<std::string> stripe1_fill;
  std::optional<std::string> stripe2_fill;
  friend bool operator==(const StripePattern&, const StripePattern&) = default;
};

struct CustomTableStyleConfig {
  std::string id;
  std::string name;
  double created_at = 0;
  double updated_at = 0;
  TableElementStyle header_row;
  TableElementStyle total_row;
  TableElementStyle first_column;
  TableElementStyle last_column;
  StripePattern row_stripes;
  StripePattern column_stripes;
  TableElementStyle whole_table;
  friend bool operator==(const CustomTableStyleConfig&, const CustomTableStyleConfig&) = default;
};

const json::RecordSpec<TableElementStyle>& json_spec(json::Tag<TableElementStyle>);
const json::RecordSpec<StripePattern>& json_spec(json::Tag<StripePattern>);
const json::RecordSpec<CustomTableStyleConfig>& json_spec(json::Tag<CustomTableStyleConfig>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::CustomTableStyleConfig);
ZUV_JSON_EXTERN_CODEC(std::vector<model::CustomTableStyleConfig>);
