// Outline groups as nested maps (checked against the npm yjs peer), the
// selections text and the sheet view records read back from "meta".
#include <gtest/gtest.h>

#include <limits>

#include "crdt/peer.h"
#include "document/keys.h"
#include "document/sheet_records_doc.h"
#include "document/workbook_records_doc.h"
#include "json/spec.h"

namespace {

using model::Selection;
using model::SheetView;

class SheetRecordsTest : public ::testing::Test {
 protected:
  crdt::Doc doc_{51};
  crdt::MapRef grouping_ = doc_.map("grouping");

  std::vector<std::string> sorted_keys(const crdt::MapRef& m) {
    auto k = m.keys();
    std::sort(k.begin(), k.end());
    return k;
  }
  crdt::MapRef group_map(std::string_view list_key, std::string_view index) {
    return *crdt::as_map(crdt::as_map(grouping_.get(list_key))->get(index));
  }
};

TEST_F(SheetRecordsTest, OutlineGroupsAsNestedMaps) {
  model::OutlineGroup plain{.id = "g1", .sheet_id = "s", .axis = model::OutlineAxis::Row, .start = 2, .end = 5,
                            .level = 1, .collapsed = false, .parent_id = std::nullopt, .hidden = false,
                            .collapsed_on_member = false};
  model::OutlineGroup nested = plain;
  nested.id = "g2";
  nested.axis = model::OutlineAxis::Column;
  nested.parent_id = "g1";
  nested.hidden = true;
  nested.collapsed_on_member = true;
  nested.collapsed = true;
  const std::vector<model::OutlineGroup> groups{plain, nested};
  {
    auto txn = doc_.transact();
    document::write_outline_groups(*txn, grouping_, document::key::kRowGroups, groups);
  }
  EXPECT_EQ(sorted_keys(group_map("rowGroups", "0")),
            (std::vector<std::string>{"axis", "collapsed", "end", "id", "level", "sheetId", "start"}));
  EXPECT_EQ(sorted_keys(group_map("rowGroups", "1")).size(), 10u);

  if (auto why = crdt_test::YjsPeer::unavailable_reason(); !why.empty()) GTEST_SKIP() << why;
  crdt_test::YjsPeer peer;
  if (!peer.error().empty()) GTEST_SKIP() << peer.error();
  peer.new_doc("p", 98);
  peer.apply("p", doc_.encode_full_state());
  const std::string dump = peer.json("p", R"({"grouping":"map"})");
  for (const char* want :
       {R"("0":{"$map":{"axis":"row","collapsed":false,"end":5,"id":"g1","level":1,"sheetId":"s","start":2}})",
        R"("1":{"$map":{"axis":"column","collapsed":true,"collapsedOnMember":true,"end":5,"hidden":true,"id":"g2","level":1,"parentId":"g1","sheetId":"s","start":2}})"})
    EXPECT_NE(dump.find(want), std::string::npos) << want << "\n" << dump;

  // An empty list still replaces the earlier groups.
  {
    auto txn = doc_.transact();
    document::write_outline_groups(*txn, grouping_, document::key::kRowGroups, {});
  }
  EXPECT_TRUE(crdt::as_map(grouping_.get("rowGroups"))->keys().empty());
}

TEST_F(SheetRecordsTest, SelectionsTextRoundTrips) {
  const std::vector<Selection> selections{
      Selection{}, Selection{.pane = model::ActivePane::BottomRight, .active_cell = "B2", .active_cell_id = 0,
                             .sqref = "B2:C3 E5"}};
  const std::string text = document::write_selections_json(selections);
  EXPECT_EQ(text, R"([{},{"pane":"BottomRight","active_cell":"B2","active_cell_id":0,"sqref":"B2:C3 E5"}])");
  crdt::MapRef meta = doc_.map("meta");
  {
    auto txn = doc_.transact();
    meta.set(*txn, document::key::kSelections, crdt::Any(text));
    meta.set(*txn, document::key::kExtraSheetViews, crdt::Any("[{}]"));
  }
  auto back = document::read_selections(meta);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 2u);
  EXPECT_FALSE((*back)[0].pane.has_value());
  EXPECT_EQ((*back)[1].pane, model::ActivePane::BottomRight);
  EXPECT_EQ((*back)[1].sqref, "B2:C3 E5");
  auto views = document::read_extra_sheet_views(meta);
  ASSERT_TRUE(views.has_value());
  const SheetView& v = views->at(0);
  EXPECT_TRUE(v.show_grid_lines && v.show_row_col_headers && v.show_zeros && v.show_ruler && v.show_outline_symbols &&
              v.default_grid_color && v.show_white_space);
  EXPECT_FALSE(v.window_protection || v.show_formulas || v.tab_selected || v.right_to_left);
  EXPECT_EQ(v.view, model::SheetViewType::Normal);
  EXPECT_EQ(v.color_id, 64u);
  EXPECT_EQ(v.zoom_scale, 100u);
  EXPECT_FALSE(v.pane.has_value());
  EXPECT_TRUE(v.selections.empty());
}

