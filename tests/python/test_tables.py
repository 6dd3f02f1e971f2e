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


def sales_book(extra=(), extra2=(), totals=False):
    """Sales at B2:E5: a header row (Region, Qty, Amount, Double) and three
    data rows (or two and a totals row); Double is for formulas."""
    cells = [cell(0x101, 1, 1, "Region"), cell(0x102, 1, 2, "Qty"), cell(0x103, 1, 3, "Amount"), cell(0x104, 1, 4, "Double")]
    n = 0x110
    for r, (region, qty, amount) in enumerate([("East", 2, 10), ("West", 3, 20), ("North", 4, 30)], start=2):
        cells += [cell(n, r, 1, region), cell(n + 1, r, 2, qty), cell(n + 2, r, 3, amount)]
        n += 3
    if totals:
        sheets = [{"id": S1, "name": "Data", "rows": 20, "cols": 10, "cells": cells + list(extra)},
                  {"id": S2, "name": "Other Sheet", "rows": 20, "cols": 10, "cells": list(extra2)}]
        return built({"sheets": sheets, "tables": [
            {"name": "Sales", "sheet": HEX1, "start_row": 1, "start_col": 1, "end_row": 4, "end_col": 4,
             "columns": ["Region", "Qty", "Amount", "Double"], "has_headers": True, "has_totals": True}]})
    e = book(cells + list(extra), extra2)
    e.compute_create_table(SID, "Sales", 1, 1, 4, 4, "[]", True)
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


def sync(source, replica):
    replica.compute_apply_sync_update(source.compute_encode_diff(replica.compute_encode_state_vector()))


def test_replica_holds_the_same_table():
    e = book([cell(0x11, 2, 1, 5), cell(0x12, 2, 2, formula="=[@Qty]*2")])
    r = rebuilt(e)
    e.compute_create_table(SID, "Sales", 1, 1, 3, 2, '["Qty", "Twice"]', True)
    sync(e, r)
    assert r.compute_get_table_by_name("Sales") == e.compute_get_table_by_name("Sales")
    assert value(r, 2, 2) == value(e, 2, 2) == 10.0
    assert rebuilt(e).compute_get_table_by_name("Sales") == e.compute_get_table_by_name("Sales")


def test_creating_onto_another_spelling_replaces_it():
    e = sales_book()
    e.compute_create_table(SID2, "SALES", 0, 0, 1, 1, "[]", False)
    assert names(e) == [] and names(e, SID2) == ["SALES"]
    r = rebuilt(e)
    assert names(r) == [] and names(r, SID2) == ["SALES"]


# ---- deletion and conversion ----

SUMS = [cell(0x201, 8, 1, formula="=SUM(Sales[Amount])"), cell(0x202, 8, 2, formula="=SUM(sales[Amount])+1"),
        cell(0x203, 8, 3, formula='=MySales[Amount]&"Sales[Amount]"'), cell(0x204, 2, 4, formula="=[@Qty]*2")]
OTHER = [cell(0x301, 0, 0, formula="=SUM(Sales[Amount])+0")]


def test_delete_turns_references_into_ref_errors():
    e = sales_book(SUMS, OTHER)
    assert value(e, 8, 1) == 60.0 and value(e, 2, 4) == 4.0
    report = json.loads(e.compute_delete_table("sales"))
    assert "tableChanges" not in report
    assert formula(e, 8, 1) == "=SUM(#REF!)" and value(e, 8, 1) == REF
    assert formula(e, 8, 2) == "=SUM(#REF!)+1"
    # Another table's name and a string literal stay as written.
    assert formula(e, 8, 3) == '=MySales[Amount]&"Sales[Amount]"'
    # A bare this-row reference inside the table meant it too.
    assert formula(e, 2, 4) == "=#REF!*2" and value(e, 2, 4) == REF
    assert formula(e, 0, 0, SID2) == "=SUM(#REF!)+0"
    assert table(e, "Sales") is None and e.compute_get_all_tables_workbook() == "[]"
    # The cells of the former table stay.
    assert value(e, 1, 3) == "Amount" and value(e, 4, 3) == 30.0
    for r in (rebuilt(e),):
        assert table(r, "Sales") is None and formula(r, 8, 1) == "=SUM(#REF!)"
    # One undo brings the table and its formulas back together.
    e.compute_undo()
    assert table(e, "Sales") is not None
    assert formula(e, 8, 1) == "=SUM(Sales[Amount])" and value(e, 8, 1) == 60.0
    assert formula(e, 2, 4) == "=[@Qty]*2" and value(e, 2, 4) == 4.0


