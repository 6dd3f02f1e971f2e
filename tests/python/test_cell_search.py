"""Searches: regular expressions over display texts and formulas (one sheet
or every sheet), literal finds in a rectangle, finds by value and by formula
pattern, and hostile patterns that must answer at once."""
import json

import pytest

from conftest import S1, S2, cell, native, rebuilt

SID = json.dumps(S1)
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")


def book(sheets):
    e = native.ComputeEngine(json.dumps({"sheets": sheets}))
    e.take_lifecycle_result()
    return e


def sheet(sid, name, cells, rows=20, cols=10):
    return {"id": sid, "name": name, "rows": rows, "cols": cols, "cells": cells}


def format_row(node, e, row, number_format):
    """Gives a row a number format through the peer."""
    hex_id = S1.replace("-", "")
    node.new_doc("r", 61)
    node.apply("r", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="r", roots={"sheets": "map"})).decode())
    row_id = dump["sheets"]["$map"][hex_id]["$map"]["rowOrder"]["$array"][row]
    e.compute_apply_sync_update(node.edit("r", [
        {"op": "map.set", "path": ["map", "sheets", hex_id], "key": "rowFormats", "value": {"$map": []}},
        {"op": "map.set", "path": ["map", "sheets", hex_id, "rowFormats"], "key": row_id,
         "value": {"$map": [["nf", number_format]]}},
    ]))


def search(e, **options):
    return json.loads(e.compute_regex_search(SID, json.dumps(options)))


def found(result):
    return [(m["address"], m["value"], m["matchedPattern"]) for m in result["matches"]]


@pytest.fixture(scope="module")
def texts():
    return book([sheet(S1, "Data", [cell(1, 0, 0, "ABC"), cell(2, 0, 1, "abc"), cell(3, 1, 0, "a|b"),
                                    cell(4, 1, 1, "b"), cell(5, 2, 0, 2), cell(6, 2, 1, formula="=A3*2"),
                                    cell(7, 3, 0, "Straße")])])


@pytest.mark.parametrize("options,expected", [
    ({"patterns": []}, []),
    ({"patterns": ["abc"]}, [("A1", "ABC", "abc"), ("B1", "abc", "abc")]),  # case-insensitive by default
    ({"patterns": ["abc"], "caseSensitive": False}, [("A1", "ABC", "abc"), ("B1", "abc", "abc")]),
    ({"patterns": ["abc"], "caseSensitive": True}, [("B1", "abc", "abc")]),
    ({"patterns": ["a|b"], "wholeCell": True}, [("B2", "b", "a|b")]),  # ^(?:(?i)a|b)$: no partial hit on "a|b"
    ({"patterns": ["b", "a"]}, [("A1", "ABC", "b"), ("B1", "abc", "b"), ("A2", "a|b", "b"), ("B2", "b", "b"),
                                ("A4", "Straße", "a")]),
    ({"patterns": ["A3"]}, []),
    ({"patterns": ["A3"], "includeFormulas": True}, [("B3", "4", "A3")]),
    ({"patterns": ["^=A3"], "includeFormulas": True}, [("B3", "4", "^=A3")]),
    ({"patterns": ["STRASSE", r"\p{Lu}tra"]}, [("A4", "Straße", r"\p{Lu}tra")]),
    ({"patterns": ["."], "startRow": 2, "endRow": 2, "startCol": 1}, [("B3", "4", ".")]),
    ({"patterns": ["."], "startRow": 30}, []),   # past the used range
    ({"patterns": ["."], "startRow": 3, "endRow": 1}, []),
])
def test_regex_search_table(texts, options, expected):
    got = search(texts, **options)
    assert got["errors"] == [] and found(got) == expected


def test_regex_search_reports_bad_patterns_and_keeps_the_rest(texts):
    got = search(texts, patterns=["[", "abc"], caseSensitive=True)
    assert found(got) == [("B1", "abc", "abc")]
    assert len(got["errors"]) == 1 and got["errors"][0].startswith("Pattern '[': ")
    assert search(texts, patterns=["("])["matches"] == []
    assert json.loads(texts.compute_regex_search(UNKNOWN, '{"patterns": ["a"]}')) == {"matches": [], "errors": []}
    assert json.loads(texts.compute_regex_search(SID, '[["abc"], true]'))["matches"][0]["address"] == "B1"
    with pytest.raises(ValueError, match="patterns"):
        texts.compute_regex_search(SID, '{"caseSensitive": true}')


