"""A table's columns, data rows, header and totals rows, display flags and
style, changed through the host."""
import json

import pytest

from conftest import S1, built, cell, rebuilt, replicas_agree
from test_viewport_patches import decode_set

SID = json.dumps(S1)
HEX1 = S1.replace("-", "")
REF = {"type": "error", "value": "Ref"}


def sales_book(extra=(), **table):
    """Sales at B2:E5 (rows 1 to 4, columns 1 to 4): a header row (Region,
    Qty, Amount, Double) and three data rows of Qty 2, 3, 4 and Amount 10,
    20, 30."""
    cells = [cell(0x101, 1, 1, "Region"), cell(0x102, 1, 2, "Qty"), cell(0x103, 1, 3, "Amount"),
             cell(0x104, 1, 4, "Double")]
    n = 0x110
    for r, (region, qty, amount) in enumerate([("East", 2, 10), ("West", 3, 20), ("North", 4, 30)], start=2):
        cells += [cell(n, r, 1, region), cell(n + 1, r, 2, qty), cell(n + 2, r, 3, amount)]
        n += 3
    t = {"name": "Sales", "sheet": HEX1, "start_row": 1, "start_col": 1, "end_row": 4, "end_col": 4,
         "columns": ["Region", "Qty", "Amount", "Double"], "has_headers": True, "has_totals": False}
    t.update(table)
    return built({"sheets": [{"id": S1, "name": "Data", "rows": 20, "cols": 20, "cells": cells + list(extra)}],
                  "tables": [t]})


def table(e, name="Sales"):
    t = e.compute_get_table_by_name(name)
    return None if t == "null" else json.loads(t)


def columns(e, name="Sales"):
    return [(c["id"], c["name"], c["index"]) for c in table(e, name)["columns"]]


def area(e, name="Sales"):
    r = table(e, name)["range"]
    return r["startRow"], r["startCol"], r["endRow"], r["endCol"]


def value(e, row, col):
    return json.loads(e.compute_get_cell_value(SID, row, col))


def formula(e, row, col):
    return e.compute_get_value_for_editing(SID, row, col)


def empty_report(text):
    """A report without changes: no recalculated cell, no list entry, no data."""
    report = json.loads(text)
    return set(report) == {"recalc"} and report["recalc"]["changedCells"] == []


# ---- columns ----

def test_add_column_places_numbers_and_widens():
    e = sales_book([cell(0x201, 9, 1, formula="=SUM(Sales[Qty])")])
    assert value(e, 9, 1) == 9.0
    assert empty_report(e.compute_add_table_column("sales", "First", 0)) is False  # recalc carried
    assert columns(e) == [("5", "First", 0), ("1", "Region", 1), ("2", "Qty", 2), ("3", "Amount", 3),
                          ("4", "Double", 4)]
    assert area(e) == (1, 1, 4, 5)
    # Qty now names the sheet column the Amount values stand in.
    assert value(e, 9, 1) == 60.0
    e.compute_add_table_column("Sales", "", 4294967295)
    assert columns(e)[-1] == ("6", "", 5) and area(e) == (1, 1, 4, 6)
    # No cell is written: the header cells stay as they were.
    assert value(e, 1, 1) == "Region" and value(e, 1, 6) is None
    assert rebuilt(e).compute_get_table_by_name("Sales") == e.compute_get_table_by_name("Sales")


def test_ids_stay_unique_after_remove_then_add():
    e = sales_book()
    e.compute_remove_table_column("Sales", 1)
    assert columns(e) == [("1", "Region", 0), ("3", "Amount", 1), ("4", "Double", 2)] and area(e) == (1, 1, 4, 3)
    e.compute_add_table_column("Sales", "New", 9)
    ids = [c[0] for c in columns(e)]
    assert ids == ["1", "3", "4", "5"] and len(set(ids)) == len(ids)


def test_one_column_wide_table_keeps_its_area():
    e = sales_book(end_col=1, columns=["Region"])
    e.compute_remove_table_column("Sales", 0)
    assert table(e)["columns"] == [] and area(e) == (1, 1, 4, 1)
    with pytest.raises(RuntimeError, match=r"^Evaluation error: Column index 0 out of range \(table has 0 columns\)$"):
        e.compute_rename_table_column("Sales", 0, "X")