def test_delete_unknown_table_is_refused():
    e = sales_book(SUMS)
    with pytest.raises(RuntimeError, match="^Evaluation error: Table not found: Costs$"):
        e.compute_delete_table("Costs")
    with pytest.raises(RuntimeError, match="Table not found: Costs"):
        e.compute_convert_table_to_range("Costs")
    assert formula(e, 8, 1) == "=SUM(Sales[Amount])"


@pytest.mark.parametrize("totals, amount, columns", [(False, "$D$3:$D$5", "$C$3:$D$5"), (True, "$D$3:$D$4", "$C$3:$D$4")])
def test_convert_gives_the_ranges_read(totals, amount, columns):
    extra = SUMS + [cell(0x205, 9, 1, formula="=ROWS(Sales[#All])"), cell(0x206, 9, 2, formula="=SUM(Sales[[Qty]:[Amount]])")]
    e = sales_book(extra, OTHER, totals)
    report = json.loads(e.compute_convert_table_to_range("sales"))
    assert report["tableChanges"] == [{"name": "sales", "sheetId": HEX1, "kind": "Removed"}]
    assert report["data"] == 6
    assert formula(e, 8, 1) == f"=SUM({amount})"
    assert formula(e, 9, 1) == "=ROWS($B$2:$E$5)"
    assert formula(e, 9, 2) == f"=SUM({columns})"
    assert formula(e, 2, 4) == "=$C$3*2" and value(e, 2, 4) == 4.0
    assert formula(e, 8, 3) == '=MySales[Amount]&"Sales[Amount]"'
    assert formula(e, 0, 0, SID2) == f"=SUM(Data!{amount})+0"
    assert value(e, 8, 1) == (30.0 if totals else 60.0) == value(e, 0, 0, SID2)
    assert table(e, "Sales") is None
    r = rebuilt(e)
    assert formula(r, 8, 1) == f"=SUM({amount})" and value(r, 8, 1) == value(e, 8, 1)
    e.compute_undo()
    assert formula(e, 8, 1) == "=SUM(Sales[Amount])" and table(e, "Sales") is not None


def test_convert_without_formulas_counts_zero():
    e = sales_book()
    report = json.loads(e.compute_convert_table_to_range("Sales"))
    assert report["data"] == 0 and len(report["tableChanges"]) == 1


# ---- rename and resize ----

def test_rename_rewrites_references_and_one_undo_restores_both():
    extra = SUMS + [cell(0x207, 9, 1, formula="=SUM(Sales[[#Headers],[Amount]])&Sales[#All]"),
                    cell(0x208, 3, 4, formula="=Sales[@Qty]*3")]
    e = sales_book(extra, OTHER)
    e.compute_create_table(SID2, "Costs", 5, 5, 6, 6, "[]", False)
    e.compute_rename_table("sales", "Revenue")
    assert formula(e, 8, 1) == "=SUM(Revenue[Amount])" and value(e, 8, 1) == 60.0
    assert formula(e, 8, 2) == "=SUM(Revenue[Amount])+1"
    assert formula(e, 9, 1) == "=SUM(Revenue[[#Headers],[Amount]])&Revenue[#All]"
    assert formula(e, 8, 3) == '=MySales[Amount]&"Sales[Amount]"'
    assert formula(e, 2, 4) == "=[@Qty]*2" and value(e, 2, 4) == 4.0
    assert formula(e, 3, 4) == "=Revenue[@Qty]*3" and value(e, 3, 4) == 9.0
    assert formula(e, 0, 0, SID2) == "=SUM(Revenue[Amount])+0"
    t = table(e, "revenue")
    assert (t["id"], t["name"], t["displayName"]) == ("Sales", "Revenue", "Sales")
    assert table(e, "Sales") is None
    # The renamed table moves to the end of the list.
    assert [x["table"]["name"] for x in json.loads(e.compute_get_all_tables_workbook())] == ["Revenue", "Costs"]
    assert names(e) == ["Revenue"]
    r = rebuilt(e)
    assert table(r, "Revenue")["id"] == "Sales" and formula(r, 8, 1) == "=SUM(Revenue[Amount])" and value(r, 8, 1) == 60.0
    e.compute_undo()
    assert table(e, "Revenue") is None and table(e, "Sales") is not None
    assert formula(e, 8, 1) == "=SUM(Sales[Amount])" and value(e, 8, 1) == 60.0
    assert formula(e, 3, 4) == "=Sales[@Qty]*3" and value(e, 3, 4) == 9.0


