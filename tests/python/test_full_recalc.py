import json

import pytest

from conftest import S1, cell, native

# A1 and B1 read each other: a cycle that only iteration resolves.
CYCLE = {"sheets": [{"id": S1, "name": "S", "rows": 3, "cols": 3, "cells": [
    cell(0x11, 0, 0, formula="=B1+1"), cell(0x12, 0, 1, formula="=A1"), cell(0x13, 1, 0, 2),
    cell(0x14, 1, 1, formula="=A2*10")]}]}


@pytest.fixture
def book():
    e = native.ComputeEngine(json.dumps(CYCLE))
    e.take_lifecycle_result()
    return e


def metrics(text):
    return json.loads(text)["metrics"]


def test_options_hold_for_one_run_only(book):
    m = metrics(book.compute_full_recalc('{"iterative": true, "maxIterations": 5, "maxChange": 0}'))
    assert (m["hasCircularRefs"], m["iterativeIterations"]) == (True, 5)
    # The workbook's own settings (iteration off) are back for the next run.
    m = metrics(book.compute_full_recalc("{}"))
    assert (m["hasCircularRefs"], m["iterativeIterations"]) == (True, 0)
    # The array form, trailing values left off or null; unknown keys skipped.
    assert metrics(book.compute_full_recalc("[true, 3]"))["iterativeIterations"] == 3
    assert metrics(book.compute_full_recalc('[true, 2, null]'))["iterativeIterations"] == 2
    assert metrics(book.compute_full_recalc('{"maxIterations": 4, "other": [1]}'))["iterativeIterations"] == 0
    assert json.loads(book.compute_get_cell_value(json.dumps(S1), 1, 1)) == 20.0


@pytest.mark.parametrize("options, message", [
    ('{"iterative": 1}', "invalid type: integer `1`, expected a boolean"),
    ('{"maxIterations": 2.0}', "expected u32"),
    ('{"maxIterations": -1}', "expected u32"),
    ('{"iterative": true, "iterative": false}', "duplicate field `iterative`"),
    ("[true, 1, 0.5, 4]", "trailing"),
    ("x", "expected value at line 1 column 1"),
])
def test_bad_options_are_value_errors(book, options, message):
    with pytest.raises(ValueError) as info:
        book.compute_full_recalc(options)
    assert message in str(info.value)


def test_options_must_be_a_str(book):
    with pytest.raises(TypeError):
        book.compute_full_recalc(b"{}")
