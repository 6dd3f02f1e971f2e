"""Rows and columns inserted and deleted, and cells moved, by the host: cells
keep their identities, formulas follow them, what is kept by position
(heights, hidden rows, merges, names) follows the lines, one call is one undo
step, and a second engine, a Yjs peer and an engine rebuilt from the document
all read the same."""
import json

import pytest

from conftest import S1, built, cell, native, rebuilt

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
UNKNOWN = "00000000-0000-0000-0000-0000000000ff"
REF = {"type": "error", "value": "Ref"}


def cid(n):
    return f"{n:032x}"


# A1=5, A2=6, B3 =A1*2, B4 =SUM(A1:A2), C5 =A2+1, A5 7; 15 rows, 5 columns.
SNAP = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 15, "cols": 5, "cells": [
    cell(0x11, 0, 0, 5), cell(0x12, 1, 0, 6),
    cell(0x13, 2, 1, formula="=A1*2"), cell(0x14, 3, 1, formula="=SUM(A1:A2)"),
    cell(0x15, 4, 2, formula="=A2+1"), cell(0x16, 4, 0, 7),
]}]}


def new_engine(snap=SNAP):
    return built(snap)


@pytest.fixture
def book():
    return new_engine()


def change(e, kind, **fields):
    patches, text = e.compute_structure_change(SID, json.dumps({kind: fields}))
    assert isinstance(patches, bytes)
    return json.loads(text)


def insert_rows(e, at, count):
    return change(e, "InsertRows", at=at, count=count, new_row_ids=[])


def delete_rows(e, at, count):
    return change(e, "DeleteRows", at=at, count=count, deleted_cell_ids=[])


def value(e, row, col):
    return json.loads(e.compute_get_cell_value(SID, row, col))


def grid(e, rows=8, cols=4):
    return [[value(e, r, c) for c in range(cols)] for r in range(rows)]


def editing(e, row, col):
    return e.compute_get_value_for_editing(SID, row, col)


def sync(a, b):
    b.compute_apply_sync_update(a.compute_encode_diff(b.compute_encode_state_vector()))
    a.compute_apply_sync_update(b.compute_encode_diff(a.compute_encode_state_vector()))


def view(e):
    """What a host reads: values, formula texts, sizes, hidden rows, merge corners."""
    return {
        "values": grid(e),
        "formulas": [[editing(e, r, c) for c in range(4)] for r in range(8)],
        "heights": [e.compute_get_row_height_from_index(SID, r) for r in range(10)],
        "widths": [e.compute_get_col_width_from_index(SID, c) for c in range(6)],
        "origins": [(r, c) for r in range(8) for c in range(5) if e.compute_is_merge_origin(SID, r, c)],
    }


def sheet_maps(node, e, name="d"):
    node.new_doc(name, 77)
    node.apply(name, e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc=name, roots={"sheets": "map"})).decode())
    return dump["sheets"]["$map"][S1_HEX]["$map"]


# ---- Cells keep their identities and formulas follow them ----

def test_inserting_two_rows_at_the_top_moves_cells_with_their_ids(book):
    book.compute_register_viewport("v", SID, 0, 0, 5, 1)
    r = insert_rows(book, 0, 2)
    assert r["structureChanges"] == [{"sheetId": S1_HEX, "changeType": "insertRows", "at": 0, "count": 2}]
    # The viewport's cells are reported at their new places with their ids.
    refreshed = {(c["row"], c["col"]): c for c in r["recalc"]["changedCells"]}
    assert refreshed[(2, 0)]["cellId"] == cid(0x11) and refreshed[(2, 0)]["value"] == 5
    assert refreshed[(4, 1)]["cellId"] == cid(0x13) and refreshed[(4, 1)]["value"] == 10
    assert all((row, col) in refreshed for row in range(6) for col in range(2))
    assert grid(book, 4, 2) == [[None, None], [None, None], [5, None], [6, None]]
    # Formulas read the same cells, now named by their new places.
    assert [editing(book, 4, 1), editing(book, 5, 1), editing(book, 6, 2)] == ["=A3*2", "=SUM(A3:A4)", "=A4+1"]
    assert [value(book, 4, 1), value(book, 5, 1), value(book, 6, 2)] == [10, 11, 7]


