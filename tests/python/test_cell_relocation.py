"""Moving cells: values typed again elsewhere (identities stay), whole cells
moved with their identities and formats (also to another sheet), one identity
bound to a new place, and the identity of a place made on demand. Each change
reads the same on a synced second engine, a rebuilt one and a Yjs peer."""
import json

import pytest

from conftest import S1, S2, built, cell, native, rebuilt

SID, SID2 = json.dumps(S1), json.dumps(S2)
S1_HEX, S2_HEX = S1.replace("-", ""), S2.replace("-", "")
S3 = json.dumps("00000000-0000-0000-0000-000000000009")
HEX = "{:032x}".format


def view(e, sheets=(S1, S2)):
    """Every cell as (sheet, row, col, id, value, formula, bold)."""
    out = []
    for s in sheets:
        for c in json.loads(e.compute_query_range(json.dumps(s), 0, 0, 1048575, 16383))["cells"]:
            if c.get("cellId"):
                out.append((s[-1], c["row"], c["col"], c["cellId"], c.get("value"), c.get("formula"),
                            c.get("format", {}).get("bold", False)))
    return sorted(out)


def cell_at(e, row, col, sheet=SID):
    return json.loads(e.compute_get_cell_data(sheet, row, col))


def sync(src, dst):
    dst.compute_apply_sync_update(src.compute_encode_diff(dst.compute_encode_state_vector()))


def peer_view(node, e, name):
    """The workbook a Yjs peer builds from the engine's document."""
    node.new_doc(name, 61)
    node.apply(name, e.compute_sync_full_state())
    third = native.ComputeEngine.init_from_yrs_state(bytes.fromhex(node.call(cmd="state", doc=name)))
    third.take_lifecycle_result()
    return view(third)


def check_replicas(e, change, node, name):
    """Runs the change on `e`; a synced second engine, a rebuild and a peer
    read what `e` reads, and one undo and one redo travel the same way."""
    second = rebuilt(e)
    before = view(e)
    out = change(e)
    after = view(e)
    sync(e, second)
    assert view(second) == after and view(rebuilt(e)) == after and peer_view(node, e, name) == after
    e.compute_undo()
    sync(e, second)
    assert view(e) == before and view(second) == before and view(rebuilt(e)) == before
    e.compute_redo()
    sync(e, second)
    assert view(e) == after and view(second) == after
    return out


# ---- Values typed again ----

@pytest.fixture
def values_book():
    return built({"sheets": [{"id": S1, "name": "S", "rows": 6, "cols": 6, "cells": [
        cell(1, 0, 0, formula="=1+2"), cell(2, 0, 1, "=A1"), cell(3, 1, 0, formula="=1/0"), cell(4, 1, 1, "x"),
        cell(5, 0, 5, formula="=COUNT(D3:E4)")]}]})


def test_values_arrive_typed_in_one_undo_step(values_book, node):
    def relocate(e):
        return e.compute_relocate_cells(SID, 0, 0, 1, 1, 2, 3)
    patches, result = check_replicas(values_book, relocate, node, "values")
    e = values_book
    assert isinstance(patches, bytes)
    # The formula's value travels, not the formula; text "=A1" stays text; the error stays that error.
    assert cell_at(e, 2, 3)["raw"] == {"type": "number", "value": 3.0} and "formula" not in cell_at(e, 2, 3)
    assert cell_at(e, 2, 4)["raw"] == {"type": "text", "value": "=A1"}
    assert cell_at(e, 3, 3)["raw"] == {"type": "error", "value": "#DIV/0!"}
    assert [cell_at(e, r, c) for r, c in ((0, 0), (0, 1), (1, 0), (1, 1))] == [None] * 4
    # The reply carries every write: the cleared sources, the targets and what read them.
    changed = {(c["row"], c["col"]) for c in json.loads(result)["recalc"]["changedCells"]}
    assert {(0, 0), (1, 1), (2, 3), (3, 4), (0, 5)} <= changed
    assert json.loads(e.compute_get_cell_value(SID, 0, 5)) == 1.0


def test_value_relocation_patches_a_registered_viewport(values_book):
    from test_viewport_patches import decode_set
    values_book.compute_register_viewport("v", SID, 0, 0, 10, 5)
    patches, _ = values_book.compute_relocate_cells(SID, 0, 0, 0, 0, 2, 2)
    [(key, patch)] = decode_set(patches)
    assert key == "v" and {(c["row"], c["col"]) for c in patch["cells"]} >= {(0, 0), (2, 2)}


@pytest.mark.parametrize("src, target, expected", [
    ((0, 0, 2, 0), (1, 0), [None, 1.0, 2.0, 3.0]),   # down onto itself
    ((1, 0, 3, 0), (0, 0), [2.0, 3.0, None, None]),  # up onto itself
])
def test_overlapping_values_arrive_once(src, target, expected):
    e = built({"sheets": [{"id": S1, "name": "S", "rows": 4, "cols": 2, "cells": [
        cell(1, 0, 0, 1), cell(2, 1, 0, 2), cell(3, 2, 0, 3)]}]})
    e.compute_relocate_cells(SID, *src, *target)
    assert [json.loads(e.compute_get_cell_value(SID, r, 0)) for r in range(4)] == expected


