import json

import pytest

from conftest import S1, cell, native

SID = json.dumps(S1)


@pytest.fixture
def book():
    # B1 sums A1:A3.
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5,
                        "cells": [cell(0x20, 0, 1, formula="=SUM(A1:A3)")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def changed(text):
    return json.loads(text)["recalc"]["changedCells"]


def test_a_batch_recalculates_its_dependents_once(book):
    _, text = book.compute_set_cell_values_parsed(SID, json.dumps([[0, 0, "1"], [1, 0, "2"], [2, 0, "3"]]))
    report = json.loads(text)["recalc"]
    sums = [c for c in report["changedCells"] if (c["row"], c["col"]) == (0, 1)]
    assert len(sums) == 1 and sums[0]["value"] == 6.0
    assert report["metrics"]["cellsEvaluated"] == 1
    # A formula in the batch reads the batch's own values.
    book.compute_set_cell_values_parsed(SID, json.dumps([[2, 0, "=A1+A2"], [0, 0, "4"]]))
    assert json.loads(book.compute_get_cell_value(SID, 0, 1)) == 4 + 2 + 6
    assert book.compute_get_value_for_editing(SID, 2, 0) == "=A1+A2"


def test_typed_values_and_old_values(book):
    book.compute_set_cell_values_parsed(SID, json.dumps([[0, 0, "5"]]))
    _, text = book.compute_set_cell_values_parsed(
        SID, json.dumps([[0, 0, "50%"], [1, 0, "TRUE"], [2, 0, "1,000"], [3, 0, "abc"]]))
    by_pos = {(c["row"], c["col"]): c for c in changed(text)}
    assert by_pos[(0, 0)]["value"] == 0.5 and by_pos[(0, 0)]["oldValue"] == 5.0
    assert json.loads(book.compute_get_cell_value(SID, 1, 0)) is True
    assert json.loads(book.compute_get_cell_value(SID, 2, 0)) == 1000.0
    assert json.loads(book.compute_get_cell_value(SID, 3, 0)) == "abc"


def test_entries_beyond_the_orders_grow_them_and_an_empty_text_clears(book):
    book.compute_set_cell_values_parsed(SID, json.dumps([[40, 7, "9"], [0, 0, "3"]]))
    assert json.loads(book.compute_get_cell_value(SID, 40, 7)) == 9.0
    assert book.compute_get_value_for_editing(SID, 40, 7) == "9"
    book.compute_set_cell_values_parsed(SID, json.dumps([[0, 0, ""]]))
    assert book.compute_get_cell_value(SID, 0, 0) == "null"
    assert json.loads(book.compute_get_cell_value(SID, 0, 1)) == 0.0


@pytest.mark.parametrize("updates, message", [
    ("{}", "invalid type: map, expected a sequence at line 1 column 1"),
    ("[[0,0]]", "invalid length 2, expected a tuple of size 3 at line 1 column 6"),
    ('[[0,0,"1",3]]', "at line 1 column"),
    ("[[0,0,1]]", "invalid type: integer `1`, expected a string at line 1 column 7"),
    ('[[-1,0,"1"]]', "expected u32 at line 1 column 4"),
    ('[[4294967296,0,"1"]]', "expected u32 at line 1 column 12"),
    ('[[0.5,0,"1"]]', "expected u32 at line 1 column 5"),
    ('[[0,0,"1"]] x', "trailing characters at line 1 column 13"),
    ("[", "at line 1 column 1"),
])
def test_bad_updates_are_refused_on_the_calling_thread(book, updates, message):
    with pytest.raises(ValueError) as err:
        book.compute_set_cell_values_parsed(SID, updates)
    assert message in str(err.value)
    assert json.loads(book.compute_get_cell_value(SID, 0, 1)) == 0.0


def test_a_position_beyond_the_sheet_fails_the_whole_batch(book):
    with pytest.raises(Exception):
        book.compute_set_cell_values_parsed(SID, json.dumps([[0, 0, "7"], [2_000_000, 0, "1"]]))
    assert book.compute_get_cell_value(SID, 0, 0) == "null"


def test_an_empty_batch(book):
    patches, text = book.compute_set_cell_values_parsed(SID, "[]")
    assert patches == b"\x00\x00" and changed(text) == []


def test_imported_values_and_formulas_recalculate_once(book):
    _, text = book.compute_import_values(SID, json.dumps([[0, 0, 1, None], [1, 0, "x", None], [2, 0, 0, "A1*5"]]))
    report = json.loads(text)["recalc"]
    assert json.loads(book.compute_get_cell_value(SID, 2, 0)) == 5.0
    assert json.loads(book.compute_get_cell_value(SID, 1, 0)) == "x"
    assert json.loads(book.compute_get_cell_value(SID, 0, 1)) == 6.0
    assert len([c for c in report["changedCells"] if (c["row"], c["col"]) == (0, 1)]) == 1
    for bad in ([[0, 0, 1, 2]], [[0, 0, 1]], [[0, 0, {"type": "error"}, None, 1]]):
        with pytest.raises(ValueError, match="at line 1 column"):
            book.compute_import_values(SID, json.dumps(bad))
    # Nesting is bounded while reading, before the worker sees anything.
    with pytest.raises(ValueError, match="recursion limit exceeded"):
        book.compute_import_values(SID, "[[0,0," + "[" * 200 + "]" * 200 + ",null]]")


def test_a_cell_named_twice_keeps_the_later_value_and_the_old_value_from_before(book):
    book.compute_set_cell_values_parsed(SID, json.dumps([[0, 0, "1"]]))
    _, text = book.compute_set_cell_values_parsed(SID, json.dumps([[0, 0, "2"], [0, 0, "3"]]))
    a1 = [c for c in changed(text) if (c["row"], c["col"]) == (0, 0)]
    assert a1[0]["oldValue"] == 1.0
    assert json.loads(book.compute_get_cell_value(SID, 0, 0)) == 3.0


def test_empty_texts_touch_only_existing_cells(book):
    # Nothing stands at A5: no cell is made and nothing is reported.
    _, text = book.compute_set_cell_values_parsed(SID, json.dumps([[4, 0, ""]]))
    assert changed(text) == []
    patches, text = book.compute_set_cell_value_as_text(SID, 4, 0, "")
    assert patches == b"\x00\x00" and changed(text) == []
    # Kept as text whatever it looks like.
    book.compute_set_cell_value_as_text(SID, 0, 0, "=1+1")
    assert json.loads(book.compute_get_cell_value(SID, 0, 0)) == "=1+1"
