"""Sparklines and sparkline groups through the host methods: the cell index,
updates, groups and their members, clears, the argument errors, undo, and
what other replicas (a synced engine, a rebuilt one, the Node yjs peer)
read; with sheet copies and inserted and deleted rows."""
import json

import pytest

from conftest import S1, built, rebuilt

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")


@pytest.fixture
def book():
    return built({"sheets": [{"id": S1, "name": "Sheet1", "rows": 40, "cols": 20, "cells": []}]})


def spark(sid, row, col, data=(0, 0, 0, 4), **extra):
    rec = {"id": sid, "sheetId": S1, "cell": {"sheetId": S1, "row": row, "col": col},
           "dataRange": dict(zip(("startRow", "startCol", "endRow", "endCol"), data)), "type": "line", **extra}
    return json.dumps(rec)


def add(e, sid, row, col, **kw):
    return json.loads(e.compute_add_sparkline(SID, spark(sid, row, col, **kw)))


def get(e, sid):
    return json.loads(e.compute_get_sparkline(SID, sid))


def at(e, row, col):
    s = json.loads(e.compute_get_sparkline_at_cell(SID, row, col))
    return s and s["id"]


def listed(e):
    return sorted(s["id"] for s in json.loads(e.compute_get_sparklines_in_sheet(SID)))


def group(e, gid):
    return json.loads(e.compute_get_sparkline_group(SID, gid))


def add_group(e, gid, ids):
    e.compute_add_sparkline_group(SID, json.dumps({"id": gid, "sheetId": S1, "sparklineIds": ids, "type": "column"}))


def sync(src, dst):
    dst.compute_apply_sync_update(src.compute_encode_diff(dst.compute_encode_state_vector()))


def test_add_index_and_read_back(book):
    reply = add(book, "a", 0, 0)
    assert reply.get("sparklineChanges", []) == [] and reply["recalc"]["changedCells"] == []
    assert book.compute_has_sparkline(SID, 0, 0) is True and book.compute_has_sparkline(SID, 0, 1) is False
    text = book.compute_get_sparkline(SID, "a")
    assert text == ('{"id":"a","sheetId":"%s","cell":{"sheetId":"%s","row":0,"col":0},"dataRange":{"startRow":0,'
                    '"startCol":0,"endRow":0,"endCol":4},"type":"line","dataInRows":false,"visual":{"color":""},'
                    '"axis":{"minValue":"auto","maxValue":"auto","displayEmptyCells":"gaps"}}' % (S1, S1))
    # Ids are plain text: the JSON literal names another id.
    assert book.compute_get_sparkline(SID, '"a"') == "null"
    # A second sparkline at an occupied cell takes the index; both stay.
    add(book, "b", 0, 0)
    assert at(book, 0, 0) == "b" and listed(book) == ["a", "b"] and get(book, "a")["id"] == "a"
    # Re-adding an id at another cell answers only at the new cell.
    add(book, "c", 3, 3)
    add(book, "c", 5, 6)
    assert at(book, 3, 3) is None and book.compute_has_sparkline(SID, 3, 3) is False
    assert at(book, 5, 6) == "c" and get(book, "c")["cell"]["row"] == 5


def test_updates(book):
    add(book, "a", 2, 3, visual={"color": "red", "negativeColor": "blue", "lineWeight": 2}, groupId="g",
        updatedAt=5)
    add_group(book, "g", ["a"])
    before = get(book, "a")
    assert json.loads(book.compute_update_sparkline(SID, "a", "{}")).get("sparklineChanges", []) == []
    assert get(book, "a") == before
    book.compute_update_sparkline(SID, "a", '{"visual": {"color": "green"}, "groupId": "h"}')
    after = get(book, "a")
    assert after["visual"] == {"color": "green"} and after["groupId"] == "h" and after["updatedAt"] == 5
    assert group(book, "g")["sparklineIds"] == ["a"] and group(book, "h") is None
    assert at(book, 2, 3) == "a"
    book.compute_update_sparkline(SID, "a", json.dumps({"cell": {"sheetId": S1, "row": 4, "col": 1}}))
    assert book.compute_has_sparkline(SID, 2, 3) is False and at(book, 4, 1) == "a"
    # Moving onto an occupied cell takes its index; the other keeps its entry.
    add(book, "b", 7, 7)
    book.compute_update_sparkline(SID, "b", json.dumps({"cell": {"sheetId": S1, "row": 4, "col": 1}}))
    assert at(book, 4, 1) == "b" and listed(book) == ["a", "b"]
    # An id that names nothing changes nothing.
    assert json.loads(book.compute_update_sparkline(SID, "zz", '{"type": "column"}')).get("sparklineChanges", []) == []
    assert get(book, "zz") is None


