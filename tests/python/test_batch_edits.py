"""Batch cell edits by identity and by position, the one-sheet input list, and
changes brought into the compute side only."""
import json

import pytest

from conftest import S1, S2, cell, native, rebuilt
from test_viewport_patches import decode_set
from yjs_node import YjsNode

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")


def uid(n):
    return f"00000000-0000-0000-0000-{n:012x}"


@pytest.fixture
def book():
    # B1 sums A1:A3; C1 holds 5.
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5, "cells": [
        cell(0x20, 0, 1, formula="=SUM(A1:A3)"), cell(0x21, 0, 2, 5)]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def value(e, row, col, sid=SID):
    return json.loads(e.compute_get_cell_value(sid, row, col))


def report(text):
    return json.loads(text)["recalc"]


def at(text):
    return {(c["row"], c["col"]): c for c in report(text)["changedCells"]}


def sync(a, b):
    b.compute_apply_sync_update(a.compute_encode_diff(b.compute_encode_state_vector()))


def undo_depth(e):
    return json.loads(e.compute_get_undo_state())["undoDepth"]


# ---- by position and by identity ----

def test_a_batch_recalculates_its_dependents_once_and_types_its_inputs(book):
    edits = [[S1, 0, 0, "1"], [S1, 1, 0, " true "], [S1, 2, 0, "  =SUM(A1:A1)*2  "], [S1, 3, 3, "x"]]
    _, text = book.compute_batch_set_cells_by_position(json.dumps(edits), False)
    sums = [c for c in report(text)["changedCells"] if (c["row"], c["col"]) == (0, 1)]
    assert len(sums) == 1 and sums[0]["value"] == 3.0 and sums[0]["oldValue"] == 0.0
    assert value(book, 1, 0) is True
    assert book.compute_get_value_for_editing(SID, 2, 0) == "=SUM(A1:A1)*2"
    assert value(book, 2, 0) == 2.0
    # Only the sum was evaluated besides the batch's own formula.
    _, text = book.compute_batch_set_cells_by_position(json.dumps([[S1, 0, 0, "2"], [S1, 1, 0, "3"]]), False)
    assert report(text)["metrics"]["cellsEvaluated"] == 2 and value(book, 0, 1) == 9.0


def test_blank_input_clears_a_cell_and_makes_none(book):
    _, text = book.compute_batch_set_cells_by_position(json.dumps([[S1, 5, 0, "  "], [S1, 0, 2, "  "]]), False)
    assert list(at(text)) == [(0, 2)] and at(text)[(0, 2)]["oldValue"] == 5.0
    assert value(book, 0, 2) is None and value(book, 5, 0) is None
    # The empty position stays empty in the document: a rebuild reads no cell there.
    assert json.loads(rebuilt(book).compute_get_cell_data(SID, 5, 0)) is None


def test_a_duplicate_coordinate_fails_and_writes_nothing(book):
    with pytest.raises(RuntimeError, match=r"^Invalid input: Duplicate coordinate \(2, 3\) in batch write$"):
        book.compute_batch_set_cells_by_position(json.dumps([[S1, 0, 0, "9"], [S1, 2, 3, "1"], [S1, 2, 3, "2"]]), False)
    assert value(book, 0, 0) is None and undo_depth(book) == 0


@pytest.mark.parametrize("edits, message", [
    # Past the largest sheet, on an unknown sheet: refused before the first entry is written.
    ([[S1, 0, 0, "9"], [S1, 1_048_576, 0, "1"]], "Invalid input: cell position out of range"),
    ([[S1, 0, 0, "9"], [S1, 0, 16_384, "1"]], "Invalid input: cell position out of range"),
    ([[S1, 0, 0, "9"], [S2, 0, 0, "1"]], "Sheet not found: " + S2.replace("-", "")),
])
def test_bad_targets_write_nothing(book, edits, message):
    with pytest.raises(RuntimeError, match=message):
        book.compute_batch_set_cells_by_position(json.dumps(edits), False)
    by_id = [[s, uid(0x900 + i), r, c, t] for i, (s, r, c, t) in enumerate(edits)]
    with pytest.raises(RuntimeError, match=message):
        book.compute_batch_set_cells(json.dumps(by_id), False)
    assert value(book, 0, 0) is None and undo_depth(book) == 0
    assert rebuilt(book).compute_sync_full_state() is not None


