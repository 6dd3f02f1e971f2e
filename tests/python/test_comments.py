"""Comments and notes through the host: adding by cell id text and by
position, reading, threads, edits of notes, mentions, removal and clean-up.
Each edit is one undo step that a synced engine, a rebuilt one and a Yjs peer
read alike."""
import json

import pytest

from conftest import S1, S2, cell, native, peer_copy, rebuilt, replicas_agree, undo_depth
from test_hyperlinks import doc
from test_viewport_patches import decode_set

SID, SID2 = json.dumps(S1), json.dumps(S2)
S1_HEX, S2_HEX = S1.replace("-", ""), S2.replace("-", "")
HEX = "{:032x}".format
A1, B2 = HEX(0xab), HEX(0x22)  # A1 holds 1; B2 an empty cell with a format (placed)
UNKNOWN = 4294967295
EMPTY_SET = b"\x00\x00"
MISSING = '"00000000-0000-0000-0000-0000000000ff"'


@pytest.fixture
def book(node):
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 4, "cols": 4, "cells": [cell(0xab, 0, 0, 1)]},
                       {"id": S2, "name": "T", "rows": 2, "cols": 2, "cells": []}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()

    def place(sheets):
        m = sheets[S1_HEX]["$map"]
        key = m["rowOrder"]["$array"][1] + ":" + m["colOrder"]["$array"][1]
        path = ["map", "sheets", S1_HEX]
        return [{"op": "map.set", "path": path + ["cellGrid"], "key": key, "value": B2},
                {"op": "map.set", "path": path + ["cellPos"], "key": B2, "value": key},
                {"op": "map.set", "path": path + ["properties"], "key": B2, "value": {"$map": [["bo", True]]}}]
    node.edit_engine(e, place)
    return e


def listed(e, sid=SID):
    return json.loads(e.compute_get_all_comments(sid))


def state(e):
    """What a replica must agree on: every comment and the entry count."""
    return listed(e), e.compute_get_comment_count(SID)


def check_replicas(e, change, node):
    return replicas_agree(e, change, state, node)


def add(e, cell_id, text="t", author="Ann", author_id="null", parent_id="null"):
    """Adds by cell id; the report."""
    return json.loads(e.compute_add_comment(SID, cell_id, text, author, author_id, parent_id)[1])


def plain_report(e):
    """The empty report, as a method that changes nothing answers it."""
    return e.compute_delete_comment(SID, "no such id")


def peer_entries(node, e, entries):
    """A peer writes comment maps (key -> list of [member, value]) into S1."""
    node.edit_engine(e, [{"op": "map.set", "path": ["map", "sheets", S1_HEX, "comments"], "key": k,
                          "value": {"$map": members}} for k, members in entries.items()])


# ---- adding and reading --------------------------------------------------


def test_add_by_cell_id_with_threads(book, node):
    report = check_replicas(book, lambda e: add(e, A1, "hello", "Ann"), node)
    first = report["data"]
    assert report["commentChanges"] == [{"sheetId": S1_HEX, "cellId": A1, "row": 0, "col": 0, "kind": "Set"}]
    assert len(first["id"]) == 32 and first["threadId"] == first["id"] and first["parentId"] is None
    assert first["cellRef"] == A1 and first["author"] == "Ann" and "authorId" not in first
    assert [r["text"] for r in first["runs"]] == ["hello"] and first["content"] is None
    assert "commentType" not in first and "contentType" not in first and "visible" not in first
    assert json.loads(book.compute_get_comment(SID, first["id"])) == first

    # A reply to a reply joins the first thread; a reply to an unknown parent starts one named after it.
    reply = add(book, A1, "r1", "", '"u-7"', json.dumps(first["id"]))["data"]
    nested = add(book, A1, "r2", "Cy", "null", json.dumps(reply["id"]))["data"]
    assert (reply["authorId"], reply["author"], reply["threadId"]) == ("u-7", "", first["id"])
    assert (nested["threadId"], nested["parentId"]) == (first["id"], reply["id"])
    orphan = add(book, A1, "r3", parent_id='"gone"')["data"]
    assert (orphan["threadId"], orphan["parentId"]) == ("gone", "gone")

    thread = json.loads(book.compute_get_comment_thread(SID, first["id"]))
    assert [c["id"] for c in thread][0] == first["id"] and {c["id"] for c in thread} == {
        first["id"], reply["id"], nested["id"]}
    assert [c["id"] for c in json.loads(book.compute_get_comment_thread(SID, "gone"))] == [orphan["id"]]
    assert len(json.loads(book.compute_get_comments_for_cell(SID, A1))) == 4
    assert book.compute_get_comment_thread(SID, "nothing") == "[]"