@pytest.mark.parametrize("index, call", [
    (4, lambda e: e.compute_remove_table_column("Sales", 4)),
    (4294967295, lambda e: e.compute_rename_table_column("Sales", 4294967295, "X")),
])
def test_column_index_out_of_range(index, call):
    e = sales_book()
    before = e.compute_get_table_by_name("Sales")
    message = rf"^Evaluation error: Column index {index} out of range \(table has 4 columns\)$"
    with pytest.raises(RuntimeError, match=message):
        call(e)
    assert e.compute_get_table_by_name("Sales") == before


def test_column_errors():
    e = sales_book()
    for call in (lambda: e.compute_add_table_column("Nope", "X", 0), lambda: e.compute_remove_table_column("Nope", 0),
                 lambda: e.compute_rename_table_column("Nope", 0, "X")):
        with pytest.raises(RuntimeError, match="^Evaluation error: Table not found: Nope$"):
            call()
    with pytest.raises(OverflowError):
        e.compute_add_table_column("Sales", "X", -1)
    # A column past the largest sheet is refused, nothing written.
    e.compute_resize_table("Sales", 1, 16380, 4, 16383)
    with pytest.raises(RuntimeError, match="Invalid input"):
        e.compute_add_table_column("Sales", "X", 0)
    assert len(table(e)["columns"]) == 4


FORMULAS = [cell(0x201, 9, 1, formula="=SUM(Sales[Amount])"), cell(0x202, 9, 2, formula="=SUM(sales[Amount])+1"),
            cell(0x203, 9, 3, formula="=[@Amount]*2"), cell(0x204, 2, 5, formula="=Sales[[#This Row],[Amount]]"),
            cell(0x205, 9, 4, formula="=SUM(Sales[Qty])"), cell(0x206, 9, 5, formula='="Sales[Amount]"')]


def test_remove_column_turns_its_references_into_ref():
    e = sales_book(FORMULAS + [cell(0x207, 3, 4, formula="=[@Amount]+1")])
    assert value(e, 9, 1) == 60.0 and value(e, 2, 5) == 10.0
    e.compute_remove_table_column("Sales", 2)
    assert formula(e, 9, 1) == "=SUM(#REF!)" and value(e, 9, 1) == REF
    assert formula(e, 9, 2) == "=SUM(#REF!)+1"
    assert formula(e, 2, 5) == "=#REF!" and formula(e, 3, 4) == "=#REF!+1"
    # Outside the table a bare reference does not mean it; a text stays a text.
    assert formula(e, 9, 3) == "=[@Amount]*2" and formula(e, 9, 5) == '="Sales[Amount]"'
    assert formula(e, 9, 4) == "=SUM(Sales[Qty])" and value(e, 9, 4) == 9.0
    assert area(e) == (1, 1, 4, 3)
    r = rebuilt(e)
    assert formula(r, 9, 1) == "=SUM(#REF!)" and value(r, 9, 4) == 9.0


def test_rename_column_rewrites_its_references():
    e = sales_book(FORMULAS + [cell(0x207, 3, 4, formula="=[@Amount]+[@Qty]"),
                               cell(0x208, 10, 1, formula="=SUM(Sales[Total])")])
    assert value(e, 10, 1) == REF
    e.compute_rename_table_column("sales", 2, "Total")
    assert [c[1] for c in columns(e)] == ["Region", "Qty", "Total", "Double"]
    assert formula(e, 9, 1) == "=SUM(Sales[Total])" and value(e, 9, 1) == 60.0
    assert formula(e, 9, 2) == "=SUM(sales[Total])+1"
    assert formula(e, 2, 5) == "=Sales[@Total]" and value(e, 2, 5) == 10.0
    assert formula(e, 3, 4) == "=[@Total]+[@Qty]" and value(e, 3, 4) == 23.0
    assert formula(e, 9, 3) == "=[@Amount]*2" and formula(e, 9, 5) == '="Sales[Amount]"'
    # A formula that named the new name before now reads the column.
    assert value(e, 10, 1) == 60.0
    assert formula(rebuilt(e), 9, 1) == "=SUM(Sales[Total])"
    # Letter case alone is a new name; a dollar sign stays as written.
    e.compute_rename_table_column("Sales", 2, "TOTAL")
    assert formula(e, 9, 1) == "=SUM(Sales[TOTAL])"
    e.compute_rename_table_column("Sales", 2, "$1x")
    assert formula(e, 9, 1) == "=SUM(Sales[$1x])" and value(e, 9, 1) == 60.0


