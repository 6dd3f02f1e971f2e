"""Where a sheet's data lies: edge jumps through blocks, gaps, hidden lines
and merges; the last row and column (data and formatting); the used bounds;
and full-column and full-row selections narrowed to the data."""
import json

import pytest

from conftest import S1, cell, native, rebuilt

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")
LAST_ROW, LAST_COL = 1048575, 16383


def cid(n):
    return f"{n:032x}"


def engine_of(cells, rows=20, cols=10):
    e = native.ComputeEngine(json.dumps({"sheets": [{"id": S1, "name": "S", "rows": rows, "cols": cols, "cells": cells}]}))
    e.take_lifecycle_result()
    return e


def edge(e, row, col, direction):
    got = json.loads(e.compute_find_data_edge(SID, row, col, direction))
    return got["row"], got["col"]


def set_properties(node, e, entries):
    """Stores properties records by cell number through the peer."""
    node.new_doc("x", 77)
    node.apply("x", e.compute_sync_full_state())
    actions = [{"op": "map.set", "path": ["map", "sheets", S1_HEX], "key": "properties", "value": {"$map": []}}]
    actions += [{"op": "map.set", "path": ["map", "sheets", S1_HEX, "properties"], "key": cid(n), "value": {"$map": v}}
                for n, v in entries]
    e.compute_apply_sync_update(node.edit("x", actions))


# Column A: rows 2-5 filled, then row 9; column B empty; row 0 empty.
@pytest.fixture(scope="module")
def blocks():
    return engine_of([cell(1 + r, r, 0, r) for r in (2, 3, 4, 5, 9)])


@pytest.mark.parametrize("start,direction,landing", [
    ((3, 0), "Up", (3, 0)), ((3, 0), "north", (3, 0)), ((3, 0), " down", (3, 0)), ((3, 0), "", (3, 0)),
    ((0, 1), "up", (0, 1)), ((0, 0), "left", (0, 0)), ((LAST_ROW, 1), "down", (LAST_ROW, 1)),
    ((0, 1), "right", (0, LAST_COL)), ((0, 1), "down", (LAST_ROW, 1)), ((7, 3), "left", (7, 0)),
    ((3, 0), "down", (5, 0)),          # inside a block: its last row
    ((5, 0), "down", (9, 0)),          # from the block's end: the next filled cell
    ((9, 0), "down", (LAST_ROW, 0)),   # nothing below: the sheet's last row
    ((0, 0), "down", (2, 0)),          # empty start: the first filled cell
    ((9, 0), "up", (5, 0)), ((5, 0), "up", (2, 0)), ((2, 0), "up", (0, 0)),
    ((3, 1), "left", (3, 0)), ((3, 0), "right", (3, LAST_COL)),
    ((2_000_000, 0), "up", (2_000_000, 0)), ((0, 20_000), "down", (0, 20_000)),  # outside the sheet: the start
])
def test_data_edge(blocks, start, direction, landing):
    assert edge(blocks, *start, direction) == landing


def test_data_edge_stops_before_hidden_rows():
    e = engine_of([cell(1 + r, r, 0, r) for r in (2, 3, 4, 5)] + [cell(20, 8, 1, "b")])
    e.compute_hide_rows(SID, "[4]")
    assert edge(e, 2, 0, "down") == (3, 0)   # block walk: the row before the hidden one
    assert edge(e, 3, 0, "down") == (3, 0)   # the hidden row is next: the start
    assert edge(e, 0, 1, "down") == (3, 1)   # gap walk: the row before the hidden one
    assert edge(e, 6, 1, "down") == (8, 1)
    e.compute_hide_columns(SID, "[1]")
    assert edge(e, 0, 1, "down") == (0, 1)   # a hidden column never moves
    assert edge(e, 3, 0, "right") == (3, 0)


