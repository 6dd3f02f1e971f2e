"""Creating and removing subtotals through the host methods."""
import json

import pytest

from conftest import S1, cell, native, rebuilt

SID = json.dumps(S1)


@pytest.fixture
def book():
    rows = [("Region", "Amt"), ("East", 1), ("East", 2), ("West", 3), ("West", 4)]
    cells = [cell(0x100 + 2 * r + c, r, c, v) for r, pair in enumerate(rows) for c, v in enumerate(pair)]
    e = native.ComputeEngine(json.dumps({"sheets": [{"id": S1, "name": "S", "rows": 20, "cols": 5, "cells": cells}]}))
    e.take_lifecycle_result()
    return e


def sheet_rows(e, count=8):
    return [(e.compute_get_value_for_editing(SID, r, 0), e.compute_get_value_for_editing(SID, r, 1))
            for r in range(count)]


def spans(e):
    return sorted((g["start"], g["end"]) for g in json.loads(e.compute_get_groups(SID, "rows")))


ORIGINAL = [("Region", "Amt"), ("East", "1"), ("East", "2"), ("West", "3"), ("West", "4"), ("", ""), ("", ""),
            ("", "")]


@pytest.mark.parametrize("function, number, totals", [
    ("sum", 109, [3.0, 7.0]), ("count", 102, [2.0, 2.0]), ("countNums", 103, [2.0, 2.0]),
    ("average", 101, [1.5, 3.5]), ("max", 104, [2.0, 4.0]), ("varP", 111, [0.25, 0.25]),
])
def test_subtotal_rows_follow_each_run_and_are_grouped(book, function, number, totals):
    options = {"groupByColumn": 0, "subtotalColumns": [1], "function": function}
    json.loads(book.compute_create_subtotals(SID, 0, 0, 4, 1, json.dumps(options)))
    assert sheet_rows(book, 7) == [
        ("Region", "Amt"), ("East", "1"), ("East", "2"), ("East Total", f"=SUBTOTAL({number},B2:B3)"),
        ("West", "3"), ("West", "4"), ("West Total", f"=SUBTOTAL({number},B5:B6)")]
    assert [json.loads(book.compute_get_cell_value(SID, r, 1)) for r in (3, 6)] == totals
    assert spans(book) == [(1, 3), (4, 6)]
    assert book.compute_get_subtotal_config(SID) == book.compute_get_sheet_grouping_config(SID)


def test_summary_above_and_replacing_existing_rows(book):
    book.compute_create_subtotals(SID, 0, 0, 4, 1, '{"groupByColumn":0,"subtotalColumns":[1],"function":"sum"}')
    # A second run over the grown range replaces the first run's rows.
    book.compute_create_subtotals(SID, 0, 0, 6, 1, json.dumps(
        {"groupByColumn": 0, "subtotalColumns": [1], "function": "max", "summaryBelowData": False}))
    assert sheet_rows(book, 7) == [
        ("Region", "Amt"), ("East Total", "=SUBTOTAL(104,B3:B4)"), ("East", "1"), ("East", "2"),
        ("West Total", "=SUBTOTAL(104,B6:B7)"), ("West", "3"), ("West", "4")]


def test_creation_is_one_undo_step_and_reaches_replicas(book):
    peer = rebuilt(book)
    vector = peer.compute_encode_state_vector()
    book.compute_create_subtotals(SID, 0, 0, 4, 1, '{"groupByColumn":0,"subtotalColumns":[1],"function":"sum"}')
    made = sheet_rows(book)
    peer.compute_apply_sync_update(book.compute_encode_diff(vector))
    for other in (peer, rebuilt(book)):
        assert sheet_rows(other) == made and spans(other) == [(1, 3), (4, 6)]
    assert json.loads(book.compute_get_undo_state())["undoDepth"] == 1
    book.compute_undo()
    assert sheet_rows(book) == ORIGINAL and spans(book) == []


def test_removal_restores_the_rows_over_an_upside_down_range(book):
    book.compute_create_subtotals(SID, 0, 0, 4, 1, '{"groupByColumn":0,"subtotalColumns":[1],"function":"sum"}')
    reply = json.loads(book.compute_remove_subtotals(SID, 8, 1, 0, 0))
    assert reply["recalc"]["changedCells"] == []
    assert sheet_rows(book) == ORIGINAL and spans(book) == []
    assert sheet_rows(rebuilt(book)) == ORIGINAL
    book.compute_undo()
    assert sheet_rows(book)[3] == ("East Total", "=SUBTOTAL(109,B2:B3)")


def test_removal_finds_a_formula_typed_in_lower_case(book):
    book.compute_set_cell_values_parsed(SID, json.dumps([[5, 1, "=subtotal(9,B2:B5)"]]))
    book.compute_remove_subtotals(SID, 0, 0, 6, 1)
    assert sheet_rows(book) == ORIGINAL


def test_removal_without_subtotal_rows_changes_nothing(book):
    book.compute_remove_subtotals(SID, 0, 0, 4, 1)
    assert sheet_rows(book) == ORIGINAL and json.loads(book.compute_get_undo_state())["undoDepth"] == 0


@pytest.mark.parametrize("options, text", [
    ("{}", "missing field `groupByColumn` at line 1 column 2. No fields were provided"),
    ('{"groupByColumn":0}', "missing field `subtotalColumns` at line 1 column 19. Provided fields: [groupByColumn]"),
    ('{"groupByColumn":0,"subtotalColumns":[1],"function":"Sum"}', "unknown variant `Sum`, expected one of `sum`, "
     "`count`, `average`, `max`, `min`, `product`, `countNums`, `stdDev`, `stdDevP`, `var`, `varP` at line 1 column 57"),
    ('{"groupByColumn":0,"subtotalColumns":[1],"function":9}', None),
    ('{"groupByColumn":-1,"subtotalColumns":[1],"function":"sum"}', None),
    ('{"groupByColumn":0,"groupByColumn":0}', "duplicate field `groupByColumn` at line 1 column 34"),
    ('[0,[1],"sum"] x', "trailing characters at line 1 column 15"),
])
def test_options_errors(book, options, text):
    with pytest.raises(ValueError) as err:
        book.compute_create_subtotals(SID, 0, 0, 4, 1, options)
    if text:
        assert str(err.value) == text
    assert sheet_rows(book) == ORIGINAL


def test_array_form_and_engine_errors(book):
    book.compute_create_subtotals(SID, 0, 0, 4, 1, '[0,[1],"countNums"]')
    assert sheet_rows(book, 4)[3] == ("East Total", "=SUBTOTAL(103,B2:B3)")
    with pytest.raises(RuntimeError, match=r"^Invalid input: Invalid range: start \(4,0\) > end \(0,1\)$"):
        book.compute_create_subtotals(SID, 4, 0, 0, 1, '[0,[1],"sum"]')
    with pytest.raises(RuntimeError, match=r"exceeds sheet bounds \(1048576x16384\)"):
        book.compute_create_subtotals(SID, 0, 0, 1_048_577, 1, '[0,[1],"sum"]')
    missing = json.dumps("00000000-0000-0000-0000-0000000000ff")
    for call in (lambda: book.compute_create_subtotals(missing, 0, 0, 4, 1, '[0,[1],"sum"]'),
                 lambda: book.compute_remove_subtotals(missing, 0, 0, 4, 1)):
        with pytest.raises(RuntimeError, match="Sheet not found"):
            call()
