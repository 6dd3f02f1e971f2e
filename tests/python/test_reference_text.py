"""A1 reference texts and records, expression evaluation, kept formulas,
date input and value formatting."""
import datetime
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


@pytest.mark.parametrize("expression,want", [
    ("1+2", 3), ("=1+2", 3), ("  =1+2", 3), ("B5", 0), ("A1+B1", 12), ("{5,2;3,4}", 5), ("SEQUENCE(3)+1", 2),
    ("1/0", {"type": "error", "value": "Div0"}), ('"a"&A1', "a4"),
])
def test_evaluate_expression(e, expression, want):
    assert json.loads(e.compute_evaluate_expression(SID, expression)) == want


def test_evaluate_expression_failures(e):
    for text in ("=1+", ""):
        with pytest.raises(RuntimeError, match=r"^Evaluation error: Failed to parse expression: Parse error at position"):
            e.compute_evaluate_expression(SID, text)
    # An unknown sheet is no failure: its references find no cells.
    other = json.dumps("00000000-0000-0000-0000-0000000000ff")
    assert "type" in json.loads(e.compute_evaluate_expression(other, "A1+1"))
    assert json.loads(e.compute_evaluate_expression(other, "2*3")) == 6


def test_get_formula(e):
    assert json.loads(e.compute_get_formula(json.dumps("00000000-0000-0000-0000-000000000002"))) == "=A1*2"
    for unknown in ("00000000-0000-0000-0000-000000000001", "00000000-0000-0000-0000-0000000000ff"):
        assert e.compute_get_formula(json.dumps(unknown)) == "null"


def serial(y, m, d):
    return (datetime.date(y, m, d) - datetime.date(1899, 12, 30)).days


THIS_YEAR = datetime.date.today().year


@pytest.mark.parametrize("culture,text,want", [
    ("en-US", "2024-01-15", (serial(2024, 1, 15), "yyyy-mm-dd")),
    ("en-US", "  2024-01-15 ", (serial(2024, 1, 15), "yyyy-mm-dd")),
    ("en-US", "1899-12-31", None),
    ("en-US", "2/30/2024", None),
    ("en-US", "1/15", (serial(THIS_YEAR, 1, 15), "M/d/yyyy")),
    ("en-US", "1/2/abc", (serial(THIS_YEAR, 1, 2), "M/d/yyyy")),
    ("en-US", "15/1/24", None),
    ("en-GB", "15/1/24", (serial(2024, 1, 15), "M/d/yyyy")),
    ("en-US", "1/15/29", (serial(2029, 1, 15), "M/d/yyyy")),
    ("en-US", "1/15/30", (serial(1930, 1, 15), "M/d/yyyy")),
    ("en-US", "1/15/100", None),
    ("en-US", "15-Jan-2024", (serial(2024, 1, 15), "d-mmm-yyyy")),
    ("en-US", "January 15, 2024", (serial(2024, 1, 15), "d-mmm-yyyy")),
    ("en-US", "Jan 15 2024", (serial(2024, 1, 15), "d-mmm-yyyy")),
    ("en-US", "15 January 2024", (serial(2024, 1, 15), "d-mmm-yyyy")),
    ("en-US", "January 15", (serial(THIS_YEAR, 1, 15), "d-mmm-yyyy")),
    ("en-US", "January 15 x", None),
    ("en-US", "", None), ("en-US", "   ", None), ("en-US", "hello", None),
])
def test_parse_date_input(culture, text, want):
    e = built({"sheets": []})
    e.compute_set_culture(culture)
    got = json.loads(e.compute_parse_date_input(text))
    assert (got if got is None else (got["serial"], got["suggestedFormat"])) == want


def test_format_values(e):
    entries = [{"value": 0.5, "format_code": "0%"}, {"value": 45306, "format_code": "yyyy-mm-dd", "other": 1},
               {"value": "abc", "format_code": "@"}, {"value": {"type": "error", "value": "Div0"}, "format_code": "0"}]
    assert json.loads(e.compute_format_values(json.dumps(entries))) == ["50%", "2024-01-15", "abc", "#DIV/0!"]
    assert e.compute_format_values("[]") == "[]"
    with pytest.raises(ValueError, match="missing field `format_code`"):
        e.compute_format_values('[{"value": 0.5}]')
    with pytest.raises(ValueError, match="duplicate field `value`"):
        e.compute_format_values('[{"value": 1, "format_code": "0", "value": 2}]')
