"""Renaming a sheet (stored formulas follow in the same undo step) and
copying one (its own cells, formats, merges, sizes and panes; a default name
for the empty one)."""
import json

import pytest

from conftest import S1, S2, cell, native, rebuilt

S3 = "00000000-0000-0000-0000-000000000003"


def make(sheets):
    e = native.ComputeEngine(json.dumps({"sheets": sheets}))
    e.take_lifecycle_result()
    return e


def value(e, sheet, row, col):
    return json.loads(e.compute_get_cell_value(json.dumps(sheet), row, col))


def formula(e, sheet, row, col):
    return json.loads(e.compute_get_cell_data(json.dumps(sheet), row, col))["formula"]


@pytest.mark.parametrize("old, new, written, expected", [
    ("Sales", "Revenue", "Sales!A1+Sales!B2", "Revenue!A1+Revenue!B2"),
    ("Sales", "Revenue", "sales!A1", "Revenue!A1"),
    ("Sales", "Revenue", "'Sales'!A1", "Revenue!A1"),
    ("Sales", "Revenue", 'IF(A2="Sales!",Sales!A1,0)', 'IF(A2="Sales!",Revenue!A1,0)'),
    ("Sales", "Q1 Revenue", "Sales!A1", "'Q1 Revenue'!A1"),
    ("Q1 Revenue", "Sales", "'Q1 Revenue'!A1", "Sales!A1"),
    ("Data", "Facts", "MyData!A1+Data_2!A1+(Data!A1)", "MyData!A1+Data_2!A1+(Facts!A1)"),
    ("O'Neil", "Smith", "'O''Neil'!A1", "Smith!A1"),
    ("Sales", "A$B", "Sales!A1", "'A$B'!A1"),
    ("Sales", "SALES", "Sales!A1", "SALES!A1"),
])
def test_rename_rewrites_stored_formulas(old, new, written, expected):
    others = [{"id": f"00000000-0000-0000-0000-0000000000{n}", "name": name, "rows": 3, "cols": 3, "cells": []}
              for n, name in ((31, "MyData"), (32, "Data_2"))]
    e = make([{"id": S1, "name": "Main", "rows": 3, "cols": 3, "cells": [cell(0x11, 0, 0, formula="=" + written)]},
              {"id": S2, "name": old, "rows": 3, "cols": 3, "cells": [cell(0x21, 0, 0, 4)]}] + others)
    before, stored = value(e, S1, 0, 0), formula(e, S1, 0, 0)
    result = json.loads(e.compute_rename_compute_sheet(json.dumps(S2), new))
    assert result["sheetChanges"] == [{"sheetId": S2.replace("-", ""), "kind": "Set", "field": "name",
                                       "name": new, "oldName": old}]
    assert formula(e, S1, 0, 0) == expected
    assert value(e, S1, 0, 0) == before
    rebuilt = native.ComputeEngine.init_from_yrs_state(e.compute_sync_full_state())
    rebuilt.take_lifecycle_result()
    assert value(rebuilt, S1, 0, 0) == before
    # One undo restores the name and the formulas together.
    e.compute_undo()
    assert formula(e, S1, 0, 0) == stored
    assert value(e, S1, 0, 0) == before


def test_rename_refusals():
    e = make([{"id": S1, "name": "Summary", "rows": 3, "cols": 3, "cells": []},
              {"id": S2, "name": "Other", "rows": 3, "cols": 3, "cells": []}])
    for name, error in [("", "Invalid input: Sheet name cannot be empty or whitespace-only"),
                        ("OTHER", 'Invalid input: Sheet name "OTHER" already exists')]:
        with pytest.raises(RuntimeError) as exc:
            e.compute_rename_compute_sheet(json.dumps(S1), name)
        assert str(exc.value) == error
    with pytest.raises(RuntimeError, match="^Sheet not found: "):
        e.compute_rename_compute_sheet(json.dumps(S3), "New")
    assert e.compute_can_undo() is False


