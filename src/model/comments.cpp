#include "model/comments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>

#include "json/spec.h"
#include "json/value.h"
#include "json/writer.h"

namespace model {
namespace {

using json::Value;

// One record member read from an object member or an array slot: absent
// (missing or null) is fine for optional members; a wrong kind fails.
struct Field {
  const Value* v = nullptr;
  bool present() const { return v != nullptr && !v->is_null(); }
};

bool read_text(Field f, std::string& out) {
  if (!f.present() || !f.v->is_string()) return false;
  out = std::string(f.v->as_string());
  return true;
}
bool read_bool(Field f, bool& out) {
  if (!f.present() || !f.v->is_bool()) return false;
  out = f.v->as_bool();
  return true;
}
bool read_u32(Field f, std::uint32_t& out) {
  if (!f.present() || f.v->type() != Value::Type::UInt) return false;
  const std::uint64_t u = f.v->as_uint();
  if (u > std::numeric_limits<std::uint32_t>::max()) return false;
  out = static_cast<std::uint32_t>(u);
  return true;
}
template <class T, class Read>
bool read_opt(Field f, std::optional<T>& out, Read read) {
  if (!f.present()) return true;
  T v{};
  if (!read(f, v)) return false;
  out = std::move(v);
  return true;
}
bool read_f64(Field f, double& out) {
  if (!f.present() || !f.v->is_number()) return false;
  out = f.v->as_double();
  return true;
}

// Members of a record in record order, from either of its two JSON forms.
std::optional<std::vector<Field>> record_fields(const Value& v, std::span<const std::string_view> names,
                                                std::size_t min_array) {
  std::vector<Field> out(names.size());
  if (v.is_array()) {
    auto items = v.items();
    if (items.size() < min_array) return std::nullopt;
    for (std::size_t i = 0; i < names.size() && i < items.size(); ++i) out[i].v = &items[i];
    return out;
  }
  if (!v.is_object()) return std::nullopt;
  for (const json::Member& m : v.members()) {
    auto it = std::find(names.begin(), names.end(), m.key.view());
    if (it == names.end()) continue;
    Field& f = out[static_cast<std::size_t>(it - names.begin())];
    if (f.v != nullptr) return std::nullopt;  // given twice
    f.v = &m.value;
  }
  return out;
}

constexpr std::string_view kRunNames[] = {"text",     "fontName",     "fontSize",   "bold",       "italic",
                                          "underline", "strikethrough", "color",      "colorIndexed", "colorTheme",
                                          "colorTint", "charset",       "family",     "scheme",     "vertAlign",
                                          "preserveSpace"};
constexpr std::string_view kMentionNames[] = {"displayText", "userId", "email", "startIndex", "length"};

std::optional<RichTextRun> read_run(const Value& v) {
  auto f = record_fields(v, kRunNames, 15);
  if (!f) return std::nullopt;
  RichTextRun r;
  const auto& x = *f;
  bool ok = read_text(x[0], r.text) && read_opt(x[1], r.font_name, read_text) &&
            read_opt(x[2], r.font_size, read_f64) && read_bool(x[3], r.bold) && read_bool(x[4], r.italic) &&
            read_bool(x[5], r.underline) && read_bool(x[6], r.strikethrough) && read_opt(x[7], r.color, read_text) &&
            read_opt(x[8], r.color_indexed, read_u32) && read_opt(x[9], r.color_theme, read_u32) &&
            read_opt(x[10], r.color_tint, read_f64) && read_opt(x[11], r.charset, read_u32) &&
            read_opt(x[12], r.family, read_u32) && read_opt(x[13], r.scheme, read_text) &&
            read_opt(x[14], r.vert_align, read_text);
  if (ok && x[15].present()) ok = read_bool(x[15], r.preserve_space);
  if (!ok) return std::nullopt;
  return r;
}

std::optional<CommentMention> read_mention(const Value& v) {
  auto f = record_fields(v, kMentionNames, 5);
  if (!f) return std::nullopt;
  CommentMention m;
  const auto& x = *f;
  if (!(read_text(x[0], m.display_text) && read_text(x[1], m.user_id) && read_opt(x[2], m.email, read_text) &&
        read_u32(x[3], m.start_index) && read_u32(x[4], m.length)))
    return std::nullopt;
  return m;
}

template <class T, class Read>
std::optional<std::vector<T>> read_list(std::string_view text, Read read) {
  auto tree = json::parse_value(text, json::Duplicates::Keep);
  if (!tree || !tree->is_array()) return std::nullopt;
  std::vector<T> out;
  for (const Value& item : tree->items()) {
    auto r = read(item);
    if (!r) return std::nullopt;
    out.push_back(std::move(*r));
  }
  return out;
}

Value opt_text(const std::optional<std::string>& s) { return s ? Value::string(*s) : Value(); }

Value run_value(const RichTextRun& r) {
  Value o = Value::object();
  o.insert("text", Value::string(r.text));
  o.insert("fontName", opt_text(r.font_name));
  o.insert("fontSize", r.font_size && std::isfinite(*r.font_size) ? Value::number(*r.font_size) : Value());
  o.insert("bold", Value::boolean(r.bold));
  o.insert("italic", Value::boolean(r.italic));
  o.insert("underline", Value::boolean(r.underline));
  o.insert("strikethrough", Value::boolean(r.strikethrough));
  o.insert("color", opt_text(r.color));
  if (r.color_indexed) o.insert("colorIndexed", Value::uinteger(*r.color_indexed));
  if (r.color_theme) o.insert("colorTheme", Value::uinteger(*r.color_theme));
  if (r.color_tint) o.insert("colorTint", Value::number(*r.color_tint));
  o.insert("charset", r.charset ? Value::uinteger(*r.charset) : Value());
  o.insert("family", r.family ? Value::uinteger(*r.family) : Value());
  o.insert("scheme", opt_text(r.scheme));
  if (r.vert_align) o.insert("vertAlign", Value::string(*r.vert_align));
  if (r.preserve_space) o.insert("preserveSpace", Value::boolean(true));
  return o;
}

Value mention_value(const CommentMention& m) {
  Value o = Value::object();
  o.insert("displayText", Value::string(m.display_text));
  o.insert("userId", Value::string(m.user_id));
  if (m.email) o.insert("email", Value::string(*m.email));
  o.insert("startIndex", Value::uinteger(m.start_index));
  o.insert("length", Value::uinteger(m.length));
  return o;
}

}  // namespace

const json::RecordSpec<CommentMention>& json_spec(json::Tag<CommentMention>) {
  static const json::RecordSpec<CommentMention> spec("CommentMention", {
                                                                           json::field("displayText", &CommentMention::display_text),
                                                                           json::field("userId", &CommentMention::user_id),
                                                                           json::field("email", &CommentMention::email),
                                                                           json::field("startIndex", &CommentMention::start_index),
                                                                           json::field("length", &CommentMention::length),
                                                                       });
  return spec;
}

std::optional<CommentContentType> parse_comment_content_type(std::string_view text) {
  if (text == "plain") return CommentContentType::Plain;
  if (text == "mention") return CommentContentType::Mention;
  return std::nullopt;
}
std::optional<CommentType> parse_comment_type(std::string_view text) {
  if (text == "note") return CommentType::Note;
  if (text == "threadedComment") return CommentType::ThreadedComment;
  return std::nullopt;
}
std::string_view comment_content_type_text(CommentContentType kind) {
  return kind == CommentContentType::Plain ? "plain" : "mention";
}
std::string_view comment_type_text(CommentType kind) { return kind == CommentType::Note ? "note" : "threadedComment"; }

std::optional<std::vector<RichTextRun>> read_rich_text_runs(std::string_view json_text) {
  return read_list<RichTextRun>(json_text, read_run);
}
std::optional<std::vector<CommentMention>> read_comment_mentions(std::string_view json_text) {
  return read_list<CommentMention>(json_text, read_mention);
}

std::string rich_text_runs_json(const std::vector<RichTextRun>& runs) {
  Value a = Value::array();
  for (const RichTextRun& r : runs) a.push_back(run_value(r));
  return json::to_text(a);
}
std::string comment_mentions_json(const std::vector<CommentMention>& mentions) {
  Value a = Value::array();
  for (const CommentMention& m : mentions) a.push_back(mention_value(m));
  return json::to_text(a);
}

namespace {

std::optional<std::uint64_t> key_number(std::string_view key) {
  const std::size_t dash = key.rfind('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::string_view digits = key.substr(dash + 1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const auto d = static_cast<std::uint64_t>(ch - '0');
    if (n > (UINT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

bool thread_less(const StoredComment& a, const StoredComment& b) {
  const std::uint64_t ta = a.created_at.value_or(0), tb = b.created_at.value_or(0);
  if (ta != tb) return ta < tb;
  const bool ra = a.parent_id.has_value(), rb = b.parent_id.has_value();
  if (ra != rb) return !ra;
  return a.id < b.id;
}

Value comment_value(const StoredComment& c) {
  const auto opt_time = [](const std::optional<std::uint64_t>& t) { return t ? Value::uinteger(*t) : Value(); };
  // A size a peer stored as no finite number cannot be written: null, and one line says so.
  const auto finite = [](double d) {
    if (std::isfinite(d)) return Value::number(d);
    std::fputs("zuv: a note size that is no finite number was written as null\n", stderr);
    return Value();
  };
  Value o = Value::object();
  o.insert("id", Value::string(c.id));
  o.insert("cellRef", Value::string(c.cell_ref));
  o.insert("author", Value::string(c.author));
  if (c.author_id) o.insert("authorId", Value::string(*c.author_id));
  if (c.author_email) o.insert("authorEmail", Value::string(*c.author_email));
  o.insert("content", opt_text(c.content));
  Value runs = Value::array();
  for (const RichTextRun& r : c.runs) runs.push_back(run_value(r));
  o.insert("runs", std::move(runs));
  o.insert("threadId", opt_text(c.thread_id));
  o.insert("parentId", opt_text(c.parent_id));
  if (c.person_id) o.insert("personId", Value::string(*c.person_id));
  if (c.resolved) o.insert("resolved", Value::boolean(*c.resolved));
  if (c.timestamp) o.insert("timestamp", Value::string(*c.timestamp));
  o.insert("createdAt", opt_time(c.created_at));
  o.insert("modifiedAt", opt_time(c.modified_at));
  if (c.xr_uid) o.insert("xrUid", Value::string(*c.xr_uid));
  if (c.shape_id) o.insert("shapeId", Value::uinteger(*c.shape_id));
  if (c.ext_lst_xml) o.insert("extLstXml", Value::string(*c.ext_lst_xml));
  if (c.content_type) o.insert("contentType", Value::string(comment_content_type_text(*c.content_type)));
  if (!c.mentions.empty()) {
    Value ms = Value::array();
    for (const CommentMention& m : c.mentions) ms.push_back(mention_value(m));
    o.insert("mentions", std::move(ms));
  }
  if (c.comment_type) o.insert("commentType", Value::string(comment_type_text(*c.comment_type)));
  if (c.visible) o.insert("visible", Value::boolean(*c.visible));
  if (c.note_height) o.insert("noteHeight", finite(*c.note_height));
  if (c.note_width) o.insert("noteWidth", finite(*c.note_width));
  return o;
}

}  // namespace

bool comment_key_less(std::string_view a, std::string_view b) {
  const auto na = key_number(a), nb = key_number(b);
  if (na && nb) return *na < *nb;
  if (na || nb) return na.has_value();
  return a < b;
}

void sort_comments(std::vector<StoredComment>& comments) {
  std::stable_sort(comments.begin(), comments.end(), thread_less);
}

Value comment_json(const StoredComment& comment) { return comment_value(comment); }

std::string serialize(const StoredComment& comment) { return json::to_text(comment_value(comment)); }

std::string write_stored_comments(const std::vector<StoredComment>& comments) {
  Value a = Value::array();
  for (const StoredComment& c : comments) a.push_back(comment_value(c));
  return json::to_text(a);
}

}  // namespace model

ZUV_JSON_CODEC(std::vector<model::CommentMention>);
