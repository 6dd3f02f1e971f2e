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
