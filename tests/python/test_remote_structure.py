"""Structure a peer changes reaches two engines that share a workbook: sheets
added and removed, row heights, hidden rows, merges and tables."""
import json

import pytest

from conftest import S1, S2, cell, native
from yjs_node import YjsNode

S1_HEX = S1.replace("-", "")
S2_HEX = S2.replace("-", "")
S3_HEX = f"{3:032x}"

SNAP = {
    "sheets": [
        {"id": S1, "name": "Sheet1", "rows": 10, "cols": 5, "cells": [
            cell(0x11, 0, 0, 5),
            cell(0x12, 0, 1, formula="=Snap*2"),
            cell(0x13, 0, 2, formula="=Other!A1+1"),
            cell(0x14, 0, 3, formula="=SUM(Sales[Amount])"),
        ]},
        {"id": S2, "name": "Other", "rows": 10, "cols": 3, "cells": [
            cell(0x21, 0, 0, 7), cell(0x22, 0, 1, "Amount"),
            cell(0x23, 1, 1, 10), cell(0x24, 2, 1, 20), cell(0x25, 3, 1, 40),
        ]},
    ],
    "namedRanges": [{"name": "Snap", "scope": "Workbook", "refers_to": {
        "template": "{0}", "refs": [{"Cell": {"id": "00000000-0000-0000-0000-000000000011",
                                              "row_absolute": True, "col_absolute": True}}],
        "is_dynamic_array": False, "is_volatile": False}}],
    "tables": [{"name": "Sales", "sheet": S2_HEX, "start_row": 0, "start_col": 0, "end_row": 2, "end_col": 1,
                "columns": ["Item", "Amount"], "has_headers": True, "has_totals": False}],
}


def value(e, sheet, row, col):
    return json.loads(e.compute_get_cell_value(json.dumps(sheet), row, col))


@pytest.fixture
def engines():
    first = native.ComputeEngine(json.dumps(SNAP))
    first.take_lifecycle_result()
    second = native.ComputeEngine.init_from_yrs_state(first.compute_sync_full_state())
    second.take_lifecycle_result()
    return first, second


@pytest.fixture
def peer(engines):
    node = YjsNode()
    node.new_doc("p", 4243)
    node.apply("p", engines[0].compute_sync_full_state())
    yield node
    node.close()


def send(engines, update):
    """The peer's update to both engines; their reports."""
    return [json.loads(e.compute_apply_sync_update(update)[1]) for e in engines]


def orders(peer, sheet_hex):
    dump = json.loads(bytes.fromhex(peer.call(cmd="json", doc="p", roots={"sheets": "map"})).decode())
    sheet = dump["sheets"]["$map"][sheet_hex]["$map"]
    return sheet["rowOrder"]["$array"], sheet["colOrder"]["$array"]


def test_starting_values(engines):
    for e in engines:
        assert [value(e, S1, 0, c) for c in range(4)] == [5.0, 10.0, 8.0, 30.0]


def test_a_sheet_added_by_a_peer_keeps_a_snapshot_name_working(engines, peer):
    r0, c0, x = f"{0xa0:032x}", f"{0xb0:032x}", f"{0xc0:032x}"
    sheet = {"$map": [
        ["meta", {"$map": [["name", "Third"]]}],
        ["rowOrder", {"$array": [r0]}],
        ["colOrder", {"$array": [c0]}],
        ["cellGrid", {"$map": [[f"{r0}:{c0}", x]]}],
        ["cellPos", {"$map": [[x, f"{r0}:{c0}"]]}],
        ["cells", {"$map": [[x, {"$map": [["v", 0], ["f", "Snap*10"]]}]]}],
    ]}
    send(engines, peer.edit("p", [
        {"op": "map.set", "path": ["map", "sheets"], "key": S3_HEX, "value": sheet},
        {"op": "array.push", "path": ["map", "workbook", "sheetOrder"], "values": [S3_HEX]},
    ]))
    s3 = f"00000000-0000-0000-0000-{3:012x}"
    for e in engines:
        assert value(e, s3, 0, 0) == 50.0
        assert value(e, S1, 0, 1) == 10.0
        # The name still follows its cell.
        e.compute_set_cell(json.dumps(S1), json.dumps(f"00000000-0000-0000-0000-{0x11:012x}"), 0, 0, "6")
        assert value(e, s3, 0, 0) == 60.0


