"""Formulas over whole rows and columns follow inserted and deleted lines."""
import json

import pytest

from conftest import S1, cell, native, rebuilt

SID = json.dumps(S1)


def change(e, kind, at, count=1):
    body = {"at": at, "count": count}
    body.update({"new_row_ids": []} if kind == "InsertRows" else {"new_col_ids": []} if kind == "InsertCols"
                else {"deleted_cell_ids": []})
    e.compute_structure_change(SID, json.dumps({kind: body}))


def shown(e, row, col):
    return e.compute_get_value_for_editing(SID, row, col), json.loads(e.compute_get_cell_value(SID, row, col))


@pytest.fixture
def book():
    # B1 = 1, C1 = 2, B2 = 4; A6 = SUM(B:C)+B1, A7 = SUM(1:2), A8 = SUM($B:B).
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 8, "cells": [
        cell(0x10, 0, 1, 1), cell(0x11, 0, 2, 2), cell(0x12, 1, 1, 4),
        cell(0x20, 5, 0, formula="=SUM(B:C)+B1"), cell(0x21, 6, 0, formula="=SUM(1:2)"),
        cell(0x22, 7, 0, formula="=SUM($B:B)")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


@pytest.mark.parametrize("kind, at, expected", [
    ("InsertCols", 0, {(5, 1): ("=SUM(C:D)+C1", 8.0), (6, 1): ("=SUM(1:2)", 7.0), (7, 1): ("=SUM($C:C)", 5.0)}),
    ("InsertCols", 2, {(5, 0): ("=SUM(B:D)+B1", 8.0), (7, 0): ("=SUM($B:B)", 5.0)}),
    ("InsertRows", 1, {(6, 0): ("=SUM(B:C)+B1", 8.0), (7, 0): ("=SUM(1:3)", 7.0)}),
    ("InsertRows", 0, {(6, 0): ("=SUM(B:C)+B2", 8.0), (7, 0): ("=SUM(2:3)", 7.0)}),
    ("DeleteCols", 1, {(5, 0): ("=SUM(#REF!)+#REF!", None), (7, 0): ("=SUM(#REF!)", None)}),
    # A range loses a deleted corner line as a cell range loses a deleted corner cell.
    ("DeleteRows", 1, {(4, 0): ("=SUM(B:C)+B1", 4.0), (5, 0): ("=SUM(#REF!)", None)}),
])
def test_references_follow_the_lines(book, kind, at, expected):
    peer = rebuilt(book)
    vector = peer.compute_encode_state_vector()
    change(book, kind, at)
    peer.compute_apply_sync_update(book.compute_encode_diff(vector))
    for e in (book, peer, rebuilt(book)):
        got = {pos: shown(e, *pos) for pos in expected}
        for pos, (text, value) in expected.items():
            assert got[pos][0] == text
            if value is not None:
                assert got[pos][1] == value
            else:
                assert got[pos][1]["type"] == "error"
    book.compute_undo()
    assert shown(book, 5, 0) == ("=SUM(B:C)+B1", 8.0) and shown(book, 6, 0) == ("=SUM(1:2)", 7.0)


def test_a_rebuilt_engine_follows_later_inserts(book):
    again = rebuilt(book)
    change(again, "InsertCols", 0)
    change(again, "InsertRows", 0)
    assert shown(again, 6, 1) == ("=SUM(C:D)+C2", 8.0) and shown(again, 7, 1) == ("=SUM(2:3)", 7.0)
