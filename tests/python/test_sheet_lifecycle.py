"""Creating, deleting, moving and reordering sheets: the name rules, the
document each change writes (read by the npm yjs peer), formulas that name
the sheets, undo, and a second engine after sync and after a rebuild from the
full state."""
import json

import pytest

from conftest import S1, S2, cell, native

S1_HEX = S1.replace("-", "")
S2_HEX = S2.replace("-", "")


def value(e, sheet, row, col):
    return json.loads(e.compute_get_cell_value(json.dumps(sheet), row, col))


def make(sheets):
    e = native.ComputeEngine(json.dumps({"sheets": sheets}))
    e.take_lifecycle_result()
    return e


def one_sheet(name="Sheet1"):
    return make([{"id": S1, "name": name, "rows": 10, "cols": 5, "cells": []}])


@pytest.fixture
def book():
    # Sheet1!A1 = Data!A1*2, B1 = SUM(Data!A1:A3); Data!A1 = 5.
    return make([
        {"id": S1, "name": "Sheet1", "rows": 10, "cols": 5, "cells": [
            cell(0x11, 0, 0, formula="=Data!A1*2"), cell(0x12, 0, 1, formula="=SUM(Data!A1:A3)")]},
        {"id": S2, "name": "Data", "rows": 10, "cols": 5, "cells": [cell(0x21, 0, 0, 5)]},
    ])


def dump(node, e):
    """The engine's document as the yjs peer reads it."""
    node.new_doc("d", 77)
    node.apply("d", e.compute_sync_full_state())
    out = json.loads(bytes.fromhex(node.call(cmd="json", doc="d", roots={"workbook": "map", "sheets": "map"})).decode())
    return out["workbook"]["$map"], out["sheets"]["$map"]


def order(node, e):
    return dump(node, e)[0]["sheetOrder"]["$array"]


def names(node, e):
    workbook, sheets = dump(node, e)
    return [sheets[h]["$map"]["meta"]["$map"]["name"] for h in workbook["sheetOrder"]["$array"]]


def created(reply):
    sheet_id, result = json.loads(reply)
    return sheet_id, result["sheetChanges"][0]


GREEK = "αβγδεζηθικλμνξοπρστυφχψωαβγδεζη"  # 31 letters
REFUSED = [
    ("", None),
    (" ", "Sheet name cannot be empty or whitespace-only"),
    ("\t", "Sheet name cannot be empty or whitespace-only"),
    ("\u3000", "Sheet name cannot be empty or whitespace-only"),
    ("x" * 31, None),
    ("x" * 32, f'Sheet name exceeds 31 characters: "{"x" * 32}"'),
    (GREEK, None),
    (GREEK + "ω", f'Sheet name exceeds 31 characters: "{GREEK}ω"'),
    ("Q1/Q2:Plan", "Sheet name contains forbidden character '/': \"Q1/Q2:Plan\""),
    ("[x]", "Sheet name contains forbidden character '[': \"[x]\""),
    ("a\\b", "Sheet name contains forbidden character '\\': \"a\\b\""),
    ("'Quoted'", None),
    (" Sales ", None),
    ("SHEET1", 'Sheet name "SHEET1" already exists'),
]


@pytest.mark.parametrize("name, error", REFUSED)
def test_name_rules_on_creation(name, error):
    e = one_sheet()
    if error is None:
        sheet_id, change = created(e.compute_create_sheet(name))
        assert change["name"] == (name or "Sheet2") and change["sheetId"] == sheet_id and len(sheet_id) == 32
    else:
        with pytest.raises(RuntimeError) as exc:
            e.compute_create_sheet(name)
        assert str(exc.value) == "Invalid input: " + error
        assert e.compute_can_undo() is False


def test_names_compare_by_key_and_are_stored_as_given(node):
    e = one_sheet("ΟΔΟΣ")
    # The capital sigma at the word's end lowers to the final sigma.
    with pytest.raises(RuntimeError, match="already exists"):
        e.compute_create_sheet("οδος")
    e.compute_create_sheet("Café")
    # The same name with a combining accent has the same key.
    with pytest.raises(RuntimeError, match="already exists"):
        e.compute_create_sheet("Cafe\u0301")
    e.compute_create_sheet(" Sales ")
    e.compute_create_sheet("Sales")
    assert names(node, e) == ["ΟΔΟΣ", "Café", " Sales ", "Sales"]