def test_a_sheet_removed_by_a_peer_leaves_ref_errors(engines, peer):
    send(engines, peer.edit("p", [
        {"op": "array.delete", "path": ["map", "workbook", "sheetOrder"], "index": 1, "count": 1},
        {"op": "map.delete", "path": ["map", "sheets"], "key": S2_HEX},
    ]))
    for e in engines:
        assert value(e, S1, 0, 2) == {"type": "error", "value": "Ref"}
        assert value(e, S1, 0, 1) == 10.0
        with pytest.raises(RuntimeError, match="^Sheet not found: "):
            e.compute_get_cell_value(json.dumps(S2), 0, 0)


def test_sizes_hidden_rows_merges_and_tables_arrive(engines, peer):
    rows, cols = orders(peer, S1_HEX)
    sheet = ["map", "sheets", S1_HEX]
    # A1 to C1, whatever the stored numbers say.
    a1, c1 = "0" * 30 + "11", "0" * 30 + "13"
    merge = {"$map": [["sr", 1], ["sc", 0], ["er", 2], ["ec", 1], ["tl", a1], ["br", c1]]}
    table = {"$map": [
        ["id", "t1"], ["name", "Sales"], ["displayName", "Sales"], ["sheetId", S2_HEX],
        ["startRow", 0], ["startCol", 0], ["endRow", 3], ["endCol", 1],
        ["columns", json.dumps([{"id": "1", "name": "Item", "index": 0, "totalsFunction": None, "totalsLabel": None},
                                {"id": "2", "name": "Amount", "index": 1, "totalsFunction": None,
                                 "totalsLabel": None}])],
        ["hasHeaderRow", True], ["hasTotalsRow", False], ["styleName", "TableStyleMedium2"],
    ]}
    reports = send(engines, peer.edit("p", [
        {"op": "map.set", "path": sheet + ["rowHeights"], "key": rows[2], "value": 30},
        {"op": "map.set", "path": sheet + ["colWidths"], "key": cols[1], "value": 10},
        {"op": "map.set", "path": sheet + ["hiddenRows"], "key": "3", "value": True},
        {"op": "map.set", "path": sheet + ["merges"], "key": a1, "value": merge},
        {"op": "map.set", "path": ["map", "workbook", "tables"], "key": "Sales", "value": table},
    ]))
    for e, report in zip(engines, reports):
        assert report["dimensionChanges"] == [
            {"sheetId": S1_HEX, "axis": "row", "index": 2, "kind": "Set", "size": 40.0},
            {"sheetId": S1_HEX, "axis": "col", "index": 1, "kind": "Set", "size": 85.0},
        ]
        assert report["visibilityChanges"] == [{"sheetId": S1_HEX, "axis": "row", "index": 3, "hidden": True}]
        assert [(m["startRow"], m["startCol"], m["endRow"], m["endCol"]) for m in report["mergeChanges"]] == [(0, 0, 0, 2)]
        assert [t["name"] for t in report["tableChanges"]] == ["Sales"]
        # The table grew by a row: the formula reading it follows.
        assert value(e, S1, 0, 3) == 70.0
        assert {(c["row"], c["col"]): c["value"] for c in report["recalc"]["changedCells"]}[(0, 3)] == 70.0

    # Removed entries fall back and show again.
    reports = send(engines, peer.edit("p", [
        {"op": "map.delete", "path": sheet + ["rowHeights"], "key": rows[2]},
        {"op": "map.delete", "path": sheet + ["hiddenRows"], "key": "3"},
        {"op": "map.delete", "path": sheet + ["merges"], "key": a1},
        {"op": "map.delete", "path": ["map", "workbook", "tables"], "key": "Sales"},
    ]))
    for e, report in zip(engines, reports):
        assert report["dimensionChanges"] == [{"sheetId": S1_HEX, "axis": "row", "index": 2, "kind": "Removed"}]
        assert report["visibilityChanges"] == [{"sheetId": S1_HEX, "axis": "row", "index": 3, "hidden": False}]
        assert [m["kind"] for m in report["mergeChanges"]] == ["Removed"]
        assert value(e, S1, 0, 3) == {"type": "error", "value": "Ref"}  # no table of that name


