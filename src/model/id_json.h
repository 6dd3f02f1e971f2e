// Identities inside API records: read as UUID text in any common form (32 hex
// digits, hyphenated, braced, "urn:uuid:"; either case) and written as 32
// lowercase hex digits. A text that is no UUID fails with the UUID parser's
// message, placed where the string ended. Include this header wherever a
// record holding an id member has its spec built.
#pragma once
#include "base/id.h"
#include "json/spec_fwd.h"

namespace json {
struct Codec;
template <class T>
const Codec& codec_for();
template <>
const Codec& codec_for<base::SheetId>();
template <>
const Codec& codec_for<base::RowId>();
template <>
const Codec& codec_for<base::ColId>();
template <>
const Codec& codec_for<base::CellId>();
}  // namespace json
