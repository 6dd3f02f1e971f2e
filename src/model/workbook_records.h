// Workbook-level records kept in the document: workbook protection, a
// defined name, the document properties and a manual page break.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/spec_fwd.h"
#include "model/sheet_keywords.h"

namespace model {

// Hashes, salts and passwords are the host's or the file's texts, kept
// unchanged; nothing here computes or compares them.
struct WorkbookProtection {
  std::optional<std::string> workbook_hash_value, workbook_salt_value;
  std::optional<std::string> revisions_hash_value, revisions_salt_value;
  std::optional<std::string> workbook_password, workbook_password_character_set;
  std::optional<std::string> revisions_password, revisions_password_character_set;
  std::optional<std::uint32_t> workbook_spin_count, revisions_spin_count;
  bool lock_structure = false;
  bool lock_windows = false;
  bool lock_revision = false;
  HashAlgorithm workbook_algorithm_name = HashAlgorithm::None;
  HashAlgorithm revisions_algorithm_name = HashAlgorithm::None;
};

// The stored name of an algorithm ("SHA-512"); empty for None.
std::string_view hash_algorithm_text(HashAlgorithm algorithm);

struct DefinedName {
  std::string id;
  std::string name;
  std::string refers_to;
  std::optional<std::string> scope;  // sheet identity text; none: the whole workbook
  std::optional<std::string> comment;
  bool visible = true;
  bool xlm = false;
  bool function = false;
  bool xml_space_preserve = false;
  std::optional<std::uint32_t> order;
};

struct DocumentProperties {
  std::optional<std::string> title, creator, description, subject, created, modified, last_modified_by, category,
      keywords;
  std::vector<std::pair<std::string, std::string>> custom;  // (name, value), names may repeat
};

struct PageBreakEntry {
  std::uint32_t id = 0;
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  bool manual = false;
  bool pt = false;
  friend bool operator==(const PageBreakEntry&, const PageBreakEntry&) = default;
};

const json::RecordSpec<DefinedName>& json_spec(json::Tag<DefinedName>);
const json::RecordSpec<PageBreakEntry>& json_spec(json::Tag<PageBreakEntry>);
// The nine texts are always written (null when absent); "custom" is required on input.
const json::RecordSpec<DocumentProperties>& json_spec(json::Tag<DocumentProperties>);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(model::DefinedName);
ZUV_JSON_EXTERN_CODEC(model::DocumentProperties);
ZUV_JSON_EXTERN_CODEC(std::vector<model::PageBreakEntry>);
