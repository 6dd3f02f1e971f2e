"""Sign check: numbers whose sign disagrees with most of their nearest
numeric neighbours, by positions and by an A1 range text."""
import json

import pytest

from conftest import S1, built, cell

SID = json.dumps(S1)


def book(cells):
    return built({"sheets": [{"id": S1, "name": "Sheet1", "rows": 30, "cols": 10, "cells": cells}]})


def column(values, col=0, start=0, first_id=1):
    return [cell(first_id + i, start + i, col, v) for i, v in enumerate(values) if v is not None]


def row(values, r=0, first_id=1):
    return [cell(first_id + i, r, i, v) for i, v in enumerate(values) if v is not None]


def check(e, options=None, rect=(0, 0, 29, 9)):
    return json.loads(e.compute_sign_check(SID, *rect, json.dumps(options or {})))


def check_a1(e, range_text, options=None):
    return json.loads(e.compute_sign_check_a1(SID, json.dumps(range_text), json.dumps(options or {})))


def summary(result):
    return [(a["cell"], a["disagreement"], [n["cell"] for n in a["neighbors"]]) for a in result["anomalies"]]


@pytest.mark.parametrize("values,bad,neighbours", [
    ([5, 7, -3, 6, 8], "A3", ["A2", "A4", "A1", "A5"]),
    ([100, 120, -110, 130, 90], "A3", ["A2", "A4", "A1", "A5"]),
])
def test_one_wrong_sign_in_a_column(values, bad, neighbours):
    e = book(column(values))
    result = check(e)
    assert result["cellsChecked"] == 5
    assert summary(result) == [(bad, 1.0, neighbours)]
    a = result["anomalies"][0]
    assert list(a) == ["row", "col", "cell", "value", "disagreement", "neighbors"]
    assert (a["row"], a["col"], a["value"]) == (2, 0, values[2])
    assert a["neighbors"][0] == {"cell": "A2", "value": values[1]}
    # The A1 form over the used range answers the same.
    assert check_a1(e, None) == result


def test_pairs_halves_and_skipped_cells():
    # 1 and -1 alone: each disagrees with its only neighbour.
    assert summary(check(book(column([1, -1])))) == [("A1", 1.0, ["A2"]), ("A2", 1.0, ["A1"])]
    # A3 has two of four disagreeing: not enough. A2 (3 of 4) comes before A1 (2 of 3).
    e = book(column([-1, -2, 5, 3, 4]))
    assert [(a["cell"], round(a["disagreement"], 3)) for a in check(e)["anomalies"]] == [("A2", 0.75), ("A1", 0.667)]
    # Zeros, texts, booleans and empties are neither checked nor neighbours.
    e = book(column([4, 0, "x", True, None, -6, 5, 7]))
    result = check(e)
    assert result["cellsChecked"] == 4
    assert summary(result) == [("A6", 1.0, ["A7", "A8", "A1"])]


@pytest.mark.parametrize("options,expected", [
    ({"window": 0}, []),
    ({"window": 1}, [("A3", 1.0, ["A2", "A4"])]),
    ({"axis": "Column"}, []),
    ({"axis": "diagonal"}, []),
    ({"axis": None, "window": None}, [("A3", 1.0, ["A2", "A4", "A1", "A5"])]),
])
def test_options(options, expected):
    result = check(book(column([5, 7, -3, 6, 8])), options)
    assert result["cellsChecked"] == 5
    assert summary(result) == expected


def test_row_and_both_axes():
    e = book(row([5, 7, -3, 6, 8]))
    assert summary(check(e, {"axis": "row", "window": 1})) == [("C1", 1.0, ["B1", "D1"])]
    assert check(e, {"axis": "column"})["anomalies"] == []
    # Both: the column neighbours first, then the row neighbours.
    e = book([cell(1, 0, 1, 4), cell(2, 1, 1, -2), cell(3, 2, 1, 5), cell(4, 1, 0, 6), cell(5, 1, 2, 7)])
    assert summary(check(e, {"axis": "both"}))[0] == ("B2", 1.0, ["B1", "B3", "A2", "C2"])


def test_ties_in_row_major_order_and_higher_disagreement_first():
    # Equal disagreements keep row-major order, not column by column.
    cells = column([3, 4, -5, 6], col=0) + column([-1, 2], col=1, first_id=20) + column([8, 9, -7], col=2, first_id=30)
    result = check(book(cells))
    ordered = [(a["cell"], round(a["disagreement"], 3)) for a in result["anomalies"]]
    assert ordered == [("B1", 1.0), ("B2", 1.0), ("A3", 1.0), ("C3", 1.0)]
    cells = column([-1, 5, 6, 7], col=0) + column([2, -3], col=1, first_id=20)
    ordered = [(a["cell"], round(a["disagreement"], 3)) for a in check(book(cells))["anomalies"]]
    assert ordered == [("A1", 1.0), ("B1", 1.0), ("B2", 1.0)]


def test_a_merge_counts_at_each_position():
    e = book([cell(1, 0, 0, 4), cell(2, 3, 0, -1)])
    e.compute_merge_range(SID, 0, 0, 2, 0)
    result = check(e)
    assert result["cellsChecked"] == 4
    assert summary(result) == [("A4", 1.0, ["A3", "A2", "A1"])]


def test_a1_ranges():
    e = book(column([5, 7, -3, 6, 8]) + column([1, -1], col=3, first_id=20))
    whole = check(e)
    assert check_a1(e, None) == whole
    # A sheet name in the text is ignored: the sheet is always the given one.
    assert summary(check_a1(e, "'Other Sheet'!A1:A5")) == [("A3", 1.0, ["A2", "A4", "A1", "A5"])]
    assert check_a1(e, "Other!D1:D2")["cellsChecked"] == 2
    assert check_a1(e, "A3")["cellsChecked"] == 1
    empty = {"cellsChecked": 0, "anomalies": []}
    for text in ["A1:B2:C3", "", "nonsense", "A0"]:
        assert check_a1(e, text) == empty, text
    # Reversed rectangles check nothing.
    assert check(e, rect=(4, 0, 0, 0)) == empty


def test_unknown_sheets_and_bad_arguments():
    e = book(column([1, -1]))
    other = json.dumps("00000000-0000-0000-0000-0000000000ff")
    assert json.loads(e.compute_sign_check(other, 0, 0, 9, 9, "{}")) == {"cellsChecked": 0, "anomalies": []}
    assert json.loads(e.compute_sign_check_a1(other, "null", "{}")) == {"cellsChecked": 0, "anomalies": []}
    assert json.loads(e.compute_sign_check_a1(SID, "null", '["row", 1]'))["cellsChecked"] == 2
    with pytest.raises(ValueError):
        e.compute_sign_check_a1(SID, "A1:B2", "{}")
    with pytest.raises(ValueError, match="duplicate field"):
        e.compute_sign_check(SID, 0, 0, 9, 9, '{"axis": "row", "axis": "row"}')
    with pytest.raises(ValueError):
        e.compute_sign_check(SID, 0, 0, 9, 9, '{"window": -1}')


def test_formula_results_and_a_rebuilt_engine_answer_the_same():
    e = book(column([5, 7]) + [cell(3, 2, 0, formula="=-A1"), cell(4, 3, 0, 6), cell(5, 4, 0, 8)])
    result = check(e)
    assert summary(result) == [("A3", 1.0, ["A2", "A4", "A1", "A5"])]
    from conftest import rebuilt
    assert check(rebuilt(e)) == result
