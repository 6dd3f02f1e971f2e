// Stored comments: the document form and its reader, the listing order,
// look-ups by cell, orphans, and comments on a copied sheet.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "common/engine_fixture.h"
#include "document/comments_doc.h"
#include "document/keys.h"
#include "storage/comments.h"
#include "storage/sheet_copy.h"
#include "storage/cell_hyperlinks.h"
#include "storage/storage_engine.h"
#include "storage/viewport/registry.h"

namespace {

using base::SheetId;
using model::StoredComment;
const SheetId kS1{0, 1};
constexpr const char* kSnapshot = R"js({"sheets":[
  {"id":"00000000-0000-0000-0000-000000000001","name":"S1","rows":10,"cols":4,
   "cells":[{"cellId":"00000000-0000-0000-0000-000000000099","row":0,"col":0,"value":1}]}]})js";

StoredComment comment(std::string id, std::string cell, std::optional<std::uint64_t> at = {},
                      std::optional<std::string> parent = {}) {
  StoredComment c;
  c.id = std::move(id);
  c.cell_ref = std::move(cell);
  c.author = "ann";
  c.created_at = at;
  c.parent_id = std::move(parent);
  return c;
}

void store(storage::StorageEngine& e, const StoredComment& c) {
  auto comments = document::get_sheet_comments_map(e.storage.sheets, base::id_hex(kS1));
  ASSERT_TRUE(comments.has_value());
  auto txn = e.storage.doc->transact();
  ASSERT_TRUE(txn.has_value());
  comments->set(*txn, c.id, document::comment_to_doc_entries(c));
}

std::vector<std::string> ids(const std::vector<StoredComment>& cs) {
  std::vector<std::string> out;
  for (const auto& c : cs) out.push_back(c.id);
  return out;
}

TEST(Comments, WriterEntriesAndReaderRoundTrip) {
  StoredComment c = comment("00000000000000000000000000000abc", "ref", 5);
  EXPECT_EQ(document::comment_to_doc_entries(c).entries.size(), 5u);  // id, cellRef, author, createdAt, resolved
  model::RichTextRun run;
  run.text = "hi";
  c.runs = {run};
  c.mentions = {{"@b", "u1", std::nullopt, 0, 2}};
  c.content_type = model::CommentContentType::Mention;
  c.comment_type = model::CommentType::ThreadedComment;
  c.resolved = false;
  c.note_width = 1.5;
  EXPECT_EQ(model::rich_text_runs_json(c.runs),
            R"([{"text":"hi","fontName":null,"fontSize":null,"bold":false,"italic":false,"underline":false,)"
            R"("strikethrough":false,"color":null,"charset":null,"family":null,"scheme":null}])");
  EXPECT_EQ(model::comment_mentions_json(c.mentions), R"([{"displayText":"@b","userId":"u1","startIndex":0,"length":2}])");
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  store(*e, c);
  auto back = document::read_sheet_comments(e->storage.sheets, base::id_hex(kS1));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], c);
  auto replica = storage::build_from_state(e->storage.doc->encode_full_state());
  ASSERT_TRUE(replica.has_value());
  EXPECT_EQ(document::read_sheet_comments(replica->engine->storage.sheets, base::id_hex(kS1)), back);
}

TEST(Comments, UnusableMembersReadAsAbsent) {
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  auto comments = *document::get_sheet_comments_map(e->storage.sheets, base::id_hex(kS1));
  {
    auto txn = e->storage.doc->transact();
    comments.set_map(*txn, "a", {{{"id", crdt::Any("a")},
                                  {"cellRef", crdt::Any("r")},
                                  {"createdAt", crdt::Any(-4.0)},
                                  {"modifiedAt", crdt::Any(7.9)},
                                  {"runs", crdt::Any("[{\"text\":1}]")},
                                  {"mentions", crdt::Any("not json")},
                                  {"commentType", crdt::Any("Note")},
                                  {"contentType", crdt::Any(nullptr)},
                                  {"resolved", crdt::Any(nullptr)}}});
    comments.set_map(*txn, "b", {{{"id", crdt::Any("b")}}});  // no cellRef: not a comment
    comments.set(*txn, "c", crdt::Any("x"));
  }
  auto read = document::read_sheet_comments(e->storage.sheets, base::id_hex(kS1));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].created_at, 0u);
  EXPECT_EQ(read[0].modified_at, 7u);
  EXPECT_TRUE(read[0].runs.empty() && read[0].mentions.empty());
  EXPECT_FALSE(read[0].comment_type || read[0].content_type || read[0].resolved);
}