def test_groups_and_their_members(book):
    add(book, "a", 0, 0)
    add(book, "b", 1, 0)
    add_group(book, "old", ["b"])
    add_group(book, "g", ["a", "b", "missing"])
    g = group(book, "g")
    assert g["sparklineIds"] == ["a", "b", "missing"] and g["type"] == "column"
    assert get(book, "a")["groupId"] == "g" and get(book, "b")["groupId"] == "g"
    assert get(book, "missing") is None and group(book, "old")["sparklineIds"] == ["b"]
    groups = json.loads(book.compute_get_sparkline_groups_in_sheet(SID))
    assert sorted(x["id"] for x in groups) == ["g", "old"]
    # Adding a sparkline that names a group leaves the group's list alone.
    add(book, "c", 2, 0, groupId="g")
    assert group(book, "g")["sparklineIds"] == ["a", "b", "missing"]
    # Without its sparklines: they stay, indexed, without a group.
    book.compute_delete_sparkline_group(SID, "g", False)
    assert group(book, "g") is None and at(book, 0, 0) == "a" and "groupId" not in get(book, "a")
    assert get(book, "c")["groupId"] == "g"  # not listed, so not visited
    add_group(book, "g2", ["a", "b"])
    book.compute_delete_sparkline_group(SID, '"g2"', True)  # quotes are part of the id: nothing found
    assert group(book, "g2") is not None
    book.compute_delete_sparkline_group(SID, "g2", True)
    assert listed(book) == ["c"] and book.compute_has_sparkline(SID, 0, 0) is False
    # Deleting members one by one: the last takes the group with it.
    add(book, "d", 3, 0)
    add(book, "e", 4, 0)
    add_group(book, "h", ["d", "e"])
    book.compute_delete_sparkline(SID, "d")
    assert group(book, "h")["sparklineIds"] == ["e"]
    book.compute_delete_sparkline(SID, "e")
    assert group(book, "h") is None
    assert json.loads(book.compute_delete_sparkline(SID, "e")).get("sparklineChanges", []) == []


def test_clears(book):
    for sid, (r, c) in {"a": (1, 1), "b": (1, 3), "c": (3, 1), "d": (9, 9)}.items():
        add(book, sid, r, c, data=(1, 1, 2, 2))
    add_group(book, "g", ["a", "b", "c"])
    book.compute_clear_sparklines_in_range(SID, 3, 2, 1, 0)  # corners reversed: rows 1-3, cols 0-2
    assert listed(book) == ["b", "d"] and group(book, "g")["sparklineIds"] == ["b"]
    book.compute_clear_sparklines_in_range(SID, 1, 3, 1, 3)
    assert listed(book) == ["d"] and group(book, "g") is None
    # The data range lies inside, the host cell does not.
    book.compute_clear_sparklines_in_range(SID, 0, 0, 5, 5)
    assert listed(book) == ["d"]
    book.compute_clear_sparklines_in_range(SID, 0, 0, 4294967295, 4294967295)
    assert listed(book) == []
    add(book, "e", 0, 0)
    add_group(book, "k", ["e"])
    book.compute_clear_sparklines_for_sheet(SID)
    assert book.compute_get_sparklines_in_sheet(SID) == "[]"
    assert book.compute_get_sparkline_groups_in_sheet(SID) == "[]"
    assert book.compute_has_sparkline(SID, 0, 0) is False


def test_ids_that_look_like_other_entries_are_stored_but_never_listed(book):
    add(book, "idx:", 0, 0)
    add(book, "group:x", 1, 1)
    add(book, "plain", 2, 2)
    assert listed(book) == ["plain"]
    assert get(book, "idx:")["id"] == "idx:"


