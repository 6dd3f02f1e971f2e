"""Sheet visibility, tab colour, settings by key and protection: what each
setter stores and reports, its refusals, one undo step per change, and a
second engine, a rebuilt engine and the yjs peer reading the same."""
import json
import struct

import pytest

from conftest import S1, S2, native, rebuilt

Q1, Q2 = json.dumps(S1), json.dumps(S2)
S1_HEX = S1.replace("-", "")
MISSING = json.dumps("00000000-0000-0000-0000-0000000000ff")


def make(count=2):
    sheets = [{"id": s, "name": f"Sheet{i + 1}", "rows": 10, "cols": 5, "cells": []}
              for i, s in enumerate([S1, S2][:count])]
    e = native.ComputeEngine(json.dumps({"sheets": sheets}))
    e.take_lifecycle_result()
    return e


def settings(e, sheet=Q1):
    return json.loads(e.compute_get_sheet_settings(sheet))


def sync(src, dst):
    dst.compute_apply_sync_update(src.compute_encode_diff(dst.compute_encode_state_vector()))


def one_step(e, change, read):
    """Runs the change; checks it is one undo step and that a synced replica
    and a rebuilt engine read the same after it, after undo and after redo.
    The change's reply."""
    other = native.ComputeEngine.init_from_yrs_state(e.compute_sync_full_state())
    before = read(e)
    reply = change(e)
    after = read(e)

    def agree(want):
        assert read(e) == want
        sync(e, other)
        assert read(other) == want
        assert read(rebuilt(e)) == want

    agree(after)
    e.compute_undo()
    agree(before)
    e.compute_redo()
    agree(after)
    return reply


def visibility(e):
    return [e.compute_get_sheet_visibility(s) for s in (Q1, Q2)]


def test_visibility_states_and_last_visible_sheet():
    e = make()
    assert visibility(e) == ["visible", "visible"]
    for state, want in [("hidden", "hidden"), ("VeryHidden", "visible"), ("veryHidden", "veryHidden"),
                        ("visible", "visible"), ("", "visible")]:
        reply = json.loads(e.compute_set_sheet_visibility(Q1, state))
        assert reply["sheetChanges"] == [{"sheetId": S1_HEX, "kind": "Set", "field": "visibility",
                                          "hidden": want != "visible"}]
        assert e.compute_get_sheet_visibility(Q1) == want
    # veryHidden stays when the hidden flag alone is cleared.
    e.compute_set_sheet_visibility(Q1, "veryHidden")
    reply = json.loads(e.compute_set_sheet_hidden(Q1, False))
    assert reply["sheetChanges"][0] == {"sheetId": S1_HEX, "kind": "Set", "field": "hidden", "hidden": False}
    assert e.compute_get_sheet_visibility(Q1) == "veryHidden"
    assert json.loads(e.compute_get_visible_sheet_ids()) == [S1_HEX, S2.replace("-", "")]

    # Sheet2 is the only visible sheet now: neither way hides it.
    for hide in (lambda: e.compute_set_sheet_hidden(Q2, True), lambda: e.compute_set_sheet_visibility(Q2, "hidden"),
                 lambda: e.compute_set_sheet_visibility(Q2, "veryHidden")):
        with pytest.raises(RuntimeError, match="^Invalid input: Cannot hide the last visible sheet$"):
            hide()
    assert e.compute_get_sheet_visibility(Q2) == "visible"
    # Hiding an already hidden sheet again takes no visible sheet away.
    e.compute_set_sheet_hidden(Q1, True)
    with pytest.raises(RuntimeError, match="last visible"):
        make(1).compute_set_sheet_hidden(Q1, True)
    assert e.compute_get_sheet_visibility(MISSING) == "visible"
    # A very hidden sheet whose hidden flag was cleared is still no visible sheet to keep.
    e.compute_set_sheet_visibility(Q1, "veryHidden")
    e.compute_set_sheet_hidden(Q1, False)
    with pytest.raises(RuntimeError, match="last visible sheet"):
        e.compute_delete_sheet(Q2)


def test_visibility_is_one_step_on_every_replica():
    e = make()
    one_step(e, lambda x: x.compute_set_sheet_visibility(Q1, "veryHidden"), visibility)
    one_step(e, lambda x: x.compute_set_sheet_visibility(Q1, "visible"), visibility)
    one_step(e, lambda x: x.compute_set_sheet_hidden(Q2, True), visibility)


def test_tab_color_set_and_cleared():
    e = make()
    tab = lambda x: x.compute_get_tab_color_query(Q1)  # noqa: E731
    reply = json.loads(one_step(e, lambda x: x.compute_set_tab_color(Q1, '"#FF0000"'), tab))
    assert reply["sheetChanges"] == [{"sheetId": S1_HEX, "kind": "Set", "field": "tabColor", "color": "#FF0000"}]
    reply = json.loads(one_step(e, lambda x: x.compute_set_tab_color(Q1, "null"), tab))
    assert reply["sheetChanges"] == [{"sheetId": S1_HEX, "kind": "Set", "field": "tabColor", "oldColor": "#FF0000"}]
    assert tab(e) == "null"
    reply = json.loads(e.compute_set_tab_color(Q1, '""'))
    assert reply["sheetChanges"][0]["color"] == ""
    with pytest.raises(ValueError):
        e.compute_set_tab_color(Q1, "#FF0000")


