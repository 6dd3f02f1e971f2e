#include "storage/text_to_columns.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "document/cell_entry.h"
#include "document/keys.h"
#include "document/reads.h"
#include "storage/cell_batch.h"
#include "storage/cell_editing.h"
#include "storage/cell_hyperlinks.h"
#include "storage/cell_queries.h"
#include "storage/resync.h"
#include "storage/sheet_growth.h"
#include "values/number_display.h"

namespace storage {
namespace {

namespace key = document::key;
using model::TextQualifier;
using model::TextToColumnsOptions;
using values::CellValue;
using values::ComputeError;

std::vector<std::string> split_fixed_width(std::string_view text, std::span<const std::uint64_t> breaks) {
  if (text.empty()) return {std::string()};
  if (breaks.empty()) return {std::string(text)};
  std::vector<std::uint64_t> sorted(breaks.begin(), breaks.end());
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::uint64_t p : sorted) {
    if (p <= start || p > text.size()) continue;
    std::size_t end = static_cast<std::size_t>(p);
    // A break inside a character moves past it: pieces stay whole UTF-8.
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    pieces.emplace_back(base::trim_white_space(text.substr(start, end - start)));
    start = end;
  }
  if (start < text.size()) pieces.emplace_back(base::trim_white_space(text.substr(start)));
  return pieces;
}

// The delimiter characters, each taken literally; the comma when none is chosen.
std::vector<char32_t> delimiter_set(const model::Delimiters& d) {
  std::vector<char32_t> set;
  if (d.tab) set.push_back(U'\t');
  if (d.semicolon) set.push_back(U';');
  if (d.comma) set.push_back(U',');
  if (d.space) set.push_back(U' ');
  if (d.other)
    for (std::size_t pos = 0; pos < d.other->size();) set.push_back(base::decode_utf8(*d.other, pos));
  if (set.empty()) set.push_back(U',');
  return set;
}

class DelimitedSplitter {
 public:
  explicit DelimitedSplitter(const TextToColumnsOptions& o) : set_(delimiter_set(o.delimiters)), merge_(o.treat_consecutive_as_one) {
    if (o.text_qualifier == TextQualifier::DoubleQuote) quote_ = U'"';
    if (o.text_qualifier == TextQualifier::SingleQuote) quote_ = U'\'';
    // Outside quotes the qualifier opens them: it never delimits.
    if (quote_) std::erase(set_, *quote_);
  }

  std::vector<std::string> split(std::string_view text) const {
    if (text.empty()) return {std::string()};
    std::vector<std::string> pieces(1);
    bool inside = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t at = pos;
      const char32_t c = base::decode_utf8(text, pos);
      const std::string_view bytes = text.substr(at, pos - at);
      if (inside) {
        if (c != quote_) {
          pieces.back().append(bytes);
        } else if (std::size_t next = pos; pos < text.size() && base::decode_utf8(text, next) == c) {
          pieces.back().append(bytes);  // a doubled qualifier stands for itself
          pos = next;
        } else {
          inside = false;
        }
      } else if (quote_ && c == *quote_) {
        if (pos == text.size()) break;  // a qualifier that ends the text is dropped
        inside = true;
      } else if (is_delimiter(c)) {
        pieces.emplace_back();
        // A run of delimiters is one when merging.
        for (std::size_t next = pos; merge_ && next < text.size() && is_delimiter(base::decode_utf8(text, next));)
          pos = next;
      } else {
        pieces.back().append(bytes);
      }
    }
    return pieces;
  }

 private:
  bool is_delimiter(char32_t c) const { return std::find(set_.begin(), set_.end(), c) != set_.end(); }

  std::vector<char32_t> set_;
  bool merge_ = false;
  std::optional<char32_t> quote_;
};

// A piece is stored as a number when, trimmed, it is a finite decimal
// number; otherwise as the piece itself, untrimmed.
CellValue piece_value(const std::string& piece) {
  if (auto n = values::parse_number_text(base::trim_white_space(piece)); n && std::isfinite(*n))
    return CellValue::number(*n);
  return CellValue::text(piece);
}

std::optional<std::string> order_text_at(const std::optional<crdt::ArrayRef>& order, std::uint64_t index) {
  if (!order || index >= order->size()) return std::nullopt;
  const crdt::Out out = order->get(static_cast<std::size_t>(index));
  const crdt::Any* id = crdt::as_any(out);
  if (!id || !id->is<std::string>()) return std::nullopt;
  return id->as<std::string>();
}