def test_data_edge_through_merges():
    # B2:C5 merged with B2 filled; B6 and B7 filled below it.
    e = engine_of([cell(1, 1, 1, "anchor"), cell(2, 5, 1, 6), cell(3, 6, 1, 7), cell(4, 3, 2, "covered")])
    e.compute_merge_range(SID, 1, 1, 4, 2)
    assert edge(e, 1, 1, "down") == (6, 1)   # steps past the merge whole, then along the block
    assert edge(e, 2, 2, "down") == (LAST_ROW, 2)  # below the merge in column C nothing is filled
    assert edge(e, 6, 1, "up") == (1, 1)     # the block runs into the merge: its top-left cell
    assert edge(e, 9, 2, "up") == (1, 1)     # an empty walk lands in the merge: its top-left cell
    assert edge(e, 2, 0, "right") == (1, 1)  # the next position is merged and filled
    assert edge(e, 3, 1, "left") == (3, 0)   # stepping left leaves the merge at its first column
    assert edge(e, 3, 2, "right") == (3, LAST_COL)
    # A merge whose anchor is empty reads empty.
    e2 = engine_of([cell(1, 3, 1, "x"), cell(2, 8, 1, "y")])
    e2.compute_merge_range(SID, 2, 1, 4, 1)
    assert edge(e2, 0, 1, "down") == (8, 1)


def test_data_edge_ending_at_the_sheet_limit_keeps_the_cell():
    for cells, landing in [([], (LAST_ROW, 0)),  # inside the empty merge, not moved to its top-left
                           ([cell(2, LAST_ROW - 1, 0, "z")], (LAST_ROW - 1, 0))]:
        e = engine_of([cell(1, 0, 0, 1)] + cells, rows=LAST_ROW + 1)
        e.compute_merge_range(SID, LAST_ROW - 1, 0, LAST_ROW, 1)
        assert edge(e, 0, 0, "down") == landing


def test_data_edge_reads_document_cells_with_a_formula_or_an_empty_text(node):
    e = engine_of([cell(1, 4, 0, formula="=T(1)")])
    assert edge(e, 0, 0, "down") == (4, 0)
    # A peer's cell holding only a formula, before any value was computed.
    node.new_doc("f", 78)
    node.apply("f", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="f", roots={"sheets": "map"})).decode())
    sheet = dump["sheets"]["$map"][S1_HEX]["$map"]
    rows, cols = sheet["rowOrder"]["$array"], sheet["colOrder"]["$array"]
    e.compute_apply_sync_update(node.edit("f", [
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "cells"], "key": cid(50), "value": {"$map": [["f", "=1+1"]]}},
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "cellGrid"], "key": f"{rows[2]}:{cols[0]}", "value": cid(50)},
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "cellPos"], "key": cid(50), "value": f"{rows[2]}:{cols[0]}"},
    ]))
    for x in (e, rebuilt(e)):
        assert edge(x, 0, 0, "down") == (2, 0)


def test_last_row_and_column(node):
    e = engine_of([cell(1, 3, 2, "x"), cell(2, 7, 4, None), cell(3, 6, 2, formula="=T(1)"), cell(4, 2, 5, 0)])
    set_properties(node, e, [(2, [["bo", True]]), (1, [["nf", "0.0"]]), (4, [["pv", "import"]])])
    for x in (e, rebuilt(e)):
        assert x.compute_find_last_row(SID, 9) == '{"lastDataRow":null,"lastFormatRow":null}'
        assert x.compute_find_last_row(SID, 4) == '{"lastDataRow":null,"lastFormatRow":7}'
        # An empty text computed by a formula is data; a record without a format is not formatting.
        assert x.compute_find_last_row(SID, 2) == '{"lastDataRow":6,"lastFormatRow":3}'
        assert x.compute_find_last_row(SID, 5) == '{"lastDataRow":2,"lastFormatRow":null}'
        assert x.compute_find_last_column(SID, 7) == '{"lastDataCol":null,"lastFormatCol":4}'
        assert x.compute_find_last_column(SID, 3) == '{"lastDataCol":2,"lastFormatCol":2}'
    assert e.compute_find_last_row(UNKNOWN, 2) == '{"lastDataRow":null,"lastFormatRow":null}'
    assert e.compute_find_last_column(UNKNOWN, 3) == '{"lastDataCol":null,"lastFormatCol":null}'