def test_rename_onto_another_table_replaces_it():
    e = sales_book(SUMS)
    e.compute_create_table(SID2, "Costs", 5, 5, 6, 6, "[]", False)
    e.compute_rename_table("Sales", "COSTS")
    assert names(e) == ["COSTS"] and names(e, SID2) == []
    assert formula(e, 8, 1) == "=SUM(COSTS[Amount])" and value(e, 8, 1) == 60.0
    r = rebuilt(e)
    assert names(r) == ["COSTS"] and names(r, SID2) == []


def test_rename_same_name_and_errors():
    e = sales_book(SUMS)
    e.compute_create_table(SID2, "Costs", 5, 5, 6, 6, "[]", False)
    e.compute_rename_table("Sales", "Sales")
    assert formula(e, 8, 2) == "=SUM(sales[Amount])+1"
    assert [x["table"]["name"] for x in json.loads(e.compute_get_all_tables_workbook())] == ["Sales", "Costs"]
    assert [t["name"] for t in json.loads(e.compute_get_all_tables_in_sheet(SID2))] == ["Costs"]
    with pytest.raises(RuntimeError, match="^Evaluation error: Table not found: Nope$"):
        e.compute_rename_table("Nope", "X")
    for bad in ("", "Two words", "B2", "1st"):
        with pytest.raises(RuntimeError, match="Invalid input: Invalid table name"):
            e.compute_rename_table("Sales", bad)
    assert formula(e, 8, 1) == "=SUM(Sales[Amount])"


def test_resize_fits_the_columns():
    e = sales_book([cell(0x121, 1, 5, "Units"), cell(0x122, 2, 5, 1), cell(0x123, 8, 8, formula="=SUM(Sales[Units])"),
                    cell(0x124, 3, 6, formula="=[@Qty]+1")])
    assert value(e, 8, 8) == REF
    e.compute_resize_table("sales", 4, 6, 1, 1)
    t = table(e, "Sales")
    assert t["range"] == {"startRow": 1, "startCol": 1, "endRow": 4, "endCol": 6}
    assert [(c["id"], c["name"], c["index"]) for c in t["columns"]][3:] == [("4", "Double", 3), ("5", "Units", 4),
                                                                           ("6", "Column6", 5)]
    assert value(e, 8, 8) == 1.0 and value(e, 3, 6) == 4.0
    e.compute_resize_table("Sales", 1, 1, 4, 2)
    assert [c["name"] for c in table(e, "Sales")["columns"]] == ["Region", "Qty"]
    assert formula(e, 8, 8) == "=SUM(Sales[Units])" and value(e, 8, 8) == REF
    assert rebuilt(e).compute_get_table_by_name("Sales") == e.compute_get_table_by_name("Sales")
    e.compute_undo()
    assert len(table(e, "Sales")["columns"]) == 6
    with pytest.raises(RuntimeError, match="Table not found: Nope"):
        e.compute_resize_table("Nope", 0, 0, 1, 1)
    with pytest.raises(RuntimeError, match="Invalid input"):
        e.compute_resize_table("Sales", 0, 0, 1048576, 1)


# ---- queries ----