def test_rename_column_to_same_or_empty_name():
    e = sales_book(FORMULAS)
    before = e.compute_get_undo_state()
    assert empty_report(e.compute_rename_table_column("Sales", 2, "Amount"))
    assert e.compute_get_undo_state() == before
    e.compute_rename_table_column("Sales", 2, "")
    assert columns(e)[2] == ("3", "", 2)
    assert formula(e, 9, 1) == "=SUM(Sales[Amount])"


# ---- data rows ----

@pytest.mark.parametrize("table_args, relative, insert, expand", [
    ({}, "null", 5, True),
    ({}, "0", 2, False),
    ({}, "99", 5, True),
    ({}, " 3 ", 5, True),  # at the count: the same row as null
    ({"has_totals": True}, "null", 4, False),
    # Header row only: no data rows.
    ({"start_row": 3, "end_row": 3}, "0", 4, True),
    ({"start_row": 3, "end_row": 3}, "4294967295", 4, True),
    ({"start_row": 3, "end_row": 3}, "null", 4, True),
])
def test_add_data_row_reports(table_args, relative, insert, expand):
    e = sales_book(**table_args)
    before = e.compute_get_table_by_name("Sales")
    report = json.loads(e.compute_add_table_data_row("sales", relative))
    assert report["data"] == {"insertRow": insert, "needsRangeExpand": expand} and "tableChanges" not in report
    assert list(report["data"]) == ["insertRow", "needsRangeExpand"]
    assert e.compute_get_table_by_name("Sales") == before and value(e, 2, 1) == "East"


@pytest.mark.parametrize("table_args, relative, row", [
    ({}, 0, 2), ({}, 2, 4), ({"has_totals": True}, 1, 3),
    ({"has_totals": True}, 2, None),
    ({"end_row": 2}, 0, None),  # one data row
    ({"end_row": 3}, 1, 3), ({"end_row": 3}, 2, None),
    ({"start_row": 3, "end_row": 3}, 0, None),
])
def test_remove_data_row_reports(table_args, relative, row):
    e = sales_book(**table_args)
    if row is None:
        with pytest.raises(RuntimeError, match=f"^Evaluation error: Cannot remove row {relative} from table sales: "
                                               "out of bounds or would leave 0 data rows$"):
            e.compute_remove_table_data_row("sales", relative)
    else:
        assert json.loads(e.compute_remove_table_data_row("sales", relative))["data"] == row


def test_data_row_argument_errors():
    e = sales_book()
    for text in ("-1", "2.5", '"1"', "1 x", "4294967296"):
        with pytest.raises(ValueError, match="line 1 column"):
            e.compute_add_table_data_row("Sales", text)
    with pytest.raises(OverflowError):
        e.compute_remove_table_data_row("Sales", -1)
    for call in (lambda: e.compute_add_table_data_row("Nope", "null"),
                 lambda: e.compute_remove_table_data_row("Nope", 0)):
        with pytest.raises(RuntimeError, match="^Evaluation error: Table not found: Nope$"):
            call()


# ---- header and totals rows ----

def test_toggles_change_the_rows_formulas_read():
    e = sales_book([cell(0x201, 9, 1, formula="=SUM(Sales[Qty])"), cell(0x202, 9, 2, formula="=ROWS(Sales[Qty])")])
    assert (value(e, 9, 1), value(e, 9, 2)) == (9.0, 3.0)
    e.compute_toggle_header_row("SALES")
    assert table(e)["hasHeaderRow"] is False and area(e) == (1, 1, 4, 4)
    assert value(e, 9, 2) == 4.0
    e.compute_toggle_header_row("Sales")
    assert table(e)["hasHeaderRow"] is True and value(e, 9, 2) == 3.0
    e.compute_toggle_totals_row("Sales")
    assert table(e)["hasTotalsRow"] is True and area(e) == (1, 1, 5, 4)
    # No label or function is written into the totals row.
    assert value(e, 5, 1) is None and value(e, 9, 1) == 9.0
    e.compute_toggle_totals_row("Sales")
    assert table(e)["hasTotalsRow"] is False and area(e) == (1, 1, 4, 4)