def test_cell_texts_are_kept_and_compared_exactly(book):
    # Hexadecimal digits of either case name the placed cell's position; other texts none.
    for text, pos in [(A1.upper(), (0, 0)), ("00000000-0000-0000-0000-0000000000ab", (UNKNOWN, UNKNOWN)),
                      ("not an id", (UNKNOWN, UNKNOWN))]:
        report = add(book, text)
        assert report["commentChanges"][0]["cellId"] == text
        assert (report["commentChanges"][0]["row"], report["commentChanges"][0]["col"]) == pos
        assert book.compute_has_comments(SID, text)
    assert not book.compute_has_comments(SID, A1)
    assert book.compute_get_comments_for_cell(SID, A1) == "[]"
    # None of them is the lower-case id the position reads.
    assert not book.compute_has_comments_by_position(SID, 0, 0)
    assert book.compute_get_comments_for_cell_by_position(SID, 0, 0) == "[]"


@pytest.mark.parametrize("author_id, parent_id", [("Ann", "null"), ("", "null"), ("null", "p"), ("null", "[1]"),
                                                  ('"a" x', "null")])
def test_optional_texts_must_be_json(book, author_id, parent_id):
    with pytest.raises(ValueError, match=" at line 1 column "):
        book.compute_add_comment(SID, A1, "t", "a", author_id, parent_id)
    with pytest.raises(ValueError):
        book.compute_add_comment_by_position(SID, 0, 0, "t", "a", author_id, parent_id)
    assert book.compute_get_comment_count(SID) == 0


def test_unknown_sheets(book):
    missing_hex = MISSING.strip('"').replace("-", "")
    with pytest.raises(RuntimeError, match=f"^Sheet not found: {missing_hex}$"):
        book.compute_add_comment(MISSING, A1, "t", "a", "null", "null")
    # Every other edit is refused too, and writes nothing.
    for call in [lambda: book.compute_add_comment_by_position(MISSING, 0, 0, "t", "a", "null", "null"),
                 lambda: book.compute_update_comment(MISSING, "c", "t"),
                 lambda: book.compute_delete_comment(MISSING, "c"),
                 lambda: book.compute_set_note_visible(MISSING, "c", True),
                 lambda: book.compute_set_note_dimensions(MISSING, "c", "1", "2"),
                 lambda: book.compute_set_thread_resolved(MISSING, "c", True),
                 lambda: book.compute_delete_comments_for_cell(MISSING, A1),
                 lambda: book.compute_delete_comments_for_cell_by_position(MISSING, 0, 0),
                 lambda: book.compute_clear_all_comments(MISSING),
                 lambda: book.compute_validate_and_clean_comments(MISSING),
                 lambda: book.compute_update_comment_mentions(MISSING, "c", "x", "[]")]:
        with pytest.raises(RuntimeError, match="^Sheet not found: "):
            call()
    # Reads answer as for an empty sheet.
    assert [book.compute_get_comment(MISSING, "c"), book.compute_get_all_comments(MISSING),
            book.compute_get_all_notes(MISSING), book.compute_get_comment_count(MISSING),
            book.compute_get_note_count(MISSING), book.compute_has_comments(MISSING, A1),
            book.compute_get_comments_for_cell_by_position(MISSING, 0, 0),
            book.compute_has_comments_by_position(MISSING, 0, 0)] == ["null", "[]", "[]", 0, 0, False, "[]", False]
    with pytest.raises(ValueError):
        book.compute_get_all_comments(S1)  # the id without its JSON quotes
    assert undo_depth(book) == 0