def test_value_relocation_refusals(values_book):
    e = values_book
    # Ends before starts: nothing to move.
    patches, result = e.compute_relocate_cells(SID, 1, 0, 0, 0, 3, 3)
    assert patches == b"\x00\x00" and json.loads(result).get("recalc", {}).get("changedCells", []) == []
    with pytest.raises(RuntimeError, match="^Sheet not found: "):
        e.compute_relocate_cells(S3, 0, 0, 1, 1, 2, 2)
    for target in ((1048575, 0), (0, 16383), (4294967295, 4294967295)):
        with pytest.raises(RuntimeError, match="^Invalid input: Target position"):
            e.compute_relocate_cells(SID, 0, 0, 1, 1, *target)
    assert e.compute_can_undo() is False
    assert json.loads(e.compute_get_cell_value(SID, 0, 0)) == 3.0


# ---- Whole cells, identities included ----

@pytest.fixture
def book(node):
    # A1 = 1 (bold), B1 = A1+1, A2 = 2, B2 = "b"; F1 = A1*10 reads A1 from outside;
    # D4 = "old" (bold) stands in the way; sheet Two is 4 x 4.
    e = built({"sheets": [
        {"id": S1, "name": "One", "rows": 6, "cols": 6, "cells": [
            cell(1, 0, 0, 1), cell(2, 0, 1, formula="=A1+1"), cell(3, 1, 0, 2), cell(4, 1, 1, "b"),
            cell(5, 0, 5, formula="=A1*10"), cell(6, 3, 3, "old")]},
        {"id": S2, "name": "Two", "rows": 4, "cols": 4, "cells": [cell(0x21, 0, 0, "t")]}]})
    node.new_doc("fmt", 62)
    node.apply("fmt", e.compute_sync_full_state())
    e.compute_apply_sync_update(node.edit("fmt", [
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "properties"], "key": HEX(i), "value": {"$map": [["bo", True]]}}
        for i in (1, 6)]))
    return e


def moved(reply):
    data = json.loads(reply)["data"]
    assert data["success"] is True and data["error"] is None
    return data["movedCellIds"], data["targetCellsCleared"]


def test_cells_move_with_their_ids_and_readers_follow(book, node):
    reply = check_replicas(book, lambda e: e.compute_relocate_cells_yrs(SID, 0, 0, 1, 1, SID, 3, 3), node, "move")
    ids, cleared = moved(reply)
    assert ids == [HEX(1), HEX(2), HEX(3), HEX(4)] and cleared == [HEX(6)]
    assert [cell_at(book, r, c)["cell_id"] for r, c in ((3, 3), (3, 4), (4, 3), (4, 4))] == ids
    assert cell_at(book, 0, 0) is None and cell_at(book, 3, 4)["formula"] == "D4+1"
    # The reader outside follows its cell; the moved cell keeps its format.
    assert cell_at(book, 0, 5)["formula"] == "D4*10" and json.loads(book.compute_get_cell_value(SID, 0, 5)) == 10.0
    assert (S1[-1], 3, 3, HEX(1), 1.0, None, True) in view(book)
    # One undo brings the displaced cell back with its format.
    book.compute_undo()
    assert (S1[-1], 3, 3, HEX(6), "old", None, True) in view(book)
    assert (S1[-1], 0, 0, HEX(1), 1.0, None, True) in view(book)


@pytest.mark.parametrize("corners", [(0, 0, 2, 0), (2, 0, 0, 0)])
def test_an_overlapping_move_clears_nothing_and_reversed_corners_move_the_same(corners):
    e = built({"sheets": [{"id": S1, "name": "S", "rows": 4, "cols": 2, "cells": [
        cell(1, 0, 0, 1), cell(2, 1, 0, 2), cell(3, 2, 0, 3), cell(4, 0, 1, formula="=SUM(A1:A3)")]}]})
    ids, cleared = moved(e.compute_relocate_cells_yrs(SID, *corners, SID, 1, 0))
    assert ids == [HEX(1), HEX(2), HEX(3)] and cleared == []
    assert [cell_at(e, r, 0) and cell_at(e, r, 0)["cell_id"] for r in range(4)] == [None, HEX(1), HEX(2), HEX(3)]
    assert view(rebuilt(e)) == view(e)


def test_a_cross_sheet_move_carries_values_formulas_and_formats(book, node):
    reply = check_replicas(book, lambda e: e.compute_relocate_cells_yrs(SID, 0, 0, 0, 1, SID2, 1, 1), node, "cross")
    assert moved(reply) == ([HEX(1), HEX(2)], [])
    assert (S2[-1], 1, 1, HEX(1), 1.0, None, True) in view(book)
    assert cell_at(book, 1, 2, SID2)["formula"] == "B2+1" and json.loads(book.compute_get_cell_value(SID2, 1, 2)) == 2.0
    # The reader on the first sheet now names the other sheet.
    assert cell_at(book, 0, 5)["formula"] == "Two!B2*10" and json.loads(book.compute_get_cell_value(SID, 0, 5)) == 10.0
    assert cell_at(book, 0, 0) is None and cell_at(book, 0, 1) is None


