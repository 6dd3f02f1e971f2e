// Calculation settings, the enter-key direction and custom settings of the
// workbook settings, and the theme colours, with their JSON forms.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/spec_fwd.h"
#include "json/value.h"

namespace model {

enum class CalcMode : std::uint8_t { Auto, AutoNoTable, Manual };

// Every member has a default: `{}` reads as the defaults, and the writer
// always writes all seven.
struct CalculationSettings {
  bool enable_iterative_calculation = false;
  std::uint32_t max_iterations = 100;
  double max_change = 0.001;
  CalcMode calc_mode = CalcMode::Auto;
  bool full_precision = true;
  bool r1c1_mode = false;
  bool full_calc_on_load = false;
};

std::string write_calculation_settings(const CalculationSettings& settings);

enum class EnterKeyDirection : std::uint8_t { Down, Right, Up, Left, None };

// The custom settings of the workbook: any JSON value under each text key; a
// repeated key keeps the later value. Read as std::optional<CustomSettings>,
// null is none and anything but an object fails.
using CustomSettings = std::map<std::string, json::Value>;

struct ThemeSrgb {};
struct ThemeSysClr {
  std::string val;
  std::string last_clr;
};
struct ThemeColorSource : std::variant<ThemeSrgb, ThemeSysClr> {
  using variant::variant;
};

struct ThemeColor {
  std::string name;
  std::string color;
  std::optional<ThemeColorSource> source;
};

struct ThemeData {
  std::vector<ThemeColor> colors;
  std::optional<std::string> major_font;
  std::optional<std::string> minor_font;
  std::optional<std::string> name;
};

// The second stored form of a theme, read only by the export: no name,
// snake-case keys.
struct InternalTheme {
  std::vector<ThemeColor> color_palette;
  std::optional<std::string> major_font;
  std::optional<std::string> minor_font;
};

const json::EnumSpec<CalcMode>& json_spec(json::Tag<CalcMode>);
const json::RecordSpec<CalculationSettings>& json_spec(json::Tag<CalculationSettings>);
const json::EnumSpec<EnterKeyDirection>& json_spec(json::Tag<EnterKeyDirection>);
const json::RecordSpec<ThemeSysClr>& json_spec(json::Tag<ThemeSysClr>);
const json::UnionSpec<ThemeColorSource>& json_spec(json::Tag<ThemeColorSource>);
const json::RecordSpec<ThemeColor>& json_spec(json::Tag<ThemeColor>);
const json::RecordSpec<ThemeData>& json_spec(json::Tag<ThemeData>);
const json::RecordSpec<InternalTheme>& json_spec(json::Tag<InternalTheme>);

}  // namespace model
