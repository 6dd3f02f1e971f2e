"""Merging and unmerging cells: values set aside and put back, the changes
reported, one undo step per call, and the same merges on a synchronised
replica, on an engine rebuilt from the document and for a Yjs peer."""
import json

import pytest

from conftest import S1, built, cell, rebuilt

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")


def cid(n):
    return f"{n:032x}"


# B2:D4 hold 11..33 (row*10+col); F1 sums them; A6 is text, A7 an empty text.
CELLS = [cell(0x100 + r * 16 + c, r, c, r * 10 + c) for r in range(1, 4) for c in range(1, 4)]
SNAP = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 20, "cols": 10, "cells": [
    *CELLS,
    cell(0x50, 0, 5, formula="=SUM(B2:D4)"),
    cell(0x60, 5, 0, "x"),
    cell(0x61, 6, 0, ""),
]}]}
B2_TO_D4 = (1, 1, 3, 3)


def new_engine(snap=SNAP):
    return built(snap)


@pytest.fixture
def book():
    return new_engine()


def sync(a, b):
    b.compute_apply_sync_update(a.compute_encode_diff(b.compute_encode_state_vector()))
    a.compute_apply_sync_update(b.compute_encode_diff(a.compute_encode_state_vector()))


def value(e, row, col):
    return json.loads(e.compute_get_cell_value(SID, row, col))


def block(e, r0=1, c0=1, r1=3, c1=3):
    return [[value(e, r, c) for c in range(c0, c1 + 1)] for r in range(r0, r1 + 1)]


def changes(text):
    return [(m["kind"], m["startRow"], m["startCol"], m["endRow"], m["endCol"]) for m in json.loads(text).get("mergeChanges", [])]


def sheet_maps(node, e, name):
    node.new_doc(name, 77)
    node.apply(name, e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc=name, roots={"sheets": "map"})).decode())
    return dump["sheets"]["$map"][S1_HEX]["$map"]


def peer_entries(maps, k):
    return maps[k]["$map"] if k in maps else {}


def view(e):
    """What a host reads about merges and the cells they cover."""
    return {
        "origins": [(r, c) for r in range(8) for c in range(6) if e.compute_is_merge_origin(SID, r, c)],
        "values": block(e, 0, 0, 6, 5),
        "loss": e.compute_check_merge_data_loss(SID, 0, 0, 6, 5),
    }


STORED = [[11.0, 12.0, 13.0], [21.0, 22.0, 23.0], [31.0, 32.0, 33.0]]
CLEARED = [[11.0, None, None], [None, None, None], [None, None, None]]


# ---- Merging and unmerging ----

def test_merge_sets_eight_values_aside_and_unmerge_puts_them_back(node, book):
    assert book.compute_check_merge_data_loss(SID, *B2_TO_D4) == "[true,8]"
    r = book.compute_merge_range(SID, *B2_TO_D4)
    assert changes(r) == [("Set", 1, 1, 3, 3)]
    assert block(book) == CLEARED
    assert value(book, 0, 5) == 11.0  # the sum follows
    assert book.compute_is_merge_origin(SID, 1, 1) and not book.compute_is_merge_origin(SID, 2, 2)
    maps = sheet_maps(node, book, "m1")
    entry = peer_entries(maps, "merges")[cid(0x111)]["$map"]
    assert entry == {"sr": 1, "sc": 1, "er": 3, "ec": 3, "tl": cid(0x111), "br": cid(0x133)}
    backup = peer_entries(maps, "mergeBackups")[cid(0x111)]["$map"]
    assert backup == {cid(0x100 + r * 16 + c): r * 10 + c for r in range(1, 4) for c in range(1, 4) if (r, c) != (1, 1)}

    r = book.compute_unmerge_range(SID, *B2_TO_D4)
    assert changes(r) == [("Removed", 1, 1, 3, 3)]
    assert block(book) == STORED and value(book, 0, 5) == 198.0
    maps = sheet_maps(node, book, "m2")
    assert peer_entries(maps, "merges") == {} and peer_entries(maps, "mergeBackups") == {}