def test_workbook_listing_in_sheet_order(book):
    assert book.compute_get_all_comments_workbook() == "[]"
    book.compute_add_comment(SID2, "x", "on T", "a", "null", "null")
    add(book, A1, "on S")
    listing = json.loads(book.compute_get_all_comments_workbook())
    assert [(i["sheetId"], i["comment"]["runs"][0]["text"]) for i in listing] == [(S1_HEX, "on S"), (S2_HEX, "on T")]
    assert list(listing[0]) == ["sheetId", "comment"]
    book.compute_move_sheet(SID2, 0)
    assert [i["sheetId"] for i in json.loads(rebuilt(book).compute_get_all_comments_workbook())] == [S2_HEX, S1_HEX]


# ---- notes, counts and edits ---------------------------------------------


@pytest.fixture
def notes(book, node):
    """Two notes and three other entries from a peer, one of them unreadable."""
    note = lambda i: [["id", f"n{i}"], ["cellRef", A1], ["author", "P"], ["commentType", "note"],
                      ["content", f"note {i}"], ["contentType", "mention"], ["createdAt", 5.0],
                      ["mentions", '[{"displayText":"@x","userId":"u","startIndex":0,"length":2}]'],
                      ["runs", '[{"text":"old","bold":true,"italic":false,"underline":false,"strikethrough":false}]']]
    peer_entries(node, book, {"n1": note(1), "n2": note(2),
                              "t1": [["id", "t1"], ["cellRef", B2], ["commentType", "threadedComment"]],
                              "odd": [["id", "odd"], ["cellRef", B2], ["commentType", "Note"]],
                              "bad": [["id", "bad"]]})
    return book


def test_counts_of_notes_against_comments(notes):
    assert notes.compute_get_comment_count(SID) == 5
    assert notes.compute_get_note_count(SID) == 2
    assert [c["id"] for c in json.loads(notes.compute_get_all_notes(SID))] == ["n1", "n2"]
    assert {c["id"] for c in listed(notes)} == {"n1", "n2", "t1", "odd"}  # the unreadable entry is not listed
    assert notes.compute_get_comment(SID, "bad") == "null"
    add(notes, A1)
    assert (notes.compute_get_comment_count(SID), notes.compute_get_note_count(SID)) == (6, 2)


def test_update_keeps_a_notes_content_and_mentions(notes, node):
    before = json.loads(notes.compute_get_comment(SID, "n1"))
    patches, report = check_replicas(notes, lambda e: e.compute_update_comment(SID, "n1", "new text"), node)
    assert patches == EMPTY_SET and report == plain_report(notes)[1]
    after = json.loads(notes.compute_get_comment(SID, "n1"))
    assert [r["text"] for r in after["runs"]] == ["new text"] and not after["runs"][0]["bold"]
    assert after["modifiedAt"] is not None
    assert {k: v for k, v in after.items() if k not in ("runs", "modifiedAt")} == {
        k: v for k, v in before.items() if k not in ("runs", "modifiedAt")}


def test_note_visibility_and_dimensions(notes, node):
    check_replicas(notes, lambda e: e.compute_set_note_visible(SID, "n1", True), node)
    check_replicas(notes, lambda e: e.compute_set_note_dimensions(SID, "n1", "null", "120"), node)
    n1 = json.loads(notes.compute_get_comment(SID, "n1"))
    assert (n1["visible"], n1["noteWidth"], "noteHeight" in n1) == (True, 120.0, False)
    notes.compute_set_note_dimensions(SID, "n1", " 4.5e1 ", "-2")
    notes.compute_set_note_visible(SID, "t1", False)  # whatever the kind
    assert [json.loads(notes.compute_get_comment(SID, i)).get(k) for i, k in
            [("n1", "noteHeight"), ("n1", "noteWidth"), ("t1", "visible")]] == [45.0, -2.0, False]
    depth = undo_depth(notes)
    for height, width in [("tall", "1"), ("1", "wide"), ("1 2", "null"), ("", "null"), ('"1"', "null")]:
        with pytest.raises(ValueError, match=" at line 1 column "):
            notes.compute_set_note_dimensions(SID, "n1", height, width)
    # Neither size, or an id naming nothing: nothing is written.
    assert notes.compute_set_note_dimensions(SID, "n1", "null", "null") == plain_report(notes)
    assert notes.compute_set_note_dimensions(SID, "nope", "1", "1") == plain_report(notes)
    assert notes.compute_set_note_visible(SID, "nope", True) == plain_report(notes)
    assert notes.compute_update_comment(SID, "nope", "x") == plain_report(notes)
    assert notes.compute_update_comment(SID, "bad", "x") == plain_report(notes)
    assert undo_depth(notes) == depth


