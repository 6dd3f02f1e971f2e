"""Outline queries and rendering: groups by axis, levels with visibility and
summary positions, affected rows, symbols, level buttons, gutters and the
render data for a viewport. All of them only read; a rebuilt engine answers
the same."""
import json

import pytest

from conftest import S1, built, rebuilt

SID = json.dumps(S1)
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")
SNAP = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 30, "cols": 10, "cells": []}]}


def group(e, a, b, axis="row"):
    method = e.compute_group_rows if axis == "row" else e.compute_group_columns
    return json.loads(method(SID, a, b))["data"]["id"]


def settings(e, **kw):
    e.compute_set_outline_settings(SID, json.dumps(kw))


def vp(sr, er, sc, ec):
    return json.dumps({"startRow": sr, "endRow": er, "startCol": sc, "endCol": ec})


@pytest.fixture
def nested():
    """Rows 2..6 (level 1, collapsed) and 3..4 (level 2)."""
    e = built(SNAP)
    outer, inner = group(e, 2, 6), group(e, 3, 4)
    e.compute_set_group_collapsed(SID, outer, True)
    return e, outer, inner


@pytest.mark.parametrize("axis,columns", [
    ("col", True), ("column", True), ("columns", True),
    ("Columns", False), ("cols", False), ("rows", False), ("row", False), ("", False)])
def test_axis_texts_choose_the_group_list(axis, columns):
    e = built(SNAP)
    r, c = group(e, 1, 2), group(e, 0, 5, "col")
    group(e, 1, 1, "col")
    assert [g["id"] for g in json.loads(e.compute_get_groups(SID, axis))][:1] == [c if columns else r]
    assert e.compute_get_max_outline_level(SID, axis) == (2 if columns else 1)


def test_levels_visibility_and_summary_rows(nested):
    e, outer, inner = nested

    def levels(first, last):
        return {x["index"]: (x["level"], x["visible"], x["isSummary"], x["groupIds"])
                for x in json.loads(e.compute_get_row_outline_levels(SID, first, last))}

    below = levels(1, 7)
    assert below[1] == (0, True, False, [])
    assert below[3] == (2, False, False, [inner, outer])
    assert below[4] == (2, False, True, [inner, outer])
    assert below[6] == (1, True, True, [outer])
    assert below[7] == (0, True, False, [])
    assert [e.compute_is_row_visible_by_groups(SID, r) for r in (1, 2, 5, 6)] == [True, False, False, True]

    settings(e, summaryRowsBelow=False)
    above = levels(1, 7)
    assert above[2] == (1, True, True, [outer])
    assert above[3] == (2, False, True, [inner, outer])
    assert above[6] == (1, False, False, [outer])
    assert e.compute_is_row_visible_by_groups(SID, 2) and not e.compute_is_row_visible_by_groups(SID, 6)
    assert levels(1, 7) == {x["index"]: (x["level"], x["visible"], x["isSummary"], x["groupIds"])
                            for x in json.loads(rebuilt(e).compute_get_row_outline_levels(SID, 1, 7))}

    assert e.compute_get_row_outline_levels(SID, 5, 4) == "[]"
    assert len(json.loads(e.compute_get_row_outline_levels(SID, 4, 4))) == 1


def test_columns_follow_their_own_summary_setting():
    e = built(SNAP)
    g = group(e, 1, 3, "col")
    e.compute_set_group_collapsed(SID, g, True)
    settings(e, summaryColumnsRight=False)
    assert [e.compute_is_column_visible_by_groups(SID, c) for c in range(5)] == [True, True, False, False, True]
    assert e.compute_is_row_visible_by_groups(SID, 2)
    assert e.compute_get_affected_columns_by_group(SID, g) == "[2,3]"


def test_ranges_past_the_sheet_answer_only_its_rows(nested):
    e, _, _ = nested
    rows = json.loads(e.compute_get_row_outline_levels(SID, 25, 4294967295))
    assert [x["index"] for x in rows] == list(range(25, 30))
    assert json.loads(e.compute_get_column_outline_levels(SID, 0, 4294967295))[-1]["index"] == 9
    assert e.compute_get_row_outline_levels(SID, 4294967295, 4294967295) == "[]"
    assert e.compute_is_row_visible_by_groups(SID, 4294967295)
    assert e.compute_get_row_outline_levels(UNKNOWN, 0, 5) == "[]"
    assert e.compute_is_row_visible_by_groups(UNKNOWN, 3)
    data = json.loads(e.compute_get_outline_render_data(SID, vp(0, 4294967295, 0, 4294967295)))
    assert len(data["rowOutlineLevels"]) == 30 and len(data["columnOutlineLevels"]) == 10