def test_a_destination_past_the_orders_grows_them(book, node):
    reply = check_replicas(book, lambda e: e.compute_relocate_cells_yrs(SID, 0, 0, 1, 1, SID2, 10, 20), node, "grow")
    assert len(moved(reply)[0]) == 4
    assert [cell_at(book, r, c, SID2)["cell_id"] for r, c in ((10, 20), (10, 21), (11, 20), (11, 21))] == \
        [HEX(1), HEX(2), HEX(3), HEX(4)]


def test_cell_move_refusals(book):
    before = view(book)
    with pytest.raises(RuntimeError, match="^Sheet not found: "):
        book.compute_relocate_cells_yrs(SID, 0, 0, 1, 1, S3, 0, 0)
    with pytest.raises(RuntimeError, match="^Sheet not found: "):
        book.compute_relocate_cells_yrs(S3, 0, 0, 1, 1, SID, 0, 0)
    with pytest.raises(RuntimeError, match="^Invalid input: Target position"):
        book.compute_relocate_cells_yrs(SID, 0, 0, 1, 1, SID, 1048575, 0)
    assert view(book) == before and view(rebuilt(book)) == before


# ---- One identity re-bound ----

@pytest.fixture
def placed():
    return built({"sheets": [{"id": S1, "name": "S", "rows": 6, "cols": 6, "cells": [
        cell(0xFF, 0, 0, 5), cell(2, 0, 4, formula="=SUM(C1:C3)"), cell(3, 5, 5, 1)]}]})


@pytest.mark.parametrize("text", ["+00ff", "00FF"])
def test_update_position_reads_hex_forms_and_recalculates_readers(placed, text):
    second = rebuilt(placed)
    result = json.loads(placed.compute_update_cell_position(SID, text, 1, 2))
    assert cell_at(placed, 1, 2)["cell_id"] == HEX(0xFF) and cell_at(placed, 0, 0) is None
    assert {(c["row"], c["col"], c["value"]) for c in result["recalc"]["changedCells"]} >= {(0, 4, 5.0)}
    # Not an undo step, yet a synced or rebuilt engine reads it.
    assert placed.compute_can_undo() is False
    sync(placed, second)
    assert view(second) == view(placed) and view(rebuilt(placed)) == view(placed)


@pytest.mark.parametrize("text, row, col, error", [
    ("", 1, 1, "Invalid cell ID hex: "),
    ("-1", 1, 1, "Invalid cell ID hex: -1"),
    ("+", 1, 1, "Invalid cell ID hex: +"),
    ("7", 1, 1, "Cell 00000000-0000-0000-0000-000000000007 not found in GridIndex"),
    ("ff", 6, 0, "Row 6 out of bounds"),
    ("ff", 0, 6, "Col 6 out of bounds"),
    ("ff", 5, 5, "Cell 00000000-0000-0000-0000-000000000003 already stands at (5, 5)"),
])
def test_update_position_refusals(placed, text, row, col, error):
    before = view(placed)
    with pytest.raises(RuntimeError) as exc:
        placed.compute_update_cell_position(SID, text, row, col)
    assert str(exc.value) == "Evaluation error: " + error
    assert view(placed) == before
    with pytest.raises(RuntimeError, match="^Evaluation error: No GridIndex for sheet 00000000-0000-0000-0000-000000000009$"):
        placed.compute_update_cell_position(S3, "ff", 0, 0)


# ---- The identity of a place ----

def test_get_or_create_makes_one_identity(placed, node):
    first = json.loads(placed.compute_get_or_create_cell_id(SID, 3, 3))["data"]
    assert json.loads(placed.compute_get_or_create_cell_id(SID, 3, 3))["data"] == first
    assert json.loads(placed.compute_get_or_create_cell_id(SID, 0, 0))["data"] == HEX(0xFF)
    node.new_doc("ids", 63)
    node.apply("ids", placed.compute_sync_full_state())
    sheet = json.loads(bytes.fromhex(node.call(cmd="json", doc="ids", roots={"sheets": "map"})).decode())
    cells = sheet["sheets"]["$map"][S1_HEX]["$map"]["cells"]["$map"]
    assert set(cells) == {HEX(0xFF), HEX(2), HEX(3), first} and cells[first] == {"$map": {"v": None}}
    # A rebuilt engine finds the same identity there, and a write keeps it.
    again = rebuilt(placed)
    assert json.loads(again.compute_get_or_create_cell_id(SID, 3, 3))["data"] == first
    placed.compute_set_cell_value_parsed(SID, 3, 3, "4")
    assert cell_at(placed, 3, 3)["cell_id"] == first
    for args, error in [((SID, 6, 0), "Row 6 out of bounds"), ((SID, 0, 6), "Col 6 out of bounds"),
                        ((S3, 0, 0), "No GridIndex for sheet 00000000-0000-0000-0000-000000000009")]:
        with pytest.raises(RuntimeError) as exc:
            placed.compute_get_or_create_cell_id(*args)
        assert str(exc.value) == "Evaluation error: " + error
