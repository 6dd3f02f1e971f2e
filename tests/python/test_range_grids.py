"""Rectangles answered row by row (values, display texts, value types and
number-format categories) and the selection figures of the status bar."""
import json

import pytest

from conftest import S1, cell, native

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")
GRIDS = ("compute_get_range_values_2d", "compute_get_display_text_2d", "compute_get_value_types_2d",
         "compute_get_format_categories_2d")


def engine_of(cells, rows=12, cols=6):
    e = native.ComputeEngine(json.dumps({"sheets": [{"id": S1, "name": "S", "rows": rows, "cols": cols, "cells": cells}]}))
    e.take_lifecycle_result()
    return e


def grids(e, *rect, sheet=SID):
    return [json.loads(getattr(e, m)(sheet, *rect)) for m in GRIDS]


def test_one_cell_blank_cells_and_kinds():
    e = engine_of([cell(1, 0, 0, 2.5), cell(2, 0, 1, "#N/A"), cell(3, 0, 2, ""), cell(4, 0, 3, True),
                   cell(5, 0, 4, formula="=1/0"), cell(6, 0, 5, "t")])
    assert grids(e, 0, 0, 0, 0) == [[[2.5]], [["2.5"]], [["Double"]], [["General"]]]
    values, texts, types, cats = grids(e, 0, 0, 1, 5)
    assert types == [["Double", "Error", "Empty", "Boolean", "Error", "String"], ["Empty"] * 6]
    assert texts == [["2.5", "#N/A", "", "TRUE", "#DIV/0!", "t"], [""] * 6]
    assert values[1] == [None] * 6 and values[0][3] is True and values[0][1] == "#N/A"  # a text, typed as an error
    assert cats == [["General"] * 6] * 2


def test_inverted_rectangles_and_unknown_sheets():
    e = engine_of([cell(1, 0, 0, 1)])
    for got in grids(e, 3, 0, 2, 0) + grids(e, 9, 0, 2, 0):
        assert got == []
    for got in grids(e, 0, 3, 1, 0):
        assert got == [[], []]
    assert grids(e, 0, 0, 0, 1, sheet=UNKNOWN) == [[[None, None]], [["", ""]], [["Empty", "Empty"]],
                                                   [["General", "General"]]]


def test_an_oversized_grid_is_refused():
    e = engine_of([cell(1, 0, 0, 1)])
    for m in GRIDS:
        with pytest.raises(Exception, match="2000000"):
            getattr(e, m)(SID, 0, 0, 1048575, 16383)


def test_a_covered_merge_cell_answers_for_its_origin():
    e = engine_of([cell(1, 0, 0, 4), cell(2, 1, 1, 9)])
    e.compute_merge_range(SID, 0, 0, 1, 1)
    values, texts, types, cats = grids(e, 1, 1, 1, 1)  # the origin lies outside the rectangle
    assert (values, texts, types, cats) == ([[None]], [["4"]], [["Double"]], [["General"]])


def test_blank_cells_under_a_column_format_and_categories(node):
    e = engine_of([cell(1, 0, 0, 0.5)], rows=3, cols=2)
    node.new_doc("g", 51)
    node.apply("g", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="g", roots={"sheets": "map"})).decode())
    col0 = dump["sheets"]["$map"][S1_HEX]["$map"]["colOrder"]["$array"][0]
    e.compute_apply_sync_update(node.edit("g", [
        {"op": "map.set", "path": ["map", "sheets", S1_HEX], "key": "colFormats", "value": {"$map": []}},
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "colFormats"], "key": col0,
         "value": {"$map": [["nf", "0%"]]}},
    ]))
    values, texts, types, cats = grids(e, 0, 0, 1, 1)
    assert values == [[0.5, None], [None, None]]
    assert texts == [["50%", ""], ["", ""]]
    assert types == [["Double", "Empty"], ["Empty", "Empty"]]
    assert cats == [["Percentage", "General"], ["Percentage", "General"]]