def test_affected_rows(nested):
    e, outer, inner = nested
    col = group(e, 0, 2, "col")
    assert e.compute_get_affected_rows_by_group(SID, outer) == "[2,3,4,5]"
    settings(e, summaryRowsBelow=False)
    assert e.compute_get_affected_rows_by_group(SID, outer) == "[3,4,5,6]"
    assert e.compute_get_affected_rows_by_group(SID, col) == "[]"
    assert e.compute_get_affected_columns_by_group(SID, outer) == "[]"
    assert e.compute_get_affected_columns_by_group(SID, col) == "[0,1]"
    for bad in (" " + outer, json.dumps(outer), "nope"):
        assert e.compute_get_affected_rows_by_group(SID, bad) == "[]"
    single = group(e, 20, 20)
    assert e.compute_get_affected_rows_by_group(SID, single) == "[]"


def test_grouping_record_and_single_group(nested):
    e, outer, inner = nested
    config = json.loads(e.compute_get_sheet_grouping_config(SID))
    assert list(config) == ["rowGroups", "columnGroups", "summaryRowsBelow", "summaryColumnsRight",
                            "showOutlineSymbols", "showOutlineLevelButtons"]
    assert [g["id"] for g in config["rowGroups"]] == [outer, inner]
    assert config["rowGroups"][0]["collapsed"] and config["rowGroups"][1]["parentId"] == outer
    assert e.compute_get_subtotal_config(SID) == e.compute_get_sheet_grouping_config(SID)
    assert json.loads(e.compute_get_group_in_sheet(SID, inner)) == config["rowGroups"][1]
    assert e.compute_get_group_in_sheet(SID, "missing") == "null"
    assert json.loads(e.compute_get_sheet_grouping_config(UNKNOWN)) == {
        "rowGroups": [], "columnGroups": [], "summaryRowsBelow": True, "summaryColumnsRight": True,
        "showOutlineSymbols": True, "showOutlineLevelButtons": True}
    assert e.compute_get_max_outline_level(UNKNOWN, "row") == 0


@pytest.mark.parametrize("below,shown", [(True, False), (False, True)])
def test_symbols_sit_at_the_summary_row(below, shown):
    e = built(SNAP)
    g = group(e, 2, 5)
    settings(e, summaryRowsBelow=below)
    every = json.loads(e.compute_get_outline_symbols(SID, vp(0, 29, 0, 0)))
    assert every == [{"id": g, "axis": "row", "index": 5 if below else 2, "level": 1,
                      "collapsed": False, "groupId": g}]
    assert bool(json.loads(e.compute_get_outline_symbols(SID, vp(0, 4, 5, 9)))) is shown


def test_level_buttons_and_should_render():
    e = built(SNAP)
    assert e.compute_get_outline_level_buttons(SID) == "[]"
    assert e.compute_should_render_outlines(SID) is False
    group(e, 1, 8), group(e, 2, 4)
    assert json.loads(e.compute_get_outline_level_buttons(SID)) == [
        {"level": n, "axis": "row"} for n in (1, 2, 3)]
    assert e.compute_should_render_outlines(SID) is True
    settings(e, showOutlineLevelButtons=False)
    assert len(json.loads(e.compute_get_outline_level_buttons(SID))) == 3
    settings(e, showOutlineSymbols=False)
    assert e.compute_should_render_outlines(SID) is False
    assert e.compute_should_render_outlines(UNKNOWN) is False


def test_gutters():
    e = built(SNAP)
    group(e, 1, 9), group(e, 2, 8), group(e, 3, 4)
    assert json.loads(e.compute_get_outline_gutter_dimensions(SID, 16, 16)) == {"width": 48, "height": 0}
    assert json.loads(e.compute_get_outline_gutter_dimensions(SID, 4294967295, 7)) == {
        "width": 4294967295, "height": 0}  # saturates
    settings(e, showOutlineSymbols=False)
    assert e.compute_get_outline_gutter_dimensions(SID, 16, 16) == '{"width":0,"height":0}'
    assert e.compute_get_outline_gutter_dimensions(UNKNOWN, 16, 16) == '{"width":0,"height":0}'
    with pytest.raises(OverflowError, match="out of range integral type conversion attempted"):
        e.compute_get_outline_gutter_dimensions(SID, 16, -1)