// A sheet as text to columns reads it from the document.
struct SheetDocument {
  crdt::MapRef map;
  std::optional<crdt::ArrayRef> rows, cols;
  std::uint64_t row_count() const { return rows ? rows->size() : 0; }
  std::uint64_t col_count() const { return cols ? cols->size() : 0; }
};

std::optional<SheetDocument> sheet_document(const StorageEngine& engine, base::SheetId sheet) {
  auto map = document::get_sheet_map(engine.storage.sheets, base::id_hex(sheet));
  if (!map) return std::nullopt;
  return SheetDocument{*map, document::get_row_order_array(*map), document::get_col_order_array(*map)};
}

// The texts of the source column from `start_row`, `count` rows, as the
// sheet shows them (a formula's result, a spilled value): a row past the
// sheet or an empty position reads as the empty text. None when the sheet
// keeps no cell grid or cells, or lacks the column.
std::optional<std::vector<std::string>> source_texts(const StorageEngine& engine, base::SheetId sheet,
                                                     const SheetDocument& doc, std::uint32_t start_row,
                                                     std::uint64_t count, std::uint32_t source_col) {
  if (!document::get_sheet_cell_grid(doc.map) || !crdt::as_map(doc.map.get(key::kCells)) ||
      source_col >= doc.col_count())
    return std::nullopt;
  std::vector<std::string> texts(count);
  const std::uint64_t present = std::min(count, doc.row_count() > start_row ? doc.row_count() - start_row : 0);
  for (std::uint64_t i = 0; i < present; ++i)
    if (const CellValue* v = engine.mirror->value_at(sheet, static_cast<std::uint32_t>(start_row + i), source_col))
      texts[i] = document::value_as_text(*v);
  return texts;
}

// The destination block as placed: the rows and columns the sheet has.
struct Block {
  std::uint32_t rows = 0, cols = 0;
};

// Writes the pieces in the caller's transaction: non-empty pieces as values
// (making cells where none is), empty or missing ones clearing the cells
// there. Only the cells that exist are visited for clearing.
void write_pieces(StorageEngine& engine, crdt::Txn& txn, base::SheetId sheet, SheetDocument& doc,
                  const TextToColumnsSpan& span, const TextPieces& pieces, Block block) {
  auto cells = crdt::as_map(doc.map.get(key::kCells));
  if (!cells) cells = doc.map.set_map(txn, key::kCells);
  std::vector<std::string> col_ids(block.cols);
  for (std::uint32_t k = 0; k < block.cols; ++k) col_ids[k] = order_text_at(doc.cols, span.dest_col + k).value_or("");
  auto piece_at = [&](std::uint32_t i, std::uint32_t k) -> const std::string* {
    if (i >= pieces.size() || k >= pieces[i].size() || pieces[i][k].empty()) return nullptr;
    return &pieces[i][k];
  };
  // The cells there before anything is written.
  const CellRect rect{span.dest_row, span.dest_col, span.dest_row + block.rows - 1, span.dest_col + block.cols - 1};
  const auto existing = cells_in_rect(engine, sheet, rect);
  for (std::uint32_t i = 0; i < block.rows; ++i) {
    auto row_id = order_text_at(doc.rows, span.dest_row + i);
    if (!row_id) continue;
    for (std::uint32_t k = 0; k < block.cols; ++k) {
      const std::string* piece = piece_at(i, k);
      if (!piece || col_ids[k].empty()) continue;
      auto cell = cell_grid_lookup_or_create(txn, doc.map, *row_id, col_ids[k], *engine.id_allocator);
      if (cell) document::write_cell_entry(txn, *cells, base::id_hex(*cell), piece_value(*piece), std::nullopt);
    }
  }
  auto grid = document::get_sheet_cell_grid(doc.map);
  auto places = crdt::as_map(doc.map.get(key::kCellPos));
  if (!grid) return;
  for (const auto& [pos, known] : existing) {
    const std::uint32_t i = pos.row - span.dest_row, k = pos.col - span.dest_col;
    if (piece_at(i, k)) continue;
    auto row_id = order_text_at(doc.rows, pos.row);
    if (!row_id || col_ids[k].empty()) continue;
    const std::string grid_key = *row_id + ":" + col_ids[k];
    auto cell = document::grid_cell_id_text(*grid, *row_id, col_ids[k]);
    if (!cell) continue;
    cells->remove(txn, *cell);
    // A format or a comment under the cell keeps it placed.
    if (other_records_under(engine, sheet, *cell)) continue;
    grid->remove(txn, grid_key);
    if (places) places->remove(txn, *cell);
  }
}

}  // namespace

