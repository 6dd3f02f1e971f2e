"""Host-supplied conditional-format rules evaluated over a sheet's values:
the reply's shape, refused arguments, skipped rules, and that nothing in the
workbook changes."""
import datetime
import json

import pytest

from conftest import S1, built, cell

SID = json.dumps(S1)
HEX = S1.replace("-", "")
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")
TODAY = (datetime.date.today() - datetime.date(1899, 12, 30)).days


@pytest.fixture
def e():
    # A1:A3 hold 3, 6, 9; B1 holds today's local date as a serial.
    return built({"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5,
                              "cells": [cell(0x11, 0, 0, 3), cell(0x12, 1, 0, 6), cell(0x13, 2, 0, 9),
                                        cell(0x14, 0, 1, TODAY), cell(0x15, 1, 1, TODAY - 3)]}]})


def over(rows, col=0):
    return [{"sheet": S1, "start_row": 0, "start_col": col, "end_row": rows - 1, "end_col": col}]


ABOVE_5 = {"ruleType": "cellValue", "priority": 1, "operator": "greaterThan", "values": ["5"],
           "style": {"bold": True, "fontColor": "#ff0000"}, "ranges": over(3)}


def ev(e, rules, sheet=SID):
    return json.loads(e.compute_eval_cf(sheet, json.dumps(rules)))


def by_row(results):
    return {r["row"]: r for r in results}


def test_empty_and_unknown(e):
    assert e.compute_eval_cf(SID, "[]") == "[]"
    assert e.compute_eval_cf(UNKNOWN, json.dumps([ABOVE_5])) == "[]"


def test_refused_arguments(e):
    with pytest.raises(ValueError):
        e.compute_eval_cf(S1, "[]")
    with pytest.raises(ValueError) as err:
        e.compute_eval_cf(SID, '[{"ruleType":"cellValue","values":["1"]}]')
    assert "missing field `priority`" in str(err.value) and ". Provided fields: [" in str(err.value)
    with pytest.raises(ValueError):
        e.compute_eval_cf(SID, "{}")
    with pytest.raises(ValueError):
        e.compute_eval_cf(SID, "[] x")


def test_style_rule_marks_matching_rows_only(e):
    text = e.compute_eval_cf(SID, json.dumps([ABOVE_5]))
    style = {"fontColor": "#ff0000", "bold": True}
    assert sorted(json.loads(text), key=lambda r: r["row"]) == [{"row": 1, "col": 0, "style": style},
                                                                {"row": 2, "col": 0, "style": style}]
    assert '{"row":1,"col":0,"style":{"fontColor":"#ff0000","bold":true}}' in text


def test_visual_rules(e):
    scale = {"ruleType": "colorScale", "priority": 1, "ranges": over(3),
             "colorScale": {"minPoint": {"type": "min", "value": None, "color": "#000000"},
                            "maxPoint": {"type": "max", "value": None, "color": "#ffffff"}}}
    res = by_row(ev(e, [scale]))
    assert set(res) == {0, 1, 2} and set(res[0]["colorScale"]) == {"color"}
    assert res[0]["colorScale"]["color"] == "#000000" and res[2]["colorScale"]["color"] == "#ffffff"

    bar = {"ruleType": "dataBar", "priority": 1, "ranges": over(3),
           "dataBar": {"minPoint": {"type": "min", "value": None, "color": "#000"},
                       "maxPoint": {"type": "max", "value": None, "color": "#000"}, "positiveColor": "#0000ff",
                       "negativeColor": None, "borderColor": None, "negativeBorderColor": None, "axisColor": None}}
    d = by_row(ev(e, [bar]))[2]["dataBar"]
    assert d["color"] == "#0000ff" and "negativeColor" not in d
    assert list(d)[:3] == ["fillPercent", "color", "gradient"] and d["direction"] == "leftToRight"

    icons = {"ruleType": "iconSet", "priority": 1, "ranges": over(3),
             "iconSet": {"iconSetName": "3Arrows", "thresholds": [
                 {"type": "percent", "value": "33", "operator": "greaterThanOrEqual", "customIcon": None},
                 {"type": "percent", "value": "67", "operator": "greaterThanOrEqual", "customIcon": None}]}}
    i = by_row(ev(e, [icons]))
    assert list(i[0]["icon"]) == ["setName", "iconIndex", "showValue"] and i[0]["icon"]["setName"] == "3Arrows"
    assert {i[0]["icon"]["iconIndex"], i[2]["icon"]["iconIndex"]} == {0, 2}


def test_alpha_colour_and_skipped_rules(e):
    translucent = dict(ABOVE_5, style={"fontColor": "#80ff0000"})
    no_operator = {"ruleType": "cellValue", "priority": 0, "values": ["0"], "style": {"italic": True},
                   "ranges": over(3)}
    res = ev(e, [no_operator, translucent])
    assert sorted(r["row"] for r in res) == [1, 2]
    assert all(r["style"] == {"fontColor": "#80ff0000"} for r in res)


def test_today_is_the_local_date(e):
    rule = {"ruleType": "timePeriod", "priority": 1, "datePeriod": "today", "style": {"bold": True},
            "ranges": over(2, col=1)}
    assert [(r["row"], r["col"]) for r in ev(e, [rule])] == [(0, 1)]


def test_nothing_is_stored_or_read_from_the_sheet(e, node):
    # A stored format over the same cells: its italic never shows here.
    stored = {"$map": [["id", "cf-1"], ["sheetId", HEX],
                       ["ranges", json.dumps([{"startRow": 0, "startCol": 0, "endRow": 2, "endCol": 0}])],
                       ["rules", {"$array": [{"$map": [["type", "containsBlanks"], ["id", "r"], ["priority", 1],
                                                       ["blanks", False], ["style", '{"italic":true}']]}]}]]}
    node.edit_engine(e, [{"op": "map.set", "path": ["map", "sheets", HEX], "key": "conditionalFormat",
                          "value": {"$map": [["cf-1", stored]]}}])
    state = e.compute_sync_full_state()
    undo = e.compute_get_undo_state()
    first = e.compute_eval_cf(SID, json.dumps([ABOVE_5]))
    assert e.compute_eval_cf(SID, json.dumps([ABOVE_5])) == first
    assert "italic" not in first
    assert e.compute_sync_full_state() == state and e.compute_get_undo_state() == undo
