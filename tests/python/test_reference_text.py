"""A1 reference texts and records, expression evaluation, kept formulas,
date input and value formatting."""
import json

import pytest

from conftest import S1, built, cell

SID = json.dumps(S1)


def ref(row, col, row_abs=False, col_abs=False):
    return {"row": row, "col": col, "rowAbsolute": row_abs, "colAbsolute": col_abs}


@pytest.fixture(scope="module")
def e():
    return built({"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5, "cells": [
        cell(1, 0, 0, 4), cell(2, 0, 1, formula="=A1*2"), cell(3, 1, 0, "x")]}]})


@pytest.mark.parametrize("text,want", [
    ("$B$3", ref(2, 1, True, True)), ("b3", ref(2, 1)), ("B$3", ref(2, 1, True)), ("XFE1", ref(0, 16384)),
    ("A0", None), ("A", None), ("3", None), ("1A", None), ("A-1", None), (" A1", None), ("A1 ", None), ("", None),
])
def test_parse_cell_ref(e, text, want):
    assert json.loads(e.compute_parse_cell_ref(text)) == want


@pytest.mark.parametrize("text,want", [
    ("A1", (ref(0, 0), ref(0, 0), None)),
    ("B2:A1", (ref(1, 1), ref(0, 0), None)),
    ("Sheet1!A1:B2", (ref(0, 0), ref(1, 1), "Sheet1")),
    ("'My Sheet'!A1", (ref(0, 0), ref(0, 0), "My Sheet")),
    ("'Bob''s'!A1", (ref(0, 0), ref(0, 0), "Bob''s")),
    ("!A1", (ref(0, 0), ref(0, 0), "")),
    ("A1:B2:C3", None), ("A1:", None), ("A:A", None), ("'x!A1", None),
])
def test_parse_range_ref(e, text, want):
    got = json.loads(e.compute_parse_range_ref(text))
    assert (got if got is None else (got["start"], got["end"], got["sheetName"])) == want
    if got is not None:
        assert list(got) == ["start", "end", "sheetName"]


def test_stringify_and_round_trip(e):
    assert e.compute_stringify_cell_ref(json.dumps(ref(0, 27, col_abs=True))) == '"$AB1"'
    assert e.compute_stringify_cell_ref("[0, 27, true, true]") == '"$AB$1"'
    a1, a1_abs = ref(0, 0), ref(0, 0, True, True)
    cases = [({"start": a1, "end": a1_abs}, "A1"),
             ({"start": a1, "end": a1, "sheetName": "My Sheet"}, "'My Sheet'!A1"),
             ({"start": a1, "end": ref(1, 1), "sheetName": "Data", "other": 1}, "Data!A1:B2"),
             ({"start": a1, "end": a1, "sheetName": None}, "A1"),
             ({"start": a1, "end": a1, "sheetName": ""}, "!A1")]
    for record, text in cases:
        assert json.loads(e.compute_stringify_range_ref(json.dumps(record))) == text
    assert json.loads(e.compute_stringify_range_ref(json.dumps([a1, ref(2, 2), "Q1"]))) == "Q1!A1:C3"
    # A name with an apostrophe prints quoted and parses back to itself.
    text = json.loads(e.compute_stringify_range_ref(json.dumps({"start": a1, "end": ref(1, 1), "sheetName": "Bob's"})))
    assert text == "'Bob's'!A1:B2"
    assert json.loads(e.compute_parse_range_ref(text))["sheetName"] == "Bob's"


@pytest.mark.parametrize("method,arg,message", [
    ("compute_stringify_range_ref", '{"end": [0, 0, false, false]}', r"missing field `start`.*Provided fields: \[end\]"),
    ("compute_stringify_range_ref", '[[0, 0, false, false], [0, 0, false, false]]',
     "invalid length 2, expected struct A1RangeRef with 3 elements"),
    ("compute_stringify_range_ref", '{"start": [0,0,false,false], "end": [0,0,false,false], "end": [0,0,false,false]}',
     "duplicate field `end`"),
    ("compute_stringify_cell_ref", '{"row": 0, "col": 0, "rowAbsolute": false}', "missing field `colAbsolute`"),
    ("compute_stringify_cell_ref", '[-1, 0, false, false]', "invalid value"),
])
def test_stringify_refuses_malformed_records(e, method, arg, message):
    with pytest.raises(ValueError, match=message):
        getattr(e, method)(arg)
