import json

import pytest

from conftest import S1, cell, native

SID = json.dumps(S1)


@pytest.fixture
def book():
    # B1 doubles A1.
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5, "cells": [cell(0x20, 0, 1, formula="=A1*2")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def value(e, row, col):
    return json.loads(e.compute_get_cell_value(SID, row, col))


@pytest.mark.parametrize("typed, stored", [
    ("42", 42.0), (" -3.5 ", -3.5), ("50%", 0.5), ("1,000", 1000.0), ("1e3", 1000.0), ("-0", 0.0),
    ("true", True), ("FALSE", False), ("abc", "abc"), ("=1+2", 3.0), ("", None),
])
def test_parsed_values(book, typed, stored):
    book.compute_set_cell_value_parsed(SID, 0, 0, typed)
    assert value(book, 0, 0) == stored
    if typed == "-0":
        assert book.compute_get_cell_value(SID, 0, 0) != "-0.0"


@pytest.mark.parametrize("text", ["42", "=1+2", " x ", "TRUE"])
def test_as_text_keeps_the_text(book, text):
    book.compute_set_cell_value_as_text(SID, 0, 0, text)
    assert value(book, 0, 0) == text
    assert book.compute_get_value_for_editing(SID, 0, 0) == text


def test_a_typed_number_feeds_its_dependents_and_empty_clears(book):
    _, text = book.compute_set_cell_value_parsed(SID, 0, 0, "21")
    changed = {(c["row"], c["col"]): c["value"] for c in json.loads(text)["recalc"]["changedCells"]}
    assert changed[(0, 1)] == 42.0
    book.compute_set_cell_value_parsed(SID, 0, 0, "")
    assert value(book, 0, 0) is None and value(book, 0, 1) == 0.0


def test_positions_beyond_the_sheet_are_refused(book):
    with pytest.raises(RuntimeError):
        book.compute_set_cell_value_parsed(SID, 2_000_000, 0, "1")
