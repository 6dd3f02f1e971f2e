"""Tables through the host: creation, the formulas that name them, the
queries, and the changes that end or rename a table."""
import json

import pytest

from conftest import S1, S2, built, cell, rebuilt

SID = json.dumps(S1)
SID2 = json.dumps(S2)
HEX1 = S1.replace("-", "")


def book(cells=(), cells2=()):
    sheets = [{"id": S1, "name": "Data", "rows": 20, "cols": 10, "cells": list(cells)}]
    sheets.append({"id": S2, "name": "Other Sheet", "rows": 20, "cols": 10, "cells": list(cells2)})
    return built({"sheets": sheets})


def sales_book(extra=(), extra2=()):
    """Sales at B2:D5: a header row (Region, Qty, Amount) and three data rows."""
    cells = [cell(0x101, 1, 1, "Region"), cell(0x102, 1, 2, "Qty"), cell(0x103, 1, 3, "Amount")]
    n = 0x110
    for r, (region, qty, amount) in enumerate([("East", 2, 10), ("West", 3, 20), ("North", 4, 30)], start=2):
        cells += [cell(n, r, 1, region), cell(n + 1, r, 2, qty), cell(n + 2, r, 3, amount)]
        n += 3
    e = book(cells + list(extra), extra2)
    e.compute_create_table(SID, "Sales", 1, 1, 4, 3, "[]", True)
    return e


NAME = {"type": "error", "value": "Name"}
REF = {"type": "error", "value": "Ref"}


def value(e, row, col, sid=SID):
    return json.loads(e.compute_get_cell_value(sid, row, col))


def formula(e, row, col, sid=SID):
    return e.compute_get_value_for_editing(sid, row, col)


def table(e, name):
    t = e.compute_get_table_by_name(name)
    return None if t == "null" else json.loads(t)


def names(e, sid=SID):
    return [t["name"] for t in json.loads(e.compute_get_all_tables_in_sheet(sid))]


# ---- creation ----

def test_fresh_table_json():
    e = book()
    report = json.loads(e.compute_create_table(SID, "Sales", 1, 1, 4, 3, "[]", False))
    assert "recalc" in report and "tableChanges" not in report and "data" not in report
    assert e.compute_get_table_by_name("Sales") == json.dumps({
        "id": "Sales", "name": "Sales", "displayName": "Sales", "sheetId": HEX1,
        "range": {"startRow": 1, "startCol": 1, "endRow": 4, "endCol": 3},
        "columns": [{"id": str(i + 1), "name": f"Column{i + 1}", "index": i, "totalsFunction": None,
                     "totalsLabel": None} for i in range(3)],
        "hasHeaderRow": False, "hasTotalsRow": False, "style": "TableStyleMedium2", "bandedRows": True,
        "bandedColumns": False, "emphasizeFirstColumn": False, "emphasizeLastColumn": False,
        "showFilterButtons": True}, separators=(",", ":"))


@pytest.mark.parametrize("rect, columns, headers, expected", [
    # Header cells: a text, a number, a boolean and nothing.
    ((1, 1, 4, 4), "[]", True, ["Region", "2024", "Column3", "Column4"]),
    # Reversed corners: the header row is the smaller row.
    ((9, 4, 1, 1), "[]", True, ["Region", "2024", "Column3", "Column4"]),
    # Given names are taken as they are, however many.
    ((1, 1, 4, 4), '["A", "B"]', True, ["A", "B"]),
    ((1, 1, 4, 2), "[]", False, ["Column1", "Column2"]),
])
def test_column_names(rect, columns, headers, expected):
    e = book([cell(0x11, 1, 1, "Region"), cell(0x12, 1, 2, 2024), cell(0x13, 1, 3, True)])
    e.compute_create_table(SID, "T", *rect, columns, headers)
    t = table(e, "t")
    assert [c["name"] for c in t["columns"]] == expected
    assert [c["index"] for c in t["columns"]] == list(range(len(expected)))
    assert t["range"] == {"startRow": 1, "startCol": 1, "endRow": max(rect[0], rect[2]), "endCol": max(rect[1], rect[3])}


def test_this_row_formula_inside_recalculates():
    e = book([cell(0x11, 1, 1, "Qty"), cell(0x12, 2, 1, 5), cell(0x13, 2, 2, formula="=[@Qty]*2"),
              cell(0x14, 2, 6, formula="=[@Qty]*2"), cell(0x15, 3, 1, 7), cell(0x16, 9, 9, formula="=SUM(T[Qty])")])
    assert value(e, 2, 2) == NAME
    report = json.loads(e.compute_create_table(SID, "T", 1, 1, 3, 2, "[]", True))
    changed = {(c["row"], c["col"]): c["value"] for c in report["recalc"]["changedCells"]}
    assert changed[(2, 2)] == 10 and changed[(9, 9)] == 12
    assert value(e, 2, 2) == 10.0 and value(e, 9, 9) == 12.0
    assert value(e, 2, 6) == NAME  # outside the table
    r = rebuilt(e)
    assert value(r, 2, 2) == 10.0 and value(r, 9, 9) == 12.0


@pytest.mark.parametrize("args, error", [
    ((json.dumps("00000000-0000-0000-0000-000000000009"), "T", 0, 0, 1, 1, "[]", False), "Sheet not found"),
    ((SID, "My Table", 0, 0, 1, 1, "[]", False), "Invalid input: Invalid table name: My Table"),
    ((SID, "", 0, 0, 1, 1, "[]", False), "Invalid table name"),
    ((SID, "A1", 0, 0, 1, 1, "[]", False), "Invalid table name"),
    ((SID, "T", 0, 0, 1048576, 1, "[]", False), "Invalid input"),
    ((SID, "T", 0, 0, 1, 16384, "[]", False), "Invalid input"),
])
def test_create_refused(args, error):
    e = book()
    with pytest.raises(RuntimeError, match=error):
        e.compute_create_table(*args)
    assert e.compute_get_all_tables_workbook() == "[]"


def test_create_argument_errors():
    e = book()
    with pytest.raises(ValueError):
        e.compute_create_table(SID, "T", 0, 0, 1, 1, "null", False)
    with pytest.raises(ValueError):
        e.compute_create_table(S1, "T", 0, 0, 1, 1, "[]", False)
    with pytest.raises(OverflowError):
        e.compute_create_table(SID, "T", -1, 0, 1, 1, "[]", False)


def test_create_grows_the_sheet_and_undo_removes_it():
    e = book()
    e.compute_create_table(SID, "Far", 30, 12, 40, 13, "[]", False)
    assert table(e, "Far")["range"]["endRow"] == 40
    r = rebuilt(e)
    assert table(r, "Far") is not None
    e.compute_undo()
    assert table(e, "Far") is None


def test_replica_holds_the_same_table():
    e = sales_book()
    r = built({"sheets": []})
    r.compute_apply_sync_update(e.compute_encode_diff(r.compute_encode_state_vector()))
    assert r.compute_get_table_by_name("Sales") == e.compute_get_table_by_name("Sales")
    assert rebuilt(e).compute_get_table_by_name("Sales") == e.compute_get_table_by_name("Sales")


def test_creating_onto_another_spelling_replaces_it():
    e = sales_book()
    e.compute_create_table(SID2, "SALES", 0, 0, 1, 1, "[]", False)
    assert names(e) == [] and names(e, SID2) == ["SALES"]
    r = rebuilt(e)
    assert names(r) == [] and names(r, SID2) == ["SALES"]
