// Comments and notes of a sheet: the stored record, its formatted runs and
// mentions, and the one order every listing uses.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/spec_fwd.h"
#include "json/value.h"

namespace model {

struct RichTextRun {
  std::string text;
  std::optional<std::string> font_name;
  std::optional<double> font_size;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  std::optional<std::string> color;
  std::optional<std::uint32_t> color_indexed;
  std::optional<std::uint32_t> color_theme;
  std::optional<double> color_tint;
  std::optional<std::uint32_t> charset;
  std::optional<std::uint32_t> family;
  std::optional<std::string> scheme;
  std::optional<std::string> vert_align;
  bool preserve_space = false;
  bool operator==(const RichTextRun&) const = default;
};

struct CommentMention {
  std::string display_text;
  std::string user_id;
  std::optional<std::string> email;
  std::uint32_t start_index = 0;
  std::uint32_t length = 0;
  bool operator==(const CommentMention&) const = default;
};

// The host's form of a mention: an object, or an array in member order.
const json::RecordSpec<CommentMention>& json_spec(json::Tag<CommentMention>);

enum class CommentContentType : std::uint8_t { Plain, Mention };
enum class CommentType : std::uint8_t { Note, ThreadedComment };

// Unknown texts read as no kind.
std::optional<CommentContentType> parse_comment_content_type(std::string_view text);
std::optional<CommentType> parse_comment_type(std::string_view text);
std::string_view comment_content_type_text(CommentContentType kind);
std::string_view comment_type_text(CommentType kind);

struct StoredComment {
  std::string id;
  std::string cell_ref;
  std::string author;
  std::optional<std::string> author_id;
  std::optional<std::string> author_email;
  std::optional<std::uint64_t> created_at;
  std::optional<std::uint64_t> modified_at;
  std::vector<RichTextRun> runs;
  std::optional<std::string> content;
  std::optional<std::string> thread_id;
  std::optional<std::string> parent_id;
  std::optional<bool> resolved;
  std::optional<std::string> person_id;
  std::optional<std::string> timestamp;
  std::optional<std::string> xr_uid;
  std::optional<std::uint32_t> shape_id;
  std::optional<std::string> ext_lst_xml;
  std::optional<CommentContentType> content_type;
  std::vector<CommentMention> mentions;
  std::optional<CommentType> comment_type;
  std::optional<bool> visible;
  std::optional<double> note_height;
  std::optional<double> note_width;
  bool operator==(const StoredComment&) const = default;
};

// Readers of the JSON texts kept under "runs" and "mentions"; none when the
// text is no array of well-formed records.
std::optional<std::vector<RichTextRun>> read_rich_text_runs(std::string_view json_text);
std::optional<std::vector<CommentMention>> read_comment_mentions(std::string_view json_text);
// Their writers, members in record order.
std::string rich_text_runs_json(const std::vector<RichTextRun>& runs);
std::string comment_mentions_json(const std::vector<CommentMention>& mentions);

// The order of a sheet's comment keys in every whole-sheet listing: keys
// ending in "-" and a decimal number come first by that number, the rest
// follow by bytes ("comment-9", "comment-10", "a-x", "ab", "b").
bool comment_key_less(std::string_view a, std::string_view b);
// Thread and cell listings, stably: earlier creation first (none counts as
// 0), then a thread's start before replies, then the id by bytes.
void sort_comments(std::vector<StoredComment>& comments);

// The reply form, members in record order, and a list of them as one array.
json::Value comment_json(const StoredComment& comment);
std::string serialize(const StoredComment& comment);
std::string write_stored_comments(const std::vector<StoredComment>& comments);

}  // namespace model

ZUV_JSON_EXTERN_CODEC(std::vector<model::CommentMention>);