def test_covered_cells_edited_while_merged(book):
    book.compute_set_cell(SID, json.dumps(cid(0x122)), 2, 2, "")  # C3 empty before the merge
    book.compute_merge_range(SID, *B2_TO_D4)
    book.compute_set_cell(SID, json.dumps(cid(0x123)), 2, 3, "99")  # D3 held 23
    book.compute_set_cell(SID, json.dumps(cid(0x122)), 2, 2, "7")
    book.compute_unmerge_range(SID, *B2_TO_D4)
    assert value(book, 2, 3) == 23.0  # old value back
    assert value(book, 2, 2) == 7.0  # was empty: keeps the new one


@pytest.mark.parametrize("rect", [
    (2, 2, 2, 2),  # one cell
    (3, 1, 1, 3),  # rows inverted
    (1, 3, 3, 1),  # columns inverted
    (3, 3, 5, 5),  # meets B2:D4 at D4
    (0, 0, 1, 1),  # meets it at B2
])
def test_single_cells_inverted_and_overlapping_rectangles_store_nothing(node, book, rect):
    book.compute_merge_range(SID, *B2_TO_D4)
    before = book.compute_sync_full_state()
    assert changes(book.compute_merge_range(SID, *rect)) == []
    assert book.compute_sync_full_state() == before


def test_a_rectangle_ending_the_column_before_a_merge_is_merged(book):
    book.compute_merge_range(SID, *B2_TO_D4)
    assert changes(book.compute_merge_range(SID, 1, 0, 3, 0)) == [("Set", 1, 0, 3, 0)]


def test_unmerge_needs_the_top_left_cell_inside(book):
    book.compute_merge_range(SID, *B2_TO_D4)
    assert changes(book.compute_unmerge_range(SID, 2, 1, 3, 3)) == []
    assert book.compute_is_merge_origin(SID, 1, 1)
    assert changes(book.compute_unmerge_range(SID, 0, 0, 1, 1)) == [("Removed", 1, 1, 3, 3)]


def test_merge_across_skips_a_row_that_crosses_a_merge_and_is_one_undo_step(book):
    book.compute_merge_range(SID, 1, 1, 1, 2)  # B2:C2
    r = json.loads(book.compute_merge_across(SID, 0, 0, 2, 3))
    assert [(m["startRow"], m["endRow"], m["startCol"], m["endCol"]) for m in r["mergeChanges"]] == [(0, 0, 0, 3), (2, 2, 0, 3)]
    assert len(r["data"]) == 2
    assert r["data"][1]["bottomRightId"] == cid(0x123)
    assert list(r["data"][0]) == ["topLeftId", "bottomRightId"]
    assert [book.compute_is_merge_origin(SID, row, 0) for row in range(3)] == [True, False, True]
    assert value(book, 2, 1) is None
    book.compute_undo()
    assert [book.compute_is_merge_origin(SID, row, 0) for row in range(3)] == [False, False, False]
    assert value(book, 2, 1) == 21.0 and book.compute_is_merge_origin(SID, 1, 1)


def test_merge_across_a_single_column_merges_nothing(book):
    r = json.loads(book.compute_merge_across(SID, 0, 1, 3, 1))
    assert r["data"] == [] and "mergeChanges" not in r


def test_merge_and_center_replaces_two_smaller_merges_in_one_step(book):
    book.compute_merge_range(SID, 1, 1, 1, 2)  # B2:C2
    book.compute_merge_range(SID, 2, 1, 3, 2)  # B3:C4
    r = json.loads(book.compute_merge_and_center(SID, *B2_TO_D4))
    assert sorted(changes(json.dumps(r))[:2]) == [("Removed", 1, 1, 1, 2), ("Removed", 2, 1, 3, 2)]
    assert changes(json.dumps(r))[2:] == [("Set", 1, 1, 3, 3)]
    assert r["data"] == {"topLeftId": cid(0x111), "bottomRightId": cid(0x133)}
    assert block(book) == CLEARED
    book.compute_unmerge_range(SID, *B2_TO_D4)
    assert block(book) == STORED  # every value set aside once comes back
    book.compute_undo()
    book.compute_undo()
    assert block(book) == [[11.0, None, 13.0], [21.0, None, 23.0], [None, None, 33.0]]