def test_totals_toggle_bounds():
    e = built({"sheets": [{"id": S1, "name": "Data", "rows": 20, "cols": 5, "cells": []}]})
    e.compute_create_table(SID, "T", 2, 0, 10, 1, "[]", True)
    e.compute_toggle_totals_row("T")
    assert area(e, "T") == (2, 0, 11, 1) and table(e, "T")["hasTotalsRow"]
    e.compute_toggle_totals_row("T")
    assert area(e, "T") == (2, 0, 10, 1)
    # On the sheet's last row the totals row takes that row.
    e.compute_resize_table("T", 1048570, 0, 1048575, 1)
    e.compute_toggle_totals_row("T")
    assert area(e, "T") == (1048570, 0, 1048575, 1) and table(e, "T")["hasTotalsRow"]
    # A one-row table keeps its row when the totals row goes.
    e.compute_resize_table("T", 4, 0, 4, 1)
    e.compute_toggle_totals_row("T")
    assert area(e, "T") == (4, 0, 4, 1) and not table(e, "T")["hasTotalsRow"]
    with pytest.raises(RuntimeError, match="^Evaluation error: Table not found: U$"):
        e.compute_toggle_totals_row("U")
    with pytest.raises(RuntimeError, match="^Evaluation error: Table not found: U$"):
        e.compute_toggle_header_row("U")


def test_totals_row_and_new_column_grow_the_sheet(node):
    e = built({"sheets": [{"id": S1, "name": "Data", "rows": 5, "cols": 2, "cells": []}]})
    e.compute_create_table(SID, "T", 0, 0, 4, 1, "[]", True)
    e.compute_toggle_totals_row("T")
    e.compute_add_table_column("T", "C", 9)
    assert area(e, "T") == (0, 0, 5, 2)
    node.new_doc("grown", 92)
    node.apply("grown", e.compute_sync_full_state())
    sheet = json.loads(bytes.fromhex(node.call(cmd="json", doc="grown", roots={"sheets": "map"})).decode())
    sheet = sheet["sheets"]["$map"][HEX1]["$map"]
    assert (len(sheet["rowOrder"]["$array"]), len(sheet["colOrder"]["$array"])) == (6, 3)


def test_peer_table_at_the_largest_row(node):
    e = sales_book()
    node.edit_engine(e, [{"op": "map.set", "path": ["map", "workbook", "tables", "Sales"], "key": "endRow",
                          "value": 4294967295}])
    assert area(e) == (1, 1, 4294967295, 4)
    e.compute_toggle_totals_row("Sales")
    assert area(e) == (1, 1, 4294967295, 4) and table(e)["hasTotalsRow"]


# ---- display flags and style ----

# The option names are the keys the table's JSON shows the flags under.
@pytest.mark.parametrize("option", ["bandedRows", "bandedColumns", "emphasizeFirstColumn", "emphasizeLastColumn",
                                    "showFilterButtons"])
def test_bool_options_set_their_flag(option):
    e = sales_book()
    e.compute_register_viewport("v", SID, 0, 0, 40, 20)
    for v in (not table(e)[option], not table(e)[option], True):
        patches, report = e.compute_set_table_bool_option("sales", option, v)
        assert table(e)[option] is v and empty_report(report) and len(patches) > 2
        assert table(rebuilt(e))[option] is v


def test_bool_option_errors():
    e = sales_book()
    with pytest.raises(RuntimeError, match="^Evaluation error: Unknown table option: BandedRows$"):
        e.compute_set_table_bool_option("Sales", "BandedRows", False)
    # The table is looked for first.
    with pytest.raises(RuntimeError, match="^Evaluation error: Table not found: Nope$"):
        e.compute_set_table_bool_option("Nope", "BandedRows", False)
    with pytest.raises(TypeError):
        e.compute_set_table_bool_option("Sales", "bandedRows", 1)
    assert table(e)["bandedRows"] is True