def test_deleting_a_referenced_row_gives_ref_errors(book):
    r = delete_rows(book, 0, 1)
    assert r["structureChanges"] == [{"sheetId": S1_HEX, "changeType": "deleteRows", "at": 0, "count": 1}]
    for e in (book, rebuilt(book)):
        assert value(e, 0, 0) == 6 and value(e, 3, 0) == 7
        assert editing(e, 1, 1) == "=#REF!*2"
        assert value(e, 1, 1) == REF
        assert editing(e, 3, 2) == "=A1+1" and value(e, 3, 2) == 7


def test_columns_insert_and_delete_the_same_way(book):
    r = change(book, "InsertCols", at=1, count=2, new_col_ids=[])
    assert r["structureChanges"] == [{"sheetId": S1_HEX, "changeType": "insertCols", "at": 1, "count": 2}]
    assert editing(book, 2, 3) == "=A1*2" and value(book, 4, 4) == 7
    r = change(book, "DeleteCols", at=0, count=1, deleted_cell_ids=[])
    assert r["structureChanges"][0]["changeType"] == "deleteCols"
    assert value(book, 2, 2) == REF and value(book, 3, 2) == REF
    assert editing(book, 4, 3) == "=#REF!+1"


@pytest.mark.parametrize("at, count, moved_to", [
    (15, 1, 4),      # appending moves nothing
    (99, 1, 4),      # past the end appends
    (4, 0, 4),       # nothing inserted
    (4, 3, 7),       # a cell at exactly the position moves
])
def test_insert_positions(book, at, count, moved_to):
    insert_rows(book, at, count)
    assert value(book, moved_to, 0) == 7
    e = rebuilt(book)
    assert value(e, moved_to, 0) == 7


def test_deleting_up_to_the_last_row_and_one_past_it(book):
    assert delete_rows(book, 10, 5)["structureChanges"][0]["count"] == 5
    other = new_engine()
    before = other.compute_sync_full_state()
    with pytest.raises(RuntimeError) as err:
        delete_rows(other, 10, 6)
    assert str(err.value) == "Invalid input: Cannot delete 6 rows/cols from index 10: only 15 exist"
    assert other.compute_sync_full_state() == before and other.compute_can_undo() is False
    # The cell below the band moves up to its start.
    delete_rows(other, 2, 2)
    assert value(other, 2, 0) == 7 and editing(other, 2, 2) == "=A2+1"


@pytest.mark.parametrize("call, message", [
    (lambda e: change(e, "InsertCols", at=0, count=16380, new_col_ids=[]),
     "Invalid input: Cannot insert 16380 columns at index 0: the sheet has 5 and holds at most 16384"),
    (lambda e: change(e, "DeleteCols", at=4, count=2, deleted_cell_ids=[]),
     "Invalid input: Cannot delete 2 rows/cols from index 4: only 5 exist"),
    (lambda e: change(e, "RemapPositions", updates=[[UNKNOWN, 0, 0]]),
     "Invalid input: cell 000000000000000000000000000000ff is not on the sheet"),
    (lambda e: change(e, "RemapPositions", updates=[["00000000-0000-0000-0000-000000000011", 1048576, 0]]),
     "Invalid input: cell 00000000000000000000000000000011 cannot move to row 1048576, column 0: "
     "outside the sheet's 1048576 rows and 16384 columns"),
    (lambda e: e.compute_structure_change(json.dumps(UNKNOWN), '{"InsertRows":[0,1,[]]}'),
     "Sheet not found: 000000000000000000000000000000ff"),
    (lambda e: e.compute_insert_cells_with_shift(json.dumps(UNKNOWN), 0, 0, 1, 1, False),
     "Sheet not found: 000000000000000000000000000000ff"),
])
def test_refused_changes_change_nothing(book, call, message):
    before = book.compute_sync_full_state()
    with pytest.raises(RuntimeError) as err:
        call(book)
    assert str(err.value) == message
    assert book.compute_sync_full_state() == before and book.compute_can_undo() is False
    assert grid(book, 5, 3) == grid(new_engine(), 5, 3)