def test_a_row_a_peer_inserts_moves_the_cells_below(engines, peer):
    new_row = f"{0xabcdef:032x}"
    send(engines, peer.edit("p", [
        {"op": "array.insert", "path": ["map", "sheets", S1_HEX, "rowOrder"], "index": 0, "values": [new_row]},
    ]))
    for e in engines:
        assert value(e, S1, 0, 0) is None
        assert [value(e, S1, 1, c) for c in range(4)] == [5.0, 10.0, 8.0, 30.0]
        # Formulas still read the cells they read before.
        e.compute_set_cell(json.dumps(S1), json.dumps(f"00000000-0000-0000-0000-{0x11:012x}"), 1, 0, "6")
        assert value(e, S1, 1, 1) == 12.0


def test_formulas_reading_empty_cells_follow_a_row_insert_and_a_claimed_place(engines, peer):
    first, second = engines
    # E1 reads the empty E5: an identity without content is bound for it.
    first.compute_set_cell(json.dumps(S1), json.dumps(f"00000000-0000-0000-0000-{0x15:012x}"), 0, 4, "=E5*2+1")
    update = first.compute_encode_diff(bytes.fromhex(peer.call(cmd="sv", doc="p")))
    peer.apply("p", update)
    second.compute_apply_sync_update(update)
    rows, cols = orders(peer, S1_HEX)
    place, claimant = f"{rows[4]}:{cols[4]}", f"{0xc1a1:032x}"
    # In one batch a row goes in above and another identity takes E5's place.
    send(engines, peer.edit("p", [
        {"op": "array.insert", "path": ["map", "sheets", S1_HEX, "rowOrder"], "index": 0, "values": [f"{0xabcdef:032x}"]},
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "cellGrid"], "key": place, "value": claimant},
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "cellPos"], "key": claimant, "value": place},
    ]))
    for e in engines:
        assert value(e, S1, 1, 4) == 1.0
        e.compute_set_cell(json.dumps(S1), json.dumps(f"00000000-0000-0000-0000-{0x16:012x}"), 5, 4, "10")
        assert value(e, S1, 1, 4) == 21.0


def test_totals_over_a_row_a_peer_hides_change_in_the_reply():
    snap = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 5, "cols": 3, "cells": [
        cell(0x11, 0, 0, 1), cell(0x12, 1, 0, 2), cell(0x13, 2, 0, 4),
        cell(0x14, 0, 1, formula="=SUBTOTAL(109,A1:A3)"),
        cell(0x15, 1, 1, formula="=AGGREGATE(9,5,A1:A3)"),
        cell(0x16, 2, 1, formula="=SUM(A1:A3)"),
    ]}]}
    first = native.ComputeEngine(json.dumps(snap))
    first.take_lifecycle_result()
    second = native.ComputeEngine.init_from_yrs_state(first.compute_sync_full_state())
    second.take_lifecycle_result()
    node = YjsNode()
    try:
        node.new_doc("p", 4244)
        node.apply("p", first.compute_sync_full_state())
        reports = send((first, second), node.edit("p", [
            {"op": "map.set", "path": ["map", "sheets", S1_HEX, "hiddenRows"], "key": "1", "value": True},
        ]))
    finally:
        node.close()
    for e in (first, second):
        assert [value(e, S1, r, 1) for r in range(3)] == [5.0, 5.0, 7.0]
        rebuilt = native.ComputeEngine.init_from_yrs_state(e.compute_sync_full_state())
        assert [value(rebuilt, S1, r, 1) for r in range(3)] == [5.0, 5.0, 7.0]
    for report in reports:
        changed = {(c["row"], c["col"]): c["value"] for c in report["recalc"]["changedCells"]}
        assert changed == {(0, 1): 5.0, (1, 1): 5.0}