def test_argument_errors_and_unknown_sheets(book):
    with pytest.raises(ValueError) as e:
        book.compute_add_sparkline(SID, '{"id": "a", "sheetId": "s", "type": "line"}')
    assert str(e.value).startswith("missing field `cell`") and "Provided fields: [id, sheetId, type]" in str(e.value)
    with pytest.raises(ValueError, match="unknown variant `Line`"):
        book.compute_add_sparkline(SID, spark("a", 0, 0).replace('"line"', '"Line"'))
    with pytest.raises(ValueError, match="untagged enum AxisBound"):
        book.compute_add_sparkline(SID, spark("a", 0, 0, axis={"minValue": None}))
    with pytest.raises(ValueError):
        book.compute_update_sparkline(SID, "a", '{"updatedAt": 1.5}')
    with pytest.raises(OverflowError, match="out of range integral type conversion attempted"):
        book.compute_get_sparkline_at_cell(SID, -1, 0)
    with pytest.raises(OverflowError):
        book.compute_has_sparkline(SID, 0, 4294967296)
    # A bad integer is reported before a bad sheet id.
    with pytest.raises(OverflowError):
        book.compute_clear_sparklines_in_range(S1, -1, 0, 0, 0)
    with pytest.raises(ValueError):
        book.compute_get_sparkline(S1, "a")
    with pytest.raises(TypeError):
        book.compute_delete_sparkline_group(SID, "g", 1)
    other = json.dumps("00000000-0000-0000-0000-0000000000ff")
    for call in (lambda: book.compute_add_sparkline(other, spark("a", 0, 0)),
                 lambda: book.compute_delete_sparkline(other, "a"),
                 lambda: book.compute_clear_sparklines_for_sheet(other)):
        with pytest.raises(RuntimeError, match="Sheet not found: "):
            call()
    assert book.compute_get_sparkline(other, "a") == "null"
    assert book.compute_get_sparkline_at_cell(other, 0, 0) == "null"
    assert book.compute_get_sparklines_in_sheet(other) == "[]"
    assert book.compute_has_sparkline(other, 0, 0) is False
    assert listed(book) == []


def test_undo_and_replicas(book, node):
    replica = rebuilt(book)
    add(book, "a", 0, 0, data=(0, 1, 0, 5))
    add_group(book, "g", ["a"])
    book.compute_update_sparkline(SID, "a", json.dumps({"cell": {"sheetId": S1, "row": 2, "col": 2}}))
    book.compute_undo()
    assert at(book, 0, 0) == "a" and at(book, 2, 2) is None
    book.compute_undo()
    assert group(book, "g") is None and get(book, "a")["id"] == "a"
    book.compute_redo()
    sync(book, replica)
    for e in (book, replica, rebuilt(book)):
        assert at(e, 0, 0) == "a" and group(e, "g")["sparklineIds"] == ["a"]
        assert e.compute_get_sparkline(SID, "a") == book.compute_get_sparkline(SID, "a")

    # The peer sees the flat entries; one it writes reads here.
    node.new_doc("sp", 77)
    node.apply("sp", book.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="sp", roots={"sheets": "map"})).decode())
    store = dump["sheets"]["$map"][S1_HEX]["$map"]["sparklines"]["$map"]
    assert store["idx:0,0"] == "a" and store["group:g"]["$map"]["sparklineIds"] == '["a"]'
    assert store["a"]["$map"]["cellRow"] == 0 and store["a"]["$map"]["axisMin"] == "auto"
    path = ["map", "sheets", S1_HEX, "sparklines"]
    node.edit_engine(book, [
        {"op": "map.set", "path": path, "key": "p", "value": {"$map": [
            ["id", "p"], ["cellRow", 6], ["cellCol", 1], ["type", "column"], ["axisMin", 0]]}},
        {"op": "map.set", "path": path, "key": "idx:6,1", "value": "p"}], replicas=[replica])
    for e in (book, replica):
        p = json.loads(e.compute_get_sparkline_at_cell(SID, 6, 1))
        assert p["type"] == "column" and p["axis"]["minValue"] == 0.0 and p["dataRange"]["endCol"] == 0


def test_copied_sheet_keeps_its_own_sparklines(book):
    add(book, "a", 1, 1, groupId="g")
    add_group(book, "g", ["a"])
    copy_id, _ = json.loads(book.compute_copy_sheet(SID, "Copy"))
    copy = json.dumps(copy_id)
    for e in (book, rebuilt(book)):
        s = json.loads(e.compute_get_sparkline(copy, "a"))
        assert s["sheetId"] == s["cell"]["sheetId"] != S1
        assert s["sheetId"].replace("-", "") == copy_id.replace("-", "")
        assert json.loads(e.compute_get_sparkline_at_cell(copy, 1, 1))["id"] == "a"
        assert json.loads(e.compute_get_sparkline_group(copy, "g"))["sparklineIds"] == ["a"]
    book.compute_delete_sparkline(copy, "a")
    assert book.compute_get_sparkline(copy, "a") == "null" and book.compute_get_sparkline_group(copy, "g") == "null"
    assert get(book, "a")["sheetId"] == S1 and group(book, "g")["sparklineIds"] == ["a"]