@pytest.fixture
def three():
    return make([
        {"id": S1, "name": "One", "rows": 10, "cols": 5, "cells": []},
        {"id": S2, "name": "Two", "rows": 10, "cols": 5, "cells": [
            cell(0x21, 0, 0, 3), cell(0x22, 0, 1, formula="=A1*2"), cell(0x23, 1, 1, "m")]},
        {"id": S3, "name": "Three", "rows": 10, "cols": 5, "cells": []},
    ])


def test_copy_reads_its_own_cells_and_keeps_formats_and_merges(three):
    sid = json.dumps(S2)
    three.compute_merge_range(sid, 1, 1, 2, 2)
    three.compute_set_row_height(sid, 4, 40.0)
    reply = three.compute_copy_sheet(sid, "Two (2)")
    copy_id, result = json.loads(reply)
    assert result["sheetChanges"] == [{"sheetId": copy_id, "kind": "Set", "field": "sheet", "name": "Two (2)",
                                       "index": 2, "sourceSheetId": S2.replace("-", "")}]
    copy = json.dumps(copy_id)
    assert three.compute_is_merge_origin(copy, 1, 1) is True
    three.compute_set_cell_value_parsed(copy, 0, 0, "10")
    assert value(three, copy_id, 0, 1) == 20.0 and value(three, S2, 0, 1) == 6.0
    source_cell = json.loads(three.compute_get_cell_data(sid, 0, 1))
    copied_cell = json.loads(three.compute_get_cell_data(copy, 0, 1))
    assert copied_cell["cell_id"] != source_cell["cell_id"]
    for e in (three, native.ComputeEngine.init_from_yrs_state(three.compute_sync_full_state())):
        assert value(e, copy_id, 0, 1) == 20.0
        assert e.compute_is_merge_origin(copy, 1, 1) is True
    # One undo removes the copy.
    three.compute_undo()
    three.compute_undo()
    with pytest.raises(RuntimeError, match="^Sheet not found: "):
        three.compute_get_cell_value(copy, 0, 0)


def test_copy_names(three):
    assert json.loads(three.compute_copy_sheet(json.dumps(S1), ""))[1]["sheetChanges"][0]["name"] == "Sheet1"
    with pytest.raises(RuntimeError) as exc:
        three.compute_copy_sheet(json.dumps(S1), "TWO")
    assert str(exc.value) == 'Invalid input: Sheet name "TWO" already exists'
    with pytest.raises(RuntimeError) as exc:
        three.compute_copy_sheet(json.dumps("00000000-0000-0000-0000-000000000009"), "New")
    assert str(exc.value) == f"Sheet not found: {'0' * 31}9"


def synced(into, source):
    into.compute_apply_sync_update(source.compute_encode_diff(into.compute_encode_state_vector()))


def peer_sheets(node, e):
    node.new_doc("dump", 71)
    node.apply("dump", e.compute_sync_full_state())
    return json.loads(bytes.fromhex(node.call(cmd="json", doc="dump", roots={"sheets": "map"})).decode())["sheets"]["$map"]


def groups_of(node, e, sheet_hex):
    """(start, end, level, collapsed) of the sheet's row groups, and their ids."""
    grouping = peer_sheets(node, e)[sheet_hex]["$map"]["grouping"]["$map"]["rowGroups"]["$map"]
    groups = [g["$map"] for _, g in sorted(grouping.items())]
    return [(g["start"], g["end"], g["level"], g["collapsed"]) for g in groups], {g["id"] for g in groups}