def drawn(patches):
    return {(c["row"], c["col"]): c["fmt"] for _, p in decode_set(patches) for c in p["cells"]}


def test_banded_toggles_and_style_patch_the_area():
    e = sales_book()
    e.compute_register_viewport("v", SID, 0, 0, 40, 20)
    band = json.loads(e.compute_resolve_table_format_at_cell(SID, 2, 1))["backgroundColor"]
    patches, report = e.compute_toggle_banded_rows("sales")
    assert empty_report(report) and table(e)["bandedRows"] is False
    assert json.loads(e.compute_resolve_table_format_at_cell(SID, 2, 1)).get("backgroundColor") != band
    # Every cell with an identity in the area, header row included, and no other.
    plain = drawn(patches)
    assert set(plain) == {(r, c) for r in range(1, 5) for c in range(1, 4)} | {(1, 4)}
    striped = drawn(e.compute_toggle_banded_rows("sales")[0])
    assert striped[(2, 1)] != plain[(2, 1)] and striped[(1, 1)] == plain[(1, 1)]
    e.compute_toggle_banded_cols("Sales")
    assert table(e)["bandedColumns"] is True
    for style in ("", "NoSuchStyle", "TableStyleLight1"):
        patches, report = e.compute_set_table_style("SALES", style)
        assert table(e)["style"] == style and empty_report(report) and len(patches) > 2
    r = rebuilt(e)
    assert (table(r)["style"], table(r)["bandedRows"], table(r)["bandedColumns"]) == ("TableStyleLight1", True, True)
    with pytest.raises(RuntimeError, match="^Evaluation error: Table not found: Nope$"):
        e.compute_set_table_style("Nope", "X")


def test_area_without_cells_patches_nothing():
    e = built({"sheets": [{"id": S1, "name": "Data", "rows": 20, "cols": 5, "cells": []}]})
    e.compute_create_table(SID, "T", 10, 0, 12, 1, "[]", False)
    for call in (lambda: e.compute_toggle_banded_rows("T"), lambda: e.compute_toggle_banded_cols("T"),
                 lambda: e.compute_set_table_bool_option("T", "showFilterButtons", False),
                 lambda: e.compute_set_table_style("T", "X")):
        patches, report = call()
        assert patches == b"" and empty_report(report)


def test_option_writes_reach_the_stored_entry(node):
    e = sales_book()
    e.compute_set_table_bool_option("sales", "showFilterButtons", False)
    e.compute_set_table_style("sales", "TableStyleDark2")
    node.new_doc("options", 91)
    node.apply("options", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="options", roots={"workbook": "map"})).decode())
    (entry,) = dump["workbook"]["$map"]["tables"]["$map"].values()
    assert entry["$map"]["showFilterButtons"] is False and entry["$map"]["styleName"] == "TableStyleDark2"


# ---- replicas, undo and redo ----

CHANGES = {
    "add column": lambda e: e.compute_add_table_column("sales", "New", 1),
    "remove column": lambda e: e.compute_remove_table_column("sales", 2),
    "rename column": lambda e: e.compute_rename_table_column("sales", 2, "Total"),
    "header": lambda e: e.compute_toggle_header_row("sales"),
    "totals": lambda e: e.compute_toggle_totals_row("sales"),
    "banded rows": lambda e: e.compute_toggle_banded_rows("sales"),
    "banded cols": lambda e: e.compute_toggle_banded_cols("sales"),
    "option": lambda e: e.compute_set_table_bool_option("sales", "showFilterButtons", False),
    "style": lambda e: e.compute_set_table_style("sales", "TableStyleLight9"),
}


@pytest.mark.parametrize("change", list(CHANGES))
def test_each_change_is_one_step_every_replica_reads(change, node):
    e = sales_book([cell(0x201, 9, 1, formula="=SUM(Sales[Amount])"), cell(0x202, 9, 2, formula="=ROWS(Sales[Qty])")])

    def read(x):
        return x.compute_get_table_by_name("Sales"), formula(x, 9, 1), value(x, 9, 1), value(x, 9, 2)

    replicas_agree(e, CHANGES[change], read, node)
