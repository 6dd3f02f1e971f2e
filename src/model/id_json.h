// Identities inside API records: read as UUID text in any common form (32 hex
// digits, hyphenated, braced, "urn:uuid:"; either case) and written as 32
// lowercase hex digits. A text that is no UUID fails with the UUID parser's
// message, placed where the string ended (IdText instead keeps such a text
// for its consumer to refuse). Include this header wherever a record holding
// an id has its spec built: lists and variants of ids find these codecs by
// themselves, a member of its own names it (`.codec(json::codec_for<base::CellId>())`).
#pragma once
#include <expected>
#include <string>

#include "base/id.h"
#include "base/shared_str.h"
#include "json/spec_fwd.h"

namespace model {

// An id that the reader takes as any text and its consumers parse: a UUID
// text is held as its 128 bits (no text kept, nothing to parse again); any
// other text is kept as given, and `get` answers the UUID parser's message.
// A snapshot of a million cells so holds its ids without a heap text each.
class IdText {
 public:
  IdText() = default;
  explicit IdText(std::string_view text);
  std::expected<base::Id128, std::string> get() const;
  // The id as 32 lowercase hex digits, or the text that is no UUID.
  std::string text() const;
  friend bool operator==(const IdText&, const IdText&) = default;

 private:
  base::Id128 id_;
  base::SharedStr bad_;  // the text, when it was no UUID
  bool valid_ = false;
};

}  // namespace model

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
template <>
const Codec& codec_for<model::IdText>();
}  // namespace json
