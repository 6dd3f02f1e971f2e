"""Frozen panes, view options, scroll position, split view and edit
permission: what each setter stores and reports, its refusals, one undo step
per change, and what a replica, a rebuilt engine and the yjs peer read."""
import json

import pytest

from conftest import S1, cell, native
from test_sheet_settings import MISSING, Q1, S1_HEX, one_step, refuses_unknown_sheet, settings

SPLIT = {"direction": "both", "horizontalPosition": 3, "verticalPosition": 5}


def make():
    e = native.ComputeEngine(json.dumps({"sheets": [
        {"id": S1, "name": "Sheet1", "rows": 10, "cols": 5, "cells": [cell(0x11, 0, 0, 1), cell(0x12, 1, 1, 2)]}]}))
    e.take_lifecycle_result()
    return e


def frozen(e):
    return json.loads(e.compute_get_frozen_panes_query(Q1))


def change(reply):
    return json.loads(reply)["sheetChanges"]


def frozen_change(rows, old_rows, cols, old_cols):
    return [{"sheetId": S1_HEX, "kind": "Set", "field": "frozen", "frozenRows": rows, "oldFrozenRows": old_rows,
             "frozenCols": cols, "oldFrozenCols": old_cols}]


def peer_edit(node, e, doc, actions):
    node.new_doc(doc, 81)
    node.apply(doc, e.compute_sync_full_state())
    e.compute_apply_sync_update(node.edit(doc, actions))


def meta_set(k, v):
    return {"op": "map.set", "path": ["map", "sheets", S1_HEX, "meta"], "key": k, "value": v}


def test_freezing():
    e = make()
    assert change(e.compute_set_frozen_panes(Q1, 2, 1)) == frozen_change(2, 0, 1, 0)
    assert change(one_step(e, lambda x: x.compute_freeze_rows(Q1, 3), frozen)) == frozen_change(3, 2, 1, 1)
    assert frozen(e) == {"rows": 3, "cols": 1}
    assert change(one_step(e, lambda x: x.compute_freeze_columns(Q1, 0), frozen)) == frozen_change(3, 3, 0, 1)
    assert change(e.compute_set_frozen_panes(Q1, 0, 0)) == frozen_change(0, 3, 0, 0)
    # Counts past the sheet's rows but inside the limits are kept; past the limits refused.
    e.compute_set_frozen_panes(Q1, 1048576, 16384)
    for call in (lambda: e.compute_set_frozen_panes(Q1, 1048577, 0), lambda: e.compute_freeze_columns(Q1, 16385)):
        with pytest.raises(RuntimeError, match="^Invalid input: frozen panes out of range"):
            call()
    assert frozen(e) == {"rows": 1048576, "cols": 16384}
    with pytest.raises(OverflowError):
        e.compute_freeze_rows(Q1, -1)


def test_stored_counts_read_truncated(node):
    e = make()
    peer_edit(node, e, "frz", [meta_set("frozenRows", 2.7), meta_set("frozenCols", -3)])
    assert frozen(e) == {"rows": 2, "cols": 0}
    assert change(e.compute_freeze_columns(Q1, 4)) == frozen_change(2, 2, 4, 0)


def test_view_options():
    e = make()
    reply = json.loads(one_step(e, lambda x: x.compute_set_view_option(Q1, "showGridlines", False), settings))
    entry = reply["settingsChanges"][0]
    assert entry["changedKey"] == "showGridlines" and entry["settings"]["showGridlines"] is False
    before = settings(e)
    entry = json.loads(e.compute_set_view_option(Q1, "noMeaning", True))["settingsChanges"][0]
    assert entry["changedKey"] == "noMeaning" and entry["settings"] == before
    e.compute_protect_sheet(Q1, '"h"')
    for k in ("isProtected", "name", "splitConfig", "frozenRows", "printSettings"):
        with pytest.raises(RuntimeError, match=f'^Invalid input: The sheet key "{k}" is set by its own method$'):
            e.compute_set_view_option(Q1, k, False)
    assert settings(e)["isProtected"] is True
    with pytest.raises(TypeError):
        e.compute_set_view_option(Q1, "showGridlines", 0)


def test_scroll_position():
    e = make()
    scroll = lambda x: json.loads(x.compute_get_scroll_position_query(Q1))  # noqa: E731
    reply = json.loads(one_step(e, lambda x: x.compute_set_scroll_position(Q1, 40, 3), scroll))
    assert "sheetChanges" not in reply and "settingsChanges" not in reply
    assert scroll(e) == {"topRow": 40, "leftCol": 3}
    with pytest.raises(RuntimeError, match="^Invalid input: scroll position out of range"):
        e.compute_set_scroll_position(Q1, 1048576, 0)
    assert scroll(e) == {"topRow": 40, "leftCol": 3}


