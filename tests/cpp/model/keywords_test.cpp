// The spreadsheet-file keyword parsers: a walk over every vocabulary, the
// alternative spellings, the name tables, and the worksheet text helpers.
#include <gtest/gtest.h>

#include <map>

#include "base/fault.h"
#include "model/chart_keywords.h"
#include "model/drawing_keywords.h"
#include "model/internal/keyword_catalogue.h"
#include "model/internal/keyword_words.h"
#include "model/sheet_keywords.h"
#include "model/worksheet_refs.h"

namespace {

using namespace model;

// Member counts as the format's vocabularies list them.
const std::map<std::string_view, std::size_t> kCounts = {
    {"IconSetType", 21}, {"TableStyleElementType", 28}, {"DynamicFilterType", 35}, {"BorderStyle", 14},
    {"PatternType", 19}, {"UnderlineStyle", 5}, {"VerticalAlignRun", 3}, {"FontScheme", 3}, {"SheetViewType", 3},
    {"PanePosition", 4}, {"PaneState", 3}, {"PresetColor", 140}, {"SchemeColor", 17}, {"SystemColor", 30},
    {"BlackWhiteMode", 11}, {"PresetPattern", 54}, {"TileFlipMode", 4}, {"RectAlignment", 9},
    {"BlipCompression", 5}, {"BlendMode", 5}, {"PresetLineDash", 11}, {"CompoundLine", 5}, {"LineEndType", 6},
    {"PenAlignment", 2}, {"LineCap", 3}, {"PresetShadowType", 20}, {"LightRigType", 27}, {"LightRigDirection", 8},
    {"BevelPreset", 12}, {"PresetMaterial", 15}, {"CameraPreset", 62}, {"TextShapeType", 41},
    {"TextTabAlignment", 4}, {"EditAs", 3}, {"RadarStyle", 3}, {"Crosses", 3}, {"BuiltInUnit", 9},
    {"MarkerSymbol", 12}, {"AxisOrientation", 2}, {"ErrorBarType", 3}, {"ScatterStyle", 6}, {"TrendlineType", 6},
    {"ErrorValueType", 5}, {"LegendPosition", 5}, {"DisplayBlanksAs", 3}, {"PageOrientation", 3},
    {"DataLabelPosition", 9}, {"TickLabelPosition", 4}, {"BarShape", 6}, {"ChartGrouping", 4}, {"TickMark", 4},
    {"TimeUnit", 3}, {"OfPieType", 2}, {"SplitType", 5}};

TEST(Keywords, EveryVocabularyMatchesExactly) {
  const auto all = internal::keyword_catalogue();
  ASSERT_EQ(all.size(), kCounts.size());
  for (const auto& v : all) {
    SCOPED_TRACE(std::string(v.enum_name));
    ASSERT_TRUE(kCounts.contains(v.enum_name));
    EXPECT_EQ(v.count, kCounts.at(v.enum_name));
    const std::span<const std::string_view> words(v.words, v.count);
    const auto is_keyword = [&](std::string_view s) { return std::find(words.begin(), words.end(), s) != words.end(); };
    for (std::size_t i = 0; i < v.count; ++i) {
      const std::string w(words[i]);
      EXPECT_EQ(v.parse(w), int(i)) << w;
      EXPECT_EQ(v.parse(" " + w), v.fallback) << w;
      EXPECT_EQ(v.parse(w + " "), v.fallback) << w;
      for (std::size_t k = 0; k < w.size(); ++k) {
        std::string flipped = w;
        const char c = w[k];
        if (!std::isalpha(static_cast<unsigned char>(c))) continue;
        flipped[k] = std::islower(static_cast<unsigned char>(c)) ? char(std::toupper(c)) : char(std::tolower(c));
        if (!is_keyword(flipped) && v.enum_name != "PresetColor") EXPECT_EQ(v.parse(flipped), v.fallback) << flipped;
      }
    }
    EXPECT_EQ(v.parse(""), v.fallback);
    EXPECT_EQ(v.parse(std::string(200, 'a')), v.fallback);
  }
}

TEST(Keywords, FallbacksAndOrders) {
  EXPECT_EQ(parse_underline("Single"), UnderlineStyle::Single);  // the fallback, not a match
  EXPECT_EQ(parse_underline("none"), UnderlineStyle::None);
  EXPECT_EQ(parse_icon_set_type("nope"), IconSetType::ThreeTrafficLights1);
  EXPECT_EQ(parse_icon_set_type("NoIcons"), IconSetType::NoIcons);
  EXPECT_EQ(parse_icon_set_type("3Stars"), IconSetType::ThreeStars);
  EXPECT_EQ(parse_table_style_type("WholeTable"), TableStyleElementType::NoValue);
  EXPECT_EQ(parse_pane_position("x"), PanePosition::TopLeft);
  EXPECT_EQ(parse_pane_state("x"), PaneState::Split);
  EXPECT_EQ(parse_sheet_view_type("x"), SheetViewType::Normal);
  EXPECT_EQ(parse_border_style("Thin"), BorderStyle::None);
  for (const char* s : {"Q0", "Q5", "M0", "M13", "M01"}) EXPECT_EQ(parse_dynamic_filter_type(s), DynamicFilterType::Null);
  EXPECT_EQ(static_cast<int>(parse_dynamic_filter_type("Q1")), 19);
  EXPECT_EQ(static_cast<int>(parse_dynamic_filter_type("M12")), 34);

  EXPECT_EQ(parse_preset_material("warmMatte"), PresetMaterial::WarmMatte);
  EXPECT_EQ(parse_light_rig_type("?"), LightRigType::ThreePt);
  EXPECT_EQ(parse_bevel_type("CIRCLE"), BevelPreset::Circle);
  EXPECT_EQ(parse_system_color("Window"), SystemColor::Window);
  EXPECT_EQ(parse_scheme_color("Accent1"), SchemeColor::NoValue);
  EXPECT_EQ(parse_line_end_type("Arrow"), LineEndType::NoValue);
  EXPECT_EQ(static_cast<int>(parse_line_end_type("arrow")), 5);
  EXPECT_LT(parse_preset_dash("dashDot"), parse_preset_dash("lgDash"));
  for (const char* s : {"shdw0", "shdw21", "shdw01", "shdw"}) EXPECT_EQ(parse_preset_shadow(s), PresetShadowType::NoValue);
  EXPECT_EQ(static_cast<int>(parse_preset_shadow("shdw20")), 19);
  EXPECT_EQ(parse_rect_alignment(""), RectAlignment::Ctr);
  EXPECT_EQ(parse_rect_alignment("ctr "), RectAlignment::Ctr);
  EXPECT_EQ(parse_rect_alignment("br"), RectAlignment::Br);

  EXPECT_EQ(parse_marker_symbol("X"), MarkerSymbol::Auto);
  EXPECT_EQ(parse_marker_symbol("x"), MarkerSymbol::X);
  EXPECT_EQ(parse_scatter_style("Line"), ScatterStyle::Marker);
  EXPECT_EQ(parse_legend_position("TR"), LegendPosition::R);
  EXPECT_EQ(parse_legend_position("b"), LegendPosition::B);
  EXPECT_EQ(parse_tick_label_position("High"), TickLabelPosition::NextTo);
  EXPECT_EQ(parse_display_blanks_as("Gap"), DisplayBlanksAs::Zero);
  EXPECT_EQ(parse_display_unit("custom"), BuiltInUnit::Thousands);
  EXPECT_EQ(parse_page_orientation("x"), PageOrientation::Default);
  EXPECT_EQ(static_cast<int>(parse_err_bar_type("plus")), 1);
  EXPECT_EQ(static_cast<int>(parse_err_bar_type("minus")), 2);
  EXPECT_EQ(parse_data_label_position("l"), DataLabelPosition::L);
}

TEST(Keywords, HashAlgorithms) {
  const std::pair<const char*, HashAlgorithm> cases[] = {
      {"MD2", HashAlgorithm::Md2},          {"MD4", HashAlgorithm::Md4},
      {"MD5", HashAlgorithm::Md5},          {"SHA1", HashAlgorithm::Sha1},
      {"SHA-1", HashAlgorithm::Sha1},       {"SHA256", HashAlgorithm::Sha256},
      {"SHA-256", HashAlgorithm::Sha256},   {"SHA384", HashAlgorithm::Sha384},
      {"SHA-384", HashAlgorithm::Sha384},   {"SHA512", HashAlgorithm::Sha512},
      {"SHA-512", HashAlgorithm::Sha512},   {"RIPEMD128", HashAlgorithm::Ripemd128},
      {"RIPEMD-128", HashAlgorithm::Ripemd128}, {"RIPEMD160", HashAlgorithm::Ripemd160},
      {"RIPEMD-160", HashAlgorithm::Ripemd160}, {"WHIRLPOOL", HashAlgorithm::Whirlpool},
      {"Whirlpool", HashAlgorithm::Whirlpool},  {"sha1", HashAlgorithm::None},
      {"SHA-224", HashAlgorithm::None},     {"whirlpool", HashAlgorithm::None},
      {"WhirlPool", HashAlgorithm::None},   {"", HashAlgorithm::None},
      {" SHA-512", HashAlgorithm::None},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(parse_hash_algorithm(text), want) << text;
}

TEST(Keywords, PresetColourSpellingsAndNameTables) {
  for (const char* s : {"dkGray", "darkGray", "darkGrey", "dkGrey"}) EXPECT_EQ(parse_preset_color(s), PresetColor::DkGray) << s;
  EXPECT_EQ(preset_color_name(PresetColor::DkGray), "dkGray");
  EXPECT_EQ(parse_preset_color("White"), PresetColor::Black);
  EXPECT_EQ(parse_preset_color("white"), PresetColor::White);
  EXPECT_EQ(parse_preset_color("lightGoldenrodYellow"), PresetColor::LtGoldenrodYellow);
  EXPECT_EQ(parse_preset_color("mediumVioletRed"), PresetColor::MedVioletRed);
  EXPECT_EQ(parse_preset_color("lightSlateGrey"), PresetColor::LtSlateGray);
  EXPECT_EQ(parse_preset_color("grey"), PresetColor::Gray);
  EXPECT_EQ(parse_preset_color("darkBlack"), PresetColor::Black);
  EXPECT_EQ(parse_preset_color("medGrey"), PresetColor::Black);  // no such colour

  // Every accepted spelling: 140 keywords plus 50 alternatives, each back to its short name.
  int accepted = 0;
  for (const auto short_name : internal::kPresetColorWords) {
    std::vector<std::string> forms = {std::string(short_name)};
    for (const auto& [from, to] : {std::pair{"dk", "dark"}, {"lt", "light"}, {"med", "medium"}}) {
      if (short_name.starts_with(from) && std::isupper(static_cast<unsigned char>(short_name[std::strlen(from)]))) {
        forms.push_back(to + std::string(short_name.substr(std::strlen(from))));
      }
    }
    for (std::size_t n = forms.size(), i = 0; i < n; ++i) {
      for (const auto& [gray, grey] : {std::pair{"Gray", "Grey"}, {"gray", "grey"}}) {
        if (const auto at = forms[i].find(gray); at != std::string::npos) forms.push_back(std::string(forms[i]).replace(at, 4, grey));
      }
    }
    for (const auto& f : forms) {
      const auto member = parse_preset_color(f);
      EXPECT_EQ(preset_color_name(member), short_name) << f;
      ++accepted;
    }
  }
  EXPECT_EQ(accepted, 190);

  for (std::size_t i = 0; i < internal::kPresetPatternWords.size(); ++i) {
    EXPECT_EQ(parse_preset_pattern(preset_pattern_name(PresetPattern(i))), PresetPattern(i));
  }
  for (std::size_t i = 0; i < internal::kCameraPresetWords.size(); ++i) {
    EXPECT_EQ(parse_preset_camera(preset_camera_name(CameraPreset(i))), CameraPreset(i));
  }
  EXPECT_EQ(internal::kPresetShapeTypeWords.size(), 188u);
  EXPECT_EQ(preset_geometry_name(PresetShapeType::Rect), "rect");
  EXPECT_EQ(preset_geometry_name(PresetShapeType::TextBox), "textBox");
  EXPECT_EQ(preset_geometry_name(PresetShapeType::FlowChartOr), "flowChartOr");
  EXPECT_THROW(preset_pattern_name(PresetPattern::NoValue), base::Fault);
}

TEST(WorksheetRefs, MergeRanges) {
  struct Case {
    const char* text;
    std::optional<std::array<std::uint32_t, 4>> want;  // first row, first col, last row, last col
  };
  const Case cases[] = {
      {"A1:B2", std::array<std::uint32_t, 4>{0, 0, 1, 1}},
      {"$A$1:$B$2", std::array<std::uint32_t, 4>{0, 0, 1, 1}},
      {"AB12:XFD1048576", std::array<std::uint32_t, 4>{11, 27, 1048575, 16383}},
      {"C3:A1", std::array<std::uint32_t, 4>{2, 2, 0, 0}},  // not reordered
      {"A99999999999:B1", std::array<std::uint32_t, 4>{4294967294u, 0, 0, 1}},
      {"A1", std::nullopt},
      {"a1:b2", std::nullopt},
      {"A0:B2", std::nullopt},
      {"A1:", std::nullopt},
      {"A1:B2:C3", std::nullopt},
      {"1:2", std::nullopt},
      {"A1 :B2", std::nullopt},
      {"$$A1:B2", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto r = parse_merge_ref(c.text);
    ASSERT_EQ(r.has_value(), c.want.has_value()) << c.text;
    if (!r) continue;
    EXPECT_EQ(r->ref, c.text);
    EXPECT_EQ((std::array{r->first_row, r->first_col, r->last_row, r->last_col}), *c.want) << c.text;
  }
}

TEST(WorksheetRefs, A1TextsMeasuresAndPanes) {
  EXPECT_EQ(format_a1_ref(0, 0), "A1");
  EXPECT_EQ(format_a1_ref(0, 25), "Z1");
  EXPECT_EQ(format_a1_ref(0, 26), "AA1");
  EXPECT_EQ(format_a1_ref(9, 701), "ZZ10");
  EXPECT_EQ(format_a1_ref(0, 702), "AAA1");
  EXPECT_EQ(format_a1_ref(1048575, 16383), "XFD1048576");

  const std::pair<const char*, std::optional<std::string>> measures[] = {
      {"210mm", "210mm"}, {"  8.5in\t", "8.5in"}, {"-5cm", "-5cm"}, {"1e3pt", "1e3pt"}, {"12emu", "12emu"},
      {"5.mm", "5.mm"},   {".5mm", ".5mm"},       {"3pc", "3pc"},   {"3pi", "3pi"},     {"10", std::nullopt},
      {"mm", std::nullopt}, {"210 mm", std::nullopt}, {"1.5PT", std::nullopt}, {"abcmm", std::nullopt},
      {"", std::nullopt}, {"emu", std::nullopt}, {".mm", std::nullopt}, {"1e+mm", std::nullopt}, {"m", std::nullopt},
  };
  for (const auto& [text, want] : measures) EXPECT_EQ(check_universal_measure(text), want) << text;

  const auto pane = make_sheet_pane(std::string_view("B3"), 1.5, 2, PanePosition::BottomRight, PaneState::Frozen);
  EXPECT_EQ(pane.top_left_cell, "B3");
  EXPECT_EQ(pane.x_split, 1.5);
  EXPECT_EQ(pane.active_pane, PanePosition::BottomRight);
  EXPECT_EQ(make_sheet_pane(std::nullopt, 0, 0, PanePosition::TopLeft, PaneState::Split).top_left_cell, std::nullopt);
}

}  // namespace
