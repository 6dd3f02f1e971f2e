import json

import pytest

from conftest import S1, S2, cell, native

SID = json.dumps(S1)


def cid(n):
    return json.dumps(f"00000000-0000-0000-0000-{n:012x}")


@pytest.fixture
def book():
    snap = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 10, "cols": 5, "cells": [cell(0x11, 5, 0, 7)]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def test_formula_follows_its_precedent(book):
    patches, text = book.compute_set_cell(SID, cid(0x101), 0, 0, "2")
    assert patches == b"\x00\x00"
    assert isinstance(json.loads(text)["recalc"], dict)
    _, text = book.compute_set_cell(SID, cid(0x102), 0, 1, "=A1*3")
    changed = {(c["row"], c["col"]): c["value"] for c in json.loads(text)["recalc"]["changedCells"]}
    assert changed[(0, 1)] == 6.0
    assert json.loads(book.compute_get_cell_value(SID, 0, 1)) == 6.0
    assert book.compute_get_value_for_editing(SID, 0, 1) == "=A1*3"
    # The precedent changes: the formula follows.
    book.compute_set_cell(SID, cid(0x101), 0, 0, "5")
    assert json.loads(book.compute_get_cell_value(SID, 0, 1)) == 15.0
    # Clearing the formula cell leaves it empty everywhere.
    book.compute_set_cell(SID, cid(0x102), 0, 1, "   ")
    assert book.compute_get_cell_value(SID, 0, 1) == "null"
    assert book.compute_get_value_for_editing(SID, 0, 1) == ""


def test_a_value_turned_into_a_formula_reports_the_value_before(book):
    book.compute_set_cell(SID, cid(0x101), 0, 0, "4")
    _, text = book.compute_set_cell(SID, cid(0x101), 0, 0, "=2*3")
    [a1] = [c for c in json.loads(text)["recalc"]["changedCells"] if (c["row"], c["col"]) == (0, 0)]
    assert (a1["value"], a1["oldValue"]) == (6.0, 4.0)


def test_an_edit_keeps_the_identity_formulas_read():
    # B1 reads the empty A1 through a placeholder identity; a new id from the
    # host for A1 must not cut B1 off.
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 5, "cols": 5, "cells": [cell(0x20, 0, 1, formula="=A1*3")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    _, text = e.compute_set_cell(SID, cid(0x99), 0, 0, "2")
    assert json.loads(e.compute_get_cell_value(SID, 0, 1)) == 6.0
    ids = {(c["row"], c["col"]): c["cellId"] for c in json.loads(text)["recalc"]["changedCells"]}
    assert ids[(0, 1)] == "00000000000000000000000000000020"
    # Typing over an existing cell with another id edits that cell.
    e.compute_set_cell(SID, cid(0x98), 0, 1, "=A1*4")
    assert json.loads(e.compute_get_cell_value(SID, 0, 1)) == 8.0
    assert e.compute_get_value_for_editing(SID, 0, 1) == "=A1*4"


@pytest.mark.parametrize(
    "typed, value, editing",
    [
        ("50%", 0.5, "0.5"),
        ("1,000", 1000.0, "1000"),
        (" 42 ", 42.0, "42"),
        ("+5", 5.0, "5"),
        ("-0", 0.0, "0"),
        ("2024-01-15", 45306.0, "45306"),
        ("1/15/2024", 45306.0, "45306"),
        ("true", True, "TRUE"),
        ("1,00", "1,00", "1,00"),
        ("hello", "hello", "hello"),
        ("1e999", {"type": "error", "value": "Num"}, "#NUM!"),
        ("\x00rest", "", ""),
    ],
)
def test_typed_input_reads_back_alike(book, typed, value, editing):
    book.compute_set_cell(SID, cid(0x201), 2, 2, typed)
    assert json.loads(book.compute_get_cell_value(SID, 2, 2)) == value
    assert book.compute_get_value_for_editing(SID, 2, 2) == editing


def test_growing_beyond_the_sheet_and_reading_snapshot_cells(book):
    book.compute_set_cell(SID, cid(0x301), 500, 40, "=A6+1")
    assert json.loads(book.compute_get_cell_value(SID, 500, 40)) == 8.0
    assert book.compute_get_value_for_editing(SID, 5, 0) == "7"
    assert book.compute_get_value_for_editing(SID, 9, 4) == ""


@pytest.mark.parametrize(
    "args, fragment",
    [
        ((SID, cid(0x401), 1_048_576, 0, "1"), "Invalid input"),
        ((SID, cid(0x401), 0, 16_384, "1"), "Invalid input"),
        ((json.dumps(S2), cid(0x401), 0, 0, "1"), "Sheet not found"),
        ((SID, cid(0x11), 0, 0, "1"), "Invalid input"),  # the id already names A6
    ],
)
def test_set_cell_refusals_change_nothing(book, args, fragment):
    with pytest.raises(RuntimeError, match=fragment):
        book.compute_set_cell(*args)
    assert book.compute_get_cell_value(SID, 0, 0) == "null"
    assert json.loads(book.compute_get_cell_value(SID, 5, 0)) == 7.0


@pytest.mark.parametrize("method", ["compute_get_cell_value", "compute_get_value_for_editing"])
@pytest.mark.parametrize(
    "args, fragment",
    [((SID, 1_048_576, 0), "Invalid input"), ((SID, 0, 16_384), "Invalid input"), ((json.dumps(S2), 0, 0), "Sheet not found")],
)
def test_read_refusals(book, method, args, fragment):
    with pytest.raises(RuntimeError, match=fragment):
        getattr(book, method)(*args)
