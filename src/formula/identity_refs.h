// The stored text form of a formula's identity references ("fr" of a cell
// entry): a JSON array of single-member objects, {"Cell":{...}} and so on.
#pragma once
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formula/identity.h"

namespace formula {

// Compact text, members in declaration order, ids as 32 lowercase hex digits.
std::string write_identity_refs(std::span<const IdentityRef> refs);

// Also accepts the array form of each record, members in any order, unknown
// members, white space and the four UUID text forms of an id. The error's
// message is diagnostic only.
std::expected<std::vector<IdentityRef>, std::string> read_identity_refs(std::string_view text);

}  // namespace formula