def test_default_names_and_the_new_sheet_in_the_document(node):
    e = one_sheet()
    sheet_id, change = created(e.compute_create_sheet(""))
    assert change == {"sheetId": sheet_id, "kind": "Set", "field": "sheet", "name": "Sheet2", "index": 1}
    e.compute_create_sheet("SHEET4")
    assert created(e.compute_create_sheet(""))[1]["name"] == "Sheet3"
    assert created(e.compute_create_sheet(""))[1]["name"] == "Sheet5"
    workbook, sheets = dump(node, e)
    assert workbook["sheetOrder"]["$array"][1] == sheet_id
    sheet = sheets[sheet_id]["$map"]
    assert sheet["rowOrder"]["$array"] == [f"{n:032x}" for n in range(1, 101)]
    assert sheet["colOrder"]["$array"] == [f"{n:032x}" for n in range(101, 127)]
    assert sheet["meta"]["$map"] == {"name": "Sheet2", "defaultRowHeight": 15, "defaultColWidth": {"$f": "4020c00000000000"}}  # 8.375 as a float
    # A new sheet takes values at once, and formulas elsewhere can read it.
    target = f'"{sheet_id}"'
    e.compute_set_cell_value_parsed(target, 99, 25, "7")
    e.compute_set_cell_value_parsed(json.dumps(S1), 0, 0, "=Sheet2!Z100*2")
    assert value(e, S1, 0, 0) == 14.0


def test_a_sheet_created_under_a_name_formulas_already_use_is_read_by_them():
    e = make([{"id": S1, "name": "Sheet1", "rows": 5, "cols": 5, "cells": [cell(0x11, 0, 0, formula="=Later!A1+1")]}])
    assert value(e, S1, 0, 0) == {"type": "error", "value": "Ref"}
    reply = json.loads(e.compute_create_sheet("later")[1:-1].split(",", 1)[1])
    assert [c["value"] for c in reply["recalc"]["changedCells"]] == [1.0]


def test_deleting_a_sheet_recalculates_its_readers_and_keeps_their_text(book, node):
    result = json.loads(book.compute_delete_sheet(json.dumps(S2)))
    assert result["sheetChanges"] == [{"sheetId": S2_HEX, "kind": "Removed", "field": "sheet", "name": "Data"}]
    changed = {(c["row"], c["col"]): c["value"] for c in result["recalc"]["changedCells"]}
    assert changed == {(0, 0): {"type": "error", "value": "Ref"}, (0, 1): {"type": "error", "value": "Ref"}}
    assert json.loads(book.compute_get_cell_data(json.dumps(S1), 0, 0))["formula"] == "Data!A1*2"
    with pytest.raises(RuntimeError, match="^Sheet not found: "):
        book.compute_get_cell_value(json.dumps(S2), 0, 0)
    workbook, sheets = dump(node, book)
    assert workbook["sheetOrder"]["$array"] == [S1_HEX] and S2_HEX not in sheets
    # A rebuild from the full state reads the same.
    again = native.ComputeEngine.init_from_yrs_state(book.compute_sync_full_state())
    again.take_lifecycle_result()
    assert value(again, S1, 0, 0) == {"type": "error", "value": "Ref"}
    # One undo brings the sheet and the values back.
    book.compute_undo()
    assert [value(book, S1, 0, c) for c in (0, 1)] == [10.0, 5.0]
    assert value(book, S2, 0, 0) == 5.0