def test_a_sheet_at_the_column_limit_takes_no_more_columns():
    e = new_engine({"sheets": [{"id": S1, "name": "Wide", "rows": 2, "cols": 16384, "cells": []}]})
    with pytest.raises(RuntimeError) as err:
        change(e, "InsertCols", at=0, count=1, new_col_ids=[])
    assert str(err.value) == "Invalid input: Cannot insert 1 columns at index 0: the sheet has 16384 and holds at most 16384"
    assert change(e, "DeleteCols", at=16383, count=1, deleted_cell_ids=[])["structureChanges"][0]["at"] == 16383


@pytest.mark.parametrize("change_text", [
    '"InsertRows"',
    '{"InsertRows": {"at": 0, "count": 2}}',
    '{"Shuffle": {}}',
    '{"RemapPositions": {"updates": [["00000000-0000-0000-0000-000000000011", 1]]}}',
])
def test_malformed_changes_are_argument_errors(book, change_text):
    with pytest.raises(ValueError):
        book.compute_structure_change(SID, change_text)
    with pytest.raises(ValueError):
        book.compute_structure_change(S1, '{"InsertRows": [0, 1, []]}')


def test_the_array_form_and_ids_given_by_the_host_are_ignored(book):
    r = json.loads(book.compute_structure_change(SID, json.dumps({"InsertRows": [1, 1, [UNKNOWN]]}))[1])
    assert r["structureChanges"][0] == {"sheetId": S1_HEX, "changeType": "insertRows", "at": 1, "count": 1}
    assert value(book, 0, 0) == 5 and value(book, 2, 0) == 6


# ---- Moving cells ----

def test_remapping_nothing_reports_no_structure_entry(book):
    r = change(book, "RemapPositions", updates=[])
    assert "structureChanges" not in r
    assert book.compute_can_undo() is False


def test_a_swap_of_two_cells_survives_a_rebuild_and_reaches_a_peer(book, node):
    second = rebuilt(book)
    a1, a2 = "00000000-0000-0000-0000-000000000011", "00000000-0000-0000-0000-000000000012"
    change(book, "RemapPositions", updates=[[a1, 1, 0], [a2, 0, 0]])
    sync(book, second)
    for e in (book, rebuilt(book), second):
        assert [value(e, 0, 0), value(e, 1, 0)] == [6, 5]
        # The formula reads its cell where it went.
        assert editing(e, 2, 1) == "=A2*2" and value(e, 2, 1) == 10
    maps = sheet_maps(node, book)
    pos = maps["cellPos"]["$map"]
    assert pos[cid(0x11)] != pos[cid(0x12)]
    assert {maps["cellGrid"]["$map"][pos[cid(n)]] for n in (0x11, 0x12)} == {cid(0x11), cid(0x12)}
    book.compute_undo()
    assert [value(book, 0, 0), value(book, 1, 0), editing(book, 2, 1)] == [5, 6, "=A1*2"]


def test_a_cell_moved_onto_another_replaces_it(book):
    change(book, "RemapPositions", updates=[["00000000-0000-0000-0000-000000000016", 1, 0]])
    for e in (book, rebuilt(book)):
        assert [value(e, 1, 0), value(e, 4, 0)] == [7, None]
        # The cell written over is gone: what read it reads #REF!.
        assert value(e, 4, 2) == REF and editing(e, 4, 2) == "=#REF!+1"
    book.compute_undo()
    assert [value(book, 1, 0), value(book, 4, 0), value(book, 4, 2)] == [6, 7, 7]


# ---- What is kept by position follows the lines ----