TEST(SheetViewJson, FormsAndRejections) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case views[] = {
      {R"({"view":"PageLayout"})", true},
      {R"({"view":{"PageLayout":null}})", true},
      {R"({"view":"pageLayout"})", false},
      {R"({"zoom_scale":-5})", false},
      {R"({"zoom_scale":75.5})", false},
      {R"({"zoom_scale":100.0})", false},
      {R"({"zoom_scale_sheet_layout_view":null})", true},
      {R"({"pane":{"x_split":0}})", false},
      {R"({"pane":{"x_split":0,"y_split":3,"state":"Frozen","active_pane":"BottomLeft"}})", true},
      {R"({"tab_selected":true,"tab_selected":false})", false},
      {R"([false,false,true,true,true,false,true,true,true,"Normal",null,true,64,100,0,null,null,0,false,null])", true},
      {R"([false,false,true,true,true,false,true,true,true,"Normal",null,true,64,100,0,null,null,0,false])", false},
  };
  for (const Case& c : views) EXPECT_EQ(json::read_text<SheetView>(c.text).has_value(), c.ok) << c.text;
  auto pane = json::read_text<model::SheetPane>(R"({"x_split":0,"y_split":3,"state":"Frozen","active_pane":"BottomLeft"})");
  ASSERT_TRUE(pane.has_value());
  EXPECT_EQ(pane->y_split, 3.0);
  EXPECT_FALSE(pane->top_left_cell.has_value());
  EXPECT_EQ(pane->state, model::PaneState::Frozen);
  EXPECT_TRUE(json::read_text<model::SheetPane>("[1.5,2,null]").has_value());
  EXPECT_FALSE(json::read_text<model::SheetPane>("[1.5,2]").has_value());
  EXPECT_FALSE(json::read_text<Selection>(R"([null,"A1",null])").has_value());
  auto only_sqref = json::read_text<Selection>(R"({"sqref":"A1"})");
  ASSERT_TRUE(only_sqref.has_value());
  EXPECT_FALSE(only_sqref->active_cell_id.has_value());
  auto pivot = json::read_text<model::PivotSelection>(R"({"axis":"AxisValues"})");
  ASSERT_TRUE(pivot.has_value());
  EXPECT_EQ(pivot->axis, model::PivotAxis::AxisValues);
  EXPECT_FALSE(pivot->show_header || pivot->label || pivot->data || pivot->extendable);
  EXPECT_EQ(pivot->count + pivot->click + pivot->max, 0u);
}

std::vector<std::string> entry_keys(const crdt::PrelimMap& m) {
  std::vector<std::string> out;
  for (const auto& [k, v] : m.entries) out.push_back(k);
  return out;
}
const crdt::Any& entry_value(const crdt::PrelimMap& m, std::string_view k) {
  for (const auto& [key, v] : m.entries)
    if (key == k) return std::get<crdt::Any>(v.value);
  throw std::runtime_error("no entry " + std::string(k));
}