def split_and_frozen(e):
    return e.compute_get_split_config(Q1), frozen(e)


def test_split_view_round_trip():
    e = make()
    assert e.compute_get_split_config(Q1) == "null"
    e.compute_set_frozen_panes(Q1, 2, 1)
    reply = json.loads(one_step(e, lambda x: x.compute_set_split_config(Q1, json.dumps(SPLIT)), split_and_frozen))
    assert "sheetChanges" not in reply
    assert split_and_frozen(e) == (json.dumps(SPLIT, separators=(",", ":")), {"rows": 0, "cols": 0})
    # Freezing afterwards keeps the split; clearing the split keeps the counts.
    e.compute_set_frozen_panes(Q1, 4, 0)
    assert e.compute_get_split_config(Q1) != "null"
    one_step(e, lambda x: x.compute_set_split_config(Q1, " null "), split_and_frozen)
    assert split_and_frozen(e) == ("null", {"rows": 4, "cols": 0})
    # The other forms of a direction and the array form.
    e.compute_set_split_config(Q1, '{"verticalPosition":2,"direction":{"vertical":null},"x":[1],"horizontalPosition":0}')
    assert json.loads(e.compute_get_split_config(Q1)) == {"direction": "vertical", "horizontalPosition": 0,
                                                          "verticalPosition": 2}
    e.compute_set_split_config(Q1, '["horizontal", 7, 8]')
    assert json.loads(e.compute_get_split_config(Q1))["direction"] == "horizontal"


@pytest.mark.parametrize("config, message", [
    ('{"direction":"Both","horizontalPosition":1,"verticalPosition":2}',
     "unknown variant `Both`, expected one of `horizontal`, `vertical`, `both`"),
    ('{"direction":"both"}', "missing field `horizontalPosition`"),
    ('{"direction":"both","direction":"both","horizontalPosition":1,"verticalPosition":2}',
     "duplicate field `direction`"),
    ('["vertical", 1]', "invalid length 2, expected struct SplitViewConfig with 3 elements"),
    ('{"direction":"both","horizontalPosition":-1,"verticalPosition":2}', None),
    ('{"direction":"both","horizontalPosition":1,"verticalPosition":2} x', None),
    ("5", None),
])
def test_split_view_refusals(config, message):
    e = make()
    state = e.compute_sync_full_state()
    with pytest.raises(ValueError) as err:
        e.compute_set_split_config(Q1, config)
    if message:
        assert str(err.value).startswith(message)
    assert e.compute_sync_full_state() == state


@pytest.mark.parametrize("stored", [
    '{"direction":"both","horizontalPosition":1,"verticalPosition":2}x',
    '{"direction":"diagonal","horizontalPosition":1,"verticalPosition":2}',
    '{"direction":"both","horizontalPosition":1}',
    7,
])
def test_unreadable_stored_split_reads_as_none(node, stored):
    e = make()
    peer_edit(node, e, "split", [meta_set("splitConfig", stored)])
    assert e.compute_get_split_config(Q1) == "null"


def props(entry):
    return {"op": "map.set", "path": ["map", "sheets", S1_HEX, "properties"], "key": f"{0x11:032x}",
            "value": {"$map": list(entry.items())}}


@pytest.mark.parametrize("protected, entry, row, col, editable", [
    (False, None, 0, 0, True),
    (False, None, 9999, 4, True),            # any position, even one without a cell
    (True, None, 3, 3, False),               # an empty position
    (True, {"lk": False}, 0, 0, True),
    (True, {"lk": True}, 0, 0, False),
    (True, {"b": True}, 0, 0, False),        # a format without locked
    (True, None, 0, 0, False),               # no stored format
])
def test_can_edit_cell(node, protected, entry, row, col, editable):
    e = make()
    if entry is not None:
        peer_edit(node, e, "lk", [props(entry)])
    if protected:
        e.compute_protect_sheet(Q1, "null")
    assert e.compute_can_edit_cell(Q1, row, col) is editable
    assert e.compute_can_edit_cell(MISSING, 0, 0) is True


@pytest.mark.parametrize("call", [
    lambda e: e.compute_set_frozen_panes(MISSING, 1, 1),
    lambda e: e.compute_freeze_rows(MISSING, 1),
    lambda e: e.compute_freeze_columns(MISSING, 1),
    lambda e: e.compute_set_view_option(MISSING, "showGridlines", False),
    lambda e: e.compute_set_scroll_position(MISSING, 1, 1),
    lambda e: e.compute_set_split_config(MISSING, json.dumps(SPLIT)),
    lambda e: e.compute_set_split_config(MISSING, "null"),
])
def test_unknown_sheet_is_refused(call):
    refuses_unknown_sheet(make(), call)
