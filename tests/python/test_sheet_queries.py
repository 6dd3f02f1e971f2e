"""The sheet list, metadata, view and protection queries: what they read from
the document (values a Yjs peer stored, of the right kind or not), the defaults
for what is missing, and the same answers on a replica and a rebuilt engine."""
import json

import pytest

from conftest import S1, S2, native, rebuilt

S3 = "00000000-0000-0000-0000-000000000003"
HEX = {s: s.replace("-", "") for s in (S1, S2, S3)}
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")
SNAP = {"sheets": [{"id": s, "name": n, "rows": 5, "cols": 5, "cells": []}
                   for s, n in ((S1, "Alpha"), (S2, "Beta"), (S3, "Gamma"))]}
PER_SHEET = ["compute_get_sheet_name", "compute_is_sheet_hidden", "compute_get_sheet_index", "compute_get_sheet_meta",
             "compute_is_sheet_protected", "compute_get_tab_color_query", "compute_get_frozen_panes_query",
             "compute_get_view_options_query", "compute_get_scroll_position_query",
             "compute_get_sheet_protection_config", "compute_has_sheet_protection_password"]
WORKBOOK = ["compute_get_all_sheet_ids", "compute_get_sheet_order", "compute_get_first_sheet_id",
            "compute_get_visible_sheet_ids", "compute_get_hidden_sheet_ids", "compute_count_visible_sheets"]


def new_engine(snap=SNAP):
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def answers(e, sheets=(S1, S2, S3)):
    """Every query's answer, per sheet and for the workbook."""
    out = {m: getattr(e, m)() for m in WORKBOOK}
    for s in sheets:
        out.update({(m, s): getattr(e, m)(json.dumps(s)) for m in PER_SHEET})
    return out


def peer_edit(node, e, actions):
    """A peer's edit applied to `e` and to a replica made before it; the replica."""
    replica = rebuilt(e)
    node.edit_engine(e, actions, [replica])
    return replica


def set_meta(node, e, sheet, **values):
    path = ["map", "sheets", HEX[sheet], "meta"]
    return peer_edit(node, e, [{"op": "map.set", "path": path, "key": k, "value": v} for k, v in values.items()])


def same_everywhere(e, replica):
    """The engine, its synchronised replica and a rebuild answer alike."""
    want = answers(e)
    assert answers(replica) == want
    assert answers(rebuilt(e)) == want


def test_one_workbook_answers_in_sheet_order():
    e = new_engine()
    ids = [HEX[S1], HEX[S2], HEX[S3]]
    assert json.loads(e.compute_get_all_sheet_ids()) == json.loads(e.compute_get_sheet_order()) == ids
    assert json.loads(e.compute_get_visible_sheet_ids()) == ids
    assert e.compute_get_hidden_sheet_ids() == "[]"
    assert e.compute_count_visible_sheets() == 3
    assert e.compute_get_first_sheet_id() == json.dumps(HEX[S1])
    assert e.compute_get_sheet_index(json.dumps(S3)) == "2"
    # A returned identity in quotes names the same sheet; so do the other UUID forms.
    for form in (HEX[S2], S2, "{" + S2 + "}", "urn:uuid:" + S2, S2.upper()):
        assert e.compute_get_sheet_index(json.dumps(form)) == "1"
        assert e.compute_get_sheet_name(sheet_id=json.dumps(form)) == '"Beta"'
    assert json.loads(e.compute_get_sheet_meta(json.dumps(S2)))["id"] == HEX[S2]
    # An unknown sheet is no failure.
    assert [e.compute_get_sheet_name(UNKNOWN), e.compute_get_sheet_index(UNKNOWN), e.compute_is_sheet_hidden(UNKNOWN),
            e.compute_get_sheet_meta(UNKNOWN), e.compute_get_tab_color_query(UNKNOWN)] == [
        "null", "null", False, "null", "null"]


def test_unknown_sheet_defaults():
    e = new_engine()
    assert [getattr(e, m)(UNKNOWN) for m in PER_SHEET[4:]] == [
        False, "null", '{"rows":0,"cols":0}',
        '{"showGridlines":true,"showRowHeaders":true,"showColumnHeaders":true,"rightToLeft":false,'
        '"showFormulas":false,"showZeros":true}',
        '{"topRow":0,"leftCol":0}', '{"isProtected":false}', False]