def test_catastrophic_pattern_answers_with_an_error_entry():
    long_text = "a" * 5000 + "!"
    e = book([sheet(S1, "S", [cell(1 + r, r, 0, long_text) for r in range(50)] + [cell(99, 50, 0, "ok")], rows=60)])
    got = search(e, patterns=["(a+)+$", "ok"])
    assert found(got) == [("A51", "ok", "ok")]
    assert len(got["errors"]) == 1 and got["errors"][0].startswith("Pattern '(a+)+$': ")
    # The formula find counts a match stopped by a limit as no match.
    e.compute_set_cell(SID, json.dumps("00000000-0000-0000-0000-000000000070"), 0, 1, '="' + "a" * 200 + '!"')
    assert e.compute_find_cells_by_formula(SID, "(a+)+$") == "[]"


def test_display_text_merges_and_row_formats(node):
    e = book([sheet(S1, "S", [cell(1, 0, 0, "x"), cell(2, 5, 0, 1.5), cell(3, 4, 4, None), cell(4, 6, 4, "y")])])
    e.compute_merge_range(SID, 0, 0, 1, 1)
    format_row(node, e, 5, "0.00")
    got = search(e, patterns=["x"])
    assert [(m["row"], m["col"], m["value"]) for m in got["matches"]] == [(0, 0, "x"), (0, 1, "x"), (1, 0, "x"),
                                                                         (1, 1, "x")]
    assert found(search(e, patterns=[r"1\.50"])) == [("A6", "1.50", r"1\.50")]
    assert found(search(e, patterns=[r"^1\.5$"])) == []
    # A bound cell holding nothing is searched only under a format.
    assert search(e, patterns=["^$"], startRow=4, endRow=4)["matches"] == []


def test_regex_search_all_sheets():
    e = book([sheet(S2, "Second", [cell(1, 1, 1, "hit")]), sheet(S1, "First", [cell(2, 0, 0, "hit"), cell(3, 0, 2, "hit")])])
    got = json.loads(e.compute_regex_search_all_sheets('{"patterns": ["hit", "("]}'))
    assert [(m["sheetName"], m["address"]) for m in got["matches"]] == [("Second", "B2"), ("First", "A1"), ("First", "C1")]
    assert list(got["matches"][0]) == ["sheetId", "sheetName", "row", "col", "address", "value", "matchedPattern"]
    assert got["matches"][0]["sheetId"] == S2.replace("-", "") and len(got["errors"]) == 1
    single = json.loads(e.compute_regex_search(SID, '{"patterns": ["hit"]}'))["matches"][0]
    assert list(single) == ["row", "col", "address", "sheetName", "value", "matchedPattern"]
    for x in (e, rebuilt(e)):
        assert json.loads(x.compute_regex_search_all_sheets('{"patterns": ["hit"]}'))["matches"] == \
            json.loads(e.compute_regex_search_all_sheets('{"patterns": ["hit"]}'))["matches"]


@pytest.fixture(scope="module")
def finds():
    return book([sheet(S1, "S", [cell(1, 0, 0, "xa.by"), cell(2, 0, 1, "aXb"), cell(3, 1, 0, "1+1"),
                                 cell(4, 1, 1, True), cell(5, 2, 0, 0.1), cell(6, 2, 1, "A.B"),
                                 cell(7, 3, 0, ""), cell(8, 3, 1, formula="=1/0")])])


