import json

import pytest

from conftest import S1, cell, native, rebuilt

SID = json.dumps(S1)
HEX = "{:032x}".format


@pytest.fixture
def book():
    # A1:A2 hold values, B1 sums column A, C1 spills three rows.
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5, "cells": [
        cell(0x10, 0, 0, 1), cell(0x11, 1, 0, 2), cell(0x12, 0, 1, formula="=SUM(A1:A5)"),
        cell(0x13, 0, 2, formula="=SEQUENCE(3)")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def value(e, row, col):
    return json.loads(e.compute_get_cell_value(SID, row, col))


@pytest.mark.parametrize("method", ["compute_clear_range", "compute_clear_range_by_position"])
def test_a_rectangle_clear_recalculates_dependents_and_keeps_ids(book, method):
    out = getattr(book, method)(SID, 0, 0, 1, 0)
    text = out[1] if isinstance(out, tuple) else out
    changed = {(c["row"], c["col"]): c for c in json.loads(text)["recalc"]["changedCells"]}
    assert changed[(0, 1)]["value"] == 0.0
    assert changed[(0, 0)]["oldValue"] == 1.0 and changed[(1, 0)]["oldValue"] == 2.0
    assert value(book, 0, 0) is None and value(book, 0, 1) == 0.0
    # The position keeps its identity.
    _, text = book.compute_set_cell_values_parsed(SID, json.dumps([[0, 0, "5"]]))
    assert HEX(0x10) in {c["cellId"] for c in json.loads(text)["recalc"]["changedCells"]}
    assert value(book, 0, 1) == 5.0


def test_clearing_a_spill_source_through_a_whole_sheet_rectangle(book):
    book.compute_clear_range(SID, 0, 2, 1_048_576, 16_384)
    assert [value(book, r, 2) for r in range(3)] == [None, None, None]
    assert value(book, 0, 0) == 1.0


def test_clear_and_return_ids(book):
    assert json.loads(book.compute_clear_range_and_return_ids(SID, 5, 0, 6, 4)).get("data") == []
    report = json.loads(book.compute_clear_range_and_return_ids(SID, 0, 0, 1, 1))
    assert report["data"] == [HEX(0x10), HEX(0x12), HEX(0x11)]
    assert value(book, 0, 0) is None and value(book, 0, 1) is None


@pytest.mark.parametrize("bounds, message", [
    ((5, 0, 4, 0), "Invalid input: Invalid range: start (5,0) > end (4,0)"),
    ((0, 0, 1_048_577, 0), "Invalid input: Range (0,0)..(1048577,0) exceeds sheet bounds (1048576x16384)"),
])
@pytest.mark.parametrize("method", ["compute_clear_range", "compute_clear_range_by_position",
                                    "compute_clear_range_and_return_ids"])
def test_bad_rectangles_change_nothing(book, method, bounds, message):
    with pytest.raises(RuntimeError) as err:
        getattr(book, method)(SID, *bounds)
    assert str(err.value) == message
    assert value(book, 0, 0) == 1.0


def test_a_format_stays_with_clear_range_and_goes_with_clear_by_position(book, node):
    # A peer makes A1 and A2 bold; each method clears one of them.
    node.new_doc("c", 71)
    node.apply("c", book.compute_sync_full_state())
    props = ["map", "sheets", S1.replace("-", ""), "properties"]
    book.compute_apply_sync_update(node.edit("c", [
        {"op": "map.set", "path": props, "key": HEX(n), "value": {"$map": [["bo", True]]}} for n in (0x10, 0x11)]))
    book.compute_clear_range(SID, 0, 0, 0, 0)
    book.compute_clear_range_by_position(SID, 1, 0, 1, 0)

    def bold(e):
        cells = {(c["row"], c["col"]): c for c in json.loads(e.compute_query_range(SID, 0, 0, 1, 0))["cells"]}
        return [cells.get((r, 0), {}).get("format", {}).get("bold", False) for r in (0, 1)]

    assert [value(book, r, 0) for r in (0, 1)] == [None, None] and bold(book) == [True, False]
    again = rebuilt(book)
    assert [value(again, r, 0) for r in (0, 1)] == [None, None] and bold(again) == [True, False]


@pytest.mark.parametrize("method", ["compute_clear_range", "compute_clear_range_by_position",
                                    "compute_clear_range_and_return_ids"])
def test_a_clear_of_a_missing_sheet_is_refused(book, method):
    with pytest.raises(RuntimeError, match="Sheet not found"):
        getattr(book, method)(json.dumps("00000000-0000-0000-0000-0000000000ff"), 0, 0, 1, 1)