def change(e, kind, at, count):
    ids = "new_row_ids" if kind == "InsertRows" else "new_col_ids" if kind == "InsertCols" else "deleted_cell_ids"
    e.compute_structure_change(SID, json.dumps({kind: {"at": at, "count": count, ids: []}}))


def test_sparklines_follow_inserted_and_deleted_lines(book):
    add(book, "a", 5, 1, data=(2, 0, 4, 0))
    add(book, "b", 6, 1, data=(10, 0, 12, 0), groupId="g")
    add(book, "c", 1, 1, data=(2, 0, 3, 0), groupId="g")
    add_group(book, "g", ["b", "c"])
    replica = rebuilt(book)
    change(book, "InsertRows", 0, 1)
    assert (at(book, 6, 1), at(book, 7, 1), at(book, 2, 1)) == ("a", "b", "c")
    assert book.compute_has_sparkline(SID, 5, 1) is False
    assert get(book, "a")["dataRange"] == {"startRow": 3, "startCol": 0, "endRow": 5, "endCol": 0}
    # The host row of "c" goes, and "c" with it; the data rows of "a" go whole and stay as stored.
    change(book, "DeleteRows", 2, 4)
    assert listed(book) == ["a", "b"] and group(book, "g")["sparklineIds"] == ["b"]
    assert at(book, 2, 1) == "a" and at(book, 3, 1) == "b"
    assert get(book, "a")["dataRange"] == {"startRow": 3, "startCol": 0, "endRow": 5, "endCol": 0}
    assert get(book, "b")["dataRange"]["startRow"] == 7
    sync(book, replica)
    for e in (replica, rebuilt(book)):
        assert listed(e) == ["a", "b"] and at(e, 2, 1) == "a" and at(e, 3, 1) == "b"
    # The change and its metadata are one undo step.
    book.compute_undo()
    assert listed(book) == ["a", "b", "c"] and at(book, 7, 1) == "b"


def order_lengths(node, e):
    node.new_doc("grow", 79)
    node.apply("grow", e.compute_sync_full_state())
    sheet = json.loads(bytes.fromhex(node.call(cmd="json", doc="grow", roots={"sheets": "map"})).decode())
    sheet = sheet["sheets"]["$map"][S1_HEX]["$map"]
    return len(sheet["rowOrder"]["$array"]), len(sheet["colOrder"]["$array"])


def test_host_cells_past_the_sheet_grow_it_and_past_the_limits_are_refused(book, node):
    add(book, "far", 45, 25, data=(0, 0, 0, 3))
    assert at(book, 45, 25) == "far" and order_lengths(node, book) == (46, 26)
    for row, col, data in [(1_048_576, 0, (0, 0, 0, 0)), (0, 16_384, (0, 0, 0, 0)), (0, 0, (0, 0, 1_048_576, 0))]:
        with pytest.raises(RuntimeError, match="^Invalid input: "):
            add(book, "x", row, col, data=data)
    with pytest.raises(RuntimeError, match="^Invalid input: "):
        book.compute_update_sparkline(SID, "far", json.dumps({"cell": {"sheetId": S1, "row": 0, "col": 16_384}}))
    assert listed(book) == ["far"] and at(book, 45, 25) == "far"
    # One undo step takes the sparkline and the growth back.
    book.compute_undo()
    assert listed(book) == [] and order_lengths(node, book) == (40, 20)


def test_columns_move_host_cells_and_data_ranges_too(book):
    add(book, "a", 0, 4, data=(0, 1, 0, 3))
    add(book, "b", 1, 2, data=(1, 0, 1, 1))
    change(book, "InsertCols", 2, 2)
    assert (at(book, 0, 6), at(book, 1, 4)) == ("a", "b")
    assert get(book, "a")["dataRange"] == {"startRow": 0, "startCol": 1, "endRow": 0, "endCol": 5}
    assert get(book, "b")["dataRange"] == {"startRow": 1, "startCol": 0, "endRow": 1, "endCol": 1}
    change(book, "DeleteCols", 4, 1)
    assert listed(book) == ["a"] and at(book, 0, 5) == "a"
    assert get(book, "a")["dataRange"]["endCol"] == 4