TextPieces split_texts_to_columns(std::span<const std::string> texts, const TextToColumnsOptions& options) {
  TextPieces out;
  out.reserve(texts.size());
  if (options.split_type == model::SplitType::FixedWidth) {
    for (const std::string& t : texts) out.push_back(split_fixed_width(t, options.fixed_width_breaks));
    return out;
  }
  const DelimitedSplitter splitter(options);
  for (const std::string& t : texts) out.push_back(splitter.split(t));
  return out;
}

TextToColumnsOptions simple_text_to_columns_options(std::string_view delimiter, const std::optional<std::string>& custom,
                                                    bool treat_consecutive_as_one, std::string_view text_qualifier) {
  TextToColumnsOptions o;
  o.delimiters.tab = delimiter == "tab";
  o.delimiters.comma = delimiter == "comma";
  o.delimiters.semicolon = delimiter == "semicolon";
  o.delimiters.space = delimiter == "space";
  if (delimiter == "custom" && custom) o.delimiters.other = *custom;
  o.treat_consecutive_as_one = treat_consecutive_as_one;
  if (text_qualifier == "'" || text_qualifier == "singleQuote") o.text_qualifier = TextQualifier::SingleQuote;
  else if (text_qualifier == "none") o.text_qualifier = TextQualifier::None;
  else o.text_qualifier = TextQualifier::DoubleQuote;
  return o;
}

std::expected<MutationResult, ComputeError> text_to_columns_apply(StorageEngine& engine, base::SheetId sheet,
                                                                  const TextToColumnsSpan& span,
                                                                  const TextToColumnsOptions& options) {
  for (auto [row, col] : {std::pair{span.start_row, span.source_col}, std::pair{span.end_row, span.dest_col}})
    if (auto ok = check_sheet_position(row, col); !ok) return std::unexpected(ok.error());
  if (auto ok = check_sheet_position(span.dest_row, std::nullopt); !ok) return std::unexpected(ok.error());
  auto doc = sheet_document(engine, sheet);
  if (!doc) return std::unexpected(ComputeError::sheet_not_found(base::id_hex(sheet)));
  if (span.start_row > span.end_row) return MutationResult{};
  // Source rows past the sheet read as empty texts: one piece each, so they
  // leave the block's width alone and are not read.
  const std::uint64_t rows = std::uint64_t{span.end_row} - span.start_row + 1;
  const std::uint64_t present = doc->row_count() > span.start_row ? doc->row_count() - span.start_row : 0;
  auto texts = source_texts(engine, sheet, *doc, span.start_row, std::min(rows, present), span.source_col);
  if (!texts) return MutationResult{};
  const TextPieces pieces = split_texts_to_columns(*texts, options);
  std::uint64_t width = 1;
  for (const auto& p : pieces) width = std::max<std::uint64_t>(width, p.size());
  const Block block{
      static_cast<std::uint32_t>(std::min(rows, doc->row_count() > span.dest_row ? doc->row_count() - span.dest_row : 0)),
      static_cast<std::uint32_t>(std::min(width, doc->col_count() > span.dest_col ? doc->col_count() - span.dest_col : 0))};
  if (block.rows == 0 || block.cols == 0) return MutationResult{};
  {
    // Observers listen: the engine follows these writes as it follows a peer's.
    auto txn = engine.storage.doc->transact(crdt::Origin(std::string(key::kOriginUser)));
    if (!txn) return std::unexpected(ComputeError::internal_panic("text to columns could not open its transaction"));
    write_pieces(engine, *txn, sheet, *doc, span, pieces, block);
  }
  return follow_own_writes(engine);
}

std::expected<TextPieces, ComputeError> preview_text_to_columns(const StorageEngine& engine, base::SheetId sheet,
                                                                std::uint32_t start_row, std::uint32_t end_row,
                                                                std::uint32_t source_col, std::uint32_t max_rows,
                                                                const TextToColumnsOptions& options) {
  if (start_row > end_row) return TextPieces{};
  const std::uint64_t count = std::min<std::uint64_t>(max_rows, std::uint64_t{end_row} - start_row + 1);
  if (auto ok = check_listed_positions(count); !ok) return std::unexpected(ok.error());
  auto doc = sheet_document(engine, sheet);
  if (!doc) return TextPieces{};
  auto texts = source_texts(engine, sheet, *doc, start_row, count, source_col);
  if (!texts) return TextPieces{};
  return split_texts_to_columns(*texts, options);
}

}  // namespace storage