def test_identity_text_errors_and_the_borrow():
    e = new_engine()
    with pytest.raises(ValueError):
        e.compute_get_sheet_name(HEX[S1])  # no quotation marks
    with pytest.raises(ValueError, match="^invalid length"):
        e.compute_get_sheet_meta('"abc"')
    with pytest.raises(TypeError):
        e.compute_get_sheet_order(1)
    seen = []

    class Reenter:
        def __index__(self):
            try:
                e.compute_get_sheet_name(json.dumps(S1))
            except RuntimeError as exc:
                seen.append(str(exc))
            return 0

    # A shared query under an exclusive call fails at once; the flag comes back.
    e.compute_set_row_height(json.dumps(S1), Reenter(), 30.0)
    assert seen == ["Already mutably borrowed"]
    assert e.compute_get_sheet_name(json.dumps(S1)) == '"Alpha"'


def test_names_come_back_as_json_strings():
    name = 'Q"\\\n\té€😀'
    e = new_engine({"sheets": [{"id": S1, "name": name, "rows": 1, "cols": 1, "cells": []}]})
    text = e.compute_get_sheet_name(json.dumps(S1))
    assert text == '"Q\\"\\\\\\n\\té€😀"' and json.loads(text) == name
    assert json.loads(e.compute_get_sheet_meta(json.dumps(S1)))["name"] == name


def test_hiding_moves_a_sheet_between_lists(node):
    e = new_engine()
    before = answers(e)
    replica = set_meta(node, e, S2, hidden=True)
    assert json.loads(e.compute_get_visible_sheet_ids()) == [HEX[S1], HEX[S3]]
    assert json.loads(e.compute_get_hidden_sheet_ids()) == [HEX[S2]]
    assert e.compute_count_visible_sheets() == 2
    assert e.compute_is_sheet_hidden(json.dumps(S2)) is True
    assert json.loads(e.compute_get_sheet_meta(json.dumps(S2)))["hidden"] is True
    assert e.compute_get_sheet_order() == before["compute_get_sheet_order"]
    same_everywhere(e, replica)
    # Only the boolean true hides: the text "true" and the number 1 do not.
    for value in ("true", 1):
        replica = set_meta(node, e, S2, hidden=value)
        assert e.compute_is_sheet_hidden(json.dumps(S2)) is False
        assert e.compute_count_visible_sheets() == 3 and e.compute_get_hidden_sheet_ids() == "[]"
        same_everywhere(e, replica)


def test_sheet_order_with_entries_that_are_no_sheets(node):
    e = new_engine()
    order = ["map", "workbook", "sheetOrder"]
    no_meta = "00000000000000000000000000000abc"
    replica = peer_edit(node, e, [{"op": "array.insert", "path": order, "index": 0, "values": ["not-hex"]},
                                 {"op": "array.push", "path": order, "values": [no_meta, HEX[S1].upper()]}])
    # The unreadable entry is skipped, and as the first entry it leaves no first sheet.
    assert json.loads(e.compute_get_sheet_order()) == [HEX[S1], HEX[S2], HEX[S3], no_meta, HEX[S1]]
    assert e.compute_get_first_sheet_id() == "null"
    assert e.compute_get_sheet_index(json.dumps(S1)) == "0"
    # A sheet without "meta" is in order but neither visible nor hidden.
    assert json.loads(e.compute_get_visible_sheet_ids()) == [HEX[S1], HEX[S2], HEX[S3], HEX[S1]]
    assert e.compute_count_visible_sheets() == 4
    same_everywhere(e, replica)


def test_an_update_removing_the_sheet_order_changes_no_answer(node):
    # A workbook without "sheetOrder" cannot be rebuilt, so a peer's update
    # that removes it is refused whole and every query answers as before.
    e = new_engine()
    before = answers(e)
    with pytest.raises(RuntimeError, match="update refused"):
        node.edit_engine(e, [{"op": "map.delete", "path": ["map", "workbook"], "key": "sheetOrder"}])
    assert answers(e) == before
    assert json.loads(e.compute_get_sheet_order())


