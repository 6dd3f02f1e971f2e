"""Reading a sheet's conditional formats: listing order, the formats at a
cell, one by id, and a cell's format with its conditional result."""
import json

import pytest

from conftest import S1, built, cell
from test_cf_editing import above, fmt

SID = json.dumps(S1)
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")
A2 = json.dumps("00000000-0000-0000-0000-000000000012")


@pytest.fixture
def e():
    e = built({"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5,
                           "cells": [cell(0x11, 0, 0, 3), cell(0x12, 1, 0, 6), cell(0x13, 2, 0, 9)]}]})
    for f in (fmt("host"), fmt("cf-parse-10", ranges=[{"startRow": 5, "startCol": 1, "endRow": 6, "endCol": 2},
                                                      {"startRow": 8, "startCol": 0, "endRow": 8, "endCol": 0}]),
              fmt("cf-parse-2")):
        e.compute_add_cf_rule(SID, json.dumps(f))
    return e


def ids(text):
    return [f["id"] for f in json.loads(text)]


def test_listing_and_lookups(e):
    assert ids(e.compute_get_all_cf_rules(SID)) == ["cf-parse-2", "cf-parse-10", "host"]
    assert ids(e.compute_get_cf_rules_for_cell(SID, 6, 2)) == ["cf-parse-10"]
    assert ids(e.compute_get_cf_rules_for_cell(SID, 8, 0)) == ["cf-parse-10"]
    assert e.compute_get_cf_rules_for_cell(SID, 7, 2) == "[]"
    assert e.compute_has_cf_for_cell(SID, 2, 0) is True and e.compute_has_cf_for_cell(SID, 3, 0) is False
    assert json.loads(e.compute_get_conditional_format(SID, "host"))["rules"][0]["id"] == "r1"
    assert e.compute_get_conditional_format(SID, "HOST") == "null"
    assert e.compute_get_all_cf_rules(UNKNOWN) == "[]" and e.compute_has_cf_for_cell(UNKNOWN, 0, 0) is False
    assert e.compute_get_conditional_format(UNKNOWN, "host") == "null"


def test_cell_format_with_conditional_overlay(e):
    e.compute_set_cell_format(SID, A2, '{"bold":true,"backgroundColor":"#00ff00"}')
    e.compute_add_cf_rule(SID, json.dumps(fmt("cf-0", [above(5, "b", 0, {"bold": False, "fontColor": "#80ff0000"})])))
    shown = json.loads(e.compute_get_cell_format_with_cf(SID, A2, 1, 0))
    assert shown["bold"] is False and shown["fontColor"] == "#80ff0000" and shown["backgroundColor"] == "#00ff00"
    scale = {"type": "colorScale", "id": "s", "priority": 0, "color_scale": {
        "minPoint": {"type": "min", "color": "#000000"}, "maxPoint": {"type": "max", "color": "#ffffff"}}}
    e.compute_add_cf_rule(SID, json.dumps(fmt("cf-00", [scale])))
    assert json.loads(e.compute_get_cell_format_with_cf(SID, A2, 2, 0))["backgroundColor"] == "#ffffff"
    assert "fontColor" in json.loads(e.compute_get_cell_format_with_cf(UNKNOWN, A2, 1, 0))