def test_data_bounds(node):
    e = engine_of([])
    assert e.compute_get_data_bounds(SID) == "null"
    assert e.compute_get_data_bounds(UNKNOWN) == "null"
    # A block of values: its own rectangle, not from row 0 and column 0.
    e = engine_of([cell(1 + r * 2 + c, r, c, r + c) for r in (2, 3, 4) for c in (2, 3)])
    assert json.loads(e.compute_get_data_bounds(SID)) == {"minRow": 2, "minCol": 2, "maxRow": 4, "maxCol": 3}
    # A spill and a formatted empty cell widen it, each on its own axis.
    e.compute_set_cell(SID, json.dumps("00000000-0000-0000-0000-000000000040"), 3, 5, "=SEQUENCE(4)")
    e2 = engine_of([cell(1, 3, 3, 1), cell(2, 1, 8, None)])
    set_properties(node, e2, [(2, [["it", True]])])
    assert json.loads(e.compute_get_data_bounds(SID)) == {"minRow": 2, "minCol": 2, "maxRow": 6, "maxCol": 5}
    assert json.loads(e2.compute_get_data_bounds(SID)) == {"minRow": 1, "minCol": 3, "maxRow": 3, "maxCol": 8}
    # Cleared cells no longer count, on the live engine as on a rebuilt one.
    e.compute_clear_range_by_position(SID, 0, 0, 19, 9)
    for x in (e, rebuilt(e)):
        assert x.compute_get_data_bounds(SID) == "null"


def test_bounds_for_a_selection():
    e = engine_of([cell(1, 3, 1, 1), cell(2, 4, 1, 2), cell(3, 4, 2, 3), cell(8, 5, 2, 4), cell(4, 2, 4, "r"),
                   cell(5, 2, 5, "s"),
                   cell(6, 12000, 3, "deep"), cell(7, 8, 1500, "wide")], rows=13000, cols=1600)

    def bounds(sheet, *args):
        return json.loads(e.compute_get_data_bounds_for_range(sheet, *args))

    rect = {"startRow": 2, "startCol": 2, "endRow": 5, "endCol": 5}
    assert bounds(SID, 5, 5, 2, 2, False, False) == rect
    assert bounds(UNKNOWN, 5, 5, 2, 2, False, False) == rect
    assert bounds(UNKNOWN, 0, 0, LAST_ROW, 0, True, False) is None
    # Column B: the first filled row is 3; the region around it reaches row 5 through column C.
    assert bounds(SID, 0, 1, LAST_ROW, 1, True, False) == {"startRow": 3, "startCol": 1, "endRow": 5, "endCol": 1}
    assert bounds(SID, LAST_ROW, 1, 0, 1, True, True) == {"startRow": 3, "startCol": 1, "endRow": 5, "endCol": 1}
    # Row 3: the first filled column is 4; its region reaches column 5.
    assert bounds(SID, 2, 0, 2, LAST_COL, False, True) == {"startRow": 2, "startCol": 4, "endRow": 2, "endCol": 5}
    # Data only past the scanned rows or columns.
    assert bounds(SID, 0, 3, LAST_ROW, 3, True, False) is None
    assert bounds(SID, 8, 0, 8, LAST_COL, False, True) is None
    assert bounds(SID, 0, 7, LAST_ROW, 9, True, False) is None


@pytest.mark.parametrize("call,exc", [
    (lambda e: e.compute_find_data_edge(SID, 0, 0, None), TypeError),
    (lambda e: e.compute_find_data_edge(SID, -1, 0, "up"), OverflowError),
    (lambda e: e.compute_find_last_row(S1, 0), ValueError),
    (lambda e: e.compute_find_last_column(SID, 2**32), OverflowError),
    (lambda e: e.compute_get_data_bounds_for_range(SID, 0, 0, 1, 1, 1, False), TypeError),
])
def test_argument_errors(call, exc):
    with pytest.raises(exc):
        call(engine_of([]))


def test_replicas_agree_after_edits():
    a = engine_of([cell(1, 1, 1, 1), cell(2, 2, 1, 2)])
    b = native.ComputeEngine.init_from_yrs_state(a.compute_sync_full_state())
    b.take_lifecycle_result()
    a.compute_set_cell(SID, json.dumps("00000000-0000-0000-0000-000000000031"), 6, 1, "7")
    a.compute_merge_range(SID, 4, 1, 5, 3)
    a.compute_hide_rows(SID, "[3]")
    b.compute_apply_sync_update(a.compute_encode_diff(b.compute_encode_state_vector()))
    for x in (a, b, rebuilt(a)):
        assert edge(x, 1, 1, "down") == (2, 1)
        assert edge(x, 6, 1, "up") == (4, 1)  # stops under hidden row 3, inside the merge: its top-left
        assert edge(x, 9, 5, "up") == (4, 5)
        assert json.loads(x.compute_get_data_bounds(SID)) == {"minRow": 1, "minCol": 1, "maxRow": 6, "maxCol": 1}
        assert x.compute_find_last_row(SID, 1) == '{"lastDataRow":6,"lastFormatRow":null}'