def test_render_data_for_an_inverted_viewport(nested):
    e, outer, inner = nested
    col = group(e, 1, 2, "col")
    data = json.loads(e.compute_get_outline_render_data(SID, vp(9, 0, 0, 5)))
    assert list(data) == ["config", "rowGroups", "columnGroups", "maxRowLevel", "maxColLevel",
                          "rowOutlineLevels", "columnOutlineLevels", "outlineSymbols", "levelButtons"]
    assert data["config"] == json.loads(e.compute_get_sheet_grouping_config(SID))
    assert [g["id"] for g in data["rowGroups"]] == [outer, inner]
    assert (data["maxRowLevel"], data["maxColLevel"]) == (2, 1)
    assert data["rowOutlineLevels"] == [] and len(data["columnOutlineLevels"]) == 6
    assert [s["groupId"] for s in data["outlineSymbols"]] == [col]
    assert data["levelButtons"] == json.loads(e.compute_get_outline_level_buttons(SID))
    assert e.compute_get_outline_render_data(SID, vp(0, 9, 0, 5)) == \
        rebuilt(e).compute_get_outline_render_data(SID, vp(0, 9, 0, 5))
    empty = json.loads(e.compute_get_outline_render_data(UNKNOWN, vp(0, 5, 0, 5)))
    assert (empty["rowGroups"], empty["outlineSymbols"], empty["levelButtons"], empty["maxRowLevel"]) == \
        ([], [], [], 0)


@pytest.mark.parametrize("text,message", [
    ('{"startRow":0,"endRow":1,"startCol":0}', "missing field `endCol`.*Provided fields"),
    ('{"startRow":-1,"endRow":1,"startCol":0,"endCol":1}', "line 1 column"),
    ('[1,2', "line 1 column"),
])
def test_viewport_errors(text, message):
    e = built(SNAP)
    for method in (e.compute_get_outline_render_data, e.compute_get_outline_symbols):
        with pytest.raises(ValueError, match=message):
            method(SID, text)


def test_argument_errors():
    e = built(SNAP)
    with pytest.raises(OverflowError, match="out of range integral type conversion attempted"):
        e.compute_is_row_visible_by_groups(SID, -1)
    with pytest.raises(OverflowError):
        e.compute_get_row_outline_levels(SID, 0, 2**32)
    with pytest.raises(TypeError):
        e.compute_get_groups(SID, 1)


def test_groups_past_the_sheet_grow_it_and_past_the_limits_are_refused():
    e = built(SNAP)

    def count(x):
        return len(json.loads(x.compute_get_row_outline_levels(SID, 0, 4294967295)))

    group(e, 40, 50)
    e.compute_clear_all_grouping(SID)
    assert count(e) == count(rebuilt(e)) == 51  # the sheet grew; the group is gone
    e.compute_undo()
    e.compute_undo()
    assert count(e) == count(rebuilt(e)) == 30  # growth and group were one step
    for method, a, b in [(e.compute_group_rows, 0, 1_048_576), (e.compute_group_columns, 16_384, 2),
                         (e.compute_group_rows, 0, 4294967295), (e.compute_ungroup_rows, 0, 1_048_576),
                         (e.compute_clear_column_grouping, 16_384, 0)]:
        with pytest.raises(RuntimeError, match="^Invalid input: "):
            method(SID, a, b)
    assert e.compute_get_sheet_grouping_config(SID) == rebuilt(e).compute_get_sheet_grouping_config(SID)
    assert json.loads(e.compute_get_sheet_grouping_config(SID))["rowGroups"] == []
    group(e, 0, 1_048_575)
    assert e.compute_get_affected_rows_by_group(SID, json.loads(e.compute_get_groups(SID, "row"))[0]["id"]).count(",") \
        == 1_048_574


def test_a_synchronised_replica_answers_the_same(nested):
    a, outer, _ = nested
    b = rebuilt(a)
    group(b, 1, 2, "col")
    b.compute_set_outline_settings(SID, '{"summaryRowsBelow":false}')
    a.compute_apply_sync_update(b.compute_encode_diff(a.compute_encode_state_vector()))
    view = vp(0, 9, 0, 5)
    assert a.compute_get_outline_render_data(SID, view) == b.compute_get_outline_render_data(SID, view)
    assert a.compute_get_affected_rows_by_group(SID, outer) == b.compute_get_affected_rows_by_group(SID, outer) \
        == "[3,4,5,6]"


def test_a_yjs_peer_sees_the_grown_sheet_and_the_group(node):
    e = built(SNAP)
    g = group(e, 1, 14, "col")
    node.new_doc("olq", 9101)
    node.apply("olq", e.compute_sync_full_state())
    sheet = json.loads(bytes.fromhex(node.call(cmd="json", doc="olq", roots={"sheets": "map"})).decode())
    sheet = sheet["sheets"]["$map"][S1.replace("-", "")]["$map"]
    assert len(sheet["colOrder"]["$array"]) == 15
    assert g in json.dumps(sheet["grouping"])
