"""Rows and columns sized to their contents: relations and bounds (pixel
values follow the font data, so none is pinned), one undo step per call,
refusals that write nothing, and the same sizes on a replica and a rebuild."""
import json

import pytest

from conftest import S1, built, cell, rebuilt

SID = json.dumps(S1)
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")


def engine(cells=(), rows=100, cols=10):
    return built({"sheets": [{"id": S1, "name": "Sheet1", "rows": rows, "cols": cols, "cells": list(cells)}]})


def changes(text):
    return json.loads(text)["dimensionChanges"]


def width(e, col):
    return e.compute_get_col_width_from_index(SID, col)


def height(e, row):
    return e.compute_get_row_height_from_index(SID, row)


def sync(a, b):
    b.compute_apply_sync_update(a.compute_encode_diff(b.compute_encode_state_vector()))
    a.compute_apply_sync_update(b.compute_encode_diff(a.compute_encode_state_vector()))


def test_empty_rows_and_columns_take_the_least_sizes():
    e = engine()
    assert [c["size"] for c in changes(e.compute_auto_fit_rows_and_set(SID, "[3]"))] == [16]
    assert [c["size"] for c in changes(e.compute_auto_fit_column_and_set(SID, 2))] == [20]
    assert height(e, 3) == 16 and width(e, 2) == 20


def test_a_column_widens_to_its_longest_text():
    e = engine([cell(1, 0, 0, "short"), cell(2, 1, 0, "a much longer piece of text"), cell(3, 0, 1, "short")])
    e.compute_auto_fit_columns_and_set(SID, "[0, 1]")
    long_width, short_width = width(e, 0), width(e, 1)
    assert 20 < short_width < long_width < 500
    e.compute_set_cell(SID, json.dumps("00000000-0000-0000-0000-000000000009"), 5, 0, "a much longer piece of text, longer still")
    e.compute_auto_fit_column_and_set(SID, 0)
    assert width(e, 0) > long_width


def test_the_bounds():
    e = engine([cell(1, 0, 0, "W" * 400), cell(2, 1, 1, "\n".join("x" * 40))])
    e.compute_auto_fit_column_and_set(SID, 0)
    assert width(e, 0) == 500
    e.compute_auto_fit_rows_and_set(SID, "[1]")
    assert height(e, 1) == 409


def test_a_wrapped_cell_grows_its_row_as_the_column_narrows(node):
    e = engine([cell(1, 0, 0, "alpha beta gamma delta epsilon zeta")])
    node.set_col_format(e, S1, 0, [["wt", True]])
    heights = []
    for px in (600, 150, 60):
        e.compute_set_col_width(SID, 0, px)
        e.compute_auto_fit_rows_and_set(SID, "[0]")
        heights.append(height(e, 0))
    assert heights[0] < heights[1] < heights[2]


def test_a_listed_column_twice_is_set_twice():
    e = engine([cell(1, 0, 0, "text")])
    got = changes(e.compute_auto_fit_columns_and_set(SID, "[0, 0]"))
    assert [(c["axis"], c["index"], c["kind"]) for c in got] == [("col", 0, "Set")] * 2
    assert got[0]["size"] == got[1]["size"]


def test_a_row_beyond_the_sheet_grows_it_and_keeps_its_height():
    e = engine([cell(1, 0, 0, "x")], rows=100)
    assert [c["index"] for c in changes(e.compute_auto_fit_rows_and_set(SID, "[150]"))] == [150]
    assert height(e, 150) == 16
    assert rebuilt(e).compute_get_row_height_from_index(SID, 150) == 16


@pytest.mark.parametrize("call", [
    lambda e: e.compute_auto_fit_rows_and_set(UNKNOWN, "[0]"),
    lambda e: e.compute_auto_fit_column_and_set(UNKNOWN, 0),
    lambda e: e.compute_auto_fit_columns_and_set(UNKNOWN, "[0]"),
])
def test_an_unknown_sheet_is_refused(call):
    e = engine()
    with pytest.raises(RuntimeError, match=f"^Sheet not found: {0xff:032x}$"):
        call(e)
    assert e.compute_can_undo() is False


@pytest.mark.parametrize("call, error", [
    (lambda e: e.compute_auto_fit_rows_and_set(SID, "[0, 1, 1048576]"), RuntimeError),
    (lambda e: e.compute_auto_fit_columns_and_set(SID, "[0, 16384]"), RuntimeError),
    (lambda e: e.compute_auto_fit_column_and_set(SID, 16384), RuntimeError),
    (lambda e: e.compute_auto_fit_rows_and_set(SID, "[1,"), ValueError),
    (lambda e: e.compute_auto_fit_rows_and_set(SID, '["a"]'), ValueError),
    (lambda e: e.compute_auto_fit_columns_and_set(SID, "[-1]"), ValueError),
])
def test_refusals_write_nothing(call, error):
    e = engine([cell(1, 0, 0, "text")])
    before = e.compute_sync_full_state()
    with pytest.raises(error):
        call(e)
    assert e.compute_sync_full_state() == before
    assert e.compute_can_undo() is False


def test_one_undo_reverts_a_five_row_auto_fit_and_replicas_agree():
    e = engine([cell(n, n, 0, "\n".join(["line"] * (n + 2))) for n in range(1, 6)])
    other = rebuilt(e)
    before = [height(e, r) for r in range(1, 6)]
    e.compute_auto_fit_rows_and_set(SID, "[1, 2, 3, 4, 5]")
    after = [height(e, r) for r in range(1, 6)]
    assert after == sorted(after) and after[0] > before[0]
    sync(e, other)
    assert [height(other, r) for r in range(1, 6)] == after == [height(rebuilt(e), r) for r in range(1, 6)]
    assert json.loads(e.compute_get_undo_state())["undoDepth"] == 1
    e.compute_undo()
    assert [height(e, r) for r in range(1, 6)] == before
    sync(e, other)
    assert [height(other, r) for r in range(1, 6)] == before