def test_merge_and_center_under_a_merge_from_above_stores_nothing(book):
    book.compute_merge_range(SID, 0, 1, 1, 1)  # B1:B2 reaches into the rectangle
    book.compute_merge_range(SID, 2, 2, 3, 2)  # C3:C4 starts inside
    r = json.loads(book.compute_merge_and_center(SID, *B2_TO_D4))
    assert r["data"] is None
    assert changes(json.dumps(r)) == [("Removed", 2, 2, 3, 2)]
    assert book.compute_is_merge_origin(SID, 0, 1) and value(book, 3, 2) == 32.0


def test_clear_all_puts_the_values_back(node, book):
    book.compute_merge_range(SID, *B2_TO_D4)
    book.compute_merge_range(SID, 5, 0, 6, 1)
    r = json.loads(book.compute_clear_all_merges(SID))
    assert "mergeChanges" not in r
    assert block(book) == STORED and view(book)["origins"] == []
    maps = sheet_maps(node, book, "c1")
    assert peer_entries(maps, "merges") == {} and peer_entries(maps, "mergeBackups") == {}


@pytest.mark.parametrize("rect, answer", [
    (B2_TO_D4, "[true,8]"),
    ((3, 3, 1, 1), "[false,0]"),  # inverted
    ((5, 0, 6, 3), "[false,0]"),  # the text is the top-left; the empty text does not count
    ((4, 0, 6, 0), "[true,1]"),
    ((10, 0, 1048575, 16383), "[false,0]"),  # the whole rest of the sheet
])
def test_data_loss_counts_numbers_booleans_and_non_empty_texts(book, rect, answer):
    assert book.compute_check_merge_data_loss(SID, *rect) == answer


def test_data_loss_and_origin_on_unknown_sheets_and_places(book):
    assert book.compute_check_merge_data_loss(UNKNOWN, *B2_TO_D4) == "[false,0]"
    assert book.compute_is_merge_origin(UNKNOWN, 1, 1) is False
    assert book.compute_is_merge_origin(SID, 4000000, 1) is False


def test_validate_removes_a_merge_whose_corner_is_gone(node, book):
    book.compute_merge_range(SID, *B2_TO_D4)
    book.compute_merge_range(SID, 5, 3, 6, 4)
    place = peer_entries(sheet_maps(node, book, "v"), "cellPos")[cid(0x133)]
    # A peer drops the bottom-right corner's place (both of the entries that name it).
    update = node.edit("v", [
        {"op": "map.delete", "path": ["map", "sheets", S1_HEX, "cellPos"], "key": cid(0x133)},
        {"op": "map.delete", "path": ["map", "sheets", S1_HEX, "cellGrid"], "key": place},
    ])
    book.compute_apply_sync_update(update)
    assert json.loads(book.compute_validate_and_clean_merges(SID))["data"] == 1
    assert json.loads(book.compute_validate_and_clean_merges(SID))["data"] == 0
    assert book.compute_is_merge_origin(SID, 5, 3) and not book.compute_is_merge_origin(SID, 1, 1)


# ---- Identities, growth and errors ----

def test_empty_corners_get_identities_that_a_later_edit_keeps(node, book):
    r = book.compute_merge_range(SID, 10, 5, 12, 7)
    assert changes(r) == [("Set", 10, 5, 12, 7)]
    maps = sheet_maps(node, book, "e1")
    tl = next(iter(peer_entries(maps, "merges")))
    assert peer_entries(maps, "cellPos")[tl] in peer_entries(maps, "cellGrid")
    # Typing into the corner reuses its identity: the merge still stands there.
    book.compute_set_cell(SID, json.dumps("00000000-0000-0000-0000-00000000abcd"), 10, 5, "hello")
    for e in (book, rebuilt(book)):
        assert e.compute_is_merge_origin(SID, 10, 5)
        assert changes(e.compute_unmerge_range(SID, 10, 5, 10, 5)) == [("Removed", 10, 5, 12, 7)]
        assert value(e, 10, 5) == "hello"


