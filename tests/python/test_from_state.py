import json

import pytest

from conftest import S1, S2, cell, native


def values_by_cell(text):
    return {(c["sheetId"], c["row"], c["col"]): c["value"] for c in json.loads(text)["changedCells"]}


SNAP = {
    "sheets": [
        {"id": S1, "name": "Sheet1", "rows": 10, "cols": 5,
         "cells": [cell(0x11, 0, 0, 2), cell(0x12, 0, 1, 6.0, formula="=A1*3"), cell(0x13, 3, 2, "text")]},
        {"id": S2, "name": "Other", "rows": 4, "cols": 3,
         "cells": [cell(0x21, 0, 0, formula="Sheet1!B1+A5"), cell(0x22, 1, 0, formula="=SUM(Sheet1!A1:B1)")]},
    ],
    "iterativeCalc": True,
    "maxIterations": 7,
}


def test_state_of_one_engine_builds_an_equal_engine():
    first = native.ComputeEngine(json.dumps(SNAP))
    want = values_by_cell(first.take_lifecycle_result())
    state = first.compute_sync_full_state()
    assert isinstance(state, bytes) and state
    second = native.ComputeEngine.init_from_yrs_state(state)
    assert values_by_cell(second.take_lifecycle_result()) == want
    assert second.take_lifecycle_result() is None
    # The rebuilt engine's own state builds again (a bytearray is taken too).
    third = native.ComputeEngine.init_from_yrs_state(bytearray(second.compute_sync_full_state()))
    assert values_by_cell(third.take_lifecycle_result()) == want


def test_empty_workbook_state_builds():
    state = native.ComputeEngine('{"sheets": []}').compute_sync_full_state()
    engine = native.ComputeEngine.init_from_yrs_state(state=list(state))
    assert json.loads(engine.take_lifecycle_result())["changedCells"] == []


@pytest.mark.parametrize("state", [b"", b"\xff\xff\xff\xff", b"\x01\x01\x05"])
def test_bad_bytes_give_the_nested_decode_error(state):
    with pytest.raises(RuntimeError) as info:
        native.ComputeEngine.init_from_yrs_state(state)
    assert str(info.value).startswith("Evaluation error: from_yrs_state: Failed to")


def test_update_without_workbook_content_is_refused():
    # Version-1 encoding of an update with no structs and an empty delete set.
    with pytest.raises(RuntimeError) as info:
        native.ComputeEngine.init_from_yrs_state(b"\x00\x00")
    assert "YrsStorage: sheetOrder array missing from workbook map" in str(info.value)


def test_defined_names_and_tables_answer_after_a_rebuild():
    a1 = "00000000-0000-0000-0000-000000000011"
    identity = {"template": "={0}", "refs": [{"Cell": {"id": a1, "row_absolute": True, "col_absolute": True}}],
                "is_dynamic_array": False, "is_volatile": False}
    constant = {"template": "=5", "refs": [], "is_dynamic_array": False, "is_volatile": False}
    snap = {
        "sheets": [{"id": S1, "name": "Sheet1", "rows": 6, "cols": 6, "cells": [
            cell(0x11, 0, 0, 3),
            cell(0x12, 0, 1, formula="=Rate*2"),
            cell(0x13, 0, 2, formula="=First+1"),
            cell(0x14, 2, 0, "Amount"), cell(0x15, 3, 0, 4), cell(0x16, 4, 0, 6),
            cell(0x17, 0, 3, formula="=SUM(Sales[Amount])"),
        ]}],
        "namedRanges": [
            {"name": "Rate", "scope": "Workbook", "refers_to": constant, "raw_expression": "=5"},
            {"name": "First", "scope": {"Sheet": S1}, "refers_to": identity, "raw_expression": "=Sheet1!$A$1"},
        ],
        "tables": [{"name": "Sales", "sheet": S1, "start_row": 2, "start_col": 0, "end_row": 4, "end_col": 0,
                    "columns": ["Amount"], "has_headers": True, "has_totals": False}],
    }
    first = native.ComputeEngine(json.dumps(snap))
    want = values_by_cell(first.take_lifecycle_result())
    s1 = S1.replace("-", "")
    assert (want[(s1, 0, 1)], want[(s1, 0, 2)], want[(s1, 0, 3)]) == (10.0, 4.0, 10.0)
    second = native.ComputeEngine.init_from_yrs_state(first.compute_sync_full_state())
    assert values_by_cell(second.take_lifecycle_result()) == want
    # In both engines a name's readers follow its precedent.
    sid = json.dumps(S1)
    for engine in (first, second):
        engine.compute_set_cell(sid, json.dumps("00000000-0000-0000-0000-000000000011"), 0, 0, "10")
        assert json.loads(engine.compute_get_cell_value(sid, 0, 2)) == 11.0
        assert json.loads(engine.compute_get_cell_value(sid, 0, 1)) == 10.0


def test_a_range_name_reads_its_rectangle_and_follows_new_values():
    empty = {"template": "", "refs": [], "is_dynamic_array": False, "is_volatile": False}
    snap = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 6, "cols": 4, "cells": [
        cell(0x11, 0, 0, 1), cell(0x12, 1, 0, 2),
        cell(0x13, 0, 1, formula="=SUM(Vals)"), cell(0x14, 1, 1, formula="=INDEX(Vals,2)"),
        cell(0x15, 2, 1, formula="=ROWS(Vals)")]}],
        "namedRanges": [{"name": "Vals", "scope": "Workbook", "refers_to": empty,
                         "raw_expression": "=Sheet1!$A$1:$A$3"}]}
    first = native.ComputeEngine(json.dumps(snap))
    second = native.ComputeEngine.init_from_yrs_state(first.compute_sync_full_state())
    sid = json.dumps(S1)
    for engine in (first, second):
        assert [json.loads(engine.compute_get_cell_value(sid, r, 1)) for r in range(3)] == [3.0, 2.0, 3.0]
        # A3 was empty: typing there reaches the sum through the name.
        engine.compute_set_cell(sid, json.dumps("00000000-0000-0000-0000-0000000000ff"), 2, 0, "10")
        assert json.loads(engine.compute_get_cell_value(sid, 0, 1)) == 13.0
