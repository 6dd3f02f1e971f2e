"""Dates and times entered by their parts, and replace-all in a rectangle."""
import json

import pytest

from conftest import S1, cell, native, rebuilt, replicas_agree

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
HEX = "{:032x}".format


@pytest.fixture
def book():
    # A1 "Aardvark", A2 1, A3 10, A4 1.5, A5 =A2 (shows 1), A6 "x2", B1 =A4*2.
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5, "cells": [
        cell(0x10, 0, 0, "Aardvark"), cell(0x11, 1, 0, 1), cell(0x12, 2, 0, 10), cell(0x13, 3, 0, 1.5),
        cell(0x14, 4, 0, formula="=A2"), cell(0x15, 5, 0, "x2"), cell(0x16, 0, 1, formula="=A4*2")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def shown(e, row, col):
    """(value, number format) of a cell as a range query reads it."""
    cells = json.loads(e.compute_query_range(SID, row, col, row, col))["cells"]
    if not cells:
        return None, None
    return cells[0].get("value"), cells[0].get("format", {}).get("numberFormat")


def value(e, row, col):
    return json.loads(e.compute_get_cell_value(SID, row, col))


def undo_depth(e):
    return json.loads(e.compute_get_undo_state())["undoDepth"]


@pytest.mark.parametrize("ymd, serial", [
    ((1900, 3, 1), 61.0), ((1900, 2, 28), 59.0), ((1900, 1, 1), 1.0), ((1899, 12, 31), 0.0),
    ((1899, 12, 30), -1.0), ((9999, 12, 31), 2958465.0), ((2024, 2, 29), 45351.0),
])
def test_a_date_writes_its_serial_and_the_default_date_format(book, ymd, serial):
    reply = json.loads(book.compute_set_date_value(SID, 7, 3, *ymd))
    assert reply["recalc"]["changedCells"] == [] and "data" not in reply
    assert shown(book, 7, 3) == (serial, "M/d/yyyy")
    assert shown(rebuilt(book), 7, 3) == (serial, "M/d/yyyy")


@pytest.mark.parametrize("hms, serial", [
    ((12, 0, 0), 0.5), ((25, 0, 0), 1.0416666666666667), ((0, 0, 0), 0.0), ((0, 0, 1), 1 / 86400),
    ((8, 0, 0), 1 / 3),
])
def test_a_time_writes_its_fraction_of_a_day(book, hms, serial):
    book.compute_set_time_value(SID, 7, 3, *hms)
    assert shown(book, 7, 3) == (serial, "h:mm:ss AM/PM")


@pytest.mark.parametrize("ymd", [(2024, 13, 1), (2024, 1, 32), (1900, 2, 29), (2023, 2, 29), (2024, 0, 1),
                                 (2024, 1, 0), (262143, 1, 1), (-262144, 1, 1)])
def test_an_invalid_date_is_refused_and_nothing_is_written(book, ymd):
    with pytest.raises(RuntimeError, match="Invalid input: Invalid date"):
        book.compute_set_date_value(SID, 1, 0, *ymd)
    assert value(book, 1, 0) == 1.0 and undo_depth(book) == 0


def test_a_format_that_already_shows_dates_or_times_is_kept(book, node):
    # A peer formats A2 as yyyy-mm-dd and A3 as mm:ss.
    node.new_doc("f", 61)
    node.apply("f", book.compute_sync_full_state())
    props = ["map", "sheets", S1_HEX, "properties"]
    book.compute_apply_sync_update(node.edit("f", [
        {"op": "map.set", "path": props, "key": HEX(0x11), "value": {"$map": [["nf", "yyyy-mm-dd"]]}},
        {"op": "map.set", "path": props, "key": HEX(0x12), "value": {"$map": [["nf", "mm:ss"]]}},
    ]))
    book.compute_set_date_value(SID, 1, 0, 2000, 1, 1)
    book.compute_set_time_value(SID, 2, 0, 0, 1, 30)
    assert shown(book, 1, 0) == (36526.0, "yyyy-mm-dd")
    assert shown(book, 2, 0) == (90 / 86400, "mm:ss")
    # A time into a date-formatted cell keeps the date format too.
    book.compute_set_time_value(SID, 1, 0, 12, 0, 0)
    assert shown(book, 1, 0) == (0.5, "yyyy-mm-dd")
    # A plain number format gives way to the default.
    book.compute_set_date_value(SID, 3, 0, 2000, 1, 1)
    assert shown(book, 3, 0) == (36526.0, "M/d/yyyy")


def test_value_and_format_are_one_undo_step(book):
    book.compute_set_date_value(SID, 7, 3, 1900, 3, 1)
    book.compute_set_date_value(SID, 7, 3, 1900, 3, 2)
    assert shown(book, 7, 3) == (62.0, "M/d/yyyy") and undo_depth(book) == 2
    book.compute_undo()
    assert shown(book, 7, 3) == (61.0, "M/d/yyyy")
    book.compute_undo()
    assert shown(book, 7, 3) == (None, None)


def test_entry_into_a_missing_sheet_is_refused(book):
    other = json.dumps("00000000-0000-0000-0000-0000000000ff")
    for call in (lambda: book.compute_set_date_value(other, 0, 0, 2000, 1, 1),
                 lambda: book.compute_set_time_value(other, 0, 0, 1, 0, 0),
                 lambda: book.compute_replace_all_in_range(other, 0, 0, 5, 5, "a", "b", '{"text":""}')):
        with pytest.raises(RuntimeError, match="Sheet not found"):
            call()


@pytest.mark.parametrize("search, replacement, options, expected, count", [
    ("a", "b", {}, {(0, 0): "bbrdvbrk"}, 1),
    ("a", "b", {"caseSensitive": True}, {(0, 0): "Abrdvbrk"}, 1),
    ("1", "7", {"wholeCell": True}, {(1, 0): 7.0, (2, 0): 10.0}, 1),
    ("1", "2", {}, {(1, 0): 2.0, (2, 0): 20.0, (3, 0): 2.5, (4, 0): 2.0, (0, 1): 5.0}, 3),
    ("x", "=1+", {}, {(5, 0): 3.0}, 1),
    ("a", "$5", {"caseSensitive": True}, {(0, 0): "A$5rdv$5rk"}, 1),
    ("a", "$$", {"caseSensitive": True}, {(0, 0): "A$$rdv$$rk"}, 1),
    ("", "b", {}, {(0, 0): "Aardvark"}, 0),
    ("a", "a", {"caseSensitive": True}, {(0, 0): "Aardvark"}, 0),
    ("a", "a", {}, {(0, 0): "aardvark"}, 1),
    ("zzz", "b", {}, {(0, 0): "Aardvark"}, 0),
])
def test_replace_all(book, search, replacement, options, expected, count):
    opts = json.dumps({"text": "ignored", **options})
    patches, text = book.compute_replace_all_in_range(SID, 9, 4, 0, 0, search, replacement, opts)
    assert isinstance(patches, bytes) and json.loads(text)["data"] == count
    assert {at: value(book, *at) for at in expected} == expected
    # Formulas are never changed, even when their value matches.
    assert book.compute_get_value_for_editing(SID, 4, 0) == "=A2"


def test_a_replacement_that_reads_as_a_formula_becomes_one(book):
    book.compute_replace_all_in_range(SID, 0, 0, 9, 4, "x", "=1+", '{"text":""}')
    assert book.compute_get_value_for_editing(SID, 5, 0) == "=1+2"


def test_replace_all_is_one_undo_step_and_every_replica_reads_it(book, node):
    node.new_doc("r", 62)
    node.apply("r", book.compute_sync_full_state())
    peer = native.ComputeEngine.init_from_yrs_state(book.compute_sync_full_state())
    vector = peer.compute_encode_state_vector()
    book.compute_replace_all_in_range(SID, 0, 0, 9, 4, "1", "2", '{"text":""}')
    after = [value(book, r, 0) for r in range(6)]
    assert after[1:4] == [2.0, 20.0, 2.5] and undo_depth(book) == 1
    peer.compute_apply_sync_update(book.compute_encode_diff(vector))
    assert [value(peer, r, 0) for r in range(6)] == after
    assert [value(rebuilt(book), r, 0) for r in range(6)] == after
    book.compute_undo()
    assert [value(book, r, 0) for r in range(4)] == ["Aardvark", 1.0, 10.0, 1.5] and value(book, 0, 1) == 3.0


def test_bad_options_are_a_value_error(book):
    with pytest.raises(ValueError):
        book.compute_replace_all_in_range(SID, 0, 0, 1, 1, "a", "b", "{}")
    with pytest.raises(ValueError):
        book.compute_replace_all_in_range(SID, 0, 0, 1, 1, "a", "b", "not json")


@pytest.mark.parametrize("change", [
    lambda e: e.compute_set_date_value(SID, 7, 3, 2000, 1, 1),
    lambda e: e.compute_set_time_value(SID, 7, 3, 12, 30, 0),
    lambda e: e.compute_replace_all_in_range(SID, 0, 0, 9, 4, "a", "o", '{"text":""}'),
])
def test_every_replica_reads_an_entry(book, node, change):
    replicas_agree(book, change, lambda e: [shown(e, r, c) for r, c in ((0, 0), (7, 3))], node)
