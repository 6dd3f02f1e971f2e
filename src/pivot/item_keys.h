// Identity and order of pivot items: the key that names an item in sets and
// maps, the tolerant equality of base items and filter operands, and the
// total order in which items are listed. A blank item (Null, or a text that
// is empty or white space only) means the same thing everywhere in the pivot.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "values/cell_value.h"

namespace pivot {

using values::CellValue;

// Null, or a text that is empty or Unicode white space only.
bool is_blank_item(const CellValue& v);
bool is_blank_text(std::string_view text);

// Full Unicode lower-casing (ß stays ß; Σ at a word's end becomes ς), the one
// mapping of every case-insensitive pivot test.
std::string item_lower(std::string_view text);

// Equality of two texts with case ignored: an ASCII path first, then full
// lower-casing.
bool item_texts_equal(std::string_view a, std::string_view b);

// "N:<bits>", "T:<lower-cased>", "B:true", "E:#N/A", and the NUL-delimited
// blank and array keys that no real text can produce.
std::string value_key(const CellValue& v);

bool pivot_values_equal(const CellValue& a, const CellValue& b);

enum class ItemKind : std::uint8_t { Number, Text, Boolean, Error, Blank };

struct ItemSortKey {
  ItemKind kind = ItemKind::Blank;
  std::uint64_t number = 0;  // Number: ordered bits; Boolean: 0/1; Error: rank
  std::string text;          // Text: lower-cased
};

ItemSortKey item_sort_key(const CellValue& v);
// Same-kind keys only; keys of different kinds compare equal here.
int compare_item_sort_keys(const ItemSortKey& a, const ItemSortKey& b);

struct ItemOrderOptions {
  bool descending = false;
  bool natural = false;
};

// Negative, zero or positive. Blanks come last in both directions, and kinds
// keep their order (Number, Text, Boolean, Error) when descending.
int compare_items(const CellValue& a, const CellValue& b, ItemOrderOptions options);
// Digit runs compare by value: item2 < item10, a01 == a1.
int natural_compare(std::string_view a, std::string_view b);

}  // namespace pivot