def test_tab_color_null_is_stored_for_the_peer(node):
    e = make()
    e.compute_set_tab_color(Q1, '"#00FF00"')
    e.compute_set_tab_color(Q1, "null")
    node.new_doc("tab", 55)
    node.apply("tab", e.compute_sync_full_state())
    sheets = json.loads(bytes.fromhex(node.call(cmd="json", doc="tab", roots={"sheets": "map"})).decode())["sheets"]
    meta = sheets["$map"][S1_HEX]["$map"]["meta"]["$map"]
    assert "tabColor" in meta and meta["tabColor"] is None


DEFAULTS = {"showGridlines": True, "showRowHeaders": True, "showColumnHeaders": True, "isProtected": False,
            "showZeroValues": True, "rightToLeft": False, "showFormulas": False}


def test_settings_defaults_and_unknown_sheet():
    e = make()
    assert e.compute_get_sheet_settings(MISSING) == (
        '{"showGridlines":true,"showRowHeaders":true,"showColumnHeaders":true,"isProtected":false,'
        '"showZeroValues":true,"rightToLeft":false,"showFormulas":false,'
        '"defaultRowHeight":20.0,"defaultColWidth":64.0}')
    # A sheet with "meta" but no stored sizes reads 15 points and 8.43 characters.
    assert settings(e) == {**DEFAULTS, "defaultRowHeight": 20.0, "defaultColWidth": 72.0}


PERMISSIONS = ["selectLockedCells", "selectUnlockedCells", "insertRows", "insertColumns", "insertHyperlinks",
               "deleteRows", "deleteColumns", "formatCells", "formatColumns", "formatRows", "sort", "useAutoFilter",
               "usePivotTableReports", "editObjects", "editScenarios"]


@pytest.mark.parametrize("key, value, reported", [
    ("defaultRowHeight", "40", {"defaultRowHeight": 40.0}),
    ("defaultColWidth", "72", {"defaultColWidth": 72.0}),
    ("defaultColWidth", "10", {"defaultColWidth": 11.0}),
    ("defaultColWidth", "-3", {"defaultColWidth": 0.0}),
    ("zoomScale", "150", {"zoomScale": 150}),
    ("zoomScale", "150.9", {"zoomScale": 150}),
    ("gridlineColor", "#FF0000", {"gridlineColor": "#FF0000"}),
    ("showGridlines", "false", {"showGridlines": False}),
    ("showGridlines", "True", {}),  # text, so the flag reads its default
    ("rightToLeft", "true", {"rightToLeft": True}),
    ("sort", "true", {"protectionOptions": {k: k in ("selectLockedCells", "selectUnlockedCells", "sort")
                                            for k in PERMISSIONS}}),
    ("somethingElse", "1e3", {}),
])
def test_set_sheet_setting_reports(key, value, reported):
    e = make()
    reply = json.loads(e.compute_set_sheet_setting(Q1, key, value))
    want = {**DEFAULTS, "defaultRowHeight": 20.0, "defaultColWidth": 72.0, **reported}
    assert reply["settingsChanges"] == [{"sheetId": S1_HEX, "kind": "Set", "changedKey": key, "settings": want}]
    assert settings(e) == want
    assert list(settings(e)) == list(reply["settingsChanges"][0]["settings"])


@pytest.mark.parametrize("key, value, stored", [
    ("defaultRowHeight", "40", 30),
    ("defaultColWidth", "72", 8.375),
    ("defaultColWidth", "10", 0.765625),
    ("zoomScale", "150", 150),
    ("showFormulas", "True", "True"),
    ("custom", "-2.5e1", -25),
    ("custom", "inf", float("inf")),
    ("custom", " 1", " 1"),
])
def test_set_sheet_setting_stores(node, key, value, stored):
    e = make()
    e.compute_set_sheet_setting(Q1, key, value)
    node.new_doc("set", 56)
    node.apply("set", e.compute_sync_full_state())
    sheets = json.loads(bytes.fromhex(node.call(cmd="json", doc="set", roots={"sheets": "map"})).decode())["sheets"]
    meta = sheets["$map"][S1_HEX]["$map"]["meta"]["$map"]
    got = meta[key]
    if isinstance(got, dict):  # the peer's dump of a double that is no integer
        got = struct.unpack(">d", bytes.fromhex(got["$f"]))[0] if "$f" in got else float(got["$num"])
    assert got == stored