def test_selection_aggregates():
    e = engine_of([cell(1, 0, 0, 1), cell(2, 1, 0, 2), cell(3, 2, 0, "x"), cell(4, 3, 0, None),
                   cell(5, 5, 0, True), cell(6, 6, 0, formula="=1/0"), cell(7, 7, 0, ""),
                   cell(8, 9, 0, 10), cell(9, 10, 1, 7)])
    e.compute_merge_range(SID, 9, 0, 10, 1)  # 7 set aside; B11 holds nothing now
    agg = lambda ranges, sheet=SID: json.loads(e.compute_get_selection_aggregates(sheet, json.dumps(ranges)))
    assert e.compute_get_selection_aggregates(SID, "[]") == \
        '{"sum":0.0,"count":0,"numericCount":0,"average":null,"min":null,"max":null}'
    assert agg([[0, 0, 3, 0]]) == {"sum": 3.0, "count": 3, "numericCount": 2, "average": 1.5, "min": 1.0, "max": 2.0}
    assert agg([[0, 0, 0, 0]])["average"] == 1.0
    assert agg([[5, 0, 7, 0]]) == {"sum": 0.0, "count": 2, "numericCount": 0, "average": None, "min": None,
                                   "max": None}
    assert agg([[9, 0, 10, 1]])["count"] == 1 and agg([[9, 0, 10, 1]])["sum"] == 10.0
    assert agg([[0, 0, 3, 0], [0, 0, 3, 0]]) == {"sum": 6.0, "count": 6, "numericCount": 4, "average": 1.5,
                                                 "min": 1.0, "max": 2.0}
    assert agg([[3, 0, 0, 0]])["count"] == 0  # corners are not swapped
    whole = agg([[0, 0, 1048575, 16383]])
    assert (whole["sum"], whole["count"]) == (13.0, 6)
    assert agg([[0, 0, 3, 0]], sheet=UNKNOWN)["count"] == 0


@pytest.mark.parametrize("text", ['[[0,0,1]]', '[[0,0,1,1,1]]', '[[-1,0,1,1]]', '[[0.5,0,1,1]]', '{}', '[[0,0,1,1]] x'])
def test_selection_ranges_are_refused_when_malformed(text):
    e = engine_of([])
    with pytest.raises(ValueError):
        e.compute_get_selection_aggregates(SID, text)


CATEGORIES = [
    ("0%", "Percentage"), ("0.00%", "Percentage"), ("0.00E+00", "Scientific"), ("# ?/?", "Fraction"),
    ("# ??/??", "Fraction"), ("$#,##0_);($#,##0)", "Currency"), ('_("$"* #,##0.00_)', "Accounting"),
    ("#,##0_);[Red](#,##0)", "Number"), ("h:mm AM/PM", "Time"), ("h:mm:ss", "Time"), ("mm:ss", "Time"),
    ("[h]:mm:ss", "Time"), ("m/d/yyyy h:mm", "Date"), ("d-mmm", "Date"), ("mmm-yy", "Date"), ("@", "Text"),
    ("General", "General"), ("[$$-409]0", "Number"), (";;;", "Custom"), ("00000", "Special"),
]


def test_categories_of_the_built_in_codes(node):
    e = engine_of([], rows=2, cols=len(CATEGORIES))
    node.new_doc("c", 52)
    node.apply("c", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="c", roots={"sheets": "map"})).decode())
    cols = dump["sheets"]["$map"][S1_HEX]["$map"]["colOrder"]["$array"]
    path = ["map", "sheets", S1_HEX, "colFormats"]
    e.compute_apply_sync_update(node.edit("c", [
        {"op": "map.set", "path": path[:-1], "key": "colFormats", "value": {"$map": []}},
        *[{"op": "map.set", "path": path, "key": cols[i], "value": {"$map": [["nf", code]]}}
          for i, (code, _) in enumerate(CATEGORIES)],
    ]))
    got = json.loads(e.compute_get_format_categories_2d(SID, 0, 0, 0, len(CATEGORIES) - 1))[0]
    assert list(zip([c for c, _ in CATEGORIES], got)) == CATEGORIES