def meta(e, sheet=S1):
    return json.loads(e.compute_get_sheet_meta(json.dumps(sheet)))


def test_an_empty_meta_map_reads_as_defaults(node):
    e = new_engine()
    replica = peer_edit(node, e, [{"op": "map.set", "path": ["map", "sheets", HEX[S1]], "key": "meta",
                                  "value": {"$map": []}}])
    assert e.compute_get_sheet_meta(json.dumps(S1)) == (
        '{"id":"%s","name":"","defaultRowHeight":15.0,"defaultColWidth":8.43,"frozenRows":0,"frozenCols":0,'
        '"hidden":false}' % HEX[S1])
    assert e.compute_get_sheet_name(json.dumps(S1)) == "null"
    assert e.compute_get_tab_color_query(json.dumps(S1)) == "null"
    same_everywhere(e, replica)


@pytest.mark.parametrize("stored, frozen", [(2.9, 2), (-3, 0), (1e12, 4294967295), ("2", 0), ({"$num": "NaN"}, 0)])
def test_frozen_counts_are_truncated_and_saturated(node, stored, frozen):
    e = new_engine()
    set_meta(node, e, S1, frozenRows=stored, frozenCols=stored)
    assert (meta(e)["frozenRows"], meta(e)["frozenCols"]) == (frozen, frozen)
    assert json.loads(e.compute_get_frozen_panes_query(json.dumps(S1))) == {"rows": frozen, "cols": frozen}


def test_view_options_scroll_and_tab_colour_as_stored(node):
    e = new_engine()
    replica = set_meta(node, e, S1, showGridlines=0, showRowHeaders=False, rightToLeft=True, showFormulas="yes",
                      showZeroValues=False, zoomScale=150.7, scrollTopRow=40, scrollLeftCol=-2,
                      tabColor='#FF"00', defaultRowHeight=18.5, defaultColWidth=10)
    assert e.compute_get_view_options_query(json.dumps(S1)) == (
        '{"showGridlines":true,"showRowHeaders":false,"showColumnHeaders":true,"rightToLeft":true,'
        '"showFormulas":false,"showZeros":false,"zoomScale":150}')
    assert e.compute_get_scroll_position_query(json.dumps(S1)) == '{"topRow":40,"leftCol":0}'
    assert e.compute_get_tab_color_query(json.dumps(S1)) == '"#FF\\"00"'
    assert meta(e)["tabColor"] == '#FF"00'
    assert (meta(e)["defaultRowHeight"], meta(e)["defaultColWidth"]) == (18.5, 10.0)
    same_everywhere(e, replica)
    # A zoom stored as text is left out.
    set_meta(node, e, S1, zoomScale="150")
    assert "zoomScale" not in json.loads(e.compute_get_view_options_query(json.dumps(S1)))


@pytest.mark.parametrize("stored, config, has_password", [
    ({"isProtected": True, "protectionPasswordHash": "QUJD"}, '{"isProtected":true,"protectionPasswordHash":"QUJD"}',
     True),
    ({"isProtected": True, "protectionPasswordHash": ""}, '{"isProtected":true,"protectionPasswordHash":""}', False),
    ({"isProtected": "true", "protectionPasswordHash": 5}, '{"isProtected":false}', False),
])
def test_protection_state_as_stored(node, stored, config, has_password):
    e = new_engine()
    replica = set_meta(node, e, S1, **stored)
    assert e.compute_get_sheet_protection_config(json.dumps(S1)) == config
    assert e.compute_has_sheet_protection_password(json.dumps(S1)) is has_password
    assert e.compute_is_sheet_protected(json.dumps(S1)) is json.loads(config)["isProtected"]
    same_everywhere(e, replica)


def test_queries_write_nothing():
    e = new_engine()
    state = e.compute_sync_full_state()
    answers(e, (S1, S2, S3, "00000000-0000-0000-0000-0000000000ff"))
    assert e.compute_sync_full_state() == state
    assert e.compute_can_undo() is False
