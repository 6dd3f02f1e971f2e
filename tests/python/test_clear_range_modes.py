"""Clearing a rectangle by mode: contents, formats, hyperlinks or all three,
with the format and the link written by a Yjs peer."""
import json

import pytest

from conftest import S1, cell, native

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
HEX = "{:032x}".format


@pytest.fixture
def book(node):
    # A1 = 1, bold, linked; B1 = A1*2; C1 = "keep", bold (outside the cleared rectangle).
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 4, "cols": 4, "cells": [
        cell(0x11, 0, 0, 1), cell(0x12, 0, 1, formula="=A1*2"), cell(0x13, 0, 2, "keep")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    node.new_doc("p", 51)
    node.apply("p", e.compute_sync_full_state())
    sheet = ["map", "sheets", S1_HEX]
    e.compute_apply_sync_update(node.edit("p", [
        {"op": "map.set", "path": sheet + ["properties"], "key": HEX(0x11), "value": {"$map": [["bo", True]]}},
        {"op": "map.set", "path": sheet + ["properties"], "key": HEX(0x13), "value": {"$map": [["bo", True]]}},
        {"op": "map.set", "path": sheet + ["cells", HEX(0x11)], "key": "h", "value": "https://example.com"},
    ]))
    return e


def state(e):
    """(value, bold, link) of A1, B1's value, and C1's bold flag, as the engine and its document read them."""
    cells = {(c["row"], c["col"]): c for c in json.loads(e.compute_query_range(SID, 0, 0, 0, 2))["cells"]}
    a1 = cells.get((0, 0), {})
    data = json.loads(e.compute_get_cell_data(SID, 0, 0) or "null") or {}
    return (a1.get("value"), a1.get("format", {}).get("bold", False), "h" in json.dumps(data) and "example" in json.dumps(data),
            cells[(0, 1)].get("value"), cells[(0, 2)].get("format", {}).get("bold", False))


def linked(node, e):
    node.new_doc("r", 52)
    node.apply("r", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="r", roots={"sheets": "map"})).decode())
    entry = dump["sheets"]["$map"][S1_HEX]["$map"]["cells"]["$map"].get(HEX(0x11), {}).get("$map", {})
    return "h" in entry


@pytest.mark.parametrize("mode, value, bold, link, b1", [
    ("contents", None, True, False, 0.0),
    ("formats", 1.0, False, True, 2.0),
    ("hyperlinks", 1.0, True, False, 2.0),
    ("all", None, False, False, 0.0),
])
def test_each_mode_clears_its_part(book, node, mode, value, bold, link, b1):
    other = native.ComputeEngine.init_from_yrs_state(book.compute_sync_full_state())
    before = state(book)
    assert before[:2] == (1.0, True) and linked(node, book) and state(other) == before
    out = json.loads(book.compute_clear_range_with_mode(SID, 0, 0, 1, 0, mode))
    assert isinstance(out, dict)
    got = state(book)
    assert (got[0], got[1], got[3], got[4]) == (value, bold, b1, True)
    assert linked(node, book) == link
    other.compute_apply_sync_update(book.compute_encode_diff(other.compute_encode_state_vector()))
    assert state(other)[:4] == got[:4]
    # Replicas and rebuilds read the same; one undo brings everything back.
    rebuilt = native.ComputeEngine.init_from_yrs_state(book.compute_sync_full_state())
    assert state(rebuilt)[:2] == (value, bold)
    assert json.loads(book.compute_get_undo_state())["undoDepth"] == 1
    book.compute_undo()
    assert state(book)[:2] == (1.0, True) and state(book)[3] == 2.0 and linked(node, book)
    book.compute_redo()
    assert state(book)[:2] == (value, bold) and linked(node, book) == link


@pytest.mark.parametrize("bounds, mode, message", [
    ((0, 0, 0, 0), "Contents", "Evaluation error: Invalid clear mode: Contents"),
    ((0, 0, 0, 0), "ALL", "Evaluation error: Invalid clear mode: ALL"),
    ((0, 0, 0, 0), "", "Evaluation error: Invalid clear mode: "),
    ((0, 0, 1_048_577, 0), "contents",
     r"Invalid input: Range \(0,0\)..\(1048577,0\) exceeds sheet bounds \(1048576x16384\)"),
    ((0, 0, 1_048_577, 0), "formats", r"Invalid input: Range \(0,0\)..\(1048577,0\) exceeds sheet bounds \(1048576x16384\)"),
    # The contents step fails first: formats and links stay.
    ((1, 0, 0, 0), "all", r"Invalid input: Invalid range: start \(1,0\) > end \(0,0\)"),
])
def test_refused_clears_change_nothing(book, node, bounds, mode, message):
    with pytest.raises(RuntimeError, match="^" + message + "$"):
        book.compute_clear_range_with_mode(SID, *bounds, mode)
    assert state(book)[:2] == (1.0, True) and linked(node, book)
    assert json.loads(book.compute_get_undo_state())["undoDepth"] == 0


def test_whole_sheet_clears_and_an_unknown_sheet(book, node):
    book.compute_clear_range_with_mode(SID, 0, 0, 1_048_576, 16_384, "hyperlinks")
    assert not linked(node, book)
    book.compute_clear_range_with_mode(SID, 0, 0, 1_048_576, 16_384, "formats")
    assert state(book)[4] is False
    # Nothing left to clear: no error, no change.
    book.compute_clear_range_with_mode(SID, 0, 0, 3, 3, "hyperlinks")
    with pytest.raises(RuntimeError, match="^Sheet not found: "):
        book.compute_clear_range_with_mode(json.dumps("00000000-0000-0000-0000-000000000002"), 0, 0, 0, 0, "all")
