#include "document/cell_format_doc.h"

#include <array>
#include <cmath>
#include <limits>
#include <variant>

#include "base/saturating_cast.h"
#include "document/internal/read_json.h"
#include "document/internal/read_out.h"
#include "document/keys.h"
#include "document/reads.h"
#include "document/workbook_document.h"
#include "json/record_io.h"
#include "json/writer.h"

namespace document {

using model::CellFormat;

namespace {

// Integer part of a document number, clamped to I; NaN gives 0.
template <class I>
I integer_part(double x) {
  return std::isnan(x) ? I{0} : base::saturating_cast<I>(std::trunc(x));
}

struct FontSizeField {};
using Member = std::variant<std::optional<std::string> CellFormat::*, std::optional<bool> CellFormat::*,
                            std::optional<double> CellFormat::*, std::optional<std::uint32_t> CellFormat::*,
                            std::optional<std::int32_t> CellFormat::*, FontSizeField>;
struct CompactKey {
  std::string_view key;
  Member member;
};

// The compact keys in the order the document codec writes them.
const std::array<CompactKey, 32> kCompactKeys = {{
    {"ff", &CellFormat::font_family},
    {"fs", FontSizeField{}},
    {"fc", &CellFormat::font_color},
    {"fct", &CellFormat::font_color_tint},
    {"bo", &CellFormat::bold},
    {"it", &CellFormat::italic},
    {"ul", &CellFormat::underline_type},
    {"st", &CellFormat::strikethrough},
    {"ha", &CellFormat::horizontal_align},
    {"va", &CellFormat::vertical_align},
    {"wt", &CellFormat::wrap_text},
    {"nf", &CellFormat::number_format},
    {"bg", &CellFormat::background_color},
    {"bct", &CellFormat::background_color_tint},
    {"lk", &CellFormat::locked},
    {"hd", &CellFormat::hidden},
    {"in", &CellFormat::indent},
    {"ro", &CellFormat::text_rotation},
    {"ss", &CellFormat::superscript},
    {"sb", &CellFormat::subscript},
    {"fo", &CellFormat::font_outline},
    {"fw", &CellFormat::font_shadow},
    {"ft", &CellFormat::font_theme},
    {"cs", &CellFormat::font_charset},
    {"fy", &CellFormat::font_family_type},
    {"sf", &CellFormat::shrink_to_fit},
    {"rd", &CellFormat::reading_order},
    {"ai", &CellFormat::auto_indent},
    {"pt", &CellFormat::pattern_type},
    {"pf", &CellFormat::pattern_foreground_color},
    {"pfct", &CellFormat::pattern_foreground_color_tint},
    {"qp", &CellFormat::quote_prefix},
}};


std::optional<CellProperties> if_any(CellProperties p) {
  if (!p.format && !p.provenance && !p.validation && !p.connection_id && p.extra.empty()) return std::nullopt;
  return p;
}

std::string id_text(base::Id128 id) {
  auto b = base::encode_id_hex(id);
  return std::string(b.data(), b.size());
}

std::optional<CellFormat> read_line_format(const WorkbookStorage& storage, base::SheetId sheet, std::string_view key,
                                           std::string_view id) {
  auto map = get_sheet_format_map(storage.sheets, sheet, key);
  if (!map) return std::nullopt;
  auto entry = crdt::as_map(map->get(id));
  if (!entry) return std::nullopt;
  return cell_format_from_doc_map(*entry);
}

}  // namespace

std::optional<CellFormat> cell_format_from_doc_map(const crdt::MapRef& map) {
  CellFormat f;
  for (const CompactKey& k : kCompactKeys) {
    const crdt::Out out = map.get(k.key);
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, FontSizeField>) {
            if (auto n = internal::number_of(out)) f.font_size = model::FontSizeThousandths{integer_part<std::uint32_t>(*n)};
          } else {
            using V = typename std::remove_reference_t<decltype(f.*member)>::value_type;
            if constexpr (std::is_same_v<V, std::string>) {
              f.*member = internal::text_of(out);
            } else if constexpr (std::is_same_v<V, bool>) {
              f.*member = internal::bool_of(out);
            } else if constexpr (std::is_same_v<V, double>) {
              f.*member = internal::number_of(out);
            } else if (auto n = internal::number_of(out)) {
              f.*member = integer_part<V>(*n);
            }
          }
        },
        k.member);
  }
  // A field is set exactly when its key read (a NaN tint is unequal too).
  if (f == CellFormat{}) return std::nullopt;
  return f;
}