def test_a_merge_beyond_the_sheet_grows_it_in_one_undo_step(book):
    book.compute_merge_range(SID, 18, 8, 30, 12)
    other = rebuilt(book)
    assert other.compute_is_merge_origin(SID, 18, 8)
    assert changes(other.compute_unmerge_range(SID, 18, 8, 18, 8)) == [("Removed", 18, 8, 30, 12)]
    book.compute_undo()
    assert not book.compute_is_merge_origin(SID, 18, 8)
    assert not rebuilt(book).compute_is_merge_origin(SID, 18, 8)


@pytest.mark.parametrize("call", [
    lambda e, s: e.compute_merge_range(s, 1, 1, 2, 2),
    lambda e, s: e.compute_merge_range(s, 1, 1, 1, 1),
    lambda e, s: e.compute_unmerge_range(s, 1, 1, 2, 2),
    lambda e, s: e.compute_merge_across(s, 1, 1, 2, 2),
    lambda e, s: e.compute_merge_and_center(s, 1, 1, 2, 2),
    lambda e, s: e.compute_clear_all_merges(s),
    lambda e, s: e.compute_validate_and_clean_merges(s),
])
def test_writing_methods_refuse_an_unknown_sheet(book, call):
    before = book.compute_sync_full_state()
    with pytest.raises(RuntimeError, match="^Sheet not found: 0{30}ff$"):
        call(book, UNKNOWN)
    assert book.compute_sync_full_state() == before


@pytest.mark.parametrize("call", [
    lambda e: e.compute_merge_range(SID, 1, 1, 1048576, 2),
    lambda e: e.compute_merge_across(SID, 1, 1, 2, 16384),
    lambda e: e.compute_unmerge_range(SID, 0, 0, 4294967295, 4294967295),
])
def test_positions_outside_the_largest_sheet_are_refused(book, call):
    before = book.compute_sync_full_state()
    with pytest.raises(RuntimeError, match="^Invalid input: "):
        call(book)
    assert book.compute_sync_full_state() == before


# ---- Replicas and peers ----

def test_two_engines_and_a_rebuild_read_the_same_merges(book):
    other = rebuilt(book)
    book.compute_merge_range(SID, *B2_TO_D4)
    other.compute_merge_across(SID, 5, 0, 6, 2)
    sync(book, other)
    assert view(book) == view(other) == view(rebuilt(book)) == view(rebuilt(other))
    assert value(other, 0, 5) == 11.0
    other.compute_unmerge_range(SID, *B2_TO_D4)
    sync(book, other)
    assert view(book) == view(other) == view(rebuilt(book))
    assert block(book) == STORED
    # An undo on one engine reaches the other.
    other.compute_undo()
    sync(book, other)
    assert view(book) == view(other) == view(rebuilt(other))
    assert block(book) == CLEARED


def test_a_peers_merge_in_either_form_is_read_and_taken_apart(node, book):
    node.new_doc("p", 91)
    node.apply("p", book.compute_sync_full_state())
    sheet = ["map", "sheets", S1_HEX]
    as_text = json.dumps({"topLeftId": cid(0x111), "bottomRightId": cid(0x122), "ord": 0,
                          "sr": 9, "sc": 9, "er": 9, "ec": 9})
    as_map = {"$map": [["sr", 3], ["sc", 3], ["er", 3], ["ec", 3], ["tl", cid(0x133)], ["br", cid(0x133)]]}
    update = node.edit("p", [
        {"op": "map.set", "path": sheet + ["merges"], "key": cid(0x111), "value": as_text},
        {"op": "map.set", "path": sheet + ["merges"], "key": cid(0x123), "value": as_map},
    ])
    r = json.loads(book.compute_apply_sync_update(update)[1])
    assert ("Set", 1, 1, 2, 2) in changes(json.dumps(r))
    # D3 names D4 as its corners: read where they stand, whatever was stored.
    assert book.compute_is_merge_origin(SID, 1, 1)
    assert changes(book.compute_merge_range(SID, 2, 2, 3, 3)) == []  # meets B2:C3
    assert changes(book.compute_unmerge_range(SID, 1, 1, 1, 1)) == [("Removed", 1, 1, 2, 2)]
    node.apply("p", book.compute_encode_diff(bytes.fromhex(node.call(cmd="sv", doc="p"))))
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="p", roots={"sheets": "map"})).decode())
    assert list(dump["sheets"]["$map"][S1_HEX]["$map"]["merges"]["$map"]) == [cid(0x123)]