def test_sizes_hidden_rows_and_merges_follow_inserted_rows(book, node):
    book.compute_set_row_height(SID, 3, 40)
    book.compute_hide_rows(SID, "[5]")
    book.compute_set_col_width(SID, 2, 100)
    book.compute_merge_range(SID, 2, 0, 3, 1)
    second = rebuilt(book)
    insert_rows(book, 1, 2)
    sync(book, second)
    for e in (book, rebuilt(book), second):
        v = view(e)
        assert v["heights"][5] == 40 and v["heights"][3] == 20
        assert v["heights"][7] == 0 and v["heights"][5 - 2] != 0
        assert v["widths"][2] == 100
        assert v["origins"] == [(4, 0)]
    assert book.compute_is_merge_origin(SID, 2, 0) is False
    maps = sheet_maps(node, book)
    assert maps["hiddenRows"]["$map"] == {"7": True}
    assert len(maps["rowOrder"]["$array"]) == 17


def test_deleted_rows_take_their_hidden_flags_with_them(book, node):
    book.compute_hide_rows(SID, "[2, 6, 9]")
    delete_rows(book, 5, 2)
    assert sheet_maps(node, book)["hiddenRows"]["$map"] == {"2": True, "7": True}
    for e in (book, rebuilt(book)):
        assert [e.compute_get_row_height_from_index(SID, r) for r in (2, 5, 7)] == [0, 20, 0]


# ---- Defined names ----

def test_a_name_follows_its_cell_and_turns_to_ref_when_its_row_goes(book):
    made = json.loads(book.compute_create_named_range(json.dumps(
        {"name": "Five", "refersTo": "=Sheet1!$B$5", "scope": S1, "comment": "kept"})))["data"]["id"]
    # The scope is kept as given, hyphens and all: the record is found by it.
    scope = json.dumps(S1)
    insert_rows(book, 0, 2)
    for e in (book, rebuilt(book)):
        found = json.loads(e.compute_get_named_range_by_name("Five", scope))
        assert found["refersTo"] == "=Sheet1!$B$7" and found["id"] == made and found["comment"] == "kept"
        assert e.compute_named_range_count() == 1
    delete_rows(book, 6, 1)
    for e in (book, rebuilt(book)):
        found = json.loads(e.compute_get_named_range_by_name("Five", scope))
        assert found["refersTo"] == "=#REF!" and found["id"] == made
        assert e.compute_named_range_count() == 1


# ---- Undo, redo and replicas ----

def test_one_undo_reverts_an_insert_completely(book):
    book.compute_set_row_height(SID, 3, 40)
    book.compute_hide_rows(SID, "[5]")
    book.compute_merge_range(SID, 2, 0, 3, 1)
    before = view(book)
    insert_rows(book, 0, 2)
    after = view(book)
    assert after != before
    book.compute_undo()
    assert view(book) == before and view(rebuilt(book)) == before
    book.compute_redo()
    assert view(book) == after and view(rebuilt(book)) == after


def test_two_engines_and_a_peer_read_the_same_after_each_change(book, node):
    second = rebuilt(book)
    node.new_doc("relay", 99)
    node.apply("relay", book.compute_sync_full_state())
    third = rebuilt(book)
    steps = [
        lambda e: insert_rows(e, 1, 3),
        lambda e: change(e, "InsertCols", at=0, count=1, new_col_ids=[]),
        lambda e: delete_rows(e, 0, 2),
        lambda e: change(e, "DeleteCols", at=2, count=1, deleted_cell_ids=[]),
    ]
    for step in steps:
        before = book.compute_encode_state_vector()
        step(book)
        update = book.compute_encode_diff(before)
        sync(book, second)
        node.apply("relay", update)
        # The peer's document, whole, builds the same workbook.
        third = native.ComputeEngine.init_from_yrs_state(bytes.fromhex(node.call(cmd="state", doc="relay")))
        third.take_lifecycle_result()
        expected = view(book)
        assert view(second) == expected and view(third) == expected and view(rebuilt(book)) == expected