TEST(PrintSettingsEntries, FlagsOptionalsAndNestedTexts) {
  const auto bare = document::print_settings_to_doc_entries(model::PrintSettings{});
  EXPECT_EQ(entry_keys(bare),
            (std::vector<std::string>{"gridlines", "headings", "hCentered", "vCentered", "blackAndWhite", "draft"}));
  for (const auto& [k, v] : bare.entries) EXPECT_EQ(std::get<crdt::Any>(v.value), crdt::Any(false)) << k;

  model::PrintSettings p;
  p.gridlines = true;
  p.use_printer_defaults = false;
  p.paper_size = 9;
  p.orientation = "landscape";
  p.has_page_setup = true;
  p.margins = model::PageMargins{.top = 0.75, .bottom = 1, .left = 0.7, .right = 0.7, .header = 0.3,
                                 .footer = std::numeric_limits<double>::infinity()};
  p.header_footer = model::HeaderFooter{};
  p.print_errors = "dash";
  const auto full = document::print_settings_to_doc_entries(p);
  EXPECT_EQ(entry_keys(full),
            (std::vector<std::string>{"gridlines", "headings", "hCentered", "vCentered", "blackAndWhite", "draft",
                                      "paperSize", "orientation", "margins", "headerFooter", "usePrinterDefaults",
                                      "hasPageSetup", "printErrors"}));
  EXPECT_EQ(entry_value(full, "usePrinterDefaults"), crdt::Any(false));
  EXPECT_EQ(entry_value(full, "paperSize"), crdt::Any(9.0));
  EXPECT_EQ(entry_value(full, "margins"),
            crdt::Any(R"({"top":0.75,"bottom":1.0,"left":0.7,"right":0.7,"header":0.3,"footer":null})"));
  EXPECT_EQ(entry_value(full, "headerFooter"),
            crdt::Any(R"({"oddHeader":null,"oddFooter":null,"evenHeader":null,"evenFooter":null,"firstHeader":null,"firstFooter":null,"differentOddEven":false,"differentFirst":false})"));

  model::HeaderFooter hf;
  hf.odd_header = "&CPage &P";
  hf.different_first = true;
  hf.align_with_margins = false;
  const std::string text = json::to_json(hf);
  EXPECT_EQ(text, R"({"oddHeader":"&CPage &P","oddFooter":null,"evenHeader":null,"evenFooter":null,"firstHeader":null,"firstFooter":null,"differentOddEven":false,"differentFirst":true,"alignWithMargins":false})");
  auto back = json::read_text<model::HeaderFooter>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->odd_header, hf.odd_header);
  EXPECT_EQ(back->align_with_margins, false);
  EXPECT_FALSE(back->scale_with_doc.has_value());
}

TEST(HeaderFooterImages, ListKeptAsGiven) {
  EXPECT_EQ(document::hf_images_to_json({}), "[]");
  using Pos = model::HeaderFooterImagePosition;
  const std::vector<model::HeaderFooterImageInfo> images{
      {.position = Pos::CenterHeader, .src = "img/a.png", .title = "A", .width_pt = 72, .height_pt = 36.5},
      {.position = Pos::CenterHeader, .src = "b", .title = "", .width_pt = 1, .height_pt = 2}};
  const std::string text = document::hf_images_to_json(images);
  EXPECT_EQ(text, R"([{"position":"centerHeader","src":"img/a.png","title":"A","widthPt":72.0,"heightPt":36.5},)"
                  R"({"position":"centerHeader","src":"b","title":"","widthPt":1.0,"heightPt":2.0}])");
  auto back = json::read_text<std::vector<model::HeaderFooterImageInfo>>(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->size(), 2u);
  EXPECT_FALSE(json::read_text<model::HeaderFooterImageInfo>(
                   R"({"position":"CenterHeader","src":"b","title":"","widthPt":1,"heightPt":2})")
                   .has_value());
}

