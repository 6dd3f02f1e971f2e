#include "model/sparkline_records.h"

#include <optional>

#include "json/custom_codec.h"
#include "json/record_io.h"
#include "json/spec.h"

namespace model {

using json::field;
using json::WriteRule;

const json::EnumSpec<SparklineType>& json_spec(json::Tag<SparklineType>) {
  static const json::EnumSpec<SparklineType> spec("SparklineType", {"line", "column", "winLoss"});
  return spec;
}

const json::EnumSpec<SparklineEmptyCells>& json_spec(json::Tag<SparklineEmptyCells>) {
  static const json::EnumSpec<SparklineEmptyCells> spec("SparklineEmptyCells", {"gaps", "zero", "connect"});
  return spec;
}

const json::EnumSpec<AxisBoundMode>& json_spec(json::Tag<AxisBoundMode>) {
  static const json::EnumSpec<AxisBoundMode> spec("AxisBoundMode", {"auto", "same"});
  return spec;
}

namespace {

// A mode's name alone, or as the only key of an object whose value is null.
std::optional<AxisBoundMode> mode_named(std::string_view name) {
  if (name == "auto") return AxisBoundMode::Auto;
  if (name == "same") return AxisBoundMode::Same;
  return std::nullopt;
}

std::optional<AxisBoundMode> mode_of(const json::Value& v) {
  if (v.is_string()) return mode_named(v.as_string());
  if (!v.is_object()) return std::nullopt;
  const auto members = v.members();
  if (members.size() != 1 || !members[0].value.is_null()) return std::nullopt;
  return mode_named(members[0].key.view());
}

std::expected<void, json::Error> read_axis_bound(json::Source& src, void* out) {
  auto b = src.buffer(json::Duplicates::Keep);
  if (!b) return std::unexpected(std::move(b.error()));
  const json::Value& v = b->get();
  auto& bound = *static_cast<AxisBound*>(out);
  if (auto mode = mode_of(v)) bound = *mode;
  else if (v.is_number()) bound = v.as_double();
  else return std::unexpected(json::Error{"data did not match any variant of untagged enum AxisBound", b->place.get()});
  return {};
}

void write_axis_bound(json::Sink& sink, const void* in) {
  const auto& bound = *static_cast<const AxisBound*>(in);
  if (const double* v = std::get_if<double>(&bound)) sink.number(*v);
  else sink.string(std::get<AxisBoundMode>(bound) == AxisBoundMode::Same ? "same" : "auto");
}

}  // namespace

const json::RecordSpec<SparklineCellAddress>& json_spec(json::Tag<SparklineCellAddress>) {
  using C = SparklineCellAddress;
  static const json::RecordSpec<C> spec("SparklineCellAddress", {
                                                                    field("sheetId", &C::sheet_id),
                                                                    field("row", &C::row),
                                                                    field("col", &C::col),
                                                                });
  return spec;
}

const json::RecordSpec<SparklineDataRange>& json_spec(json::Tag<SparklineDataRange>) {
  using D = SparklineDataRange;
  static const json::RecordSpec<D> spec("SparklineDataRange", {
                                                                  field("startRow", &D::start_row),
                                                                  field("startCol", &D::start_col),
                                                                  field("endRow", &D::end_row),
                                                                  field("endCol", &D::end_col),
                                                              });
  return spec;
}

const json::RecordSpec<SparklineVisualSettings>& json_spec(json::Tag<SparklineVisualSettings>) {
  using V = SparklineVisualSettings;
  static const json::RecordSpec<V> spec(
      "SparklineVisualSettings",
      {
          field("color", &V::color).defaults().write(WriteRule::Always),
          field("negativeColor", &V::negative_color).defaults().write(WriteRule::OmitIfAbsent),
          field("showMarkers", &V::show_markers).defaults().write(WriteRule::OmitIfAbsent),
          field("markerColor", &V::marker_color).defaults().write(WriteRule::OmitIfAbsent),
          field("highPointColor", &V::high_point_color).defaults().write(WriteRule::OmitIfAbsent),
          field("lowPointColor", &V::low_point_color).defaults().write(WriteRule::OmitIfAbsent),
          field("firstPointColor", &V::first_point_color).defaults().write(WriteRule::OmitIfAbsent),
          field("lastPointColor", &V::last_point_color).defaults().write(WriteRule::OmitIfAbsent),
          field("lineWeight", &V::line_weight).defaults().write(WriteRule::OmitIfAbsent),
          field("columnGap", &V::column_gap).defaults().write(WriteRule::OmitIfAbsent),
          field("barGap", &V::bar_gap).defaults().write(WriteRule::OmitIfAbsent),
      });
  return spec;
}

const json::RecordSpec<SparklineAxisSettings>& json_spec(json::Tag<SparklineAxisSettings>) {
  using A = SparklineAxisSettings;
  static const json::RecordSpec<A> spec(
      "SparklineAxisSettings",
      {
          field("minValue", &A::min_value).defaults(AxisBound(AxisBoundMode::Auto)).codec(json::codec_for<AxisBound>()),
          field("maxValue", &A::max_value).defaults(AxisBound(AxisBoundMode::Auto)).codec(json::codec_for<AxisBound>()),
          field("showAxis", &A::show_axis).defaults().write(WriteRule::OmitIfAbsent),
          field("axisColor", &A::axis_color).defaults().write(WriteRule::OmitIfAbsent),
          field("displayEmptyCells", &A::display_empty_cells).defaults(SparklineEmptyCells::Gaps),
          field("rightToLeft", &A::right_to_left).defaults().write(WriteRule::OmitIfAbsent),
      });
  return spec;
}

const json::RecordSpec<Sparkline>& json_spec(json::Tag<Sparkline>) {
  using S = Sparkline;
  static const json::RecordSpec<S> spec(
      "Sparkline", {
                       field("id", &S::id),
                       field("sheetId", &S::sheet_id),
                       field("cell", &S::cell),
                       field("dataRange", &S::data_range),
                       field("type", &S::type),
                       field("dataInRows", &S::data_in_rows).defaults(),
                       field("groupId", &S::group_id).defaults().write(WriteRule::OmitIfAbsent),
                       field("visual", &S::visual).defaults(),
                       field("axis", &S::axis).defaults(),
                       field("createdAt", &S::created_at).defaults().write(WriteRule::OmitIfAbsent),
                       field("updatedAt", &S::updated_at).defaults().write(WriteRule::OmitIfAbsent),
                   });
  return spec;
}

const json::RecordSpec<SparklineGroup>& json_spec(json::Tag<SparklineGroup>) {
  using G = SparklineGroup;
  static const json::RecordSpec<G> spec(
      "SparklineGroup", {
                            field("id", &G::id),
                            field("sheetId", &G::sheet_id),
                            field("sparklineIds", &G::sparkline_ids),
                            field("type", &G::type),
                            field("visual", &G::visual).defaults(),
                            field("axis", &G::axis).defaults(),
                            field("createdAt", &G::created_at).defaults().write(WriteRule::OmitIfAbsent),
                            field("updatedAt", &G::updated_at).defaults().write(WriteRule::OmitIfAbsent),
                        });
  return spec;
}

const json::RecordSpec<SparklineUpdate>& json_spec(json::Tag<SparklineUpdate>) {
  using U = SparklineUpdate;
  static const json::RecordSpec<U> spec(
      "SparklineUpdate", {
                             field("cell", &U::cell).defaults().write(WriteRule::OmitIfAbsent),
                             field("dataRange", &U::data_range).defaults().write(WriteRule::OmitIfAbsent),
                             field("type", &U::type).defaults().write(WriteRule::OmitIfAbsent),
                             field("dataInRows", &U::data_in_rows).defaults().write(WriteRule::OmitIfAbsent),
                             field("groupId", &U::group_id).defaults().write(WriteRule::OmitIfAbsent),
                             field("visual", &U::visual).defaults().write(WriteRule::OmitIfAbsent),
                             field("axis", &U::axis).defaults().write(WriteRule::OmitIfAbsent),
                             field("updatedAt", &U::updated_at).defaults().write(WriteRule::OmitIfAbsent),
                         });
  return spec;
}

void apply_sparkline_update(Sparkline& s, const SparklineUpdate& u) {
  if (u.cell) s.cell = *u.cell;
  if (u.data_range) s.data_range = *u.data_range;
  if (u.type) s.type = *u.type;
  if (u.data_in_rows) s.data_in_rows = *u.data_in_rows;
  if (u.group_id) s.group_id = *u.group_id;
  if (u.visual) s.visual = *u.visual;
  if (u.axis) s.axis = *u.axis;
  if (u.updated_at) s.updated_at = *u.updated_at;
}

std::expected<Sparkline, json::Error> read_argument_record(std::type_identity<Sparkline>, json::Cursor& c) {
  return json::read<Sparkline>(c);
}
std::expected<SparklineGroup, json::Error> read_argument_record(std::type_identity<SparklineGroup>, json::Cursor& c) {
  return json::read<SparklineGroup>(c);
}
std::expected<SparklineUpdate, json::Error> read_argument_record(std::type_identity<SparklineUpdate>, json::Cursor& c) {
  return json::read<SparklineUpdate>(c);
}

}  // namespace model

template <>
const json::Codec& json::codec_for<model::AxisBound>() {
  static const Codec c{.shape = Codec::Shape::Custom,
                       .custom_read = &model::read_axis_bound,
                       .custom_write = &model::write_axis_bound,
                       .custom_name = "AxisBound"};
  return c;
}

ZUV_JSON_CODEC(model::Sparkline);
ZUV_JSON_CODEC(model::SparklineGroup);
ZUV_JSON_CODEC(model::SparklineUpdate);
ZUV_JSON_CODEC(model::SparklineVisualSettings);
ZUV_JSON_CODEC(model::SparklineAxisSettings);
ZUV_JSON_CODEC(std::vector<model::Sparkline>);
ZUV_JSON_CODEC(std::vector<model::SparklineGroup>);