TEST(Comments, RunReaderForms) {
  EXPECT_EQ(model::read_rich_text_runs("[]")->size(), 0u);
  auto bare = model::read_rich_text_runs(
      R"([{"text":"a","bold":true,"italic":false,"underline":false,"strikethrough":false,"other":[1]}])");
  ASSERT_TRUE(bare && bare->size() == 1);
  EXPECT_TRUE((*bare)[0].bold && !(*bare)[0].preserve_space && !(*bare)[0].font_size);
  auto arr = model::read_rich_text_runs(
      R"([["a",null,11,false,false,true,false,null,null,3,null,null,null,null,null]])");
  ASSERT_TRUE(arr.has_value());
  EXPECT_EQ((*arr)[0].color_theme, 3u);
  for (const char* bad : {R"([["a",null]])", R"([{"text":"a","text":"b","bold":true,"italic":false,"underline":false,"strikethrough":false}])",
                          R"([{"text":"a","bold":null,"italic":false,"underline":false,"strikethrough":false}])", "[1]", "{}"})
    EXPECT_FALSE(model::read_rich_text_runs(bad).has_value()) << bad;
  EXPECT_FALSE(model::read_comment_mentions(R"([{"displayText":"a","userId":"u","startIndex":-1,"length":1}])"));
  EXPECT_FALSE(model::read_comment_mentions(R"([{"displayText":"a","userId":"u","startIndex":1.5,"length":1}])"));
}

TEST(Comments, OrderAndLookUpByCell) {
  std::vector<StoredComment> cs = {comment("b", "r"), comment("ab", "r"), comment("c", "r", {}, "x"),
                                   comment("a-x", "r"), comment("c", "r2"), comment("z", "r", 1)};
  model::sort_comments(cs);
  EXPECT_EQ(ids(cs), (std::vector<std::string>{"a-x", "ab", "b", "c", "c", "z"}));
  EXPECT_EQ(cs[3].cell_ref, "r2");  // a thread's start before a reply of the same time
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  for (const char* k : {"b", "ab", "comment-10", "a-x", "comment-9", "x-+3", "y-18446744073709551616"})
    store(*e, comment(k, "list"));
  EXPECT_EQ(ids(document::read_sheet_comments(e->storage.sheets, base::id_hex(kS1))),
            (std::vector<std::string>{"x-+3", "comment-9", "comment-10", "a-x", "ab", "b", "y-18446744073709551616"}));
  {
    auto comments = *document::get_sheet_comments_map(e->storage.sheets, base::id_hex(kS1));
    auto txn = e->storage.doc->transact();
    for (const std::string& k : comments.keys()) comments.remove(*txn, k);
  }
  store(*e, comment("r2", "Ref", 3, "r1"));
  store(*e, comment("r1", "Ref", 3));
  store(*e, comment("q", "ref", 1));
  EXPECT_EQ(ids(storage::comments_for_cell(e->storage.sheets, kS1, "Ref")), (std::vector<std::string>{"r1", "r2"}));
  EXPECT_TRUE(storage::comments_for_cell(e->storage.sheets, SheetId{0, 9}, "Ref").empty());
  EXPECT_EQ(storage::delete_comments_for_cell(*e, kS1, "Ref"), 2u);
  EXPECT_EQ(ids(document::read_sheet_comments(e->storage.sheets, base::id_hex(kS1))), std::vector<std::string>{"q"});
}

TEST(Comments, OrphansAreCommentsOnUnboundIds) {
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  const std::string hex = base::id_hex(kS1);
  auto bound = storage::cell_id_text_at(e->storage.sheets, hex, 0, 0);
  ASSERT_TRUE(bound.has_value());
  store(*e, comment("keep", *bound));
  store(*e, comment("gone", "0000000000000000000000000000dead"));
  auto sheet_map = *document::get_sheet_map(e->storage.sheets, hex);
  {
    // The cell emptied: no "cells" entry, its id still bound to its position.
    auto txn = e->storage.doc->transact();
    crdt::as_map(sheet_map.get(document::key::kCells))->remove(*txn, *bound);
  }
  auto comments = *document::get_sheet_comments_map(e->storage.sheets, hex);
  EXPECT_EQ(storage::orphaned_comment_keys(comments, sheet_map), std::vector<std::string>{"gone"});
}