TEST_F(SheetRecordsTest, PrintRecordsReadBackFromMeta) {
  model::PrintSettings p;
  p.draft = true;
  p.scale = 85;
  p.use_printer_defaults = false;
  p.has_print_options = true;
  p.margins = model::PageMargins{.top = 1, .bottom = 1, .left = 0.5, .right = 0.5, .header = 0.2, .footer = 0.2};
  p.header_footer = model::HeaderFooter{};
  p.header_footer->first_footer = "x";
  p.cell_comments = "atEnd";
  crdt::MapRef meta = doc_.map("meta");
  const std::vector<model::PageBreakEntry> breaks{{.id = 5, .min = 0, .max = 16383, .manual = true, .pt = false}};
  {
    auto txn = doc_.transact();
    meta.set(*txn, document::key::kPrintSettings, document::print_settings_to_doc_entries(p));
    meta.set(*txn, document::key::kRowBreaks, crdt::Any(document::serialize_page_breaks(breaks)));
    meta.set(*txn, document::key::kColBreaks, crdt::Any(R"([{"id":1}])"));
    meta.set(*txn, document::key::kHfImages, crdt::Any(R"([{"position":"rightFooter","src":"s","title":"t","widthPt":1,"heightPt":2}])"));
  }
  const auto back = document::read_print_settings_map(*crdt::as_map(meta.get(document::key::kPrintSettings)));
  EXPECT_TRUE(back.draft);
  EXPECT_FALSE(back.gridlines);
  EXPECT_EQ(back.scale, 85u);
  EXPECT_EQ(back.use_printer_defaults, false);
  EXPECT_TRUE(back.has_print_options);
  EXPECT_FALSE(back.has_page_setup);
  ASSERT_TRUE(back.margins.has_value());
  EXPECT_EQ(back.margins->left, 0.5);
  ASSERT_TRUE(back.header_footer.has_value());
  EXPECT_EQ(back.header_footer->first_footer, "x");
  EXPECT_EQ(back.cell_comments, "atEnd");
  EXPECT_FALSE(back.paper_size.has_value());

  auto rows = document::read_page_break_list(meta, document::key::kRowBreaks);
  ASSERT_TRUE(rows.has_value() && rows->size() == 1);
  EXPECT_EQ((*rows)[0].id, 5u);
  EXPECT_EQ((*rows)[0].max, 16383u);
  EXPECT_TRUE((*rows)[0].manual);
  EXPECT_TRUE(document::read_page_break_list(meta, document::key::kColBreaks)->empty());  // lacks "max"
  EXPECT_FALSE(document::read_page_break_list(meta, "missing").has_value());
  ASSERT_EQ(document::read_header_footer_images(meta).size(), 1u);

  // Lenient per key: wrong kinds read absent; a rejected margins text leaves margins absent.
  {
    auto txn = doc_.transact();
    meta.set(*txn, document::key::kPrintSettings,
             crdt::PrelimMap{{{"scale", crdt::Any(85.9)},
                              {"paperSize", crdt::Any(-3.0)},
                              {"gridlines", crdt::Any("true")},
                              {"margins", crdt::Any(R"({"top":1,"bottom":1,"left":1,"right":1,"header":1})")},
                              {"headerFooter", crdt::Any(R"({"differentOddEven":false})")},
                              {"orientation", crdt::Any(1.0)}}});
    meta.set(*txn, document::key::kHfImages, crdt::Any(R"([{"position":"middleFooter","src":"s","title":"t","widthPt":1,"heightPt":2}])"));
  }
  const auto odd = document::read_print_settings_map(*crdt::as_map(meta.get(document::key::kPrintSettings)));
  EXPECT_EQ(odd.scale, 85u);
  EXPECT_EQ(odd.paper_size, 0u);
  EXPECT_FALSE(odd.gridlines);
  EXPECT_FALSE(odd.margins.has_value());
  EXPECT_FALSE(odd.header_footer.has_value());
  EXPECT_FALSE(odd.orientation.has_value());
  EXPECT_TRUE(document::read_header_footer_images(meta).empty());
}

TEST_F(SheetRecordsTest, PrintAreaAndTitles) {
  crdt::MapRef meta = doc_.map("meta");
  auto stored = [&](std::string_view k) {
    const crdt::Out out = meta.get(k);
    const crdt::Any* a = crdt::as_any(out);
    return a && a->is<std::string>() ? a->as<std::string>() : std::string("<none>");
  };
  {
    auto txn = doc_.transact();
    document::set_print_area(*txn, meta, model::PrintRange{.start_row = 0, .start_col = 0, .end_row = 9, .end_col = 3});
    document::set_print_titles(*txn, meta, model::PrintTitles{.repeat_rows = std::pair{0u, 1u}, .repeat_cols = std::nullopt});
  }
  EXPECT_EQ(stored("printArea"), R"({"startRow":0,"startCol":0,"endRow":9,"endCol":3})");
  EXPECT_EQ(stored("printTitles"), R"({"repeatRows":[0,1]})");
  EXPECT_EQ(document::read_print_area(meta)->end_row, 9u);
  EXPECT_EQ(document::read_print_titles(meta).repeat_rows, (std::pair{0u, 1u}));
  EXPECT_FALSE(document::read_print_titles(meta).repeat_cols.has_value());

  for (const char* bad : {R"({"startRow":0,"startCol":0,"endRow":9})", R"({"startRow":0,"startCol":0,"endRow":9,"endRow":9,"endCol":1})",
                          R"({"startRow":-1,"startCol":0,"endRow":9,"endCol":3})"}) {
    {
      auto txn = doc_.transact();
      meta.set(*txn, "printArea", crdt::Any(bad));
    }
    EXPECT_FALSE(document::read_print_area(meta).has_value()) << bad;
  }
  {
    auto txn = doc_.transact();
    meta.set(*txn, "printArea", crdt::Any("[1,2,3,4]"));
  }
  const auto positional = document::read_print_area(meta);
  ASSERT_TRUE(positional.has_value());
  EXPECT_EQ(positional->start_col, 2u);
  EXPECT_EQ(positional->end_col, 4u);
  {
    auto txn = doc_.transact();
    document::set_print_area(*txn, meta, std::nullopt);
    document::set_print_titles(*txn, meta, model::PrintTitles{});
  }
  EXPECT_EQ(stored("printArea"), "<none>");
  EXPECT_EQ(stored("printTitles"), "<none>");
}

}  // namespace
