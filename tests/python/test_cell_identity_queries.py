"""Cells by identity and by position, their direct precedents and dependents,
merged areas by the document and by the cache, and spill rectangles."""
import json

import pytest

from conftest import S1, S2, cell, native

Q1, Q2 = json.dumps(S1), json.dumps(S2)
S1_HEX, S2_HEX = S1.replace("-", ""), S2.replace("-", "")
MISSING = json.dumps("00000000-0000-0000-0000-0000000000ff")


def hex_of(n):
    return f"{n:032x}"


@pytest.fixture
def book():
    # Sheet1: A1 = 5, B1 = A1 + A1 * 2, C1 = A2 + SUM(A10:A300), A2 = 1; Data!A1 = Sheet1!A1 * 2.
    e = native.ComputeEngine(json.dumps({"sheets": [
        {"id": S1, "name": "Sheet1", "rows": 400, "cols": 8, "cells": [
            cell(0x11, 0, 0, 5), cell(0x12, 0, 1, formula="=A1+A1*2"),
            cell(0x13, 0, 2, formula="=A2+SUM(A10:A300)"), cell(0x14, 1, 0, 1)]},
        {"id": S2, "name": "Data", "rows": 10, "cols": 5, "cells": [cell(0x21, 0, 0, formula="=Sheet1!A1*2")]},
    ]}))
    e.take_lifecycle_result()
    return e


def loc(sheet_hex, name, row, col):
    return {"sheetId": sheet_hex, "sheetName": name, "row": row, "col": col}


def test_identity_at_a_position_by_both_roads(node, book):
    for method in (book.compute_get_cell_id_at, book.compute_get_cell_id_at_yrs):
        assert json.loads(method(Q1, 0, 1)) == hex_of(0x12)
        assert method(Q1, 5, 5) == "null"         # a position without a cell
        assert method(Q1, 400, 0) == "null"       # past the sheet's rows
        assert method(Q1, 4294967295, 0) == "null"
        assert method(MISSING, 0, 0) == "null"
    # A peer stores the grid entry in upper case with a "+": the document road still answers 32 lowercase digits.
    node.new_doc("grid", 71)
    node.apply("grid", book.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="grid", roots={"sheets": "map"})).decode())
    grid = dump["sheets"]["$map"][S1_HEX]["$map"]["cellGrid"]["$map"]
    place = next(k for k, v in grid.items() if v == hex_of(0x12))
    book.compute_apply_sync_update(node.edit("grid", [
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "cellGrid"], "key": place, "value": "+" + "0" * 28 + "0012".upper()},
    ]))
    assert json.loads(book.compute_get_cell_id_at_yrs(Q1, 0, 1)) == hex_of(0x12)


@pytest.mark.parametrize("text, found", [
    (hex_of(0x12), True), (hex_of(0x12).upper(), True), ("+12", True), ("12", True), ("+0000ABC", False),
    ("", False), ("+", False), ("-", False), ("-12", False), ("12g", False),
    ("00000000-0000-0000-0000-000000000012", False), ("1" + "0" * 32, False),
])
def test_position_of_an_identity_text(book, text, found):
    want = loc(S1_HEX, "Sheet1", 0, 1) if found else None
    # The sheet argument plays no part once it parses.
    for sheet in (Q1, Q2, MISSING):
        assert json.loads(book.compute_get_cell_position(sheet, text)) == want
    assert json.loads(book.compute_resolve_cell_positions(json.dumps([text]))) == [want]


def test_resolving_lists_and_argument_errors(book):
    assert book.compute_resolve_cell_positions(" [] ") == "[]"
    got = json.loads(book.compute_resolve_cell_positions(json.dumps([hex_of(0x21), hex_of(0x99), hex_of(0x21)])))
    assert got == [loc(S2_HEX, "Data", 0, 0), None, loc(S2_HEX, "Data", 0, 0)]
    for bad in ('{"a": 1}', "[1]", '["a"] x', '"a"'):
        with pytest.raises(ValueError):
            book.compute_resolve_cell_positions(bad)
    with pytest.raises(ValueError):
        book.compute_get_cell_position('"not-a-uuid"', hex_of(0x12))


def test_a_sheet_without_a_name_reports_an_empty_name(node, book):
    node.new_doc("name", 72)
    node.apply("name", book.compute_sync_full_state())
    book.compute_apply_sync_update(node.edit("name", [
        {"op": "map.delete", "path": ["map", "sheets", S2_HEX, "meta"], "key": "name"}]))
    assert json.loads(book.compute_get_cell_position(Q1, hex_of(0x21)))["sheetName"] == ""


def test_precedents_and_dependents(book):
    assert json.loads(book.compute_get_precedents(Q1, 0, 1)) == [loc(S1_HEX, "Sheet1", 0, 0)]  # A1 once
    # The range of 291 cells is no cell-by-cell precedent.
    assert json.loads(book.compute_get_precedents(Q1, 0, 2)) == [loc(S1_HEX, "Sheet1", 1, 0)]
    deps = json.loads(book.compute_get_dependents(Q1, 0, 0))
    assert sorted(deps, key=lambda d: d["sheetId"]) == [loc(S1_HEX, "Sheet1", 0, 1), loc(S2_HEX, "Data", 0, 0)]
    assert json.loads(book.compute_get_precedents(Q2, 0, 0)) == [loc(S1_HEX, "Sheet1", 0, 0)]
    for method in (book.compute_get_precedents, book.compute_get_dependents):
        assert method(Q1, 7, 7) == "[]"
        assert method(MISSING, 0, 0) == "[]"
    assert book.compute_get_precedents(Q1, 0, 0) == "[]"   # a constant
    assert book.compute_get_dependents(Q1, 9, 0) == "[]"   # A10, read only through the range


