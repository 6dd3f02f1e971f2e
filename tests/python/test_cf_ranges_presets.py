"""Conditional-format rectangles compared and combined, and the preset
catalogue."""
import json

import pytest

from conftest import S1, built


@pytest.fixture(scope="module")
def e():
    return built({"sheets": [{"id": S1, "name": "S", "rows": 2, "cols": 2, "cells": []}]})


def r(sr, sc, er, ec):
    return json.dumps({"startRow": sr, "startCol": sc, "endRow": er, "endCol": ec})


def test_validity_and_reading(e):
    assert e.compute_cf_is_valid_range(r(5, 3, 2, 1)) is True
    assert e.compute_cf_is_valid_range("[0,0,1,1]") is True
    for bad in (r(-1, 0, 0, 0), "[0,0,1]", "[0,0,1,1,1]", '{"startRow":0,"startCol":0,"endRow":0}'):
        with pytest.raises(ValueError):
            e.compute_cf_is_valid_range(bad)


@pytest.mark.parametrize("a, b, overlap, a_has_b, meet", [
    (r(0, 0, 4, 4), r(4, 0, 9, 4), True, False, {"startRow": 4, "startCol": 0, "endRow": 4, "endCol": 4}),
    (r(0, 0, 4, 4), r(5, 0, 9, 4), False, False, None),
    (r(0, 0, 4, 4), r(2, 3, 9, 9), True, False, {"startRow": 2, "startCol": 3, "endRow": 4, "endCol": 4}),
    (r(0, 0, 4, 4), r(4, 4, 0, 0), True, True, {"startRow": 0, "startCol": 0, "endRow": 4, "endCol": 4}),
    (r(0, 0, 9, 9), r(2, 2, 3, 3), True, True, {"startRow": 2, "startCol": 2, "endRow": 3, "endCol": 3}),
])
def test_overlap_containment_intersection(e, a, b, overlap, a_has_b, meet):
    assert e.compute_cf_ranges_overlap(a, b) is overlap and e.compute_cf_ranges_overlap(b, a) is overlap
    assert e.compute_cf_range_contains(a, b) is a_has_b
    assert json.loads(e.compute_cf_intersect_ranges(a, b)) == meet


@pytest.mark.parametrize("sub, pieces", [
    (r(2, 2, 2, 2), [(0, 0, 1, 4), (3, 0, 4, 4), (2, 0, 2, 1), (2, 3, 2, 4)]),
    (r(0, 0, 9, 9), []),
    (r(7, 7, 9, 9), [(0, 0, 4, 4)]),
    (r(0, 0, 4, 1), [(0, 2, 4, 4)]),
    (r(4, 4, 3, 3), [(0, 0, 2, 4), (3, 0, 4, 2)]),
])
def test_subtraction_pieces(e, sub, pieces):
    got = json.loads(e.compute_cf_subtract_range(r(0, 0, 4, 4), sub))
    assert [(p["startRow"], p["startCol"], p["endRow"], p["endCol"]) for p in got] == pieces


def test_presets(e):
    presets = json.loads(e.compute_get_icon_set_presets())
    assert len(presets) == 22 and presets[2]["id"] == "iconset-3trafficlights1"
    assert presets[2]["name"] == "3 Traffic Lights" and list(presets[2]) == ["id", "name", "iconSet"]
    assert all("thresholds" not in p["iconSet"] and "customIcons" not in p["iconSet"] for p in presets)
    quarters = next(p["id"] for p in presets if p["name"] == "5 Quarters")
    for preset_id, kind in [("databar-red-solid", '"dataBar"'), ("colorscale-white-green", '"colorScale"'),
                            (quarters, '"iconSet"'), ("Databar-red-solid", "null"), ("3Arrows", "null"),
                            ("", "null")]:
        assert e.compute_get_cf_preset_by_id(preset_id) == kind
