"""Stored conditional formats drawn in viewport payloads: a format a peer
stores shows in the next payload, after a full recalculation, after an edit,
and on an engine rebuilt from the document state."""
import json

from conftest import S1, built, cell, rebuilt
from test_viewport_binary import decode

SID = json.dumps(S1)
HEX = S1.replace("-", "")
A1 = json.dumps("00000000-0000-0000-0000-000000000011")


def cf_entry(rules):
    ranges = json.dumps([{"startRow": 0, "startCol": 0, "endRow": 2, "endCol": 0}])
    return {"$map": [["id", "cf-1"], ["sheetId", HEX], ["ranges", ranges],
                     ["rules", {"$array": [{"$map": list(r.items())} for r in rules]}]]}


BOLD_RED_ABOVE_5 = {"type": "cellValue", "id": "r1", "priority": 1, "operator": "greaterThan", "value1": 5,
                    "style": json.dumps({"bold": True, "fontColor": "#ff0000"})}


def palette_of_column_a(e):
    p = decode(e.compute_get_viewport_binary(SID, 0, 0, 3, 1, False))
    return [r["pal"] for r in p["recs"]]


def test_a_stored_format_styles_matching_cells(node):
    e = built({"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5,
                           "cells": [cell(0x11, 0, 0, 3), cell(0x12, 1, 0, 6), cell(0x13, 2, 0, 9)]}]})
    plain = palette_of_column_a(e)
    assert len(set(plain)) == 1
    node.edit_engine(e, [{"op": "map.set", "path": ["map", "sheets", HEX], "key": "conditionalFormat",
                          "value": {"$map": [["cf-1", cf_entry([BOLD_RED_ABOVE_5])]]}}])
    a1, a2, a3 = palette_of_column_a(e)
    assert a2 == a3 != a1 == plain[0]
    e.compute_full_recalc("{}")
    assert palette_of_column_a(e) == [a1, a2, a3]
    # An edit to a covered cell is judged again.
    e.compute_set_cell(SID, A1, 0, 0, "7")
    assert palette_of_column_a(e) == [a2, a2, a2]
    # The document holds the format: a rebuilt engine judges alike.
    r = rebuilt(e)
    r.compute_set_cell(SID, A1, 0, 0, "1")
    b1, b2, b3 = palette_of_column_a(r)
    assert b2 == b3 != b1
