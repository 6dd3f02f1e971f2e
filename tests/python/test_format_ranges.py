"""Formatting rectangles from the host: set, clear and toggle, their reports
and patches, the toggle's state from the active cell, bulk ranges, and the
refusals."""
import json

import pytest

from conftest import S1, built, cell, rebuilt, undo_depth
from test_table_format import SNAP as TABLE_SNAP

SID = json.dumps(S1)
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")
A1 = json.dumps("00000000-0000-0000-0000-000000000011")


@pytest.fixture
def e():
    return built({"sheets": [{"id": S1, "name": "S", "rows": 20, "cols": 10,
                              "cells": [cell(0x11, 0, 0, 1), cell(0x12, 1, 1, 2)]}]})


def shown(e, row=0, col=0):
    return json.loads(e.compute_get_cell_format(SID, A1, row, col))


def changes(reply):
    patch, text = reply
    assert isinstance(patch, bytes)
    return json.loads(text).get("propertyChanges", [])


def test_set_and_clear_report_each_touched_cell(e):
    got = changes(e.compute_set_format_for_ranges(SID, "[[0,0,1,1],[1,1,1,2]]", '{"bold":true}'))
    assert [(c["row"], c["col"]) for c in got] == [(0, 0), (0, 1), (1, 0), (1, 1), (1, 1), (1, 2)]
    assert all(c["kind"] == "Set" and c["format"] == {"bold": True} and len(c["cellId"]) == 32 for c in got)
    assert shown(e, 0, 0)["bold"] is True
    cleared = changes(e.compute_clear_format_for_ranges(SID, "[[0,0,0,0]]"))
    assert cleared == [{"sheetId": S1.replace("-", ""), "cellId": cleared[0]["cellId"], "row": 0, "col": 0,
                        "kind": "Removed"}]
    assert shown(e, 0, 0)["bold"] is False
    for call in (lambda r: e.compute_set_format_for_ranges(SID, r, '{"italic":true}'),
                 lambda r: e.compute_clear_format_for_ranges(SID, r),
                 lambda r: e.compute_toggle_format_property(SID, r, "bold", 0, 0)):
        assert changes(call("[]")) == [] and changes(call("[[3,0,2,0]]")) == []
    # Formats survive a rebuild from the document.
    assert json.loads(rebuilt(e).compute_get_cell_format(SID, A1, 0, 0))["bold"] is False


def test_toggle_follows_the_active_cell(e):
    e.compute_set_format_for_ranges(SID, "[[0,0,0,0]]", '{"bold":true,"underlineType":"double"}')
    # Active cell bold (outside the range): the range turns not bold.
    got = changes(e.compute_toggle_format_property(SID, "[[5,5,6,5]]", "bold", 0, 0))
    assert [c["format"] for c in got] == [{"bold": False}] * 2
    assert changes(e.compute_toggle_format_property(SID, "[[5,5,5,5]]", "underline", 0, 0))[0]["format"] == \
        {"underlineType": "none"}
    # An active cell with nothing set: on, and underline single.
    assert changes(e.compute_toggle_format_property(SID, "[[5,5,5,5]]", "italic", 9, 9))[0]["format"] == \
        {"italic": True}
    assert changes(e.compute_toggle_format_property(SID, "[[5,5,5,5]]", "underline", 9, 9))[0]["format"] == \
        {"underlineType": "single"}
    with pytest.raises(RuntimeError, match="Unknown toggle property: 'Bold'. Expected one of: bold, italic, "
                                           "strikethrough, wrapText, underline"):
        e.compute_toggle_format_property(SID, "[[0,0,0,0]]", "Bold", 0, 0)


def test_toggle_sees_a_table_style():
    e = built(TABLE_SNAP)
    got = changes(e.compute_toggle_format_property(SID, "[[0,0,0,1]]", "bold", 0, 1))
    assert [c["format"] for c in got] == [{"bold": False}] * 2


def test_bulk_threshold(e):
    before = undo_depth(e)
    full = changes(e.compute_set_format_for_ranges(SID, "[[0,0,9999,9]]", '{"italic":true}'))
    assert len(full) == 100_000 and undo_depth(e) == before + 1
    bulk = changes(e.compute_set_format_for_ranges(SID, "[[0,0,10000,9]]", '{"bold":true}'))
    assert len(bulk) < 100_001


def test_refusals(e):
    for call in (lambda: e.compute_set_format_for_ranges(UNKNOWN, "[[0,0,0,0]]", '{"bold":true}'),
                 lambda: e.compute_clear_format_for_ranges(UNKNOWN, "[[0,0,0,0]]"),
                 lambda: e.compute_toggle_format_property(UNKNOWN, "[[0,0,0,0]]", "bold", 0, 0)):
        with pytest.raises(RuntimeError, match="Sheet not found: SheetId\\(00000000-0000-0000-0000-0000000000ff\\)"):
            call()
    with pytest.raises(ValueError, match="a tuple of size 4"):
        e.compute_set_format_for_ranges(SID, "[[0,0,0]]", '{"bold":true}')
    with pytest.raises(ValueError):
        e.compute_set_format_for_ranges(SID, "[[0,0,0,0,0]]", '{"bold":true}')
    with pytest.raises(RuntimeError, match="Invalid input"):
        e.compute_set_format_for_ranges(SID, "[[0,0,0,0]]", '{"fontColor":"red"}')
    before = undo_depth(e)
    for call in (lambda: e.compute_set_format_for_ranges(SID, "[[0,0,1048576,0]]", '{"bold":true}'),
                 lambda: e.compute_toggle_format_property(SID, "[[0,0,0,0]]", "bold", 0, 16384)):
        with pytest.raises(RuntimeError, match="Invalid input"):
            call()
    assert undo_depth(e) == before
