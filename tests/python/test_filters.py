"""Sheet filters through the host: creating, editing criteria and sort state
(records only), applying a filter to the rows (document, layout and mirror),
the queries, undo, replicas and the Yjs peer."""
import json

import pytest

from conftest import S1, built, cell, rebuilt

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
ROW_PX = 20


def book():
    # A1:B7 holds a header and six rows; D1 sums the visible quantities.
    cells = [cell(0x10, 0, 0, "Fruit"), cell(0x11, 0, 1, "Qty")]
    data = [("apple", 5), ("Pear", 9), ("APPLE", 2), (None, 7), ("plum", 9), ("apple", 1)]
    for i, (fruit, qty) in enumerate(data, start=1):
        if fruit is not None:
            cells.append(cell(0x20 + i, i, 0, fruit))
        cells.append(cell(0x40 + i, i, 1, qty))
    cells.append(cell(0x60, 0, 3, formula="=SUBTOTAL(109,B2:B7)"))
    return built({"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5, "cells": cells}]})


def create(e, config=None):
    r = json.loads(e.compute_create_filter(SID, json.dumps({"endRow": 6, "endCol": 1} if config is None else config)))
    return r["data"]["id"], r


def values_filter(*values, blanks=False):
    return json.dumps({"type": "values", "values": list(values), "include_blanks": blanks})


def hidden(e):
    return json.loads(e.compute_get_hidden_rows(SID))


def subtotal(e):
    return float(e.compute_get_cell_value(SID, 0, 3))


def test_apply_hides_failing_rows_everywhere_and_recalculates():
    e = book()
    fid, _ = create(e)
    e.compute_set_column_filter(SID, fid, 0, values_filter("Apple"))
    assert hidden(e) == [] and subtotal(e) == 33.0  # editing changes no visibility
    report = json.loads(e.compute_apply_filter(SID, fid))
    assert "recalc" in report
    # Rows 2 (Pear), 4 (blank) and 5 (plum) fail: document, layout and mirror agree.
    assert hidden(e) == [2, 4, 5] and hidden(rebuilt(e)) == [2, 4, 5]
    assert e.compute_get_row_position(SID, 6) == 3 * ROW_PX
    assert subtotal(e) == 8.0
    # Re-applying writes nothing: the document state is unchanged.
    state = e.compute_sync_full_state()
    e.compute_apply_filter(SID, fid)
    assert e.compute_sync_full_state() == state
    # A wider criterion shows the rows that now pass, one hidden before the filter too.
    e.compute_hide_rows(SID, "[7]")
    e.compute_set_column_filter(SID, fid, 0, values_filter("apple", "pear", blanks=True))
    assert hidden(e) == [2, 4, 5, 7]
    e.compute_apply_filter(SID, fid)
    assert hidden(e) == [5, 7]  # row 7 lies outside the filter's rows
    assert subtotal(e) == 24.0


def test_two_criteria_combine_and_clearing_keeps_rows_hidden():
    e = book()
    fid, _ = create(e)
    e.compute_set_column_filter(SID, fid, 0, values_filter("apple"))
    e.compute_set_column_filter(SID, fid, 1, json.dumps(
        {"type": "condition", "logic": "and", "conditions": [{"operator": "greaterThan", "value": 1}]}))
    e.compute_apply_filter(SID, fid)
    assert hidden(e) == [2, 4, 5, 6]
    assert json.loads(e.compute_get_filtered_record_count(SID, fid)) == {"visible": 2, "total": 6}
    for edit in (lambda: e.compute_clear_column_filter(SID, fid, 1),
                 lambda: e.compute_clear_all_column_filters(SID, fid),
                 lambda: e.compute_delete_filter(SID, fid)):
        assert list(json.loads(edit())) == ["recalc"]
        assert hidden(e) == [2, 4, 5, 6]
    assert e.compute_get_filter(SID, fid) == "null"


def test_a_criterion_on_an_empty_header_cell_is_keyed_and_applied():
    e = book()
    e.compute_set_cell_value_parsed(SID, 1, 2, "x")  # C2, below the empty header C1
    fid, _ = create(e, {"endRow": 6, "endCol": 2})
    e.compute_set_column_filter(SID, fid, 2, values_filter("x"))
    f = json.loads(e.compute_get_filter(SID, fid))
    key = next(iter(f["columnFilters"]))
    assert len(key) == 32 and key == json.loads(e.compute_get_cell_id_at(SID, 0, 2)).replace("-", "")
    e.compute_apply_filter(SID, fid)
    assert hidden(e) == [2, 3, 4, 5, 6]
    # A peer built from the state finds the same header cell.
    assert json.loads(rebuilt(e).compute_get_filter(SID, fid))["columnFilters"] == f["columnFilters"]


def test_create_reads_its_config_leniently():
    e = book()
    _, r = create(e, {})
    d = r["data"]
    assert r["filterChanges"] == [{"sheetId": S1_HEX, "kind": "Set"}]
    assert list(d) == ["id", "type", "headerStartCellId", "headerEndCellId", "dataEndCellId", "columnFilters",
                       "createdAt", "updatedAt", "startRow", "startCol", "endRow", "endCol"]
    assert d["type"] == "autoFilter" and d["columnFilters"] == {} and d["createdAt"] == d["updatedAt"]
    assert [d[k] for k in ("startRow", "startCol", "endRow", "endCol")] == [None] * 4
    a1 = "00000000000000000000000000000010"
    assert d["headerStartCellId"] == d["headerEndCellId"] == d["dataEndCellId"] == a1
    for config, kind, table in [({"filterType": "pivot"}, "autoFilter", None), ({"filterType": 5}, "autoFilter", None),
                                ({"filterType": {"advancedFilter": None}}, "advancedFilter", None),
                                ({"filterType": "tableFilter", "tableId": "t1"}, "tableFilter", "t1"),
                                ({"tableId": 7}, "autoFilter", None), ([1, 2], "autoFilter", None)]:
        d = create(e, config)[1]["data"]
        assert (d["type"], d.get("tableId")) == (kind, table), config
    # Unusable coordinates read as 0; corners without a cell get identities bound at once.
    d = create(e, {"startRow": -1, "startCol": 2.5, "endRow": 8, "endCol": 4})[1]["data"]
    assert d["headerStartCellId"] == a1
    assert d["dataEndCellId"] == json.loads(e.compute_get_cell_id_at(SID, 8, 4)).replace("-", "")
    assert "0" * 32 not in (d["headerEndCellId"], d["dataEndCellId"])
    # Past the sheet it grows; past the largest sheet nothing is written.
    d = create(e, {"endRow": 20, "endCol": 1})[1]["data"]
    listed = {f["id"]: f for f in json.loads(e.compute_get_filters_in_sheet(SID))}
    assert listed[d["id"]]["endRow"] == 20
    count = e.compute_get_filter_count(SID)
    with pytest.raises(RuntimeError, match="row 1048576 is outside"):
        e.compute_create_filter(SID, json.dumps({"endRow": 1048576}))
    with pytest.raises(RuntimeError, match="column 4294967295"):
        e.compute_create_filter(SID, json.dumps({"startCol": 2**40}))
    assert e.compute_get_filter_count(SID) == count


def test_corners_follow_inserted_rows():
    e = book()
    fid, _ = create(e)
    e.compute_set_column_filter(SID, fid, 0, values_filter("plum"))
    e.compute_structure_change(SID, json.dumps({"InsertRows": {"at": 0, "count": 2, "new_row_ids": []}}))
    listed = json.loads(e.compute_get_filters_in_sheet(SID))[0]
    assert [listed[k] for k in ("startRow", "startCol", "endRow", "endCol")] == [2, 0, 8, 1]
    assert json.loads(e.compute_get_filter(SID, fid))["startRow"] is None
    e.compute_apply_filter(SID, fid)
    assert hidden(e) == [3, 4, 5, 6, 8]


def test_each_edit_is_one_undo_step():
    e = book()
    fid, _ = create(e)
    e.compute_set_column_filter(SID, fid, 0, values_filter("apple"))
    e.compute_set_filter_sort_state(SID, fid, json.dumps({"columnCellId": "c", "order": "desc", "sortBy": "color"}))
    e.compute_undo()
    assert e.compute_get_filter_sort_state(SID, fid) == "null"
    e.compute_undo()
    assert json.loads(e.compute_get_filter(SID, fid))["columnFilters"] == {}
    e.compute_undo()
    assert e.compute_get_filter(SID, fid) == "null"
    e.compute_redo()
    fid2, _ = create(e)
    e.compute_set_column_filter(SID, fid2, 0, values_filter("apple"))
    e.compute_clear_all_filters(SID)
    assert e.compute_get_filter_count(SID) == 0
    e.compute_undo()
    assert e.compute_get_filter_count(SID) == 2


@pytest.mark.parametrize("call, error, message", [
    (lambda e: e.compute_set_column_filter(SID, "f", 0, '{"values":[1]}'), ValueError,
     "missing field `type` at line 1 column 14. Provided fields: [values]"),
    (lambda e: e.compute_set_column_filter(SID, "f", 0, '{"type":"dynamic","rule":"today"} x'), ValueError,
     "trailing characters at line 1 column 35"),
    (lambda e: e.compute_set_column_filter(SID, "f", -1, '{}'), OverflowError, None),
    (lambda e: e.compute_set_column_filter(SID, "f", 2**32, '{}'), OverflowError, None),
    (lambda e: e.compute_create_filter(SID, "{"), ValueError, None),
    (lambda e: e.compute_create_filter(S1, "{}"), ValueError, None),
    (lambda e: e.compute_set_filter_sort_state(SID, "f", ""), ValueError, None),
    (lambda e: e.compute_set_filter_sort_state(SID, "f", '{"columnCellId":"c","order":"asc"}'), ValueError,
     "missing field `sortBy` at line 1 column 34. Provided fields: [columnCellId, order]"),
    (lambda e: e.compute_get_unique_column_values(SID, "f", -1), OverflowError, None),
    (lambda e: e.compute_create_filter(json.dumps("00000000-0000-0000-0000-0000000000ff"), "{}"), RuntimeError,
     "Sheet not found: 000000000000000000000000000000ff"),
    (lambda e: e.compute_delete_filter(json.dumps("00000000-0000-0000-0000-0000000000ff"), "f"), RuntimeError,
     "Sheet not found: 000000000000000000000000000000ff"),
])
def test_argument_and_sheet_errors(call, error, message):
    e = book()
    with pytest.raises(error) as info:
        call(e)
    if message is not None:
        assert str(info.value) == message


def test_edits_of_unknown_filters_change_nothing():
    e = book()
    state = e.compute_sync_full_state()
    for edit in (lambda: e.compute_delete_filter(SID, "nope"), lambda: e.compute_clear_all_column_filters(SID, "nope"),
                 lambda: e.compute_set_column_filter(SID, "nope", 0, values_filter(1)),
                 lambda: e.compute_clear_column_filter(SID, "nope", 0),
                 lambda: e.compute_set_filter_sort_state(SID, "nope", "null"), lambda: e.compute_apply_filter(SID, "nope")):
        json.loads(edit())
    assert e.compute_sync_full_state() == state


def test_replicas_and_the_yjs_peer_read_the_filter(node):
    e = book()
    replica = rebuilt(e)
    fid, _ = create(e)
    e.compute_set_column_filter(SID, fid, 1, json.dumps({"type": "topBottom", "direction": "top", "count": 2, "by": "items"}))
    e.compute_set_filter_sort_state(SID, fid, json.dumps({"sortBy": "value", "order": "asc", "columnCellId": "k"}))
    e.compute_apply_filter(SID, fid)
    replica.compute_apply_sync_update(e.compute_encode_diff(replica.compute_encode_state_vector()))
    for r in (replica, rebuilt(e)):
        assert r.compute_get_filter(SID, fid) == e.compute_get_filter(SID, fid)
        assert hidden(r) == [1, 3, 4, 6]
        assert subtotal(r) == 18.0
    node.new_doc("flt", 9301)
    node.apply("flt", e.compute_sync_full_state())
    sheet = json.loads(bytes.fromhex(node.call(cmd="json", doc="flt", roots={"sheets": "map"})).decode())
    entry = sheet["sheets"]["$map"][S1_HEX]["$map"]["filters"]["$map"][fid]["$map"]
    assert sorted(entry) == sorted(["id", "type", "headerStartCellId", "headerEndCellId", "dataEndCellId",
                                    "columnFilters", "sortState", "createdAt", "updatedAt"])
    assert entry["sortState"] == '{"columnCellId":"k","order":"asc","sortBy":"value"}'
    assert json.loads(entry["columnFilters"]) == {
        json.loads(e.compute_get_filter(SID, fid))["headerEndCellId"]:
            {"type": "topBottom", "direction": "top", "count": 2.0, "by": "items"}}
    assert entry["updatedAt"] == int(entry["updatedAt"]) and entry["updatedAt"] > 1.6e12


def test_undo_of_an_application_shows_the_rows_again():
    e = book()
    fid, _ = create(e)
    e.compute_set_column_filter(SID, fid, 1, json.dumps(
        {"type": "condition", "logic": "or", "conditions": [{"operator": "lessThan", "value": 3}]}))
    e.compute_apply_filter(SID, fid)
    assert hidden(e) == [1, 2, 4, 5] and subtotal(e) == 3.0
    e.compute_undo()
    assert hidden(e) == [] and subtotal(e) == 33.0
    assert e.compute_get_row_position(SID, 6) == 6 * ROW_PX
    e.compute_redo()
    assert hidden(e) == [1, 2, 4, 5] and subtotal(e) == 3.0
    # A new criterion that hides some rows and shows others is one undo step.
    e.compute_set_column_filter(SID, fid, 1, json.dumps(
        {"type": "condition", "logic": "or", "conditions": [{"operator": "greaterThan", "value": 3}]}))
    e.compute_apply_filter(SID, fid)
    changed = hidden(e)
    assert changed != [1, 2, 4, 5] and changed
    e.compute_undo()
    assert hidden(e) == [1, 2, 4, 5]


def test_a_header_column_past_the_largest_sheet_is_refused():
    e = book()
    fid, _ = create(e)
    with pytest.raises(RuntimeError, match="16384"):
        e.compute_set_column_filter(SID, fid, 16384, values_filter("x"))
    assert json.loads(e.compute_get_filter(SID, fid))["columnFilters"] == {}


def test_a_filter_a_yjs_peer_writes_is_read_and_applied(node):
    e = book()
    a1, a7 = "00000000000000000000000000000010", "00000000000000000000000000000046"
    entry = [["id", "pf"], ["type", "autoFilter"], ["headerStartCellId", a1], ["headerEndCellId", a1],
             ["dataEndCellId", a7], ["columnFilters", json.dumps({a1: {"type": "values", "values": ["plum"]}})],
             ["createdAt", 1734500000123]]
    node.edit_engine(e, [{"op": "map.set", "path": ["map", "sheets", S1_HEX, "filters"], "key": "pf",
                          "value": {"$map": entry}}])
    f = json.loads(e.compute_get_filter(SID, "pf"))
    assert f["createdAt"] == 1734500000123 and "updatedAt" not in f
    assert json.loads(e.compute_get_filters_in_sheet(SID))[0]["endRow"] == 6
    e.compute_apply_filter(SID, "pf")
    assert hidden(e) == [1, 2, 3, 4, 6]