@pytest.mark.parametrize("rect,options,expected", [
    ((0, 0, 9, 9), {"text": "a.b"}, [(0, 0, "xa.by"), (2, 1, "A.B")]),
    ((0, 0, 9, 9), {"text": "a.b", "wholeCell": True}, [(2, 1, "A.B")]),
    ((0, 0, 9, 9), {"text": "a.b", "caseSensitive": True}, [(0, 0, "xa.by")]),
    ((0, 0, 9, 9), {"text": "1+1"}, [(1, 0, "1+1")]),
    ((0, 0, 9, 9), {"text": "true"}, [(1, 1, "TRUE")]),
    ((0, 0, 9, 9), {"text": "0.1"}, [(2, 0, "0.1")]),
    ((2, 1, 0, 0), {"text": "a"}, [(0, 0, "xa.by"), (0, 1, "aXb"), (2, 1, "A.B")]),  # reversed rows and columns
    ((0, 0, 1048575, 16383), {"text": "b"}, [(0, 0, "xa.by"), (0, 1, "aXb"), (2, 1, "A.B")]),
    ((0, 0, 9, 9), {"text": ""}, []),
])
def test_find_in_range(finds, rect, options, expected):
    allm = json.loads(finds.compute_find_all_in_range(SID, *rect, json.dumps(options)))
    assert [(m["row"], m["col"], m["value"]) for m in allm] == expected
    first = json.loads(finds.compute_find_in_range(SID, *rect, json.dumps(options)))
    assert first == (allm[0] if allm else None)


def test_find_in_range_percent_and_errors(finds, node):
    e = book([sheet(S1, "S", [cell(1, 0, 0, 0.1)])])
    format_row(node, e, 0, "0%")
    assert json.loads(e.compute_find_in_range(SID, 0, 0, 5, 5, '{"text": "10%"}')) is None
    assert json.loads(e.compute_find_in_range(SID, 0, 0, 5, 5, '{"text": "0.1"}')) == \
        {"row": 0, "col": 0, "address": "A1", "value": "0.1"}
    assert finds.compute_find_all_in_range(UNKNOWN, 0, 0, 5, 5, '{"text": "a"}') == "[]"
    with pytest.raises(ValueError, match="text"):
        finds.compute_find_in_range(SID, 0, 0, 5, 5, "{}")


def test_find_cells_by_value(node):
    e = book([sheet(S1, "S", [cell(1, 0, 0, formula="=0.1+0.2"), cell(2, 0, 1, "42"), cell(3, 1, 0, 42),
                              cell(4, 1, 1, True), cell(5, 2, 0, 1000), cell(6, 12, 9, formula='=""'),
                              cell(7, 2, 1, None)])])
    format_row(node, e, 2, "$#,##0.00")

    def by_value(value, *bounds):
        b = [json.dumps(x) for x in (bounds or (None,) * 4)]
        return json.loads(e.compute_find_cells_by_value(SID, value, *b))

    assert by_value("0.3") == [[0, 0]]
    assert by_value("42") == [[0, 1], [1, 0]]
    assert by_value("42.0") == [[0, 1], [1, 0]]
    assert by_value(" 42") == []
    assert by_value("TRUE") == [[1, 1]]
    assert by_value("1000") == [[2, 0]] and by_value("$1,000.00") == []
    assert by_value("") == [[12, 9]]           # a formula with an empty text; the empty bound cell never
    assert by_value("42", 0, 0, 0, 9) == [[0, 1]]
    assert json.loads(e.compute_find_cells_by_value(UNKNOWN, "42", "null", "null", "null", "null")) == []
    for bad in ("-1", "1.5", ""):
        with pytest.raises(ValueError):
            e.compute_find_cells_by_value(SID, "42", bad, "null", "null", "null")


def test_find_cells_by_formula():
    e = book([sheet(S2, "Other Sheet", [cell(20, 0, 0, 5)]),
              sheet(S1, "S", [cell(1, 1, 0, formula="=SUMIF(A3:A5,1)"), cell(2, 0, 1, formula="=SUM(A3:A5)"),
                              cell(3, 3, 3, formula="='Other Sheet'!A1+1"), cell(4, 5, 5, 3)])])
    cases = [("SUM", [[0, 1], [1, 0]]), (r"^=SUM\(", [[0, 1]]), ("sum", []), ("(?i)sum", [[0, 1], [1, 0]]),
             ("Other Sheet", [[3, 3]]), ("(", []), (r"^=A\d$", [])]
    for x in (e, rebuilt(e)):
        for pattern, expected in cases:
            assert json.loads(x.compute_find_cells_by_formula(SID, pattern)) == expected, pattern
    assert e.compute_find_cells_by_formula(UNKNOWN, "SUM") == "[]"