def test_deletion_refusals_write_nothing(book, node):
    with pytest.raises(RuntimeError, match=f"^Sheet not found: {'0' * 31}9$"):
        book.compute_delete_sheet(json.dumps("00000000-0000-0000-0000-000000000009"))
    # The only visible sheet goes only after another is shown.
    update = None
    node.new_doc("p", 4321)
    node.apply("p", book.compute_sync_full_state())
    update = node.edit("p", [{"op": "map.set", "path": ["map", "sheets", S2_HEX, "meta"], "key": "hidden", "value": True}])
    book.compute_apply_sync_update(update)
    with pytest.raises(RuntimeError) as exc:
        book.compute_delete_sheet(json.dumps(S1))
    assert str(exc.value) == "Evaluation error: Cannot delete the last visible sheet"
    # A hidden sheet may go; then the last one may not.
    book.compute_delete_sheet(json.dumps(S2))
    with pytest.raises(RuntimeError) as exc:
        book.compute_delete_sheet(json.dumps(S1))
    assert str(exc.value) == "Evaluation error: Cannot delete the last sheet"
    assert order(node, book) == [S1_HEX]


def test_deleting_a_sheet_drops_its_viewports_and_its_own_names(book, node):
    book.compute_register_viewport("grid", json.dumps(S2), 0, 0, 10, 5)
    book.compute_register_viewport("main", json.dumps(S1), 0, 0, 10, 5)
    book.compute_create_named_range(json.dumps({"name": "Local", "refersTo": "=Data!$A$1", "scope": S2_HEX}))
    book.compute_create_named_range(json.dumps({"name": "Kept", "refersTo": "=Sheet1!$A$1"}))
    book.compute_delete_sheet(json.dumps(S2))
    assert [v[0] for v in json.loads(book.compute_get_registered_viewports())] == ["main"]
    stored = dump(node, book)[0]["namedRanges"]["$map"]
    assert [json.loads(v)["name"] if isinstance(v, str) else v["$map"]["name"] for v in stored.values()] == ["Kept"]
    book.compute_undo()
    assert len(dump(node, book)[0]["namedRanges"]["$map"]) == 2


def five(node):
    ids = [f"00000000-0000-0000-0000-00000000000{n}" for n in range(1, 6)]
    e = make([{"id": i, "name": f"S{n}", "rows": 2, "cols": 2, "cells": []} for n, i in enumerate(ids, 1)])
    return e, ids


@pytest.mark.parametrize("sheet, index, expected, entry_index", [
    (2, 0, [3, 1, 2, 4, 5], 0),
    (2, 99, [1, 2, 4, 5, 3], 99),
    (2, 4294967295, [1, 2, 4, 5, 3], 4294967295),
    (2, 2, [1, 2, 3, 4, 5], 2),
    (0, 3, [2, 3, 4, 1, 5], 3),
])
def test_move(node, sheet, index, expected, entry_index):
    e, ids = five(node)
    result = json.loads(e.compute_move_sheet(json.dumps(ids[sheet]), index))
    assert result["sheetChanges"] == [{"sheetId": ids[sheet].replace("-", ""), "kind": "Set", "field": "order",
                                       "index": entry_index, "oldIndex": sheet}]
    assert order(node, e) == [ids[n - 1].replace("-", "") for n in expected]
    assert e.compute_can_undo() is (expected != [1, 2, 3, 4, 5])


def test_move_refusals(node):
    e, ids = five(node)
    with pytest.raises(OverflowError):
        e.compute_move_sheet(json.dumps(ids[0]), -1)
    with pytest.raises(RuntimeError, match="^Sheet not found: "):
        e.compute_move_sheet(json.dumps("00000000-0000-0000-0000-000000000009"), 0)


@pytest.mark.parametrize("new_order, error", [
    ([4, 3, 2, 1, 0], None),
    ([0, 1, 2, 3, 4], None),
    ([0, 1, 2, 3], "Evaluation error: reorder: new order length (4) must match current (5)"),
    ([0, 1, 2, 3, 3], "Evaluation error: reorder: duplicate sheet IDs in new order"),
    ([0, 1, 2, 3, "00000000-0000-0000-0000-000000000009"], f"Sheet not found: {'0' * 31}9"),
    (["nope", 1, 2, 3, 3], None),
])
def test_reorder(node, new_order, error):
    e, ids = five(node)
    texts = [ids[i] if isinstance(i, int) else i for i in new_order]
    if texts[0] == "nope":
        with pytest.raises(RuntimeError, match="^Evaluation error: Invalid SheetId in reorder: "):
            e.compute_reorder_sheets(json.dumps(texts))
    elif error:
        with pytest.raises(RuntimeError) as exc:
            e.compute_reorder_sheets(json.dumps(texts))
        assert str(exc.value) == error
    else:
        result = json.loads(e.compute_reorder_sheets(json.dumps(texts)))
        assert result["sheetChanges"] == [{"sheetId": "", "kind": "Set", "field": "order"}]
        assert order(node, e) == [t.replace("-", "") for t in texts]
    moved = error is None and texts[0] != "nope" and texts != ids
    assert e.compute_can_undo() is moved
    if moved:
        e.compute_undo()
        assert order(node, e) == [i.replace("-", "") for i in ids]
    with pytest.raises(ValueError):
        e.compute_reorder_sheets("[1]")