def test_rows_inserted_above_a_merge_move_it(node, book):
    book.compute_merge_range(SID, *B2_TO_D4)
    node.new_doc("r", 92)
    node.apply("r", book.compute_sync_full_state())
    update = node.edit("r", [{"op": "array.insert", "path": ["map", "sheets", S1_HEX, "rowOrder"], "index": 0,
                              "values": ["0000000000000000000000000000beef"]}])
    book.compute_apply_sync_update(update)
    for e in (book, rebuilt(book)):
        assert e.compute_is_merge_origin(SID, 2, 1) and not e.compute_is_merge_origin(SID, 1, 1)
        assert changes(e.compute_merge_range(SID, 4, 3, 5, 4)) == []  # meets the merge where it is now
        assert changes(e.compute_unmerge_range(SID, 2, 1, 2, 1)) == [("Removed", 2, 1, 4, 3)]
        assert block(e, 2, 1, 4, 3) == STORED


def test_a_merge_on_empty_corners_reaches_a_replica(book):
    """The corners' identities come with the merge: the replica shows it as a
    rebuild does, and typing into its corner there keeps the merge on both."""
    replica = rebuilt(book)
    book.compute_merge_range(SID, 10, 5, 12, 7)
    sync(book, replica)
    for e in (replica, rebuilt(replica)):
        assert view(e)["origins"] == view(book)["origins"]
        assert e.compute_is_merge_origin(SID, 10, 5) and not e.compute_is_merge_origin(SID, 11, 5)
        assert json.loads(e.compute_query_range(SID, 0, 0, 19, 9))["merges"] == \
            json.loads(book.compute_query_range(SID, 0, 0, 19, 9))["merges"] != []
    replica.compute_set_cell_value_parsed(SID, 10, 5, "corner")
    sync(replica, book)
    for e in (book, replica, rebuilt(book)):
        assert e.compute_is_merge_origin(SID, 10, 5)
        assert value(e, 10, 5) == "corner"
        assert changes(e.compute_unmerge_range(SID, 10, 5, 10, 5)) == [("Removed", 10, 5, 12, 7)]


def test_a_peers_merge_on_empty_corners(node, book):
    """A Yjs peer places two bare identities and merges between them."""
    tl, br = cid(0xabc1), cid(0xabc2)
    row, col = (lambda r: cid(r + 1)), (lambda c: cid(21 + c))  # the sheet's row and column ids
    maps = "map", "sheets", S1_HEX
    node.edit_engine(book, [
        {"op": "map.set", "path": [*maps, "cellGrid"], "key": f"{row(14)}:{col(6)}", "value": tl},
        {"op": "map.set", "path": [*maps, "cellGrid"], "key": f"{row(15)}:{col(8)}", "value": br},
        {"op": "map.set", "path": [*maps, "cellPos"], "key": tl, "value": f"{row(14)}:{col(6)}"},
        {"op": "map.set", "path": [*maps, "cellPos"], "key": br, "value": f"{row(15)}:{col(8)}"},
        {"op": "map.set", "path": [*maps, "merges"], "key": tl, "value": {"$map": [
            ["tl", tl], ["br", br], ["sr", 14], ["sc", 6], ["er", 15], ["ec", 8]]}},
    ])
    for e in (book, rebuilt(book)):
        assert e.compute_is_merge_origin(SID, 14, 6)
    book.compute_set_cell_value_parsed(SID, 14, 6, "t")
    assert tl in peer_entries(sheet_maps(node, book, "e2"), "cells")
