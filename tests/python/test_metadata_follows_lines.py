"""Print area, print titles, page breaks, outline groups and the evaluator's
tables follow rows and columns inserted and deleted, inside the change's one
undo step, and read the same on every replica."""
import json

import pytest

from conftest import S1, built, cell, rebuilt

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
META = ["map", "sheets", S1_HEX, "meta"]


@pytest.fixture
def book():
    return built({"sheets": [{"id": S1, "name": "Sheet1", "rows": 40, "cols": 20, "cells": []}]})


def change(e, kind, at, count):
    ids = "new_row_ids" if kind == "InsertRows" else "new_col_ids" if kind == "InsertCols" else "deleted_cell_ids"
    e.compute_structure_change(SID, json.dumps({kind: {"at": at, "count": count, ids: []}}))


def area(e):
    a = json.loads(e.compute_get_print_area(SID))
    return a and (a["startRow"], a["startCol"], a["endRow"], a["endCol"])


def sync(src, dst):
    dst.compute_apply_sync_update(src.compute_encode_diff(dst.compute_encode_state_vector()))


@pytest.mark.parametrize("kind, at, count, before, after", [
    ("DeleteRows", 3, 4, (5, 1, 10, 2), (3, 1, 6, 2)),
    ("DeleteRows", 3, 4, (1, 1, 4, 2), (1, 1, 2, 2)),
    ("DeleteRows", 3, 4, (1, 1, 9, 2), (1, 1, 5, 2)),
    ("DeleteRows", 3, 4, (4, 1, 6, 2), None),
    ("DeleteRows", 3, 4, (0, 1, 2, 2), (0, 1, 2, 2)),
    ("DeleteRows", 3, 4, (2, 2, 0, 1), (2, 2, 0, 1)),  # wholly before: kept as stored
    ("InsertRows", 5, 2, (5, 1, 10, 2), (7, 1, 12, 2)),
    ("InsertRows", 5, 2, (2, 1, 5, 2), (2, 1, 7, 2)),
    ("InsertRows", 5, 2, (0, 1, 4, 2), (0, 1, 4, 2)),
    ("InsertRows", 5, 2, (10, 3, 5, 1), (7, 1, 12, 3)),  # put in order
    ("InsertCols", 1, 3, (0, 1, 4, 2), (0, 4, 4, 5)),
    ("DeleteCols", 0, 2, (3, 1, 4, 5), (3, 0, 4, 3)),
    ("DeleteCols", 0, 2, (3, 0, 4, 1), None),
])
def test_print_area_follows_lines(book, kind, at, count, before, after):
    book.compute_set_print_area(SID, json.dumps(list(before)))
    change(book, kind, at, count)
    assert area(book) == after
    assert area(rebuilt(book)) == after


def test_print_titles_and_page_breaks_follow(book):
    book.compute_set_print_titles(SID, '{"repeatRows": [4, 5], "repeatCols": [0, 2]}')
    for row in (2, 4, 9):
        book.compute_add_horizontal_page_break(SID, row)
    book.compute_add_vertical_page_break(SID, 3)
    change(book, "DeleteRows", 4, 4)
    assert json.loads(book.compute_get_print_titles(SID)) == {"repeatCols": [0, 2]}
    breaks = json.loads(book.compute_get_page_breaks(SID))
    assert [b["id"] for b in breaks["rowBreaks"]] == [2, 5] and [b["id"] for b in breaks["colBreaks"]] == [3]
    change(book, "InsertCols", 1, 2)
    assert json.loads(book.compute_get_print_titles(SID)) == {"repeatCols": [0, 4]}
    assert [b["id"] for b in json.loads(book.compute_get_page_breaks(SID))["colBreaks"]] == [5]
    change(book, "DeleteCols", 0, 6)
    assert book.compute_get_print_titles(SID) == "{}"
    assert json.loads(book.compute_get_page_breaks(SID))["colBreaks"] == []
    assert json.loads(rebuilt(book).compute_get_page_breaks(SID)) == json.loads(book.compute_get_page_breaks(SID))


def test_moving_cells_changes_no_metadata(book):
    book.compute_set_print_area(SID, "[1, 1, 3, 3]")
    book.compute_add_horizontal_page_break(SID, 2)
    before = (book.compute_get_print_area(SID), book.compute_get_page_breaks(SID))
    book.compute_structure_change(SID, '{"RemapPositions": {"updates": []}}')
    assert (book.compute_get_print_area(SID), book.compute_get_page_breaks(SID)) == before


