"""Row and column size and visibility queries: one index, a span, the sheet's
defaults, the hidden lists, in pixels or characters; values a Yjs peer stored
included, and the same answers on a replica and a rebuilt engine."""
import json

import pytest

from conftest import S1, native, rebuilt

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")
SNAP = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 10, "cols": 6, "cells": []}]}
OVERFLOW = "out of range integral type conversion attempted"


def new_engine():
    e = native.ComputeEngine(json.dumps(SNAP))
    e.take_lifecycle_result()
    return e


def peer_edit(node, e, make_actions):
    """A peer's edit applied to `e` and to a replica made before it; the
    replica. `make_actions` gets the sheet's map as the peer reads it."""
    replica = rebuilt(e)
    node.edit_engine(e, lambda sheets: make_actions(sheets[S1_HEX]["$map"]), [replica])
    return replica


def sheet_path(*keys):
    return ["map", "sheets", S1_HEX, *keys]


def answers(e, sid=SID):
    return {
        "rows": e.compute_get_row_heights_batch(sid, 0, 12),
        "cols": e.compute_get_col_widths_batch(sid, 0, 8),
        "chars": e.compute_get_col_widths_batch_chars(sid, 0, 8),
        "hidden": (e.compute_get_hidden_rows(sid), e.compute_get_hidden_columns(sid)),
        "defaults": (e.compute_get_default_row_height(sid), e.compute_get_default_col_width(sid),
                     e.compute_get_default_col_width_chars(sid)),
        "single": [(e.compute_get_row_height_query(sid, i), e.compute_get_col_width_query(sid, i),
                    e.compute_get_col_width_chars_query(sid, i), e.compute_is_row_hidden_query(sid, i),
                    e.compute_is_col_hidden_query(sid, i)) for i in (0, 1, 2, 3, 4, 5, 20)],
    }


def same_everywhere(e, replica):
    want = answers(e)
    assert answers(replica) == want
    assert answers(rebuilt(e)) == want
    return want


def test_spans_and_their_bounds():
    e = new_engine()
    assert e.compute_get_row_heights_batch(SID, 5, 3) == "[]"
    assert e.compute_get_col_widths_batch(SID, 3, 3) == "[[3,72.0]]"
    assert e.compute_get_col_widths_batch_chars(SID, 0, 2) == "[[0,8.43],[1,8.43],[2,8.43]]"
    assert e.compute_get_row_heights_batch(SID, 4294967295, 4294967295) == "[[4294967295,20.0]]"
    assert e.compute_get_row_heights_batch(sheet_id=SID, start_row=True, end_row=1) == "[[1,20.0]]"
    for bad in (-1, 2**32):
        with pytest.raises(OverflowError, match=OVERFLOW):
            e.compute_get_row_heights_batch(SID, bad, 3)
        with pytest.raises(OverflowError, match=OVERFLOW):
            e.compute_get_row_height_query("not json", bad)  # the number's error comes first
    # One pair per index, up to 1,048,576 of them; one more is refused before a job is sent.
    assert len(json.loads(e.compute_get_col_widths_batch(SID, 0, 1048575))) == 1048576
    for method in (e.compute_get_row_heights_batch, e.compute_get_col_widths_batch,
                   e.compute_get_col_widths_batch_chars):
        with pytest.raises(ValueError, match="at most 1048576 indexes; 0 to 1048576 asks for 1048577"):
            method(SID, 0, 1048576)
    with pytest.raises(ValueError, match="asks for 4294967296"):
        e.compute_get_row_heights_batch(SID, 0, 4294967295)
    with pytest.raises(ValueError, match="^invalid length"):
        e.compute_get_row_heights_batch('"abc"', 0, 4294967295)  # the identity is read first


def test_an_unknown_sheet_answers_the_built_in_defaults():
    want = answers(new_engine(), UNKNOWN)
    assert want["rows"] == json.dumps([[i, 20.0] for i in range(13)], separators=(",", ":"))
    assert json.loads(want["chars"]) == [[i, 8.43] for i in range(9)]
    assert want["hidden"] == ("[]", "[]") and want["defaults"] == (20.0, 72.0, 8.43)
    assert set(want["single"]) == {(20.0, 72.0, 8.43, False, False)}