def test_compute_sheets_recalculate_their_readers():
    e = make([{"id": S1, "name": "Sheet1", "rows": 5, "cols": 5, "cells": [cell(0x11, 0, 0, formula="=Side!B2*3")]}])
    snap = {"id": "00000000-0000-0000-0000-0000000000aa", "name": "Side", "rows": 5, "cols": 5,
            "cells": [cell(0xa1, 1, 1, 4)]}
    added = json.loads(e.compute_add_compute_sheet(json.dumps(snap)))
    assert [c["value"] for c in added["recalc"]["changedCells"]] == [12.0]
    assert value(e, S1, 0, 0) == 12.0
    removed = json.loads(e.compute_remove_compute_sheet(json.dumps(snap["id"])))
    assert [c["value"] for c in removed["recalc"]["changedCells"]] == [{"type": "error", "value": "Ref"}]
    # The document never held it; removing it again answers an empty report.
    assert e.compute_can_undo() is False
    assert json.loads(e.compute_remove_compute_sheet(json.dumps(snap["id"])))["recalc"]["changedCells"] == []
    with pytest.raises(RuntimeError, match="^UUID parse error: "):
        e.compute_add_compute_sheet(json.dumps(dict(snap, id="nope")))
    with pytest.raises(ValueError, match="missing field"):
        e.compute_add_compute_sheet('{"id": "x"}')


def test_creation_is_one_undo_step_and_replicas_agree(node):
    first = one_sheet()
    second = native.ComputeEngine.init_from_yrs_state(first.compute_sync_full_state())
    second.take_lifecycle_result()

    def sync():
        second.compute_apply_sync_update(first.compute_encode_diff(second.compute_encode_state_vector()))

    sheet_id, _ = created(first.compute_create_sheet("Extra"))
    target = f'"{sheet_id}"'
    first.compute_set_cell_value_parsed(target, 0, 0, "4")
    first.compute_set_cell_value_parsed(json.dumps(S1), 0, 0, "=Extra!A1+1")
    sync()
    assert value(second, S1, 0, 0) == 5.0 and value(second, sheet_id, 0, 0) == 4.0
    # A sheet the second replica creates meanwhile gets another id.
    other_id, _ = created(second.compute_create_sheet("Other"))
    assert other_id != sheet_id
    first.compute_apply_sync_update(second.compute_encode_diff(first.compute_encode_state_vector()))
    assert names(node, first) == names(node, second) == ["Sheet1", "Extra", "Other"]
    for _ in range(3):
        first.compute_undo()
    sync()
    for e in (first, second, native.ComputeEngine.init_from_yrs_state(first.compute_sync_full_state())):
        with pytest.raises(RuntimeError, match="^Sheet not found: "):
            e.compute_get_cell_value(target, 0, 0)
    assert names(node, first) == ["Sheet1", "Other"]
    first.compute_redo()
    assert value(first, sheet_id, 0, 0) is None
    # The created sheet takes edits again after the redo.
    first.compute_set_cell_value_parsed(target, 1, 1, "9")
    assert value(first, sheet_id, 1, 1) == 9.0


def cycle_book():
    # One!A1 and Two!A1 read each other; without iteration a cycle's cells are
    # evaluated once each in tab order, the first from the other's empty value.
    return make([{"id": S1, "name": "One", "rows": 5, "cols": 5, "cells": [cell(0x11, 0, 0, formula="=Two!A1+1")]},
                 {"id": S2, "name": "Two", "rows": 5, "cols": 5, "cells": [
                     cell(0x21, 0, 0, formula="=One!A1+B1"), cell(0x22, 0, 1, 10)]}])