# ---- Shifted insertion and deletion ----

@pytest.mark.parametrize("method, args, entry", [
    ("compute_insert_cells_with_shift", (5, 2, 3, 1, True), ("insertCols", 2, 1)),
    ("compute_insert_cells_with_shift", (5, 2, 3, 1, False), ("insertRows", 5, 3)),
    ("compute_delete_cells_with_shift", (4, 0, 2, 9, False), ("deleteRows", 4, 2)),
    ("compute_delete_cells_with_shift", (0, 1, 9, 2, True), ("deleteCols", 1, 2)),
])
def test_shift_methods_change_whole_lines(book, method, args, entry):
    patches, text = getattr(book, method)(SID, *args)
    assert isinstance(patches, bytes)
    kind, at, count = entry
    assert json.loads(text)["structureChanges"] == [{"sheetId": S1_HEX, "changeType": kind, "at": at, "count": count}]


def test_shift_deletion_past_the_columns_fails_and_frees_the_engine(book):
    with pytest.raises(RuntimeError) as err:
        book.compute_delete_cells_with_shift(SID, 0, 5, 1, 1, True)
    assert str(err.value) == "Invalid input: Cannot delete 1 rows/cols from index 5: only 5 exist"
    assert book.compute_can_undo() is False
    with pytest.raises(TypeError):
        book.compute_insert_cells_with_shift(SID, 0, 0, 1, 1, 1)
    assert value(book, 0, 0) == 5


# ---- Protection ----

OPERATIONS = ["insertRows", "insertColumns", "deleteRows", "deleteColumns", "formatCells", "formatColumns",
              "formatRows", "sort", "autoFilter", "pivotTables", "InsertRows", "useAutoFilter", "", "other"]


def protect(node, e, details, client):
    node.new_doc("prot", client)
    node.apply("prot", e.compute_sync_full_state())
    actions = [{"op": "map.set", "path": ["map", "sheets", S1_HEX, "meta"], "key": "isProtected", "value": True}]
    if details is not None:
        actions.append({"op": "map.set", "path": ["map", "sheets", S1_HEX, "meta"], "key": "protectionDetails",
                        "value": {"$map": [[k, True] for k in details]}})
    e.compute_apply_sync_update(node.edit("prot", actions))


def allowed(e, sheet=SID):
    return {op for op in OPERATIONS if e.compute_can_do_structure_op(sheet, op)}


def test_structure_operations_under_protection(book, node):
    assert allowed(book) == set(OPERATIONS)
    assert allowed(book, json.dumps(UNKNOWN)) == set(OPERATIONS)
    protect(node, book, None, 4245)
    assert allowed(book) == set()
    protect(node, book, ["insertRows", "useAutoFilter", "usePivotTableReports", "sort", "insertHyperlinks"], 4246)
    assert allowed(book) == {"insertRows", "autoFilter", "pivotTables", "sort"}
    # The structural edit itself does not ask.
    protect(node, book, [], 4247)
    assert allowed(book) == set()
    assert delete_rows(book, 0, 1)["structureChanges"][0]["count"] == 1


def test_formulas_on_other_sheets_and_names_follow_too(node):
    s2 = "00000000-0000-0000-0000-000000000002"
    snap = {"sheets": [SNAP["sheets"][0], {"id": s2, "name": "Other", "rows": 5, "cols": 2, "cells": [
        cell(0x21, 0, 0, formula="=Sheet1!A2*10"), cell(0x22, 1, 0, formula="=SUM(Sheet1!A1:A5)+Twice")]}]}
    e = built(snap)
    e.compute_create_named_range(json.dumps({"name": "Twice", "refersTo": "=Sheet1!$B$3"}))
    second = rebuilt(e)
    other = json.dumps(s2)
    insert_rows(e, 1, 1)
    sync(e, second)
    for engine in (e, second, rebuilt(e)):
        assert engine.compute_get_value_for_editing(other, 0, 0) == "=Sheet1!A3*10"
        assert engine.compute_get_value_for_editing(other, 1, 0) == "=SUM(Sheet1!A1:A6)+Twice"
        assert json.loads(engine.compute_get_cell_value(other, 0, 0)) == 60
        assert json.loads(engine.compute_get_cell_value(other, 1, 0)) == 18 + 10
        assert json.loads(engine.compute_get_named_range_by_name("Twice", "null"))["refersTo"] == "=Sheet1!$B$4"
    # The stored formula text of the other sheet says the same.
    node.new_doc("x", 501)
    node.apply("x", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="x", roots={"sheets": "map"})).decode())
    cells = dump["sheets"]["$map"][s2.replace("-", "")]["$map"]["cells"]["$map"]
    assert cells[cid(0x21)]["$map"]["f"] == "=Sheet1!A3*10"


