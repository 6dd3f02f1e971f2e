"""Renaming a sheet (stored formulas follow in the same undo step) and
copying one (its own cells, formats, merges, sizes and panes; a default name
for the empty one)."""
import json

import pytest

from conftest import S1, S2, cell, native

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