def test_cell_queries_and_regions():
    e = book([cell(0x11, 1, 1, "A")])
    e.compute_create_table(SID, "First", 1, 1, 5, 4, '["A", "B"]', True)
    e.compute_create_table(SID, "Second", 3, 3, 8, 8, "[]", False)
    e.compute_create_table(SID, "Tiny", 12, 0, 12, 1, "[]", True)

    def hit(row, col):
        h = e.compute_get_table_hit_region(SID, row, col)
        return None if h == "null" else json.loads(h)

    assert json.loads(e.compute_get_table_at_cell(SID, 4, 4))["name"] == "First"  # overlap: the first listed
    assert json.loads(e.compute_get_table_at_cell(SID, 7, 7))["name"] == "Second"
    assert e.compute_get_table_at_cell(SID, 0, 0) == "null" and hit(9, 9) is None
    assert e.compute_get_table_at_cell(SID2, 4, 4) == "null"
    assert list(hit(1, 1)) == ["tableName", "region", "columnIndex", "startRow", "startCol", "endRow", "endCol",
                               "hasHeaders", "hasTotals", "columnName"]
    assert (hit(1, 1)["region"], hit(1, 1)["columnName"]) == ("header", "A")
    assert (hit(2, 2)["region"], hit(2, 2)["columnName"], hit(2, 2)["columnIndex"]) == ("data", "B", 1)
    # Columns beyond the listed names have an empty name.
    assert (hit(2, 3)["columnIndex"], hit(2, 3)["columnName"]) == (2, "")
    assert hit(7, 7)["region"] == "data" and hit(3, 8)["region"] == "data"  # no header row
    assert hit(12, 1)["region"] == "header"  # one row: header wins
    e.compute_rename_table("First", "Later")
    assert json.loads(e.compute_get_table_at_cell(SID, 4, 4))["name"] == "Second"
    assert names(e) == ["Second", "Tiny", "Later"]
    assert e.compute_get_all_tables_in_sheet(SID2) == "[]"
    assert e.compute_get_table_by_name("nothing") == "null"
    listing = json.loads(e.compute_get_all_tables_workbook())
    assert [list(x) for x in listing] == [["sheetId", "table"]] * 3 and listing[0]["sheetId"] == HEX1
    with pytest.raises(ValueError):
        e.compute_get_table_at_cell(S1, 0, 0)


# ---- sheet copies and peers ----

def test_a_copied_sheet_keeps_its_own_tables():
    e = sales_book([cell(0x201, 8, 1, formula="=SUM(Sales[Amount])"), cell(0x204, 2, 4, formula="=[@Qty]*2")])
    e.compute_create_table(SID2, "Sales_2", 12, 0, 13, 0, "[]", False)  # the first free name is taken
    copy_id, _ = json.loads(e.compute_copy_sheet(SID, "Copy"))
    sid = json.dumps(copy_id)
    (mine,) = json.loads(e.compute_get_all_tables_in_sheet(sid))
    assert mine["name"] == "Sales_3" and mine["range"] == table(e, "Sales")["range"]
    assert formula(e, 8, 1, sid) == "=SUM(Sales_3[Amount])" and value(e, 8, 1, sid) == 60.0
    assert value(e, 2, 4, sid) == 4.0
    # An edit on the copy leaves the source's table and formulas alone.
    e.compute_set_cell(sid, json.dumps("00000000-0000-0000-0000-00000000ffff"), 4, 3, "100")
    assert value(e, 8, 1, sid) == 130.0 and value(e, 8, 1) == 60.0
    e.compute_resize_table("Sales_3", 1, 1, 3, 4)
    assert table(e, "Sales")["range"]["endRow"] == 4 and value(e, 8, 1) == 60.0
    r = rebuilt(e)
    assert names(r, sid) == ["Sales_3"] and formula(r, 8, 1, sid) == "=SUM(Sales_3[Amount])"


