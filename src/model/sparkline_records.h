// Sparklines (small charts drawn inside one cell) and sparkline groups, as
// the host exchanges them: compact JSON, keys in declaration order, absent
// optional members left out. Every member after a record's required ones may
// also be left off the end of its array form.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "json/cursor.h"
#include "json/error.h"
#include "json/spec_fwd.h"

namespace model {

enum class SparklineType : std::uint8_t { Line, Column, WinLoss };
enum class SparklineEmptyCells : std::uint8_t { Gaps, Zero, Connect };
enum class AxisBoundMode : std::uint8_t { Auto, Same };

// A mode, or a fixed value (read from any JSON number; a number is never a
// mode). Its codec is its own: a mode's one-key object form takes null only.
struct AxisBound : std::variant<AxisBoundMode, double> {
  using variant::variant;
};

struct SparklineCellAddress {
  std::string sheet_id;
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  friend bool operator==(const SparklineCellAddress&, const SparklineCellAddress&) = default;
};

// Stored as given: start and end are not put in order.
struct SparklineDataRange {
  std::uint32_t start_row = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_row = 0;
  std::uint32_t end_col = 0;
  friend bool operator==(const SparklineDataRange&, const SparklineDataRange&) = default;
};

// Colours are free text, kept as given.
struct SparklineVisualSettings {
  std::string color;
  std::optional<std::string> negative_color;
  std::optional<bool> show_markers;
  std::optional<std::string> marker_color;
  std::optional<std::string> high_point_color;
  std::optional<std::string> low_point_color;
  std::optional<std::string> first_point_color;
  std::optional<std::string> last_point_color;
  std::optional<double> line_weight;
  std::optional<double> column_gap;
  std::optional<double> bar_gap;
};

struct SparklineAxisSettings {
  AxisBound min_value = AxisBoundMode::Auto;
  AxisBound max_value = AxisBoundMode::Auto;
  std::optional<bool> show_axis;
  std::optional<std::string> axis_color;
  SparklineEmptyCells display_empty_cells = SparklineEmptyCells::Gaps;
  std::optional<bool> right_to_left;
};

struct Sparkline {
  std::string id;        // chosen by the host; one sparkline per id in a sheet
  std::string sheet_id;  // stored unchanged
  SparklineCellAddress cell;
  SparklineDataRange data_range;
  SparklineType type = SparklineType::Line;
  bool data_in_rows = false;
  std::optional<std::string> group_id;
  SparklineVisualSettings visual;
  SparklineAxisSettings axis;
  std::optional<std::uint64_t> created_at;
  std::optional<std::uint64_t> updated_at;
};

struct SparklineGroup {
  std::string id;
  std::string sheet_id;
  std::vector<std::string> sparkline_ids;
  SparklineType type = SparklineType::Line;
  SparklineVisualSettings visual;
  SparklineAxisSettings axis;
  std::optional<std::uint64_t> created_at;
  std::optional<std::uint64_t> updated_at;
};

// A partial change: a present member replaces the stored one whole; `id`,
// `sheetId` and `createdAt` are not members, so given they are skipped.
// A null `groupId` reads as absent and so leaves the group id as it is.
struct SparklineUpdate {
  std::optional<SparklineCellAddress> cell;
  std::optional<SparklineDataRange> data_range;
  std::optional<SparklineType> type;
  std::optional<bool> data_in_rows;
  std::optional<std::string> group_id;
  std::optional<SparklineVisualSettings> visual;
  std::optional<SparklineAxisSettings> axis;
  std::optional<std::uint64_t> updated_at;
};

// The record with the update's present members applied.
void apply_sparkline_update(Sparkline& sparkline, const SparklineUpdate& update);

const json::EnumSpec<SparklineType>& json_spec(json::Tag<SparklineType>);
const json::EnumSpec<SparklineEmptyCells>& json_spec(json::Tag<SparklineEmptyCells>);
const json::EnumSpec<AxisBoundMode>& json_spec(json::Tag<AxisBoundMode>);
const json::RecordSpec<SparklineCellAddress>& json_spec(json::Tag<SparklineCellAddress>);
const json::RecordSpec<SparklineDataRange>& json_spec(json::Tag<SparklineDataRange>);
const json::RecordSpec<SparklineVisualSettings>& json_spec(json::Tag<SparklineVisualSettings>);
const json::RecordSpec<SparklineAxisSettings>& json_spec(json::Tag<SparklineAxisSettings>);
const json::RecordSpec<Sparkline>& json_spec(json::Tag<Sparkline>);
const json::RecordSpec<SparklineGroup>& json_spec(json::Tag<SparklineGroup>);
const json::RecordSpec<SparklineUpdate>& json_spec(json::Tag<SparklineUpdate>);

// The host's arguments (runtime/arguments.h).
std::expected<Sparkline, json::Error> read_argument_record(std::type_identity<Sparkline>, json::Cursor& c);
std::expected<SparklineGroup, json::Error> read_argument_record(std::type_identity<SparklineGroup>, json::Cursor& c);
std::expected<SparklineUpdate, json::Error> read_argument_record(std::type_identity<SparklineUpdate>, json::Cursor& c);

}  // namespace model

namespace json {
template <>
const Codec& codec_for<model::AxisBound>();
}  // namespace json

ZUV_JSON_EXTERN_CODEC(model::Sparkline);
ZUV_JSON_EXTERN_CODEC(model::SparklineGroup);
ZUV_JSON_EXTERN_CODEC(model::SparklineUpdate);
ZUV_JSON_EXTERN_CODEC(model::SparklineVisualSettings);
ZUV_JSON_EXTERN_CODEC(model::SparklineAxisSettings);
ZUV_JSON_EXTERN_CODEC(std::vector<model::Sparkline>);
ZUV_JSON_EXTERN_CODEC(std::vector<model::SparklineGroup>);