def test_resolving_a_thread(book, node):
    first = add(book, A1, "q")["data"]["id"]
    reply = add(book, A1, "a", parent_id=json.dumps(first))["data"]["id"]
    other = add(book, B2, "z")["data"]["id"]
    check_replicas(book, lambda e: e.compute_set_thread_resolved(SID, first, True), node)
    resolved = lambda: {c["id"]: c.get("resolved") for c in listed(book)}
    assert resolved() == {first: True, reply: True, other: None}
    book.compute_set_thread_resolved(SID, reply, False)  # that reply alone
    assert resolved() == {first: True, reply: False, other: None}
    depth = undo_depth(book)
    assert book.compute_set_thread_resolved(SID, "none", True) == plain_report(book)
    assert undo_depth(book) == depth


# ---- removal ---------------------------------------------------------------


def test_delete_one_comment(book, node):
    depth = undo_depth(book)
    assert plain_report(book)[0] == EMPTY_SET
    assert json.loads(plain_report(book)[1]).get("commentChanges", []) == [] and "data" not in json.loads(plain_report(book)[1])
    assert undo_depth(book) == depth
    first = add(book, A1)["data"]["id"]
    reply = add(book, A1, parent_id=json.dumps(first))["data"]["id"]
    check_replicas(book, lambda e: e.compute_delete_comment(SID, first), node)
    assert [c["id"] for c in listed(book)] == [reply]  # the reply stays


def test_delete_every_comment_of_a_cell(book, node):
    for text in "abc":
        add(book, A1, text)
    add(book, B2, "kept")
    patches, report = check_replicas(book, lambda e: e.compute_delete_comments_for_cell(SID, A1), node)
    report = json.loads(report)
    assert report["data"] == 3
    assert report["commentChanges"] == [{"sheetId": S1_HEX, "cellId": A1, "row": 0, "col": 0, "kind": "Removed"}]
    assert [c["cellRef"] for c in listed(book)] == [B2]
    # A cell without comments, or a text naming none: still one entry, and 0.
    for text, pos in [(A1, (0, 0)), ("x", (UNKNOWN, UNKNOWN))]:
        report = json.loads(book.compute_delete_comments_for_cell(SID, text)[1])
        change = report["commentChanges"][0]
        assert (report["data"], change["kind"], (change["row"], change["col"])) == (0, "Removed", pos)


def test_clear_all(notes, node):
    add(notes, A1)
    patches, report = check_replicas(notes, lambda e: e.compute_clear_all_comments(SID), node)
    assert report == plain_report(notes)[1]
    assert notes.compute_get_comment_count(SID) == 0  # the unreadable entry went too
    depth = undo_depth(notes)
    assert notes.compute_clear_all_comments(SID) == plain_report(notes)
    assert undo_depth(notes) == depth


def test_validate_and_clean_keeps_comments_on_bound_cells(book, node):
    add(book, A1, "on a value")
    add(book, B2, "on an empty placed cell")
    book.compute_add_comment_by_position(SID, 3, 3, "by position", "a", "null", "null")
    for text in ["no such cell", A1.upper(), HEX(0x99)]:
        add(book, text, "orphan")
    patches, report = check_replicas(book, lambda e: e.compute_validate_and_clean_comments(SID), node)
    assert patches == EMPTY_SET and json.loads(report)["data"] == 3
    assert sorted(c["runs"][0]["text"] for c in listed(book)) == ["by position", "on a value", "on an empty placed cell"]
    assert json.loads(book.compute_validate_and_clean_comments(SID)[1])["data"] == 0