def cycle_values(e):
    e.compute_set_cell_value_parsed(json.dumps(S2), 0, 1, "20")
    return value(e, S1, 0, 0), value(e, S2, 0, 0)


@pytest.mark.parametrize("move", ["local", "peer move", "peer reorder", "undo"])
def test_tab_order_changed_elsewhere_orders_cycles(node, move):
    """A move a replica, a peer or an undo makes reaches the scheduler's tab
    order: the cycle then evaluates as a rebuild from the document does."""
    e = cycle_book()
    replica = native.ComputeEngine.init_from_yrs_state(e.compute_sync_full_state())
    if move == "local":
        e.compute_move_sheet(json.dumps(S2), 0)
    elif move == "peer move":
        node.edit_engine(e, [{"op": "array.delete", "path": ["map", "workbook", "sheetOrder"], "index": 1, "count": 1},
                             {"op": "array.insert", "path": ["map", "workbook", "sheetOrder"], "index": 0,
                              "values": [S2_HEX]}])
    elif move == "peer reorder":
        node.edit_engine(e, [{"op": "map.set", "path": ["map", "workbook"], "key": "sheetOrder",
                              "value": {"$array": [S2_HEX, S1_HEX]}}])
    else:
        e.compute_move_sheet(json.dumps(S2), 0)
        e.compute_move_sheet(json.dumps(S1), 0)
        e.compute_undo()
    replica.compute_apply_sync_update(e.compute_encode_diff(replica.compute_encode_state_vector()))
    assert order(node, e) == [S2_HEX, S1_HEX]
    expected = cycle_values(native.ComputeEngine.init_from_yrs_state(e.compute_sync_full_state()))
    assert expected == (21.0, 20.0)
    assert cycle_values(e) == cycle_values(replica) == expected
def test_a_reference_to_a_missing_sheet_reads_no_cell_of_its_own_sheet():
    # Nope!A1 in A1 of the only sheet is no cycle: it names no cell here.
    snap = [{"id": S1, "name": "Sheet1", "rows": 5, "cols": 5, "cells": [
        cell(0x11, 0, 0, formula="=Nope!A1"), cell(0x12, 1, 0, formula="=SUM(Nope!A1:B2)+Sheet1!C1")]}]
    e = native.ComputeEngine(json.dumps({"sheets": snap}))
    report = json.loads(e.take_lifecycle_result())
    assert report["errors"] == [] and not report["metrics"]["hasCircularRefs"]
    assert value(e, S1, 0, 0) == {"type": "error", "value": "Ref", "message": "Sheet 'Nope' not found"}
    # An edit that writes it again is no cycle either, and the cell under
    # the reference's position is no precedent.
    _, text = e.compute_set_cell(json.dumps(S1), json.dumps(f"00000000-0000-0000-0000-{0x13:012x}"), 2, 2, "=Nope!C3")
    assert json.loads(text)["recalc"]["errors"] == []
    _, text = e.compute_set_cell_value_parsed(json.dumps(S1), 0, 1, "3")
    assert [(c["row"], c["col"]) for c in json.loads(text)["recalc"]["changedCells"]] == [(0, 1)]
    # Once a sheet of that name exists the formulas read it.
    target = json.loads(e.compute_create_sheet("Nope"))[0]
    e.compute_set_cell_value_parsed(json.dumps(target), 0, 0, "4")
    e.compute_set_cell_value_parsed(json.dumps(target), 1, 1, "6")
    e.compute_set_cell_value_parsed(json.dumps(S1), 0, 2, "1")
    assert [value(e, S1, r, c) for r, c in [(0, 0), (1, 0), (2, 2)]] == [4.0, 11.0, 0.0]
    again = native.ComputeEngine.init_from_yrs_state(e.compute_sync_full_state())
    assert json.loads(again.take_lifecycle_result())["errors"] == []
    assert (value(again, S1, 0, 0), value(again, S1, 1, 0)) == (4.0, 11.0)
