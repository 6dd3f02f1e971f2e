import json

import pytest

from conftest import S1, cell, native

SID = json.dumps(S1)
HEX = "{:032x}".format


@pytest.fixture
def book():
    # A1 spills three rows; C1 sums the spill; B1 holds a plain value.
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5, "cells": [
        cell(0x10, 0, 0, formula="=SEQUENCE(3)"), cell(0x11, 0, 1, 4), cell(0x12, 0, 2, formula="=SUM(A1:A3)")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def value(e, row, col):
    return json.loads(e.compute_get_cell_value(SID, row, col))


def test_clearing_a_spill_source_empties_its_rectangle(book):
    assert [value(book, r, 0) for r in range(3)] == [1.0, 2.0, 3.0]
    _, text = book.compute_batch_clear_cells(json.dumps([HEX(0x10)]))
    assert [value(book, r, 0) for r in range(3)] == [None, None, None]
    assert value(book, 0, 2) == 0.0
    assert book.compute_get_value_for_editing(SID, 0, 0) == ""
    changed = {(c["row"], c["col"]): c for c in json.loads(text)["recalc"]["changedCells"]}
    assert changed[(0, 2)]["value"] == 0.0


def test_a_cleared_cell_keeps_its_id_and_old_value_is_reported(book):
    _, text = book.compute_batch_clear_cells(json.dumps([HEX(0x11)]))
    old = {c["cellId"]: c.get("oldValue") for c in json.loads(text)["recalc"]["changedCells"]}
    assert old[HEX(0x11)] == 4.0
    assert value(book, 0, 1) is None
    # Writing the position again reuses the identity.
    _, text = book.compute_set_cell_values_parsed(SID, json.dumps([[0, 1, "5"]]))
    ids = {c["cellId"] for c in json.loads(text)["recalc"]["changedCells"]}
    assert HEX(0x11) in ids


def test_clearing_a_formula_stops_it_following_its_precedents(book):
    book.compute_batch_clear_cells(json.dumps([HEX(0x12)]))
    book.compute_set_cell_values_parsed(SID, json.dumps([[0, 0, "7"]]))
    assert value(book, 0, 2) is None


@pytest.mark.parametrize("ids", ["x", "{}", "[1]", '["nope"]'])
def test_bad_ids_are_refused_on_the_calling_thread(book, ids):
    with pytest.raises(ValueError, match="at line 1 column"):
        book.compute_batch_clear_cells(ids)
    assert value(book, 0, 1) == 4.0