def test_peer_reads_the_stored_table_and_its_edit_arrives(node):
    e = sales_book([cell(0x201, 8, 1, formula="=SUM(Sales[Amount])")])
    r = rebuilt(e)
    node.new_doc("tables", 77)
    node.apply("tables", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="tables", roots={"workbook": "map"})).decode())
    entry = dump["workbook"]["$map"]["tables"]["$map"]["Sales"]["$map"]
    assert len(entry) == 18 and entry["rangeRef"] == "B2:E5" and entry["startCol"] == 1
    # The peer moves the table's last row up: both engines read the smaller table.
    update = node.edit("tables", [
        {"op": "map.set", "path": ["map", "workbook", "tables", "Sales"], "key": "endRow", "value": 3}])
    for x in (e, r):
        x.compute_apply_sync_update(update)
        assert table(x, "Sales")["range"]["endRow"] == 3 and value(x, 8, 1) == 30.0


def test_whole_table_write_keeps_what_only_an_import_carries(node):
    e = book([cell(0x11, 0, 0, "A"), cell(0x12, 0, 1, "B")])
    imported = {"$map": [
        ["id", 3], ["name", "Imp"], ["displayName", "Imp"], ["rangeRef", "A1:B3"], ["hasHeaderRow", True],
        ["hasTotalsRow", False], ["showRowStripes", True], ["showColumnStripes", False], ["showFirstColumn", False],
        ["showLastColumn", False],
        ["columns", json.dumps([{"id": 1, "name": "A", "calculatedFormulaArray": False, "totalsRowFormulaArray": False,
                                 "dataDxfId": 7}, {"id": 2, "name": "B", "uniqueName": "b1"}])],
        ["styleName", None], ["autoFilterRef", "A1:B3"], ["sortState", '{"refRange":"A2:B3","caseSensitive":false,"conditions":[]}'],
        ["sheetId", HEX1], ["startRow", 0], ["startCol", 0], ["endRow", 2], ["endCol", 1]]}
    node.edit_engine(e, [{"op": "map.set", "path": ["map", "workbook", "tables"], "key": "Imp", "value": imported}])
    assert [c["name"] for c in table(e, "Imp")["columns"]] == ["A", "B"]
    e.compute_resize_table("imp", 0, 0, 4, 0)
    e.compute_rename_table("Imp", "Kept")
    node.new_doc("imported", 78)
    node.apply("imported", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="imported", roots={"workbook": "map"})).decode())
    tables = dump["workbook"]["$map"]["tables"]["$map"]
    assert list(tables) == ["Kept"]
    entry = tables["Kept"]["$map"]
    assert entry["autoFilterRef"] == "A1:B3" and entry["sortState"].startswith('{"refRange":"A2:B3"')
    assert entry["name"] == "Kept" and entry["endRow"] == 4 and entry["rangeRef"] == "A1:A5"
    assert json.loads(entry["columns"]) == [{"id": 1, "name": "A", "calculatedFormulaArray": False,
                                             "totalsRowFormulaArray": False, "dataDxfId": 7}]
    assert table(rebuilt(e), "Kept")["columns"][0]["name"] == "A"


@pytest.mark.parametrize("change", ["rename", "delete", "convert", "resize"])
def test_changes_reach_a_replica_and_survive_undo_and_redo(change):
    e = sales_book(SUMS, OTHER)
    r = rebuilt(e)
    act = {"rename": lambda: e.compute_rename_table("Sales", "Revenue"),
           "delete": lambda: e.compute_delete_table("Sales"),
           "convert": lambda: e.compute_convert_table_to_range("Sales"),
           "resize": lambda: e.compute_resize_table("Sales", 1, 1, 3, 3)}[change]

    def state(x):
        return (x.compute_get_all_tables_workbook(), [formula(x, 8, c) for c in (1, 2)], formula(x, 2, 4),
                [value(x, 8, c) for c in (1, 2)], value(x, 2, 4), value(x, 0, 0, SID2))

    before = state(e)
    act()
    after = state(e)
    assert after != before
    sync(e, r)
    assert state(r) == after
    e.compute_undo()
    assert state(e) == before
    sync(e, r)
    assert state(r) == before
    e.compute_redo()
    assert state(e) == after
    sync(e, r)
    assert state(r) == after