@pytest.mark.parametrize("method, edits, message", [
    ("compute_batch_set_cells", [[S1, uid(1), 0, 0]], "invalid length 4, expected a tuple of size 5 at line 1 column"),
    ("compute_batch_set_cells", [[S1, "nope", 0, 0, "1"]], "at line 1 column"),
    ("compute_batch_set_cells", [[S1, uid(1), -1, 0, "1"]], "expected u32"),
    ("compute_batch_set_cells_by_position", [[S1, 0, 0]], "invalid length 3, expected a tuple of size 4 at line 1"),
    ("compute_batch_set_cells_by_position", [["x", 0, 0, "1"]], "at line 1 column"),
    ("compute_batch_set_cells_by_position", {}, "invalid type: map, expected a sequence"),
])
def test_bad_edit_lists_are_refused_while_reading(book, method, edits, message):
    with pytest.raises(ValueError, match=message):
        getattr(book, method)(json.dumps(edits), False)
    with pytest.raises(TypeError):
        getattr(book, method)("[]", 1)


def test_by_identity_the_cell_keeps_its_id_and_a_new_position_grows_the_sheet(book):
    edits = [[S1, uid(0x21), 0, 2, "=A1+1"], [S1, uid(0x30), 40, 7, "7"]]
    _, text = book.compute_batch_set_cells(json.dumps(edits), False)
    assert at(text)[(0, 2)]["cellId"] == f"{0x21:032x}" and at(text)[(0, 2)]["oldValue"] == 5.0
    assert value(book, 40, 7) == 7.0 and undo_depth(book) == 1
    r = rebuilt(book)
    assert (value(r, 0, 2), value(r, 40, 7)) == (1.0, 7.0)
    # An id standing elsewhere is refused; nothing of the batch lands.
    with pytest.raises(RuntimeError, match="cell id is bound to another position"):
        book.compute_batch_set_cells(json.dumps([[S1, uid(0x31), 1, 0, "4"], [S1, uid(0x21), 3, 3, "1"]]), False)
    assert value(book, 1, 0) is None


def test_one_undo_reverts_a_hundred_cell_batch_on_every_replica(book):
    other = rebuilt(book)
    edits = [[S1, r, c, str(r * 10 + c)] for r in range(20) for c in (0, 3, 4, 5, 6)]
    patches, _ = book.compute_batch_set_cells_by_position(json.dumps(edits), False)
    assert undo_depth(book) == 1
    sync(book, other)
    assert value(other, 19, 6) == 196.0 and value(other, 0, 1) == 30.0
    assert value(rebuilt(book), 19, 6) == 196.0
    book.compute_undo()
    sync(book, other)
    for e in (book, other, rebuilt(book)):
        assert (value(e, 19, 6), value(e, 0, 0), value(e, 0, 1)) == (None, None, 0.0)
    book.compute_redo()
    sync(book, other)
    for e in (book, other, rebuilt(book)):
        assert (value(e, 19, 6), value(e, 0, 1)) == (196.0, 30.0)