def test_copy_keeps_layout_and_shows_a_hidden_source(three, node):
    """Sizes, hidden rows, frozen panes and outline groups carry to the copy, on
    the live engine, on a replica kept in step by sync and after a rebuild; the
    copy of a hidden sheet is shown."""
    sid, hexed = json.dumps(S2), S2.replace("-", "")
    three.compute_set_row_height(sid, 4, 40.0)
    three.compute_hide_rows(sid, json.dumps([6]))
    group = lambda i, start, end: [str(i), {"$map": [
        ["id", f"group-{i}"], ["sheetId", hexed], ["axis", "row"], ["start", start], ["end", end],
        ["level", 1], ["collapsed", i == 1]]}]
    node.edit_engine(three, [
        {"op": "map.set", "path": ["map", "sheets", hexed, "meta"], "key": "hidden", "value": True},
        {"op": "map.set", "path": ["map", "sheets", hexed, "meta"], "key": "frozenRows", "value": 2},
        {"op": "map.set", "path": ["map", "sheets", hexed, "meta"], "key": "frozenCols", "value": 1},
        {"op": "map.set", "path": ["map", "sheets", hexed], "key": "grouping", "value": {"$map": [
            ["rowGroups", {"$map": [group(0, 1, 3), group(1, 7, 8)]}]]}},
    ])
    assert three.compute_is_sheet_hidden(sid) is True
    replica = rebuilt(three)
    copy_id, _ = json.loads(three.compute_copy_sheet(sid, "Copy"))
    synced(replica, three)
    source_groups, source_ids = groups_of(node, three, hexed)
    for e in (three, replica, rebuilt(three)):
        copy = json.dumps(copy_id)
        assert e.compute_is_sheet_hidden(copy) is False and e.compute_is_sheet_hidden(sid) is True
        assert e.compute_get_row_height_query(copy, 4) == e.compute_get_row_height_query(sid, 4)
        assert e.compute_get_row_height_query(copy, 4) != e.compute_get_row_height_query(copy, 3)
        assert json.loads(e.compute_get_hidden_rows(copy)) == [6]
        assert e.compute_is_row_hidden_query(copy, 6) is True
        assert json.loads(e.compute_get_frozen_panes_query(copy)) == json.loads(e.compute_get_frozen_panes_query(sid))
        assert json.loads(e.compute_get_frozen_panes_query(copy)) != json.loads(
            e.compute_get_frozen_panes_query(json.dumps(S1)))
        copy_groups, copy_ids = groups_of(node, e, copy_id)
        assert copy_groups == source_groups == [(1, 3, 1, False), (7, 8, 1, True)]
        assert not copy_ids & source_ids


def test_rename_by_a_peer(node):
    """A peer renames a sheet and rewrites the formulas naming it in one
    transaction: formulas keep reading it, live, on a synced replica and after
    a rebuild."""
    e = make([{"id": S1, "name": "Main", "rows": 3, "cols": 3, "cells": [
                  cell(0x11, 0, 0, formula="=Sales!A1*2"), cell(0x12, 0, 1, formula="=SUM(Sales!A1:A2)")]},
              {"id": S2, "name": "Sales", "rows": 3, "cols": 3, "cells": [cell(0x21, 0, 0, 4), cell(0x22, 1, 0, 1)]}])
    replica = rebuilt(e)
    main, sales = S1.replace("-", ""), S2.replace("-", "")
    node.edit_engine(e, [
        {"op": "map.set", "path": ["map", "sheets", sales, "meta"], "key": "name", "value": "Revenue"},
        {"op": "map.set", "path": ["map", "sheets", main, "cells", f"{0x11:032x}"], "key": "f", "value": "=Revenue!A1*2"},
        {"op": "map.set", "path": ["map", "sheets", main, "cells", f"{0x12:032x}"], "key": "f",
         "value": "=SUM(Revenue!A1:A2)"},
    ], replicas=(replica,))
    for engine in (e, replica, rebuilt(e)):
        assert json.loads(engine.compute_get_sheet_meta(json.dumps(S2)))["name"] == "Revenue"
        assert [value(engine, S1, 0, c) for c in range(2)] == [8.0, 5.0]
        assert formula(engine, S1, 0, 0) == "Revenue!A1*2"
        engine.compute_set_cell_value_parsed(json.dumps(S2), 0, 0, "10")
        assert [value(engine, S1, 0, c) for c in range(2)] == [20.0, 11.0]
