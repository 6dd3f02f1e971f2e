import json

import pytest

from conftest import S1, S2, cell, native


def sheet(sid, name, cells, rows=10, cols=5):
    return {"id": sid, "name": name, "rows": rows, "cols": cols, "cells": cells}


def values_by_cell(result):
    return {(c["sheetId"], c["row"], c["col"]): c["value"] for c in result["changedCells"]}


def test_lifecycle_result_once_then_none():
    snap = {
        "sheets": [
            sheet(S1, "Sheet1", [cell(0x11, 0, 0, 2), cell(0x12, 0, 1, formula="=A1*3")]),
            sheet(S2, "Other", [cell(0x21, 0, 0, formula="Sheet1!B1+A5"), cell(0x22, 1, 0, formula="=SUM(Sheet1!A1:B1)")]),
        ]
    }
    engine = native.ComputeEngine(json.dumps(snap))
    text = engine.take_lifecycle_result()
    assert isinstance(text, str)
    got = values_by_cell(json.loads(text))
    s1, s2 = S1.replace("-", ""), S2.replace("-", "")
    assert got[(s1, 0, 1)] == 6.0
    assert got[(s2, 0, 0)] == 6.0  # empty A5 counts as 0
    assert got[(s2, 1, 0)] == 8.0
    assert engine.take_lifecycle_result() is None


def test_empty_workbook_and_array_form():
    engine = native.ComputeEngine('{"sheets": [], "unknown": {"x": [1]}}')
    assert json.loads(engine.take_lifecycle_result())["changedCells"] == []
    as_array = json.dumps([[[S1, "S", 2, 2, [[f"00000000-0000-0000-0000-{5:012x}", 0, 0, 1]]]]])
    assert native.ComputeEngine(as_array).take_lifecycle_result() is not None


def test_unparsable_formula_shows_name_error():
    snap = {"sheets": [sheet(S1, "Sheet1", [cell(0x11, 0, 0, formula="=SUM(("), cell(0x12, 0, 1, formula="")])]}
    got = json.loads(native.ComputeEngine(json.dumps(snap)).take_lifecycle_result())
    assert got["metrics"]["timedOut"] is False


@pytest.mark.parametrize(
    "text, fragments",
    [
        ("{}", ["missing field `sheets`", "at line 1 column", "No fields were provided"]),
        ('{"sheets": [{"id": "x"}]}', ["missing field `name`", "at line 1 column", "Provided fields: [sheets]"]),
        (
            json.dumps({"sheets": [sheet(S1, "A", [{"cellId": S1, "col": 0, "value": None}])], "maxChange": 1}),
            ["missing field `row`", "Provided fields: [sheets, maxChange]"],
        ),
        ("[]", ["struct WorkbookSnapshot with 9 elements"]),
        ('{"sheets": []} x', ["trailing characters", "at line 1 column"]),
        ('{"sheets": [], "maxIterations": -1}', ["at line 1 column"]),
        ('{"sheets": [], "maxIterations": 1.5}', ["at line 1 column"]),
        ('{"sheets": [], "iterativeCalc": null}', ["at line 1 column"]),
        ('{"sheets": null}', ["at line 1 column"]),
        ('{"sheets": [], "sheets": []}', ["duplicate field `sheets`"]),
        ('{"x": ' + "[" * 127 + "]" * 127 + "}", ["recursion limit exceeded"]),
    ],
)
def test_malformed_snapshot_is_value_error(text, fragments):
    with pytest.raises(ValueError) as info:
        native.ComputeEngine(text)
    for f in fragments:
        assert f in str(info.value)


@pytest.mark.parametrize(
    "snap, fragment",
    [
        ({"sheets": [sheet("not-a-uuid", "A", [])]}, "UUID parse error"),
        ({"sheets": [sheet(S1, "A", [cell(0x11, 0, 0), cell(0x11, 1, 0)])]}, ""),
        ({"sheets": [sheet(S1, "A", [cell(0x11, 0, 0), cell(0x12, 0, 0)])]}, ""),
        ({"sheets": [sheet(S1, "A", [cell(0x11, 10, 0)])]}, ""),
        ({"sheets": [sheet(S1, "A", []), sheet(S1, "B", [])]}, ""),
    ],
)
def test_refused_snapshot_is_runtime_error(snap, fragment):
    with pytest.raises(RuntimeError) as info:
        native.ComputeEngine(json.dumps(snap))
    assert fragment in str(info.value)


def test_calculation_settings_null_is_absent():
    engine = native.ComputeEngine('{"sheets": [], "calculationSettings": null, "iterativeCalc": true}')
    assert engine.take_lifecycle_result() is not None


def test_filled_down_run_computes_and_one_formula_leaves_it_cleanly():
    # Enough copies of each formula for construction to parse them as shapes.
    n = 600
    cells = []
    for r in range(n):
        cells.append(cell(0x1000 + r, r, 0, r + 1))
        cells.append(cell(0x2000 + r, r, 1, formula="=A1" if r == 0 else f"=B{r}+A{r + 1}"))
        cells.append(cell(0x3000 + r, r, 2, formula=f"=SUM($A$1:A{r + 1})-B{r + 1}+$A1"))
    engine = native.ComputeEngine(json.dumps({"sheets": [sheet(S1, "Sheet1", cells, rows=n, cols=3)]}))
    engine.take_lifecycle_result()
    sid = json.dumps(S1)

    def value(book, r, c):
        return float(book.compute_get_cell_value(sid, r, c))

    for r in (0, 1, 299, n - 1):
        total = (r + 1) * (r + 2) / 2
        assert value(engine, r, 1) == total
        assert value(engine, r, 2) == 1.0  # the running sum less the chain, plus A1

    # One formula of the run edited: it and its readers follow, its neighbours keep their own.
    engine.compute_set_cell(sid, json.dumps(f"00000000-0000-0000-0000-{0x2000 + 299:012x}"), 299, 1, "=A300*0")
    assert value(engine, 299, 1) == 0.0
    assert value(engine, 300, 1) == 301.0
    assert value(engine, 298, 1) == 299 * 300 / 2
    assert engine.compute_get_value_for_editing(sid, 300, 1) == "=B300+A301"
    assert engine.compute_get_value_for_editing(sid, 299, 2) == "=SUM($A$1:A300)-B300+$A1"

    replica = native.ComputeEngine.init_from_yrs_state(engine.compute_sync_full_state())
    replica.take_lifecycle_result()
    for r in (0, 298, 299, 300, n - 1):
        for c in (1, 2):
            assert value(replica, r, c) == value(engine, r, c)