def test_permission_values_and_layout():
    e = make()
    e.compute_set_sheet_setting(Q1, "deleteRows", "yes")  # text: reads as false
    e.compute_set_sheet_setting(Q1, "selectLockedCells", "false")
    options = settings(e)["protectionOptions"]
    assert options["deleteRows"] is False and options["selectLockedCells"] is False
    # The default row height reaches the layout the viewports draw with, also after undo and redo.
    e.compute_set_sheet_setting(Q1, "defaultRowHeight", "40")
    assert e.compute_get_row_height_from_index(Q1, 3) == 40.0
    e.compute_undo()
    assert e.compute_get_row_height_from_index(Q1, 3) == 20.0
    e.compute_redo()
    assert e.compute_get_row_height_from_index(Q1, 3) == 40.0


RESERVED = ["name", "hidden", "veryHidden", "tabColor", "isProtected", "protectionPasswordHash", "frozenRows",
            "frozenCols", "scrollTopRow", "scrollLeftCol", "splitConfig", "rows", "cols", "printArea",
            "printTitles", "printSettings", "rowBreaks", "colBreaks", "hfImages", "trailingColRanges"]


@pytest.mark.parametrize("key", RESERVED)
def test_owned_keys_are_refused(key):
    e = make()
    e.compute_protect_sheet(Q1, '"h"')
    state = e.compute_sync_full_state()
    with pytest.raises(RuntimeError, match=f'^Invalid input: The sheet key "{key}" is set by its own method$'):
        e.compute_set_sheet_setting(Q1, key, "false")
    assert e.compute_sync_full_state() == state
    assert settings(e)["isProtected"] is True


def test_setting_is_one_step_on_every_replica():
    e = make()
    one_step(e, lambda x: x.compute_set_sheet_setting(Q1, "defaultColWidth", "10"), settings)
    one_step(e, lambda x: x.compute_set_sheet_setting(Q1, "sort", "true"), settings)


def protect(e, hash_text):
    return json.loads(e.compute_protect_sheet(Q1, json.dumps(hash_text)))["settingsChanges"][0]


def unprotect(e, hash_text):
    return json.loads(e.compute_unprotect_sheet(Q1, json.dumps(hash_text)))["settingsChanges"][0]


@pytest.mark.parametrize("stored, refused, opens", [
    ("AbC=", [None, "abc=", "ABC=", "AbC", "AbC= ", ""], "AbC="),
    ("", [None, " "], ""),
    (None, [], None),
])
def test_protection_hash_check(stored, refused, opens):
    e = make()
    change = protect(e, stored)
    assert change["changedKey"] == "isProtected" and change["settings"]["isProtected"] is True
    assert change["settings"].get("protectionPasswordHash", None) == stored
    before = e.compute_sync_full_state()
    for wrong in refused:
        with pytest.raises(RuntimeError, match="^Invalid input: Incorrect password$"):
            unprotect(e, wrong)
        assert e.compute_sync_full_state() == before
    change = unprotect(e, opens)
    assert change["settings"]["isProtected"] is False and "protectionPasswordHash" not in change["settings"]
    # Without a stored hash any text opens.
    protect(e, None)
    unprotect(e, "anything")


def test_protect_twice_drops_the_hash_and_keeps_permissions():
    e = make()
    e.compute_set_sheet_setting(Q1, "formatCells", "true")
    protect(e, "h1")
    assert e.compute_has_sheet_protection_password(Q1) is True
    protect(e, None)
    assert "protectionPasswordHash" not in settings(e)
    assert unprotect(e, None)["settings"]["protectionOptions"]["formatCells"] is True
    assert settings(e)["protectionOptions"]["formatCells"] is True


def test_protection_is_one_step_on_every_replica():
    e = make()
    one_step(e, lambda x: x.compute_protect_sheet(Q1, '"h"'), settings)
    one_step(e, lambda x: x.compute_unprotect_sheet(Q1, '"h"'), settings)


@pytest.mark.parametrize("call", [
    lambda e: e.compute_set_sheet_hidden(MISSING, True),
    lambda e: e.compute_set_sheet_visibility(MISSING, "hidden"),
    lambda e: e.compute_set_tab_color(MISSING, '"#000000"'),
    lambda e: e.compute_set_sheet_setting(MISSING, "zoomScale", "80"),
    lambda e: e.compute_protect_sheet(MISSING, "null"),
    lambda e: e.compute_unprotect_sheet(MISSING, "null"),
])
def test_unknown_sheet_is_refused(call):
    refuses_unknown_sheet(make(), call)


def refuses_unknown_sheet(e, call):
    """The call names a sheet the workbook lacks: refused, nothing written."""
    state = e.compute_sync_full_state()
    with pytest.raises(RuntimeError, match=f"^Sheet not found: {'0' * 30}ff$"):
        call(e)
    assert e.compute_sync_full_state() == state
    assert e.compute_can_undo() is False


def test_argument_errors():
    e = make()
    with pytest.raises(TypeError):
        e.compute_set_sheet_hidden(Q1, 1)
    for bad in ("", "nul", '"a" x', "5"):
        with pytest.raises(ValueError):
            e.compute_protect_sheet(Q1, bad)
    with pytest.raises(ValueError):
        e.compute_get_sheet_settings('"not-a-uuid"')