def test_patches_carry_the_comment_flag(book):
    book.compute_register_viewport("v", SID, 0, 0, 5, 5)
    flags = lambda patches: {(c["row"], c["col"]): c["flags"] & 16 for _, p in decode_set(patches) for c in p["cells"]}
    first = json.loads(book.compute_add_comment(SID, A1, "a", "x", "null", "null")[1])["data"]["id"]
    second = json.loads(book.compute_add_comment(SID, A1, "b", "x", "null", "null")[1])["data"]["id"]
    assert flags(book.compute_add_comment(SID, B2, "c", "x", "null", "null")[0]) == {(1, 1): 16}
    # The cell keeps its flag while another comment names it.
    assert flags(book.compute_delete_comment(SID, first)[0]) == {(0, 0): 16}
    assert flags(book.compute_delete_comment(SID, second)[0]) == {(0, 0): 0}
    assert flags(book.compute_add_comment_by_position(SID, 2, 3, "d", "x", "null", "null")[0]) == {(2, 3): 16}
    assert flags(book.compute_clear_all_comments(SID)[0]) == {(1, 1): 0, (2, 3): 0}
    assert book.compute_add_comment(SID, "unplaced", "e", "x", "null", "null")[0] == EMPTY_SET


# ---- by position -----------------------------------------------------------


def test_add_by_position_binds_one_identity(book, node):
    def add_at(e):
        return json.loads(e.compute_add_comment_by_position(SID, 2, 3, "first", "a", "null", "null")[1])
    # The identity goes with the comment on undo and comes back on redo.
    report = replicas_agree(book, add_at, lambda e: (state(e), e.compute_get_cell_id_at(SID, 2, 3)), node)
    made = report["data"]["cellRef"]
    assert report["commentChanges"] == [{"sheetId": S1_HEX, "cellId": made, "row": 2, "col": 3, "kind": "Set"}]
    assert len(made) == 32 and made == made.lower()
    # A second add reuses the identity, which every replica places there and which a value typed later keeps.
    again = json.loads(book.compute_add_comment_by_position(SID, 2, 3, "second", "b", "null", "null")[1])
    assert again["data"]["cellRef"] == made and book.compute_has_comments(SID, made)
    for e in (book, rebuilt(book), peer_copy(node, book)):
        assert json.loads(e.compute_get_cell_id_at(SID, 2, 3)) == made
        assert [c["runs"][0]["text"] for c in json.loads(e.compute_get_comments_for_cell_by_position(SID, 2, 3))] == [
            "first", "second"]
    # The document places it in "cellGrid" and "cellPos" and writes no cell entry for the empty cell.
    sheet = doc(node, book)
    key = sheet["rowOrder"][2] + ":" + sheet["colOrder"][3]
    assert (sheet["cellGrid"][key], sheet["cellPos"][made], made in sheet.get("cells", {})) == (made, key, False)
    book.compute_batch_set_cells_by_position(json.dumps([[S1, 2, 3, "7"]]), False)
    assert json.loads(book.compute_get_cell_id_at(SID, 2, 3)) == made and book.compute_has_comments_by_position(SID, 2, 3)


def test_add_by_position_on_a_placed_cell_uses_its_identity(book):
    assert json.loads(book.compute_add_comment_by_position(SID, 0, 0, "t", "a", "null", "null")[1])["data"][
        "cellRef"] == A1
    assert json.loads(book.compute_add_comment_by_position(SID, 1, 1, "t", "a", "null", "null")[1])["data"][
        "cellRef"] == B2
    assert book.compute_has_comments_by_position(SID, 0, 0) and book.compute_has_comments(SID, A1)


def test_positions_past_the_sheet(book, node):
    check_replicas(book, lambda e: e.compute_add_comment_by_position(SID, 9, 6, "far", "a", "null", "null"), node)
    sheet = doc(node, book)
    assert (len(sheet["rowOrder"]), len(sheet["colOrder"])) == (10, 7)
    for e in (book, rebuilt(book)):
        assert e.compute_has_comments_by_position(SID, 9, 6)
    for row, col in [(1_048_576, 0), (0, 16_384)]:
        with pytest.raises(RuntimeError, match="^Invalid input: "):
            book.compute_add_comment_by_position(SID, row, col, "t", "a", "null", "null")
        with pytest.raises(RuntimeError, match="^Invalid input: "):
            book.compute_delete_comments_for_cell_by_position(SID, row, col)
        assert not book.compute_has_comments_by_position(SID, row, col)
    assert not book.compute_has_comments_by_position(SID, 4294967295, 0)
    with pytest.raises(OverflowError):
        book.compute_has_comments_by_position(SID, -1, 0)
    assert book.compute_get_comment_count(SID) == 1


