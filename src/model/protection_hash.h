// The one check of a protection password: the host computes the hash, the
// engine only compares it with the stored text. Sheet and workbook
// protection both use it. Neither text is ever logged.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace model {

// True without a stored hash; otherwise only for a given hash of the same
// bytes (no case folding, trimming or decoding). The comparison takes the
// same time wherever the texts first differ.
bool protection_hash_opens(const std::optional<std::string>& stored, const std::optional<std::string>& given);

}  // namespace model