def test_a_yjs_peer_reads_the_batch():
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 2, "cols": 2, "cells": [cell(0x20, 0, 1, formula="=SUM(A1:A3)")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    node = YjsNode()
    try:
        node.new_doc("p", 4242)
        node.apply("p", e.compute_sync_full_state())
        sv = e.compute_encode_state_vector()
        e.compute_batch_set_cells_by_position(json.dumps([[S1, 0, 0, "4"], [S1, 2, 0, "=A1*2"], [S1, 1, 4, "t"]]), False)
        node.apply("p", e.compute_encode_diff(sv))
        r = native.ComputeEngine.init_from_yrs_state(bytes.fromhex(node.call(cmd="state", doc="p")))
        assert (value(r, 0, 1), value(r, 2, 0), value(r, 1, 4)) == (12.0, 8.0, "t")
    finally:
        node.close()


def test_patches_reach_a_registered_viewport(book):
    book.compute_register_viewport("v", SID, 0, 0, 10, 5)
    patches, _ = book.compute_batch_set_cells_by_position(json.dumps([[S1, 0, 0, "2"]]), False)
    [(key, patch)] = decode_set(patches)
    assert key == "v" and {(c["row"], c["col"]) for c in patch["cells"]} >= {(0, 0), (0, 1)}


# ---- one sheet by address or position ----

@pytest.mark.parametrize("cells, counts, b2", [
    ([{"addr": "B2", "value": "a"}, {"row": 1, "col": 1, "value": "b"}], (1, 1), "b"),
    ([["$b$2", None, None, "12"]], (1, 0), 12.0),
    ([{"addr": "B2", "value": ""}], (1, 0), "\x00"),
    ([{"addr": "B2"}], (1, 0), None),
    ([], (0, 0), None),
])
def test_set_cells_batch(book, cells, counts, b2):
    text = book.compute_set_cells_batch(SID, json.dumps(cells))
    assert json.loads(text) == {"cellsWritten": counts[0], "duplicatesRemoved": counts[1]}
    assert list(json.loads(text)) == ["cellsWritten", "duplicatesRemoved"]
    assert value(book, 1, 1) == b2
    assert value(rebuilt(book), 1, 1) == b2


def test_set_cells_batch_is_one_undo_step(book):
    book.compute_set_cells_batch(SID, json.dumps([{"addr": "C1"}, {"addr": "A1", "value": "3"}, {"addr": "Z9", "value": "z"}]))
    assert (value(book, 0, 2), value(book, 0, 1), value(book, 8, 25)) == (None, 3.0, "z") and undo_depth(book) == 1
    book.compute_undo()
    assert (value(book, 0, 2), value(book, 0, 1), value(book, 8, 25)) == (5.0, 0.0, None)


@pytest.mark.parametrize("cells, message", [
    ([{"addr": "A1", "value": "1"}, {"row": 1}], "Evaluation error: Cell must have either addr or both row and col"),
    ([{"addr": "A1", "value": "1"}, {"addr": "B0"}], "Evaluation error: Invalid cell address: B0"),
    ([{"addr": "1B", "value": "1"}], "Evaluation error: Invalid cell address: 1B"),
    ([{"row": 1_048_576, "col": 0, "value": "1"}], "Invalid input: cell position out of range"),
])
def test_set_cells_batch_failures_write_nothing(book, cells, message):
    with pytest.raises(RuntimeError, match="^" + message):
        book.compute_set_cells_batch(SID, json.dumps(cells))
    assert value(book, 0, 0) is None and undo_depth(book) == 0


def test_set_cells_batch_refuses_bad_arguments(book):
    with pytest.raises(ValueError, match="duplicate field `addr`"):
        book.compute_set_cells_batch(SID, '[{"addr": "A1", "addr": "B1"}]')
    with pytest.raises(ValueError, match="invalid length 2, expected struct BatchCellInput with 4 elements"):
        book.compute_set_cells_batch(SID, '[["A1", null]]')
    with pytest.raises(RuntimeError, match="Sheet not found"):
        book.compute_set_cells_batch(json.dumps(S2), "[]")


# ---- changes into the compute side only ----

def change(n, row, col, value=None, formula=None, sheet=S1):
    c = {"sheetId": sheet, "cellId": uid(n), "row": row, "col": col, "value": value}
    if formula is not None:
        c["formula"] = formula
    return c


def test_apply_changes_recalculates_and_writes_no_document(book):
    state = book.compute_sync_full_state()
    patches, text = book.compute_apply_changes(json.dumps([
        change(0x40, 0, 0, 2), [S1, uid(0x42), 1, 0, 3, None], change(0x43, 2, 0, 99, "A1*10")]), False)
    assert patches == b"\x00\x00"
    assert (value(book, 0, 1), value(book, 2, 0)) == (25.0, 20.0)
    assert at(text)[(0, 1)]["value"] == 25.0
    assert undo_depth(book) == 0 and book.compute_sync_full_state() == state
    # A formula dropped by a later change stops following its precedents.
    book.compute_apply_changes(json.dumps([change(0x43, 2, 0, 1, None)]), False)
    book.compute_apply_changes(json.dumps([change(0x40, 0, 0, 5)]), False)
    assert (value(book, 2, 0), value(book, 0, 1)) == (1.0, 9.0)
    # A change at a position that has an identity writes that identity.
    _, text = book.compute_apply_changes(json.dumps([change(0x99, 0, 2, 6)]), False)
    assert at(text)[(0, 2)]["cellId"] == f"{0x21:032x}"
    patches, text = book.compute_apply_changes("[]", False)
    assert patches == b"\x00\x00" and report(text)["changedCells"] == []


def test_apply_changes_breaks_a_spill_it_lands_in(book):
    book.compute_set_cell(SID, json.dumps(uid(0x50)), 4, 0, "=SEQUENCE(3)")
    assert value(book, 6, 0) == 3.0
    book.compute_apply_changes(json.dumps([change(0x51, 5, 0, "x")]), False)
    assert value(book, 4, 0) == {"type": "error", "value": "Spill"}
    assert value(book, 5, 0) == "x" and value(book, 6, 0) is None


@pytest.mark.parametrize("skip", [False, True])
def test_apply_changes_self_reference(book, skip):
    # A cycle reads what a full recalculation of it gives (a pass from 0),
    # whether or not registration checked for it first.
    book.compute_apply_changes(json.dumps([change(0x60, 4, 4, 7, "=E5+1")]), skip)
    assert value(book, 4, 4) == 1.0
    book.compute_full_recalc("{}")
    assert value(book, 4, 4) == 1.0


def test_a_bad_id_anywhere_leaves_the_mirror_unchanged(book):
    changes = [change(0x40, 0, 0, 1), change(0x41, 1, 0, 2), change(0x42, 2, 0, 3)]
    changes[2]["cellId"] = "not-a-uuid"
    with pytest.raises(RuntimeError, match="^UUID parse error: "):
        book.compute_apply_changes(json.dumps(changes), False)
    assert (value(book, 0, 0), value(book, 1, 0), value(book, 0, 1)) == (None, None, 0.0)
    for bad, message in [(change(0x40, 1_048_576, 0, 1), "Invalid input"), (change(0x40, 0, 0, 1, sheet=S2), "Sheet not found")]:
        with pytest.raises(RuntimeError, match=message):
            book.compute_apply_changes(json.dumps([change(0x41, 1, 0, 2), bad]), False)
    assert value(book, 1, 0) is None


@pytest.mark.parametrize("changes, message", [
    ('[{"sheetId": "a", "cellId": "b", "row": 0, "col": 0}]', "missing field `value` at line 1"),
    ('[{"sheetId": "a", "cellId": "b", "col": 0}]', "missing field `row` at line 1"),
    ('[{"sheetId": "a", "sheetId": "a"}]', "duplicate field `sheetId`"),
    ('[["a", "b", 0]]', "invalid length 3, expected struct CellEdit with 7 elements"),
    ('[1]', "invalid type: integer `1`, expected struct CellEdit"),
    ('{}', "invalid type: map, expected a sequence"),
    ('[["a", "b", 4294967296, 0, null, null]]', "expected u32"),
])
def test_bad_change_lists_are_refused_while_reading(book, changes, message):
    with pytest.raises(ValueError, match=message):
        book.compute_apply_changes(changes, False)