def test_delete_by_position(book, node):
    nothing = book.compute_delete_comments_for_cell_by_position(SID, 3, 2)
    assert nothing[0] == EMPTY_SET
    report = json.loads(nothing[1])
    assert report.get("commentChanges", []) == [] and report["data"] == 0
    report = json.loads(book.compute_delete_comments_for_cell_by_position(SID, 1, 1)[1])  # identity, no comment
    assert (report["data"], report["commentChanges"][0]["kind"], report["commentChanges"][0]["cellId"]) == (
        0, "Removed", B2)
    for text in "ab":
        book.compute_add_comment_by_position(SID, 3, 2, text, "a", "null", "null")
    add(book, A1, "stays")
    patches, report = check_replicas(book, lambda e: e.compute_delete_comments_for_cell_by_position(SID, 3, 2), node)
    assert json.loads(report)["data"] == 2
    assert [c["cellRef"] for c in listed(book)] == [A1]


# ---- mentions ----------------------------------------------------------------


MENTION = {"displayText": "@Ann", "userId": "u1", "startIndex": 0, "length": 4}


@pytest.mark.parametrize("mentions, stored", [
    ("[]", []),
    (json.dumps([MENTION]), [MENTION]),
    (json.dumps([dict(MENTION, email=None)]), [MENTION]),
    (json.dumps([dict(MENTION, email="a@x.org", other=[1, {}])]), [dict(MENTION, email="a@x.org")]),
    (' [["@Ann", "u1", null, 0, 4], ["@B", "u2", "b@x", 90, 4000000000]] ',
     [MENTION, {"displayText": "@B", "userId": "u2", "email": "b@x", "startIndex": 90, "length": 4000000000}]),
])
def test_mentions_replaced(book, node, mentions, stored):
    cid = add(book, A1, "runs stay")["data"]["id"]
    pair = check_replicas(book, lambda e: e.compute_update_comment_mentions(SID, cid, "@Ann hi", mentions), node)
    assert pair == plain_report(book)
    c = json.loads(book.compute_get_comment(SID, cid))
    assert (c["content"], c["contentType"], c.get("mentions", []), c["runs"][0]["text"]) == (
        "@Ann hi", "mention", stored, "runs stay")
    assert c["modifiedAt"] is not None


@pytest.mark.parametrize("mentions, message", [
    ("null", "invalid type: null, expected a sequence"),
    ("{}", "invalid type: map, expected a sequence"),
    ("", "EOF while parsing"),
    ("[1]", "expected struct CommentMention"),
    ('[{"displayText": "@A", "startIndex": 0, "length": 1}]', "missing field `userId`"),
    ('[{"displayText": "@A", "userId": "u"}]', "missing field `startIndex`"),
    ('[{"displayText": "@A", "userId": "u", "userId": "v", "startIndex": 0, "length": 1}]',
     "duplicate field `userId`"),
    ('[{"displayText": "@A", "userId": "u", "startIndex": -1, "length": 1}]', "u32"),
    ('[{"displayText": "@A", "userId": "u", "startIndex": 1.5, "length": 1}]', "u32"),
    ('[["@A", "u", null, 0]]', "invalid length"),
    ("[] x", "trailing characters"),
])
def test_mentions_refused(book, mentions, message):
    cid = add(book, A1)["data"]["id"]
    with pytest.raises(ValueError, match=" at line 1 column ") as exc:
        book.compute_update_comment_mentions(SID, cid, "x", mentions)
    assert message in str(exc.value) and "Provided fields" not in str(exc.value)
    assert "contentType" not in json.loads(book.compute_get_comment(SID, cid))


def test_mentions_on_an_unknown_comment_change_nothing(book):
    depth = undo_depth(book)
    assert book.compute_update_comment_mentions(SID, "nope", "x", "[]") == plain_report(book)
    assert undo_depth(book) == depth
