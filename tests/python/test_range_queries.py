"""Range and region queries: the listed positions of a rectangle (merged
cells showing their anchor, spilled elements, formatting alone), the batch
form by sheet name, the identity listing for copying, and current regions."""
import json

import pytest

from conftest import S1, cell, native

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")


def cid(n):
    return f"{n:032x}"


def engine_of(cells, rows=20, cols=10, name="Data"):
    e = native.ComputeEngine(json.dumps({"sheets": [{"id": S1, "name": name, "rows": rows, "cols": cols, "cells": cells}]}))
    e.take_lifecycle_result()
    return e


def listed(text):
    return [(c["row"], c["col"]) for c in json.loads(text)["cells"]]


def peer_edit(node, e, actions):
    node.new_doc("q", 41)
    node.apply("q", e.compute_sync_full_state())
    e.compute_apply_sync_update(node.edit("q", actions))


def line_ids(node, kind):
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="q", roots={"sheets": "map"})).decode())
    return dump["sheets"]["$map"][S1_HEX]["$map"][kind]["$array"]


def test_empty_sheets_inverted_and_unknown():
    e = engine_of([cell(1, 0, 0, 5)])
    assert e.compute_query_range(SID, 3, 3, 9, 9) == '{"cells":[],"merges":[]}'
    assert e.compute_query_range(SID, 1, 0, 0, 0) == '{"cells":[],"merges":[]}'  # start after end
    assert e.compute_query_range(UNKNOWN, 0, 0, 5, 5) == '{"cells":[],"merges":[]}'
    assert e.compute_get_range_with_identity(UNKNOWN, 0, 0, 5, 5) == "[]"
    with pytest.raises(OverflowError):
        e.compute_query_range(SID, -1, 0, 0, 0)


def test_a_merge_lists_its_anchor_at_every_position():
    e = engine_of([cell(1, 0, 0, 0.5), cell(2, 1, 1, 9), cell(3, 5, 5, 1)])
    e.compute_merge_range(SID, 0, 0, 1, 1)
    got = json.loads(e.compute_query_range(SID, 0, 0, 1, 1))
    assert got["merges"] == [{"startRow": 0, "startCol": 0, "endRow": 1, "endCol": 1}]
    assert [(c["row"], c["col"], c["cellId"], c["value"], c["formatted"]) for c in got["cells"]] == \
        [(r, c, cid(1), 0.5, "0.5") for r in (0, 1) for c in (0, 1)]
    # A merge reaching into the rectangle is listed whole.
    assert json.loads(e.compute_query_range(SID, 1, 1, 3, 3))["merges"] == got["merges"]


def test_spilled_elements_formulas_and_empty_bound_cells():
    # B1 spills into B2:B3; C1 is a bound cell holding nothing.
    e = engine_of([cell(1, 0, 1, formula="=SEQUENCE(3)"), cell(2, 0, 2, None), cell(3, 0, 3, formula="=1/0")])
    cells = {(c["row"], c["col"]): c for c in json.loads(e.compute_query_range(SID, 0, 0, 5, 5))["cells"]}
    assert set(cells) == {(0, 1), (1, 1), (2, 1), (0, 3)}
    assert cells[(0, 1)]["formula"] == "=SEQUENCE(3)"
    assert cells[(2, 1)]["cellId"] == cid(1) and "formula" not in cells[(2, 1)] and cells[(2, 1)]["formatted"] == "3"
    assert cells[(0, 3)]["value"] == {"type": "error", "value": "Div0"}
    ident = {(c["row"], c["col"]): c for c in json.loads(e.compute_get_range_with_identity(SID, 0, 0, 5, 5))}
    assert ident[(0, 3)] == {"cellId": cid(3), "row": 0, "col": 3, "value": "#DIV/0!", "formulaText": "=1/0",
                             "displayString": "#DIV/0!"}
    assert ident[(2, 1)]["cellId"] == cid(1) and ident[(2, 1)]["displayString"] == "3"


@pytest.mark.parametrize("value,shown", [(True, "TRUE"), (3, "3"), ("#N/A", "#N/A"), ("t", "t")])
def test_identity_display_strings(value, shown):
    e = engine_of([cell(1, 2, 2, value)])
    [c] = json.loads(e.compute_get_range_with_identity(SID, 2, 2, 2, 2))
    assert c["displayString"] == shown


def test_formatting_alone_is_listed_by_the_range_query_only(node):
    e = engine_of([cell(1, 0, 0, 1)], rows=4, cols=3)
    node.new_doc("q", 41)
    node.apply("q", e.compute_sync_full_state())
    row2 = line_ids(node, "rowOrder")[2]
    e.compute_apply_sync_update(node.edit("q", [
        {"op": "map.set", "path": ["map", "sheets", S1_HEX], "key": "rowFormats", "value": {"$map": []}},
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "rowFormats"], "key": row2,
         "value": {"$map": [["nf", "0.00%"], ["bo", True]]}},
    ]))
    got = json.loads(e.compute_query_range(SID, 0, 0, 1048575, 16383))["cells"]
    assert [(c["row"], c["col"]) for c in got] == [(0, 0), (2, 0), (2, 1), (2, 2)]
    assert got[1]["value"] is None and got[1]["cellId"] == "" and "formatted" not in got[1]
    assert got[1]["format"]["numberFormat"] == "0.00%" and got[1]["format"]["bold"] is True
    assert listed(e.compute_query_range(SID, 2, 1, 2, 1)) == [(2, 1)]
    assert [(c["row"], c["col"]) for c in json.loads(e.compute_get_range_with_identity(SID, 0, 0, 3, 2))] == [(0, 0)]
    # A value in the formatted row shows under its format.
    e.compute_set_cell(SID, json.dumps("00000000-0000-0000-0000-000000000099"), 2, 1, "0.25")
    assert json.loads(e.compute_query_range(SID, 2, 1, 2, 1))["cells"][0]["formatted"] == "25.00%"