def merge_info(rows, cols, ids):
    (r0, r1), (c0, c1) = rows, cols
    return {"merge": ids, "startRow": r0, "startCol": c0, "endRow": r1, "endCol": c1,
            "rowSpan": r1 - r0 + 1, "colSpan": c1 - c0 + 1}


def test_merges_by_query_and_by_cache(book):
    assert book.compute_get_all_merges_in_sheet(Q1) == "[]"
    book.compute_merge_range(Q1, 1, 1, 2, 2)   # B2:C3
    book.compute_merge_range(Q1, 5, 0, 6, 0)   # A6:A7
    stored = json.loads(book.compute_get_all_merges_in_sheet(Q1))
    ids = stored[0]["merge"]
    assert ids["topLeftId"] and ids["bottomRightId"]
    assert stored == [merge_info((1, 2), (1, 2), ids), merge_info((5, 6), (0, 0), stored[1]["merge"])]
    empty = {"topLeftId": "", "bottomRightId": ""}
    for (row, col), origin in [((1, 1), True), ((2, 2), False), ((1, 2), False)]:
        assert json.loads(book.compute_get_merge_at_cell_query(Q1, row, col)) == {
            "merge": merge_info((1, 2), (1, 2), ids), "isOrigin": origin}
        assert json.loads(book.compute_get_merge_at_cell_spatial(Q1, row, col)) == {
            "merge": merge_info((1, 2), (1, 2), empty), "isOrigin": origin}
    for method in (book.compute_get_merge_at_cell_query, book.compute_get_merge_at_cell_spatial):
        assert method(Q1, 0, 0) == "null" and method(Q1, 3, 1) == "null" and method(MISSING, 1, 1) == "null"
    assert book.compute_get_all_merges_in_sheet(MISSING) == "[]"


@pytest.mark.parametrize("viewport, listed", [
    ((0, 0, 1, 1), [(1, 1, 2, 2)]),                 # touches B2: the area comes whole
    ((3, 0, 9, 9), [(5, 0, 6, 0)]),
    ((3, 1, 9, 9), []),
    ((2, 2, 2, 2), [(1, 1, 2, 2)]),
    ((0, 3, 9, 9), []),
    ((0, 0, 4294967295, 4294967295), [(1, 1, 2, 2), (5, 0, 6, 0)]),
])
def test_merges_in_a_viewport(book, viewport, listed):
    book.compute_merge_range(Q1, 1, 1, 2, 2)
    book.compute_merge_range(Q1, 5, 0, 6, 0)
    got = json.loads(book.compute_get_merges_in_viewport_spatial(Q1, *viewport))
    want = [dict(zip(("startRow", "startCol", "endRow", "endCol"), r)) for r in listed]
    assert sorted(got, key=lambda r: r["startRow"]) == want
    assert book.compute_get_merges_in_viewport_spatial(MISSING, *viewport) == "[]"


@pytest.fixture
def spill():
    e = native.ComputeEngine(json.dumps({"sheets": [{"id": S1, "name": "S", "rows": 20, "cols": 10, "cells": []}]}))
    e.take_lifecycle_result()
    e.compute_set_cell_value_parsed(Q1, 1, 1, "=SEQUENCE(3,2)")  # B2:C4
    return e


@pytest.mark.parametrize("row, col, source, projected, rng, src", [
    (1, 1, True, False, {"startRow": 1, "startCol": 1, "endRow": 3, "endCol": 2}, None),
    (2, 1, False, True, None, {"row": 1, "col": 1}),
    (2, 2, False, True, None, {"row": 1, "col": 1}),
    (3, 1, False, True, None, {"row": 1, "col": 1}),  # B4
    (4, 1, False, False, None, None),                 # B5
    (1, 3, False, False, None, None),
])
def test_spill_at_b2(spill, row, col, source, projected, rng, src):
    assert spill.compute_is_projection_source(Q1, row, col) is source
    assert spill.compute_is_projected_position(Q1, row, col) is projected
    assert json.loads(spill.compute_get_projection_range(Q1, row, col)) == rng
    assert json.loads(spill.compute_get_projection_source(Q1, row, col)) == src


@pytest.mark.parametrize("viewport, listed", [
    ((3, 0, 10, 1), True), ((3, 0, 4294967295, 1), True), ((0, 0, 1, 1), True),
    ((4, 0, 10, 9), False), ((0, 3, 10, 9), False), ((0, 0, 0, 9), False),
])
def test_spills_in_a_viewport(spill, viewport, listed):
    want = [{"originRow": 1, "originCol": 1, "rows": 3, "cols": 2}] if listed else []
    assert json.loads(spill.compute_get_viewport_projection_data(Q1, *viewport)) == want


def test_projection_queries_on_an_unknown_sheet(spill):
    assert spill.compute_is_projection_source(MISSING, 1, 1) is False
    assert spill.compute_is_projected_position(MISSING, 2, 1) is False
    assert spill.compute_get_projection_range(MISSING, 1, 1) == "null"
    assert spill.compute_get_projection_source(MISSING, 2, 1) == "null"
    assert spill.compute_get_viewport_projection_data(MISSING, 0, 0, 9, 9) == "[]"