# Formulas whose values an insertion can change (positions, ranges the new
# lines fall into, whole columns, the texts) beside ones it cannot.
MIXED = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 12, "cols": 6, "cells": [
    *(cell(0x100 + r, r, 0, r + 1) for r in range(8)),
    cell(0x200, 0, 1, formula="=SUM(A1:A8)"), cell(0x201, 1, 1, formula="=MATCH(5,A1:A8,0)"),
    cell(0x202, 2, 1, formula="=ROW()"), cell(0x203, 3, 1, formula="=ROWS(A2:A5)"),
    cell(0x204, 4, 1, formula="=COUNTBLANK(A1:A8)"), cell(0x205, 5, 1, formula="=INDEX(A1:A12,3)"),
    cell(0x206, 6, 1, formula="=FORMULATEXT(B1)"), cell(0x207, 7, 1, formula="=COLUMN(C1)+A7"),
    cell(0x208, 8, 1, formula="=MATCH(4,A1:A12,0)"), cell(0x209, 9, 1, formula="=B2*10"),
    cell(0x20a, 0, 2, formula="=SUM(A4:A6)"), cell(0x20b, 1, 2, formula="=COUNTA(A1:B3)"),
    cell(0x20c, 2, 2, formula="=A3+A4"), cell(0x20d, 3, 2, formula="=COLUMNS(A1:D1)"),
]}]}


@pytest.mark.parametrize("kind,at,count", [
    ("InsertRows", 0, 1), ("InsertRows", 3, 2), ("InsertRows", 8, 1), ("InsertRows", 20, 1),
    ("InsertCols", 0, 1), ("InsertCols", 1, 1), ("InsertCols", 2, 3), ("InsertCols", 6, 1),
])
def test_insertion_recalculates_what_full_recalculation_would(kind, at, count):
    e = new_engine(MIXED)
    ids = "new_row_ids" if kind == "InsertRows" else "new_col_ids"
    change(e, kind, at=at, count=count, **{ids: []})
    grid = [[value(e, r, c) for c in range(12)] for r in range(24)]
    e.compute_full_recalc("{}")
    assert [[value(e, r, c) for c in range(12)] for r in range(24)] == grid


@pytest.mark.parametrize("formula, moved", [("=SUM(A:A)", "=SUM(B:B)"), ("=MATCH(6,A:A,0)", "=MATCH(6,B:B,0)"),
                                            ("=SUM(1:2)", "=SUM(2:3)")])
def test_whole_row_and_column_references_leave_the_sheet_its_size(formula, moved):
    # Their far corners are no cells: reading them grows nothing, so rows
    # and columns still go in.
    e = new_engine({"sheets": [{**SNAP["sheets"][0], "cells": SNAP["sheets"][0]["cells"] + [
        cell(0x20, 6, 3, formula=formula)]}]})
    insert_rows(e, 0, 1)
    change(e, "InsertCols", at=0, count=1, new_col_ids=[])
    for r in (e, rebuilt(e)):
        assert value(r, 6, 0) is None and value(r, 1, 1) == 5.0
    # The references follow the lines they name.
    assert e.compute_get_raw_value(SID, 7, 4) == moved