def test_sizes_set_by_the_host_and_hidden_lines():
    e = new_engine()
    e.compute_set_row_height(SID, 2, 40.0)
    e.compute_set_col_width_chars(SID, 1, 10.0)
    e.compute_set_row_height(SID, 3, 30.0)
    e.compute_hide_rows(SID, "[5, 3, 0]")
    e.compute_hide_columns(SID, "[4, 2]")
    assert e.compute_get_hidden_rows(SID) == "[0,3,5]"
    assert e.compute_get_hidden_columns(SID) == "[2,4]"
    assert json.loads(e.compute_get_row_heights_batch(SID, 0, 4)) == [[0, 0.0], [1, 20.0], [2, 40.0], [3, 0.0],
                                                                      [4, 20.0]]
    assert e.compute_get_col_width_query(SID, 1) == 85.0
    assert e.compute_get_col_width_chars_query(SID, 1) == 10.0
    assert (e.compute_get_col_width_query(SID, 2), e.compute_get_col_width_chars_query(SID, 2)) == (0.0, 0.0)
    assert e.compute_is_row_hidden_query(SID, 3) and not e.compute_is_row_hidden_query(SID, 2)
    # The queries agree with the layout, and write nothing.
    state = e.compute_sync_full_state()
    for i in range(8):
        assert e.compute_get_row_height_query(SID, i) == e.compute_get_row_height_from_index(SID, i)
        assert e.compute_get_col_width_query(SID, i) == e.compute_get_col_width_from_index(SID, i)
    assert e.compute_sync_full_state() == state
    e.compute_unhide_rows(SID, "[3]")
    assert e.compute_get_row_height_query(SID, 3) == 30.0
    assert answers(rebuilt(e)) == answers(e)


def test_what_a_peer_stores(node):
    e = new_engine()

    def actions(sheet):
        cols = sheet["colOrder"]["$array"]
        return [
            {"op": "map.set", "path": sheet_path("colWidths"), "key": cols[0], "value": 0},
            {"op": "map.set", "path": sheet_path("colWidths"), "key": cols[1], "value": -2.5},
            {"op": "map.set", "path": sheet_path("colWidths"), "key": cols[2], "value": "9"},
            *[{"op": "map.set", "path": sheet_path("hiddenRows"), "key": k, "value": v}
              for k, v in (("7", True), ("2", False), ("+4", True), ("04", True), ("x", True), ("20", True),
                           ("6", 1))],
        ]

    replica = peer_edit(node, e, actions)
    # A width of 0 or below is 0 pixels but comes back as stored in characters.
    assert json.loads(e.compute_get_col_widths_batch(SID, 0, 2)) == [[0, 0.0], [1, 0.0], [2, 72.0]]
    assert json.loads(e.compute_get_col_widths_batch_chars(SID, 0, 2)) == [[0, 0.0], [1, -2.5], [2, 8.43]]
    # Only entries holding true under the plain decimal key hide a row, also past the sheet;
    # the list, the single test and the layout agree.
    assert e.compute_get_hidden_rows(SID) == "[7,20]"
    assert [e.compute_is_row_hidden_query(SID, r) for r in (2, 4, 6, 7)] == [False, False, False, True]
    assert [e.compute_get_row_height_from_index(SID, r) for r in (4, 7)] == [20.0, 0.0]
    assert e.compute_get_row_height_query(SID, 20) == 0.0
    assert e.compute_get_row_height_query(SID, 21) == 20.0
    same_everywhere(e, replica)


def test_rows_without_their_own_size_take_the_sheets_default(node):
    e = new_engine()
    e.compute_set_row_height(SID, 1, 40.0)
    replica = peer_edit(node, e, lambda sheet: [
        {"op": "map.set", "path": sheet_path("meta"), "key": "defaultRowHeight", "value": 18},
        {"op": "map.set", "path": sheet_path("meta"), "key": "defaultColWidth", "value": 10}])
    assert e.compute_get_default_row_height(SID) == 24.0
    assert (e.compute_get_default_col_width(SID), e.compute_get_default_col_width_chars(SID)) == (85.0, 10.0)
    assert json.loads(e.compute_get_row_heights_batch(SID, 0, 2)) == [[0, 24.0], [1, 40.0], [2, 24.0]]
    # Past the sheet's rows too, as the layout draws them.
    assert e.compute_get_row_height_query(SID, 50) == e.compute_get_row_height_from_index(SID, 50) == 24.0
    assert (e.compute_get_col_width_query(SID, 3), e.compute_get_col_width_chars_query(SID, 3)) == (85.0, 10.0)
    assert e.compute_get_col_width_from_index(SID, 3) == 85.0
    same_everywhere(e, replica)