TEST(Comments, CopiedSheetKeepsItsOwnComments) {
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  auto cell = *storage::cell_id_text_at(e->storage.sheets, base::id_hex(kS1), 0, 0);
  store(*e, comment("t1", cell, 1));
  store(*e, comment("t2", cell, 2, "t1"));
  auto copy = storage::copy_sheet_in_document(*e, kS1, "Copy");
  ASSERT_TRUE(copy.has_value());
  auto copy_cell = *storage::cell_id_text_at(e->storage.sheets, base::id_hex(*copy), 0, 0);
  auto copied = storage::comments_for_cell(e->storage.sheets, *copy, copy_cell);
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[0].id.size(), 32u);
  EXPECT_NE(copied[0].id, "t1");
  EXPECT_EQ(copied[1].parent_id, copied[0].id);
  EXPECT_EQ(storage::delete_comments_for_cell(*e, *copy, copy_cell), 2u);
  EXPECT_EQ(storage::comments_for_cell(e->storage.sheets, kS1, cell).size(), 2u);
  auto replica = storage::build_from_state(e->storage.doc->encode_full_state());
  ASSERT_TRUE(replica.has_value());
  EXPECT_EQ(storage::comments_for_cell(replica->engine->storage.sheets, kS1, cell).size(), 2u);
}

TEST(Comments, AddedCommentsAndReplies) {
  auto e = engine_test::from_snapshot(kSnapshot);
  ASSERT_NE(e, nullptr);
  const std::string cell = *storage::cell_id_text_at(e->storage.sheets, base::id_hex(kS1), 0, 0);
  auto first = storage::add_comment_record(*e, kS1, {cell, {}, "ann", "u1", std::nullopt});
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->id.size(), 32u);
  EXPECT_EQ(first->thread_id, first->id);
  auto reply = storage::add_comment_record(*e, kS1, {cell, {}, "bob", std::nullopt, first->id});
  auto reply2 = storage::add_comment_record(*e, kS1, {cell, {}, "cy", std::nullopt, reply->id});
  auto stray = storage::add_comment_record(*e, kS1, {cell, {}, "di", std::nullopt, "nobody"});
  EXPECT_EQ(reply2->thread_id, first->id);  // a reply to a reply stays in the thread
  EXPECT_EQ(stray->thread_id, "nobody");
  auto missing = storage::add_comment_record(*e, SheetId{0, 9}, {cell, {}, "x", std::nullopt, std::nullopt});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, values::ComputeError::Kind::SheetNotFound);
  EXPECT_TRUE(storage::has_comment_for_cell(e->storage.sheets, kS1, cell));
  EXPECT_EQ(storage::get_comment_by_id(e->storage.sheets, kS1, reply->id), *reply);
  storage::remove_comment(*e, kS1, stray->id);
  storage::remove_comment(*e, kS1, "nobody");
  EXPECT_EQ(storage::comment_positions(*e, kS1, {cell, "A1", "0000000000000000000000000000dead"}),
            (std::vector<base::GridPos>{{0, 0}}));
  EXPECT_EQ(storage::comment_indicator_patches(*e, kS1, {{0, 0}}, true), (std::vector<std::uint8_t>{0, 0}));
  ASSERT_TRUE(storage::register_viewport(*e, "v", kS1, 0, 0, 5, 3).has_value());
  EXPECT_GT(storage::comment_indicator_patches(*e, kS1, {{0, 0}}, false).size(), 2u);
  auto replica = storage::build_from_state(e->storage.doc->encode_full_state());
  ASSERT_TRUE(replica.has_value());
  EXPECT_EQ(storage::comments_for_cell(replica->engine->storage.sheets, kS1, cell),
            storage::comments_for_cell(e->storage.sheets, kS1, cell));
  EXPECT_EQ(storage::comments_for_cell(e->storage.sheets, kS1, cell).size(), 3u);
}

TEST(Comments, ReplyForm) {
  StoredComment note = comment("n", "r");
  note.comment_type = model::CommentType::Note;
  note.note_height = 2;
  note.note_width = std::numeric_limits<double>::infinity();
  testing::internal::CaptureStderr();
  EXPECT_EQ(model::serialize(note),
            R"({"id":"n","cellRef":"r","author":"ann","content":null,"runs":[],"threadId":null,"parentId":null,)"
            R"("createdAt":null,"modifiedAt":null,"commentType":"note","noteHeight":2.0,"noteWidth":null})");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zuv: a note size that is no finite number was written as null\n");
  StoredComment full = comment("f", "r", 7, "p");
  full.resolved = true;
  full.shape_id = 3;
  full.mentions = {{"@b", "u", "e@x", 1, 2}};
  EXPECT_EQ(model::write_stored_comments({full}),
            R"([{"id":"f","cellRef":"r","author":"ann","content":null,"runs":[],"threadId":null,"parentId":"p",)"
            R"("resolved":true,"createdAt":7,"modifiedAt":null,"shapeId":3,"mentions":[{"displayText":"@b",)"
            R"("userId":"u","email":"e@x","startIndex":1,"length":2}]}])");
}

}  // namespace
