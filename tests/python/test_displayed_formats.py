"""The format a position is shown in: stored layers, inherited number
formats, conditional results; the batch of cell formats by position; range
reads and their limits."""
import json

import pytest

from conftest import S1, built, cell, rebuilt, undo_depth
from test_conditional_format_render import BOLD_RED_ABOVE_5, HEX, cf_entry

SID = json.dumps(S1)
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")


def ident(n):
    return json.dumps(f"00000000-0000-0000-0000-{n:012x}")


@pytest.fixture
def e():
    # A1 = 0.5 and a chain A2 = A1, A3 = A2 ... A11 = A10; C1:C3 hold 3, 6, 9.
    cells = [cell(0x100, 0, 0, 0.5)] + [cell(0x100 + r, r, 0, 0.5, formula=f"=A{r}") for r in range(1, 11)]
    cells += [cell(0x201, 0, 2, 3), cell(0x202, 1, 2, 6), cell(0x203, 2, 2, 9)]
    return built({"sheets": [{"id": S1, "name": "S", "rows": 20, "cols": 10, "cells": cells}]})


def resolved(e, row, col, sheet=SID):
    text = e.compute_get_resolved_format(sheet, row, col)
    assert text == e.compute_get_displayed_cell_properties(sheet, row, col)
    return json.loads(text)


def test_layers_without_a_cell(e):
    e.compute_set_col_format(SID, 5, '{"bold":true,"fontColor":"#111111"}')
    e.compute_set_row_format(SID, 6, '{"italic":true,"fontColor":"#222222"}')
    f = resolved(e, 6, 5)
    assert f["bold"] is True and f["italic"] is True and f["fontColor"] == "#222222" and f["fontFamily"] == "Calibri"
    assert resolved(e, 0, 0, UNKNOWN)["fontSize"] == 11.0


def test_number_format_inheritance(e):
    e.compute_set_cell_format(SID, ident(0x100), '{"numberFormat":"0%"}')
    assert resolved(e, 1, 0)["numberFormat"] == "0%"
    assert resolved(e, 8, 0)["numberFormat"] == "0%"
    assert resolved(e, 10, 0).get("numberFormat", "General") != "0%"
    # The stored read does not inherit.
    assert json.loads(e.compute_query_range_properties(SID, 1, 0, 1, 0))[0][0].get("numberFormat") != "0%"
    e.compute_set_cell_format(SID, ident(0x101), '{"numberFormat":"general"}')
    assert resolved(e, 1, 0)["numberFormat"] == "general"


def test_conditional_colours_show_in_displayed_reads_only(e, node):
    ranges = json.dumps([{"startRow": 0, "startCol": 2, "endRow": 2, "endCol": 2}])
    entry = cf_entry([BOLD_RED_ABOVE_5])
    entry["$map"][2] = ["ranges", ranges]
    node.edit_engine(e, [{"op": "map.set", "path": ["map", "sheets", HEX], "key": "conditionalFormat",
                          "value": {"$map": [["cf-1", entry]]}}])
    assert resolved(e, 1, 2)["fontColor"] == "#ff0000" and resolved(e, 1, 2)["bold"] is True
    assert resolved(e, 0, 2)["fontColor"] == "#000000"
    shown = json.loads(e.compute_get_displayed_range_properties(SID, 0, 2, 2, 2))
    stored = json.loads(e.compute_query_range_properties(SID, 0, 2, 2, 2))
    assert [r[0]["fontColor"] for r in shown] == ["#000000", "#ff0000", "#ff0000"]
    assert [r[0]["fontColor"] for r in stored] == ["#000000"] * 3


def test_batch_binds_new_cells(e):
    before = undo_depth(e)
    reply = json.loads(e.compute_set_cell_properties_batch(
        SID, '[[15,7,{"bold":true}],[16,7,{"italic":true}],[25,12,{"fontSize":30}]]'))
    assert reply["recalc"]["changedCells"] == [] and "propertyChanges" not in reply
    assert undo_depth(e) == before + 1
    assert resolved(e, 15, 7)["bold"] is True and resolved(e, 25, 12)["fontSize"] == 30.0
    assert resolved(rebuilt(e), 16, 7)["italic"] is True
    with pytest.raises(RuntimeError, match=r"^Evaluation error: Sheet not found: SheetId\(00000000-0000-0000-0000"
                                           r"-0000000000ff\)$"):
        e.compute_set_cell_properties_batch(UNKNOWN, "[]")
    with pytest.raises(RuntimeError, match="Invalid input"):
        e.compute_set_cell_properties_batch(SID, '[[1,1,{"bold":true}],[1048576,0,{"bold":true}]]')
    assert undo_depth(e) == before + 1
    with pytest.raises(ValueError):
        e.compute_set_cell_properties_batch(SID, '[[1,1]]')


def test_range_limits(e):
    for name in ("query_range_properties", "get_displayed_range_properties"):
        call = getattr(e, "compute_" + name)
        grid = json.loads(call(SID, 0, 0, 99, 99))
        assert len(grid) == 100 and all(len(r) == 100 for r in grid)
        with pytest.raises(RuntimeError, match=f"^Evaluation error: {name}: range too large \\(10100 cells, "
                                               f"max 10000\\)$"):
            call(SID, 0, 0, 99, 100)
        with pytest.raises(RuntimeError, match=f"^Evaluation error: {name}: inverted range \\(start > end\\)$"):
            call(SID, 5, 0, 4, 0)
        assert json.loads(call(UNKNOWN, 0, 0, 0, 1))[0][1]["fontFamily"] == "Calibri"


def test_theme_colours_are_resolved(e):
    e.compute_set_workbook_theme('{"colors":[{"name":"accent1","color":"#FF0000"}]}')
    e.compute_set_cell_format(SID, ident(0x100), '{"fontColor":"theme:accent1"}')
    assert resolved(e, 0, 0)["fontColor"] == "#FF0000"
    assert json.loads(e.compute_query_range_properties(SID, 0, 0, 0, 0))[0][0]["fontColor"] == "theme:accent1"
