#include "document/defined_name_formulas.h"

#include <limits>
#include <memory>
#include <unordered_map>
#include <variant>

#include "document/defined_name_lookup.h"
#include "document/internal/read_out.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/workbook_document.h"
#include "document/workbook_records_doc.h"
#include "json/record_io.h"
#include "model/identity_formula_json.h"

namespace document {

namespace {

std::string_view without_equals(std::string_view text) {
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  return text;
}

// Positions of identities as the document's sheets hold them: each sheet's
// row and column orders and cell positions, indexed on first use.
class DocumentReferenceDisplay final : public formula::ReferenceDisplay {
 public:
  DocumentReferenceDisplay(const WorkbookStorage& storage, const std::vector<std::string>& sheet_hexes)
      : storage_(storage) {
    for (const auto& hex : sheet_hexes)
      if (auto id = base::parse_id_hex(hex)) {
        Sheet& s = sheets_.emplace_back();
        s.id = base::SheetId{*id};
        s.hex = hex;
      }
  }

  void set_current(base::SheetId sheet) { current_ = sheet; }
  std::optional<base::SheetId> first_sheet() const {
    if (sheets_.empty()) return std::nullopt;
    return sheets_.front().id;
  }

  std::optional<CellPosition> cell_position(base::CellId id) override {
    const std::string hex = base::id_hex(id);
    for (Sheet& s : sheets_) {
      load(s);
      if (!s.pos) continue;
      auto key = internal::text_of(s.pos->get(hex));
      if (!key) continue;
      auto parts = split_grid_key(*key);
      if (!parts) continue;
      auto r = s.rows.find(parts->first);
      auto c = s.cols.find(parts->second);
      if (!r || !c) continue;
      return CellPosition{s.id, *r, *c};
    }
    return std::nullopt;
  }
  std::optional<std::uint32_t> row_position(base::RowId id) override { return find_in(id.v, &Sheet::rows); }
  std::optional<std::uint32_t> col_position(base::ColId id) override { return find_in(id.v, &Sheet::cols); }
  std::optional<std::string> sheet_name(base::SheetId sheet) override {
    for (Sheet& s : sheets_) {
      if (s.id != sheet) continue;
      load(s);
      return s.name;
    }
    return std::nullopt;
  }
  base::SheetId current_sheet() override { return current_; }

 private:
  using Index = IdTextIndex;
  struct Sheet {
    base::SheetId id;
    std::string hex;
    bool loaded = false;
    std::optional<std::string> name;
    std::optional<crdt::MapRef> pos;
    Index rows, cols;
  };

  static Index index_of(const std::optional<crdt::ArrayRef>& order) {
    return order ? index_id_order(*order) : Index{};
  }

  void load(Sheet& s) {
    if (s.loaded) return;
    s.loaded = true;
    auto map = get_sheet_map(storage_.sheets, s.hex);
    if (!map) return;
    if (auto meta = crdt::as_map(map->get(key::kMeta))) s.name = internal::text_of(meta->get(key::kName));
    s.pos = crdt::as_map(map->get(key::kCellPos));
    s.rows = index_of(get_row_order_array(*map));
    s.cols = index_of(get_col_order_array(*map));
  }

  std::optional<std::uint32_t> find_in(base::Id128 id, Index Sheet::*axis) {
    const std::string hex = base::id_hex(id);
    for (Sheet& s : sheets_) {
      load(s);
      if (auto place = (s.*axis).find(hex)) return place;
    }
    return std::nullopt;
  }

  const WorkbookStorage& storage_;
  std::vector<Sheet> sheets_;
  base::SheetId current_;
};

}  // namespace

std::optional<formula::IdentityFormula> stored_identity_formula(std::string_view refers_to) {
  auto f = json::read_text<formula::IdentityFormula>(refers_to);
  if (!f) return std::nullopt;
  return std::move(*f);
}

std::string identity_formula_json(const formula::IdentityFormula& formula) { return json::to_json(formula); }

std::string stored_definition(const model::NamedRangeDef& def) {
  if (def.raw_expression) return std::string(without_equals(*def.raw_expression));
  formula::IdentityFormula f = def.refers_to;
  // The stored template has no "=" of its own: rendering puts one in front.
  if (!f.template_text.empty() && f.template_text.front() == '=') f.template_text.erase(0, 1);
  return identity_formula_json(f);
}

model::DefinedName defined_name_of(const model::NamedRangeDef& def, std::string id, std::uint32_t order) {
  model::DefinedName d;
  d.id = std::move(id);
  d.name = def.name;
  d.refers_to = stored_definition(def);
  if (const auto* sheet = std::get_if<base::SheetId>(&def.scope)) d.scope = base::id_hex(*sheet);
  d.order = order;
  return d;
}

namespace {

std::vector<std::string> sheet_hexes_of(const WorkbookStorage& storage) {
  if (auto order = sheet_order_array(storage.workbook)) return read_string_array(*order);
  return {};
}

// "=" and the stored identity formula in A1 text, every cell reference with
// its sheet; none for plain text.
std::optional<std::string> render_stored(DocumentReferenceDisplay& display, const model::DefinedName& d,
                                         std::optional<base::SheetId> sheet) {
  auto identity = stored_identity_formula(d.refers_to);
  if (!identity) return std::nullopt;
  display.set_current(sheet.value_or(display.first_sheet().value_or(base::SheetId{})));
  return formula::render_identity_formula_a1(*identity, display, true);
}

}  // namespace

std::string shown_definition(const WorkbookStorage& storage, const model::DefinedName& d) {
  DocumentReferenceDisplay display(storage, sheet_hexes_of(storage));
  return render_stored(display, d, scope_sheet(d.scope)).value_or(d.refers_to);
}

std::vector<model::NamedRangeDef> read_named_ranges(const WorkbookStorage& storage) {
  std::vector<model::DefinedName> stored = read_defined_names(storage.workbook);
  std::vector<model::NamedRangeDef> out;
  if (stored.empty()) return out;
  std::unique_ptr<DocumentReferenceDisplay> display;
  out.reserve(stored.size());
  for (model::DefinedName& d : stored) {
    model::NamedRangeDef def;
    def.name = std::move(d.name);
    const std::optional<base::SheetId> sheet = scope_sheet(d.scope);
    if (sheet) def.scope = *sheet;
    else def.scope = model::WorkbookScope{};
    if (!display) display = std::make_unique<DocumentReferenceDisplay>(storage, sheet_hexes_of(storage));
    auto shown = render_stored(*display, d, sheet);
    def.raw_expression = std::string(without_equals(shown ? *shown : d.refers_to));
    out.push_back(std::move(def));
  }
  return out;
}

}  // namespace document