def test_one_undo_reverts_the_change_and_its_metadata(book, node):
    other = rebuilt(book)
    book.compute_set_print_area(SID, "[5, 0, 10, 2]")
    book.compute_set_print_titles(SID, '{"repeatRows": [6, 7]}')
    book.compute_add_horizontal_page_break(SID, 8)

    def state(e):
        return area(e), e.compute_get_print_titles(SID), e.compute_get_page_breaks(SID)
    before = state(book)
    depth = json.loads(book.compute_get_undo_state())["undoDepth"]
    change(book, "InsertRows", 0, 3)
    after = state(book)
    assert after == ((8, 0, 13, 2), '{"repeatRows":[9,10]}',
                     '{"rowBreaks":[{"id":11,"max":16383,"manual":true}],"colBreaks":[]}')
    assert json.loads(book.compute_get_undo_state())["undoDepth"] == depth + 1
    sync(book, other)
    assert state(other) == state(rebuilt(book)) == after
    book.compute_undo()
    sync(book, other)
    assert state(book) == state(other) == state(rebuilt(book)) == before
    book.compute_redo()
    sync(book, other)
    assert state(book) == state(other) == after


TABLE_BOOK = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 20, "cols": 6, "cells": [
    cell(0x10, 2, 0, "Item"), cell(0x11, 2, 1, "Qty"),
    cell(0x12, 3, 0, "a"), cell(0x13, 3, 1, 4), cell(0x14, 3, 2, formula="=Sales[@Qty]*10"),
    cell(0x15, 4, 0, "b"), cell(0x16, 4, 1, 7), cell(0x17, 4, 2, formula="=Sales[@Qty]*10"),
    cell(0x18, 6, 4, formula="=SUM(Sales[Qty])")]}],
    "tables": [{"name": "Sales", "sheet": S1_HEX, "start_row": 2, "start_col": 0, "end_row": 4, "end_col": 1,
                "columns": ["Item", "Qty"], "has_headers": True, "has_totals": False}]}


def value(e, row, col):
    return json.loads(e.compute_get_cell_value(SID, row, col))


def test_a_table_follows_rows_inserted_above_it():
    e = built(TABLE_BOOK)
    other = rebuilt(e)

    def reads(x, first):  # both [@Qty] rows and the column total
        return value(x, first + 1, 2), value(x, first + 2, 2), value(x, first + 4, 4)
    assert reads(e, 2) == (40, 70, 11)
    change(e, "InsertRows", 0, 2)
    sync(e, other)
    for x in (e, other, rebuilt(e)):
        assert reads(x, 4) == (40, 70, 11)
    # A row inserted inside the table grows it.
    change(e, "InsertRows", 6, 1)
    e.compute_set_cell_value_parsed(SID, 6, 1, "100")
    assert value(e, 9, 4) == 111
    change(e, "DeleteRows", 0, 2)
    assert (value(e, 3, 2), value(e, 5, 2), value(e, 7, 4)) == (40, 70, 111)
    # Deleting every row of the table takes it away everywhere.
    change(e, "DeleteRows", 2, 4)
    sync(e, other)
    for x in (e, other, rebuilt(e)):
        assert value(x, 3, 4) == {"type": "error", "value": "Ref"}
    for _ in range(4):  # back to the first insertion
        e.compute_undo()
    sync(e, other)
    for x in (e, other, rebuilt(e)):
        assert reads(x, 4) == (40, 70, 11)


def doc_json(node, e, name):
    node.new_doc(name, 8000)
    node.apply(name, e.compute_sync_full_state())
    return json.loads(bytes.fromhex(node.call(cmd="json", doc=name, roots={"sheets": "map"})).decode())


def group(n, start, end):
    return {"$map": [["id", f"group-{n}"], ["sheetId", S1_HEX], ["axis", "row"], ["start", start], ["end", end],
                     ["level", 1], ["collapsed", False]]}


def test_outline_groups_move_with_their_rows(book, node):
    node.edit_engine(book, [{"op": "map.set", "path": ["map", "sheets", S1_HEX], "key": "grouping", "value": {
        "$map": [["rowGroups", {"$map": [["0", group(1, 4, 6)], ["1", group(2, 10, 12)], ["2", group(3, 1, 2)]]}]]}}])
    change(book, "DeleteRows", 3, 4)
    change(book, "InsertRows", 0, 1)
    for i, e in enumerate((book, rebuilt(book))):
        groups = doc_json(node, e, f"outline-{i}")["sheets"]["$map"][S1_HEX]["$map"]["grouping"]["$map"]["rowGroups"]
        got = sorted((g["$map"]["id"], g["$map"]["start"], g["$map"]["end"]) for g in groups["$map"].values())
        assert got == [("group-2", 7, 9), ("group-3", 2, 3)]


def test_a_peer_reads_the_moved_setup_and_far_breaks_never_wrap(book, node):
    node.edit_engine(book, [{"op": "map.set", "path": META, "key": "rowBreaks",
                             "value": '[{"id":4294967295,"max":1,"manual":true},{"id":3,"max":1,"manual":true}]'}])
    book.compute_set_print_area(SID, "[2, 0, 3, 1]")
    change(book, "InsertRows", 1, 5)
    assert [b["id"] for b in json.loads(book.compute_get_page_breaks(SID))["rowBreaks"]] == [4294967295, 8]
    meta = doc_json(node, book, "moved-setup")["sheets"]["$map"][S1_HEX]["$map"]["meta"]["$map"]
    assert json.loads(meta["printArea"]) == {"startRow": 7, "startCol": 0, "endRow": 8, "endCol": 1}
