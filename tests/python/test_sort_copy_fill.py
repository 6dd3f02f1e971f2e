"""Sorting, copying and filling ranges, and the merge check, through the host methods."""
import json

import pytest

from conftest import S1, cell, native, rebuilt, replicas_agree

SID = json.dumps(S1)
S2 = "00000000-0000-0000-0000-000000000002"
SID2 = json.dumps(S2)


def crit(column, direction="asc", case=False):
    return {"column": column, "direction": direction, "sortBy": "value", "caseSensitive": case}


@pytest.fixture
def book():
    # A1:B5: a header row, then (2,"b") (1,"z") (2,"a") (1,"y"); D1 = A2*10.
    rows = [("n", "t"), (2, "b"), (1, "z"), (2, "a"), (1, "y")]
    cells = [cell(0x100 + 2 * r + c, r, c, v) for r, pair in enumerate(rows) for c, v in enumerate(pair)]
    cells.append(cell(0x200, 0, 3, formula="=A2*10"))
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 40, "cols": 10, "cells": cells},
                       {"id": S2, "name": "T", "rows": 10, "cols": 10, "cells": [cell(0x300, 0, 0, "keep")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def column(e, col, rows, sheet=SID):
    return [json.loads(e.compute_get_cell_value(sheet, r, col)) for r in rows]


def test_a_multi_key_sort_moves_rows_with_their_cells(book):
    options = {"criteria": [crit(0), crit(1, "desc")], "hasHeaders": True, "extra": {"ignored": [1]}}
    peer = rebuilt(book)
    vector = peer.compute_encode_state_vector()
    patches, text = book.compute_sort_range(SID, 0, 0, 4, 1, json.dumps(options))
    assert patches == b"\x00\x00"
    report = json.loads(text)
    assert [(c["startRow"], c["endRow"], c["endCol"]) for c in report["sortingChanges"]] == [(0, 4, 1)]
    assert column(book, 0, range(5)) == ["n", 1.0, 1.0, 2.0, 2.0]
    assert column(book, 1, range(5)) == ["t", "z", "y", "b", "a"]
    # The formula keeps reading the cell it read, which moved to row 4.
    assert book.compute_get_value_for_editing(SID, 0, 3) == "=A4*10"
    peer.compute_apply_sync_update(book.compute_encode_diff(vector))
    for again in (rebuilt(book), peer):
        assert column(again, 1, range(5)) == ["t", "z", "y", "b", "a"] and column(again, 3, [0]) == [20.0]
    # The array form, and one undo step back.
    book.compute_sort_range(SID, 1, 0, 4, 1, json.dumps([[crit(1)], False]))
    assert column(book, 1, range(5)) == ["t", "a", "b", "y", "z"]
    book.compute_undo()
    assert column(book, 1, range(5)) == ["t", "z", "y", "b", "a"]


@pytest.mark.parametrize("options, error, text", [
    ("{}", ValueError, "missing field `criteria` at line 1 column 2. No fields were provided"),
    ('{"criteria":[]}', ValueError, "missing field `hasHeaders` at line 1 column 15. Provided fields: [criteria]"),
    ('{"criteria":[],"criteria":[]}', ValueError, "duplicate field `criteria` at line 1 column 25"),
    ("[[]]", ValueError, "invalid length 1, expected struct BridgeSortOptions with 2 elements at line 1 column 4"),
    ("[[],true,1]", ValueError, "trailing characters at line 1 column 10"),
    ('"x"', ValueError, 'invalid type: string "x", expected struct BridgeSortOptions at line 1 column 3'),
    ('{"criteria":[{"column":0,"direction":"up","sortBy":"value","caseSensitive":false}],"hasHeaders":true}',
     ValueError, None),
    ('{"criteria":[],"hasHeaders":false}', RuntimeError,
     "Invalid input: sortRange requires at least one sort criterion"),
])
def test_sort_options_errors(book, options, error, text):
    with pytest.raises(error) as err:
        book.compute_sort_range(SID, 0, 0, 4, 1, options)
    if text:
        assert str(err.value) == text
    assert column(book, 1, range(5)) == ["t", "b", "z", "a", "y"]


def test_sort_range_errors_of_the_engine(book):
    with pytest.raises(RuntimeError, match=r"^Invalid input: Invalid range: start \(4,0\) > end \(1,1\)$"):
        book.compute_sort_range(SID, 4, 0, 1, 1, json.dumps({"criteria": [crit(0)], "hasHeaders": False}))
    with pytest.raises(OverflowError):
        book.compute_sort_range(SID, -1, 0, 1, 1, "{}")


@pytest.mark.parametrize("copy_type, values, editing", [
    ('"all"', [2.0, 20.0], "=B7*10"), ('"formulas"', [2.0, 20.0], "=B7*10"), ('"values"', [2.0, 20.0], "20"),
    ('{"formats":null}', [None, None], ""),
])
def test_copy_types(book, copy_type, values, editing):
    # A2 copied to B7, and D1 (=A2*10) to E6, where it reads B7.
    book.compute_copy_range(SID, 1, 0, 1, 0, SID, 6, 1, copy_type, False, False)
    book.compute_copy_range(SID, 0, 3, 0, 3, SID, 5, 4, copy_type, False, False)
    assert [column(book, 1, [6])[0], column(book, 4, [5])[0]] == values
    assert book.compute_get_value_for_editing(SID, 5, 4) == editing


def test_a_transposed_copy_to_another_sheet_and_skip_blanks(book):
    # A1:B3 (3 rows, 2 columns) lands as 2 rows by 3 columns on the other sheet.
    patches, _ = book.compute_copy_range(SID, 0, 0, 2, 1, SID2, 2, 0, '"all"', False, True)
    assert patches == b"\x00\x00"
    assert [column(book, c, [2, 3], SID2) for c in range(3)] == [["n", "t"], [2.0, "b"], [1.0, "z"]]
    # A blank source cell leaves the target alone with skip blanks, and clears it without.
    book.compute_copy_range(SID, 5, 0, 5, 0, SID2, 0, 0, '"all"', True, False)
    assert column(book, 0, [0], SID2) == ["keep"]
    book.compute_copy_range(SID, 5, 0, 5, 0, SID2, 0, 0, '"all"', False, False)
    assert column(book, 0, [0], SID2) == [None]
    again = rebuilt(book)
    assert [column(again, c, [2, 3], SID2) for c in range(3)] == [["n", "t"], [2.0, "b"], [1.0, "z"]]


@pytest.mark.parametrize("args, error, text", [
    ((SID, 0, 0, 2, 1, SID, 1_048_575, 0, '"all"', False, False), RuntimeError,
     "Invalid input: Range (1048575,0)..(1048577,1) exceeds sheet bounds (1048576x16384)"),
    ((SID, 0, 0, 2, 1, SID, 0, 16_383, '"all"', False, True), RuntimeError,
     "Invalid input: Range (0,16383)..(1,16385) exceeds sheet bounds (1048576x16384)"),
    ((SID, 0, 0, 2, 1, SID, 0, 0, "values", False, False), ValueError, "expected value at line 1 column 1"),
    ((SID, 0, 0, 2, 1, SID, 0, 0, '"Values"', False, False), ValueError,
     "unknown variant `Values`, expected one of `all`, `formulas`, `values`, `formats` at line 1 column 8"),
    ((SID, 0, 0, 2, 1, SID, 0, 0, '"all" x', False, False), ValueError, "trailing characters at line 1 column 7"),
])
def test_copy_errors(book, args, error, text):
    with pytest.raises(error) as err:
        book.compute_copy_range(*args)
    assert str(err.value) == text


def fill(e, source, target, direction="down", mode="auto", **more):
    keys = ("startRow", "startCol", "endRow", "endCol")
    request = {"sourceRange": dict(zip(keys, source)), "targetRange": dict(zip(keys, target)),
               "direction": direction, "mode": mode, "includeFormulas": True, "includeValues": True,
               "includeFormats": True, **more}
    patches, text = e.compute_auto_fill(SID, json.dumps(request))
    assert patches == b"\x00\x00"
    return json.loads(text)["data"]


@pytest.fixture
def sheet():
    # F10:F11 = 1, 3; G10 = "Mon"; H10 = 45292 (a date); I10:I11 = 2, 4; E10 = "Item 1".
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 40, "cols": 12, "cells": [
        cell(1, 9, 5, 1), cell(2, 10, 5, 3), cell(3, 9, 6, "Mon"), cell(4, 9, 7, 45292), cell(5, 9, 8, 2),
        cell(6, 10, 8, 4), cell(7, 9, 4, "Item 1")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def row(e, r, cols):
    return [json.loads(e.compute_get_cell_value(SID, r, c)) for c in cols]


def test_fill_patterns_and_modes(sheet):
    data = fill(sheet, (9, 5, 10, 5), (11, 5, 13, 5), "DOWN", "series")
    assert data["filledCellCount"] == 3 and data["warnings"] == []
    assert column(sheet, 5, range(11, 14)) == [5.0, 7.0, 9.0]
    assert fill(sheet, (9, 6, 9, 6), (10, 6, 11, 6))["patternType"] == "weekdayShort"
    assert column(sheet, 6, [10, 11]) == ["Tue", "Wed"]
    fill(sheet, (9, 7, 9, 7), (10, 7, 11, 7), "down", "days")
    assert column(sheet, 7, [10, 11]) == [45293.0, 45294.0]
    assert fill(sheet, (9, 8, 10, 8), (11, 8, 12, 8), "down", "growthTrend")["patternType"] == "growth"
    assert fill(sheet, (9, 4, 9, 4), (10, 4, 10, 4), "sideways", "copy")["patternType"] == "copy"
    assert column(sheet, 4, [10]) == ["Item 1"]
    # Up, right and left.
    fill(sheet, (9, 5, 10, 5), (7, 5, 8, 5), "up", "series")
    assert column(sheet, 5, [7, 8]) == [-3.0, -1.0]
    fill(sheet, (9, 6, 9, 6), (9, 9, 9, 10), "Right")
    assert row(sheet, 9, [9, 10]) == ["Tue", "Wed"]
    fill(sheet, (9, 5, 9, 5), (9, 2, 9, 3), "left", "copy")
    assert row(sheet, 9, [2, 3]) == [1.0, 1.0]


def test_an_oversized_fill_is_refused_before_it_runs(sheet):
    with pytest.raises(RuntimeError, match="more than the cap of 2000000"):
        fill(sheet, (9, 5, 9, 5), (0, 0, 1_048_575, 16_383))
    assert column(sheet, 5, [9, 10, 11]) == [1.0, 3.0, None]


def test_fill_request_errors(sheet):
    with pytest.raises(ValueError, match=r"missing field `sourceRange` .*No fields were provided"):
        sheet.compute_auto_fill(SID, "{}")
    with pytest.raises(ValueError, match="invalid type: null"):
        fill(sheet, (9, 5, 9, 5), (10, 5, 10, 5), stepValue=None)
    with pytest.raises(ValueError):
        fill(sheet, (9, 5, 9, 5), (10, 5, 10, -1))


def test_merge_check(book):
    book.compute_merge_range(SID, 6, 2, 8, 3)
    want = {"hasMerges": True, "message": "This operation requires the merged cells to be identically sized. "
            "To sort or filter a range with merged cells, you must unmerge them first."}
    assert json.loads(book.compute_check_sort_range_merges(SID, 10, 0, 2, 5)) == want
    # A one-cell touch: the merge's last row is the range's first.
    assert json.loads(book.compute_check_sort_range_merges(SID, 8, 3, 12, 6)) == want
    none = '{"hasMerges":false,"message":null}'
    assert book.compute_check_sort_range_merges(SID, 9, 0, 12, 6) == none
    assert book.compute_check_sort_range_merges(json.dumps("00000000-0000-0000-0000-0000000000ff"), 0, 0, 9, 9) == none


@pytest.mark.parametrize("change", [
    lambda e: e.compute_copy_range(SID, 0, 0, 2, 1, SID2, 2, 0, '"all"', False, True),
    lambda e: e.compute_copy_range(SID, 1, 0, 4, 1, SID, 6, 4, '"values"', False, False),
    lambda e: fill(e, (1, 0, 2, 0), (5, 0, 7, 0), "down", "series"),
])
def test_every_replica_reads_a_copy_or_fill(book, node, change):
    read = lambda e: ([column(e, c, range(10)) for c in range(6)],  # noqa: E731
                      [column(e, c, range(5), SID2) for c in range(3)])
    replicas_agree(book, change, read, node)