def test_query_ranges_by_name():
    e = engine_of([cell(1, 2, 1, 4), cell(2, 5, 3, formula="=B3*2")], name="Data")
    reqs = [
        {"sheetName": "data", "startRow": 0, "startCol": 0, "endRow": 5, "endCol": 5, "sheetId": "ignored"},
        {"sheetName": "Missing"},
        {"sheetName": "Data", "startRow": 0, "startCol": 0, "endRow": 5},  # a bound missing: the data bounds
        ["Data", 2, 1, 2, 1],
    ]
    got = json.loads(e.compute_query_ranges(json.dumps(reqs)))["entries"]
    assert got[1] == {"status": "error", "message": "Sheet not found: Missing"}
    assert (got[0]["status"], got[0]["sheetId"], got[0]["sheetName"]) == ("ok", S1_HEX, "Data")
    assert listed(json.dumps(got[0]["result"])) == [(2, 1), (5, 3)]
    assert [got[2][k] for k in ("startRow", "startCol", "endRow", "endCol")] == [2, 1, 5, 3]
    assert listed(json.dumps(got[3]["result"])) == [(2, 1)]
    assert e.compute_query_ranges("[]") == '{"entries":[]}'
    # Names match without letter case and with character references decoded.
    amp = engine_of([cell(1, 0, 0, 1)], name="A&B")
    [entry] = json.loads(amp.compute_query_ranges('[["a&amp;b",0,0,0,0]]'))["entries"]
    assert (entry["status"], entry["sheetName"]) == ("ok", "A&B")
    empty = engine_of([], name="Blank")
    assert json.loads(empty.compute_query_ranges('[{"sheetName":"Blank"}]'))["entries"] == [
        {"status": "ok", "sheetId": S1_HEX, "sheetName": "Blank", "startRow": 0, "startCol": 0, "endRow": 0,
         "endCol": 0, "result": {"cells": [], "merges": []}}]


@pytest.mark.parametrize("text,message", [
    ('[{"sheetId":"x"}]', "missing field `sheetName`"),
    ('[["a"]]', "invalid length 1, expected struct BatchRangeRequest with 5 elements"),
    ('[{"sheetName":"a","endRow":1,"endRow":2}]', "duplicate field `endRow`"),
    ('{"sheetName":"a"}', "invalid type"),
    ('[{"sheetName":"a","startRow":-1}]', "invalid value"),
    ('[] x', "trailing characters"),
])
def test_query_ranges_refuses_malformed_requests(text, message):
    e = engine_of([])
    with pytest.raises(ValueError, match=message) as info:
        e.compute_query_ranges(text)
    assert "expected one of" not in str(info.value)


def test_current_regions():
    block = [cell(0x10 + r * 3 + c, r, c, 1) for r in range(3) for c in range(3)]
    e = engine_of(block + [cell(0x40, 0, 4, 1)])
    assert json.loads(e.compute_get_current_region(SID, 1, 1)) == {"startRow": 0, "startCol": 0, "endRow": 2, "endCol": 2}
    # An empty cell beside the block joins it; an isolated one stands alone.
    assert json.loads(e.compute_get_current_region(SID, 3, 1)) == {"startRow": 0, "startCol": 0, "endRow": 3, "endCol": 2}
    assert json.loads(e.compute_get_current_region(SID, 9, 9)) == {"startRow": 9, "startCol": 9, "endRow": 9, "endCol": 9}
    assert json.loads(e.compute_get_current_region(UNKNOWN, 4, 2)) == {"startRow": 4, "startCol": 2, "endRow": 4, "endCol": 2}


def test_current_region_stops_at_row_10000_and_column_500():
    col = engine_of([cell(0x100 + r, r, 0, r) for r in range(0, 10100)], rows=10200, cols=4)
    assert json.loads(col.compute_get_current_region(SID, 0, 0))["endRow"] == 10000
    row = engine_of([cell(0x100 + c, 0, c, c) for c in range(0, 520)], rows=2, cols=600)
    assert json.loads(row.compute_get_current_region(SID, 0, 3)) == {"startRow": 0, "startCol": 0, "endRow": 0, "endCol": 500}


def test_replicas_and_rebuilds_answer_alike():
    a = engine_of([cell(1, 0, 0, 2)])
    b = native.ComputeEngine.init_from_yrs_state(a.compute_sync_full_state())
    b.take_lifecycle_result()
    a.compute_set_cell(SID, json.dumps("00000000-0000-0000-0000-000000000031"), 3, 2, "=A1*5")
    b.compute_apply_sync_update(a.compute_encode_diff(b.compute_encode_state_vector()))
    assert b.compute_query_range(SID, 0, 0, 9, 9) == a.compute_query_range(SID, 0, 0, 9, 9)
    # A merge reads back after a rebuild. (A replica receiving a merge does
    # not see it yet: the merge store's sync, not these queries.)
    a.compute_merge_range(SID, 3, 2, 4, 3)
    r = native.ComputeEngine.init_from_yrs_state(a.compute_sync_full_state())
    r.take_lifecycle_result()
    want = a.compute_query_range(SID, 0, 0, 9, 9)
    assert len(json.loads(want)["cells"]) == 5
    assert r.compute_query_range(SID, 0, 0, 9, 9) == want
