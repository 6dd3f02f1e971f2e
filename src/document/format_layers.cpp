#include "document/format_layers.h"

#include "document/keys.h"
#include "document/reads.h"
#include "document/workbook_document.h"
#include "json/record_io.h"

namespace document {

using model::CellFormat;

namespace {

CellFormat layered(const CellFormat& base, const CellFormat& o, bool carry_all) {
  CellFormat r = base;
  auto pick = [](auto& into, const auto& from) {
    if (from) into = from;
  };
  pick(r.font_family, o.font_family);
  pick(r.font_size, o.font_size);
  pick(r.font_color, o.font_color);
  pick(r.font_color_tint, o.font_color_tint);
  pick(r.bold, o.bold);
  pick(r.italic, o.italic);
  pick(r.underline_type, o.underline_type);
  pick(r.strikethrough, o.strikethrough);
  pick(r.superscript, o.superscript);
  pick(r.subscript, o.subscript);
  pick(r.font_outline, o.font_outline);
  pick(r.font_shadow, o.font_shadow);
  pick(r.font_theme, o.font_theme);
  pick(r.font_charset, o.font_charset);
  pick(r.font_family_type, o.font_family_type);
  pick(r.horizontal_align, o.horizontal_align);
  pick(r.vertical_align, o.vertical_align);
  pick(r.wrap_text, o.wrap_text);
  pick(r.indent, o.indent);
  pick(r.text_rotation, o.text_rotation);
  pick(r.shrink_to_fit, o.shrink_to_fit);
  pick(r.reading_order, o.reading_order);
  pick(r.auto_indent, o.auto_indent);
  pick(r.number_format, o.number_format);
  pick(r.background_color, o.background_color);
  pick(r.background_color_tint, o.background_color_tint);
  pick(r.pattern_type, o.pattern_type);
  pick(r.pattern_foreground_color, o.pattern_foreground_color);
  pick(r.pattern_foreground_color_tint, o.pattern_foreground_color_tint);
  pick(r.gradient_fill, o.gradient_fill);
  pick(r.borders, o.borders);
  pick(r.locked, o.locked);
  pick(r.hidden, o.hidden);
  pick(r.quote_prefix, o.quote_prefix);
  if (!carry_all) {
    r.font_color_tint.reset();
    r.background_color_tint.reset();
    r.pattern_foreground_color_tint.reset();
    r.auto_indent.reset();
  }
  return r;
}

std::string id_text(base::Id128 id) {
  auto b = base::encode_id_hex(id);
  return std::string(b.data(), b.size());
}

std::optional<crdt::MapRef> properties_map(const WorkbookStorage& storage, base::SheetId sheet) {
  return get_sheet_format_map(storage.sheets, sheet, key::kProperties);
}

crdt::Origin user_origin() { return crdt::Origin(std::string(key::kOriginUser)); }

// A caller's open transaction is joined, so a larger edit stays one undo step.
std::expected<crdt::Txn, crdt::Error> user_or_joined(const WorkbookStorage& storage) {
  return storage.doc->in_transaction() ? storage.doc->join() : storage.doc->transact(user_origin());
}

// Steps shared by the format writers: the merged format, without "s".
CellProperties with_format(std::optional<CellProperties> stored, const CellFormat& format) {
  CellProperties p = stored ? std::move(*stored) : CellProperties{};
  p.format = p.format ? merge_cell_format(*p.format, format) : format;
  p.extra.erase(std::string(key::kPropJsonStyle));
  return p;
}

void replace_entry(crdt::Txn& txn, crdt::MapRef& props, std::string_view cell, const CellProperties& p) {
  props.remove(txn, cell);
  props.set(txn, cell, cell_properties_to_doc_entries(p));
}

}  // namespace

CellFormat overlay_cell_format(const CellFormat& base, const CellFormat& overlay) { return layered(base, overlay, false); }
CellFormat merge_cell_format(const CellFormat& base, const CellFormat& overlay) { return layered(base, overlay, true); }

std::optional<CellFormat> read_cell_format(const WorkbookStorage& storage, base::SheetId sheet,
                                           std::string_view cell_id_text) {
  if (cell_id_text.empty()) return std::nullopt;
  auto p = read_cell_properties(storage, sheet, cell_id_text);
  if (!p) return std::nullopt;
  return std::move(p->format);
}

CellFormat layer_formats(const CellFormat* col, const CellFormat* row, const CellFormat* table, const CellFormat* cell) {
  CellFormat r = model::default_cell_format();
  if (col) r = overlay_cell_format(r, *col);
  if (row) r = overlay_cell_format(r, *row);
  if (table) r = overlay_cell_format(r, *table);
  if (cell) r = overlay_cell_format(r, *cell);
  return r;
}

CellFormat resolve_row_col_format(const WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row,
                                  std::uint32_t col, const base::GridIndex* grid) {
  const auto c = read_col_format(storage, sheet, col, grid);
  const auto r = read_row_format(storage, sheet, row, grid);
  return layer_formats(c ? &*c : nullptr, r ? &*r : nullptr, nullptr, nullptr);
}

CellFormat resolve_format_with_cell_format(const WorkbookStorage& storage, base::SheetId sheet, std::uint32_t row,
                                           std::uint32_t col, const CellFormat* table_format,
                                           const CellFormat* cell_format, const base::GridIndex* grid) {
  const auto c = read_col_format(storage, sheet, col, grid);
  const auto r = read_row_format(storage, sheet, row, grid);
  const CellFormat none;
  return layer_formats(c ? &*c : nullptr, r ? &*r : nullptr, table_format, cell_format ? cell_format : &none);
}

CellFormat get_resolved_format(const WorkbookStorage& storage, base::SheetId sheet, std::string_view cell_id_text,
                               std::uint32_t row, std::uint32_t col, const CellFormat* table_format,
                               const base::GridIndex* grid) {
  const auto own = read_cell_format(storage, sheet, cell_id_text);
  return resolve_format_with_cell_format(storage, sheet, row, col, table_format, own ? &*own : nullptr, grid);
}

std::optional<std::string> infer_number_format(base::CellId cell, const FormulaCellSource& cells,
                                               const WorkbookStorage& storage, const TableFormatAt& table_format_at,
                                               const GridIndexOf& grid_index_of, int depth) {
  for (; depth > 0; --depth) {
    auto ref = cells.first_cell_reference(cell);
    if (!ref) return std::nullopt;
    auto pos = cells.position_of(*ref);
    if (!pos) return std::nullopt;
    const auto table = table_format_at ? table_format_at(pos->sheet, pos->row, pos->col) : std::nullopt;
    const CellFormat r = get_resolved_format(storage, pos->sheet, id_text(ref->value()), pos->row, pos->col,
                                             table ? &*table : nullptr, grid_index_of ? grid_index_of(pos->sheet) : nullptr);
    if (r.number_format && *r.number_format != "General") return r.number_format;
    cell = *ref;
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, CellProperties>> read_all_cell_properties(const WorkbookStorage& storage,
                                                                             base::SheetId sheet) {
  std::vector<std::pair<std::string, CellProperties>> out;
  auto props = properties_map(storage, sheet);
  if (!props) return out;
  for (auto& k : props->keys()) {
    const crdt::Out entry = props->get(k);
    std::optional<CellProperties> p;
    if (auto m = crdt::as_map(entry)) p = read_cell_properties_from_map(*m);
    else if (const crdt::Any* a = crdt::as_any(entry); a && a->is<std::string>())
      p = read_cell_properties_from_json(a->as<std::string>(), storage.workbook);
    if (p) out.emplace_back(std::move(k), std::move(*p));
  }
  return out;
}


void write_cell_properties(const WorkbookStorage& storage, base::SheetId sheet, std::string_view cell_id_text,
                           const CellProperties& properties) {
  // An edit holding its own transaction (one undo step) is joined.
  auto txn = storage.doc->in_transaction() ? storage.doc->join() : storage.doc->transact(user_origin());
  if (!txn) return;
  if (auto props = properties_map(storage, sheet)) replace_entry(*txn, *props, cell_id_text, properties);
}

void merge_cell_format_into_properties(const WorkbookStorage& storage, base::SheetId sheet, std::string_view cell_id_text,
                                       const CellFormat& format) {
  write_cell_properties(storage, sheet, cell_id_text, with_format(read_cell_properties(storage, sheet, cell_id_text), format));
}

void set_format_for_cells(const WorkbookStorage& storage, base::SheetId sheet, std::span<const std::string> cell_id_texts,
                          const CellFormat& format) {
  std::vector<CellProperties> updated;
  updated.reserve(cell_id_texts.size());
  for (const auto& cell : cell_id_texts) updated.push_back(with_format(read_cell_properties(storage, sheet, cell), format));
  auto txn = user_or_joined(storage);
  if (!txn) return;
  auto props = properties_map(storage, sheet);
  if (!props) return;
  for (std::size_t i = 0; i < cell_id_texts.size(); ++i) replace_entry(*txn, *props, cell_id_texts[i], updated[i]);
}

void clear_format_for_cells(const WorkbookStorage& storage, base::SheetId sheet,
                            std::span<const std::string> cell_id_texts) {
  std::vector<std::optional<CellProperties>> stored;
  stored.reserve(cell_id_texts.size());
  for (const auto& cell : cell_id_texts) stored.push_back(read_cell_properties(storage, sheet, cell));
  auto txn = user_or_joined(storage);
  if (!txn) return;
  auto props = properties_map(storage, sheet);
  if (!props) return;
  for (std::size_t i = 0; i < cell_id_texts.size(); ++i) {
    if (!stored[i]) continue;
    CellProperties& p = *stored[i];
    p.format.reset();
    p.extra.erase(std::string(key::kPropJsonStyle));
    if (p.provenance || p.validation || p.connection_id || !p.extra.empty()) replace_entry(*txn, *props, cell_id_texts[i], p);
    else props->remove(*txn, cell_id_texts[i]);
  }
}

}  // namespace document