crdt::PrelimMap cell_format_to_doc_entries(const CellFormat& f) {
  crdt::PrelimMap out;
  for (const CompactKey& k : kCompactKeys) {
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          if constexpr (std::is_same_v<M, FontSizeField>) {
            if (f.font_size) out.entries.emplace_back(std::string(k.key), crdt::Any(static_cast<double>(f.font_size->value)));
          } else if (const auto& v = f.*member) {
            using V = std::remove_cvref_t<decltype(*v)>;
            if constexpr (std::is_integral_v<V> && !std::is_same_v<V, bool>)
              out.entries.emplace_back(std::string(k.key), crdt::Any(static_cast<double>(*v)));
            else
              out.entries.emplace_back(std::string(k.key), crdt::Any(*v));
          }
        },
        k.member);
  }
  return out;
}

crdt::PrelimMap cell_properties_to_doc_entries(const CellProperties& p) {
  crdt::PrelimMap out;
  if (p.format) {
    out = cell_format_to_doc_entries(*p.format);
    if (p.format->borders) out.entries.emplace_back(std::string(key::kPropBorders), crdt::Any(json::to_json(*p.format->borders)));
    if (p.format->gradient_fill)
      out.entries.emplace_back(std::string(key::kPropGradientFill), crdt::Any(json::to_json(*p.format->gradient_fill)));
  }
  if (p.provenance) out.entries.emplace_back(std::string(key::kPropProvenance), crdt::Any(*p.provenance));
  if (p.validation) out.entries.emplace_back(std::string(key::kPropValidation), crdt::Any(*p.validation));
  if (p.connection_id) out.entries.emplace_back(std::string(key::kPropConnectionId), crdt::Any(*p.connection_id));
  if (!p.extra.empty()) {
    json::Value obj = json::Value::object();
    for (const auto& [k, v] : p.extra) obj.append(k, v);
    std::string text;
    json::write_value(text, obj);
    out.entries.emplace_back(std::string(key::kPropExtra), crdt::Any(std::move(text)));
  }
  return out;
}

std::optional<CellProperties> read_cell_properties_from_map(const crdt::MapRef& entry) {
  CellProperties p;
  p.format = cell_format_from_doc_map(entry);
  auto borders = internal::read_json_text<model::CellBorders>(entry, key::kPropBorders);
  auto gradient = internal::read_json_text<model::GradientFillFormat>(entry, key::kPropGradientFill);
  if ((borders || gradient) && !p.format) p.format = CellFormat{};
  if (borders) p.format->borders = std::move(borders);
  if (gradient) p.format->gradient_fill = std::move(gradient);
  p.provenance = internal::text_of(entry.get(key::kPropProvenance));
  p.validation = internal::text_of(entry.get(key::kPropValidation));
  p.connection_id = internal::text_of(entry.get(key::kPropConnectionId));
  if (auto ex = internal::text_of(entry.get(key::kPropExtra))) {
    auto v = json::parse_value(*ex);
    if (v && v->is_object())
      for (const auto& m : v->members()) p.extra.insert_or_assign(std::string(m.key.view()), m.value);
  }
  return if_any(std::move(p));
}

std::optional<CellFormat> palette_format(const crdt::MapRef& workbook, std::uint32_t index) {
  auto palette = crdt::as_map(workbook.get(key::kStylePalette));
  if (!palette) return std::nullopt;
  return internal::read_json_text<CellFormat>(*palette, std::to_string(index));
}

std::optional<CellProperties> read_cell_properties_from_json(std::string_view text, const crdt::MapRef& workbook) {
  auto v = json::parse_value(text);
  if (!v || !v->is_object()) return std::nullopt;
  CellProperties p;
  if (const json::Value* s = v->find(key::kPropJsonStyle); s && s->is_integer() && s->as_number().form == json::Number::Form::UInt)
    p.format = palette_format(workbook, static_cast<std::uint32_t>(s->as_uint()));
  for (const auto& m : v->members()) p.extra.insert_or_assign(std::string(m.key.view()), m.value);
  if (!p.format && p.extra.empty()) return std::nullopt;
  return p;
}

std::optional<CellProperties> read_cell_properties(const WorkbookStorage& storage, base::SheetId sheet,
                                                   std::string_view cell_id_text) {
  auto props = get_sheet_format_map(storage.sheets, sheet, key::kProperties);
  if (!props) return std::nullopt;
  const crdt::Out out = props->get(cell_id_text);
  if (auto entry = crdt::as_map(out)) return read_cell_properties_from_map(*entry);
  if (auto text = internal::text_of(out)) return read_cell_properties_from_json(*text, storage.workbook);
  return std::nullopt;
}

std::optional<CellFormat> read_col_format(const WorkbookStorage& storage, base::SheetId sheet, std::uint32_t col,
                                          const base::GridIndex* grid) {
  if (!grid || col >= grid->col_ids().size()) return std::nullopt;
  return read_line_format(storage, sheet, key::kColFormats, id_text(grid->col_ids()[col].value()));
}

std::optional<CellFormat> read_row_format(const WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row,
                                          const base::GridIndex* grid) {
  if (!grid || row >= grid->row_ids().size()) return std::nullopt;
  return read_line_format(storage, sheet, key::kRowFormats, id_text(grid->row_ids()[row].value()));
}

}  // namespace document
