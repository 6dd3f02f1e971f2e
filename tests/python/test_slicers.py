"""Slicers through the host methods: creation and replacement, updates,
toggled selections, listings per sheet and workbook (a peer's slicer in any
UUID form of its sheet included), undo and replicas; and the pure questions
about slicer lists, table columns, caches and reason texts."""
import json
import re

import pytest

from conftest import S1, S2, built, rebuilt

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
STYLE = {"columnCount": 1, "buttonHeight": 20, "showSelectionIndicator": True,
         "crossFilter": "showItemsWithDataAtTop", "customListSort": False, "showItemsWithNoData": False,
         "sortOrder": "ascending"}


@pytest.fixture
def book():
    return built({"sheets": [{"id": S, "name": f"Sheet{i}", "rows": 10, "cols": 5, "cells": []}
                             for i, S in enumerate((S1, S2), 1)]})


def config(sid="", sheet="whatever", **extra):
    return json.dumps({"id": sid, "sheetId": sheet, "source": {"type": "table", "tableId": "t1", "columnCellId": "c1"},
                       "caption": "Region", "style": STYLE, **extra})


def create(e, sid="", sheet=SID, **extra):
    return json.loads(e.compute_create_slicer(sheet, config(sid, **extra)))["data"]


def state(e, sid):
    return json.loads(e.compute_get_slicer_state(SID, sid))


def selected(e, sid):
    return state(e, sid)["selectedValues"]


def ids(text):
    return sorted(s["id"] for s in json.loads(text))


def test_create_replace_and_list(book):
    a, b = create(book), create(book)
    for s in (a, b):
        assert re.fullmatch(r"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}", s["id"])
        assert s["sheetId"] == S1_HEX and state(book, s["id"]) == s
    assert a["id"] != b["id"]
    assert list(a) == ["id", "sheetId", "source", "caption", "style", "zIndex", "locked", "showHeader",
                       "multiSelect", "selectedValues"]
    reply = json.loads(book.compute_create_slicer(SID, config("mine", name="N", position={"x": 1}, extra=1)))
    assert reply["data"]["name"] == "N" and "extra" not in reply["data"]
    # Replaced whole: members the new config leaves out are gone.
    create(book, "mine", caption="Other")
    assert state(book, "mine")["caption"] == "Other" and "name" not in state(book, "mine")
    create(book, "s2", sheet=json.dumps(S2))
    assert ids(book.compute_get_all_slicers(SID)) == sorted([a["id"], b["id"], "mine"])
    assert ids(book.compute_get_all_slicers(json.dumps(S2))) == ["s2"]
    assert len(json.loads(book.compute_get_all_slicers_workbook())) == 4
    # The _sheet_id of the other methods does not restrict which slicer is found.
    assert json.loads(book.compute_get_slicer_state(json.dumps(S2), "mine"))["id"] == "mine"
    assert book.compute_get_slicer_state(SID, '"mine"') == "null"
    book.compute_delete_slicer(json.dumps("00000000-0000-0000-0000-0000000000ee"), "mine")
    assert book.compute_get_slicer_state(SID, "mine") == "null"
    assert book.compute_delete_slicer(SID, "mine") == book.compute_clear_slicer_selection(SID, "none")


def test_updates_field_by_field(book):
    create(book, "s", name="N", startItem=2, selectedValues=[1, "a"])
    before = state(book, "s")
    book.compute_update_slicer_config(SID, "s", "{}")
    book.compute_update_slicer_config(SID, "s", '{"name": null, "startItem": null, "position": null, "id": "t"}')
    assert state(book, "s") == before and book.compute_get_slicer_state(SID, "t") == "null"
    book.compute_update_slicer_config(SID, "s", json.dumps(
        {"caption": "C", "zIndex": -1, "locked": True, "multiSelect": False, "position": [1, 2],
         "style": {**STYLE, "columnCount": 3}, "selectedValues": []}))
    after = state(book, "s")
    assert after["caption"] == "C" and after["zIndex"] == -1 and after["locked"] is True
    assert after["position"] == [1, 2] and after["style"]["columnCount"] == 3 and after["selectedValues"] == []
    assert after["name"] == "N" and after["startItem"] == 2 and after["source"] == before["source"]
    # An unknown id changes nothing.
    book.compute_update_slicer_config(SID, "zz", '{"caption": "x"}')
    assert book.compute_get_slicer_state(SID, "zz") == "null"


def test_toggles_compare_by_kind_and_without_case(book):
    create(book, "s", multiSelect=False)
    for v in ('"East"', "1", '"1"', "true", '"east"'):
        book.compute_toggle_slicer_item(SID, "s", v)
    # "east" took "East" out; the text 1 and the number 1 are different values.
    assert selected(book, "s") == [1.0, "1", True]
    book.compute_toggle_slicer_item(SID, "s", '"EAST"')
    assert selected(book, "s") == [1.0, "1", True, "EAST"]
    book.compute_update_slicer_config(SID, "s", '{"selectedValues": ["Straße", "b", "STRASSE"]}')
    book.compute_toggle_slicer_item(SID, "s", '"straße"')
    assert selected(book, "s") == ["b", "STRASSE"]
    book.compute_update_slicer_config(SID, "s", '{"selectedValues": ["x", "y", "X"]}')
    book.compute_toggle_slicer_item(SID, "s", '"x"')
    assert selected(book, "s") == ["y", "X"]
    book.compute_clear_slicer_selection(SID, "s")
    book.compute_clear_slicer_selection(SID, "s")
    assert selected(book, "s") == []


def test_argument_errors(book):
    with pytest.raises(ValueError) as e:
        book.compute_create_slicer(SID, json.dumps({"id": "", "sheetId": "", "source": {"type": "table",
                                                   "tableId": "t", "columnCellId": "c"}, "style": STYLE}))
    assert "missing field `caption`" in str(e.value) and "Provided fields: [id, sheetId, source, style]" in str(e.value)
    with pytest.raises(ValueError) as e:
        book.compute_update_slicer_config(SID, "s", '{"style": {"columnCount": 1}}')
    assert "missing field `buttonHeight`" in str(e.value) and str(e.value).endswith("Provided fields: [style]")
    with pytest.raises(ValueError):
        book.compute_update_slicer_config(SID, "s", '{"zIndex": 2147483648}')
    with pytest.raises(ValueError):
        book.compute_toggle_slicer_item(SID, "s", "nope")
    for call in (lambda: book.compute_delete_slicer(S1, "s"), lambda: book.compute_clear_slicer_selection(S1, "s"),
                 lambda: book.compute_get_slicer_state(S1, "s")):
        with pytest.raises(ValueError):
            call()
    with pytest.raises(RuntimeError, match="Sheet not found: "):
        book.compute_create_slicer(json.dumps("00000000-0000-0000-0000-0000000000ee"), config())
    with pytest.raises(ValueError) as e:
        book.compute_get_slicer_items_from_cache('{"items": [], "selectedCount": 0}')
    assert "missing field `totalCount`" in str(e.value) and "Provided fields: [items, selectedCount]" in str(e.value)
    with pytest.raises(ValueError):
        book.compute_find_slicers_for_table('[{"id": "x"}]', "A")
    with pytest.raises(ValueError):
        book.compute_find_disconnected_slicers("[]", "[1]")
    with pytest.raises(ValueError, match="missing field `index`"):
        book.compute_is_slicer_column_connected("c", '[{"id": "c", "name": "n"}]')
    assert json.loads(book.compute_get_all_slicers_workbook()) == []


def slicer_entry(sid, sheet, kind="table", source="A"):
    return {"id": sid, "name": sid, "sourceType": kind, "sourceId": source, "sourceColumnId": "c", "selectedValues": [],
            "multiSelect": True, "showItemsWithNoData": False, "sortOrder": "ascending"}


def test_connection_and_cache_queries(book):
    slicers = json.dumps([slicer_entry("a", S1), slicer_entry("p", S1, "pivot"), slicer_entry("b", S1, source="B"),
                          slicer_entry("c", S1)])
    assert book.compute_find_slicers_for_table(slicers, "A") == "[0,3]"
    assert book.compute_find_slicers_for_table(slicers, "a") == "[]"
    assert book.compute_find_slicers_for_table("[]", "A") == "[]"
    assert book.compute_find_disconnected_slicers(slicers, '["B"]') == "[0,3]"
    assert book.compute_find_disconnected_slicers(slicers, "[]") == "[0,2,3]"
    assert book.compute_find_disconnected_slicers(slicers, '["A ", "b"]') == "[0,2,3]"
    columns = json.dumps([{"id": "k1", "name": "c1", "index": 0}, {"id": "c1", "name": "x", "index": 1}])
    assert book.compute_is_slicer_column_connected("c1", columns) is True
    assert book.compute_is_slicer_column_connected("k2", columns) is False
    assert book.compute_is_slicer_column_connected("c1", "[]") is False
    cache = {"items": [{"value": "a", "displayText": "A", "count": 2, "selected": True, "hasData": False},
                       {"value": 3, "displayText": "3", "count": 1, "selected": False, "hasData": True},
                       {"value": None, "displayText": "", "count": 0, "selected": False, "hasData": False}],
             "totalCount": 3, "selectedCount": 1}
    assert book.compute_get_slicer_items_from_cache(json.dumps(cache)) == (
        '[{"value":"a","displayText":"A","state":"selected","count":2},'
        '{"value":3.0,"displayText":"3","state":"available","count":1},'
        '{"value":null,"displayText":"","state":"unavailable","count":0}]')
    assert book.compute_get_slicer_items_from_cache('{"items":[],"totalCount":0,"selectedCount":0}') == "[]"


@pytest.mark.parametrize("method, reason, answer", [
    ("compute_map_slicer_invalidation_reason", "data-changed", "cellsChanged"),
    ("compute_map_slicer_invalidation_reason", "filter-changed", "filterApplied"),
    ("compute_map_slicer_invalidation_reason", "structure-changed", "tableStructureChanged"),
    ("compute_map_slicer_disconnection_reason", "column-deleted", "columnDeleted"),
    ("compute_map_slicer_disconnection_reason", "table-deleted", "tableDeleted"),
    ("compute_map_slicer_disconnection_reason", "pivot-deleted", "pivotDeleted"),
])
def test_reason_maps(book, method, reason, answer):
    assert getattr(book, method)(reason) == json.dumps(answer)


def test_reason_refusals(book):
    with pytest.raises(RuntimeError) as e:
        book.compute_map_slicer_invalidation_reason("Data-changed")
    assert str(e.value) == ("Evaluation error: Invalid invalidation reason 'Data-changed': unknown variant "
                            "`Data-changed`, expected one of `data-changed`, `filter-changed`, `structure-changed`")
    with pytest.raises(RuntimeError) as e:
        book.compute_map_slicer_disconnection_reason("")
    assert str(e.value) == ("Evaluation error: Invalid disconnection reason '': unknown variant ``, expected one of "
                            "`column-deleted`, `table-deleted`, `pivot-deleted`")


def test_undo_replicas_and_a_peers_sheet_forms(book, node):
    replica = rebuilt(book)
    create(book, "s", selectedValues=["a"])
    book.compute_toggle_slicer_item(SID, "s", '"b"')
    book.compute_undo()
    assert selected(book, "s") == ["a"]
    book.compute_redo()
    replica.compute_apply_sync_update(book.compute_encode_diff(replica.compute_encode_state_vector()))
    for e in (replica, rebuilt(book)):
        assert e.compute_get_slicer_state(SID, "s") == book.compute_get_slicer_state(SID, "s")
    # A peer names the sheet in hyphenated and in upper-case form: both are this sheet's.
    stored = {k: v for k, v in book_entry(node, book, "s").items()}
    path = ["map", "workbook", "slicers"]
    actions = []
    for key, sheet in (("h", S1), ("u", S1_HEX.upper()), ("o", S2)):
        fields = [[k, (key if k == "id" else sheet if k == "si" else v)] for k, v in stored.items()]
        actions.append({"op": "map.set", "path": path, "key": key, "value": {"$map": fields}})
    # A slicer kept as its JSON text (the form a file import writes) reads too.
    text = dict(json.loads(book.compute_get_slicer_state(SID, "s")), id="t")
    actions.append({"op": "map.set", "path": path, "key": "t", "value": json.dumps(text)})
    node.edit_engine(book, actions, replicas=[replica])
    for e in (book, replica):
        assert ids(e.compute_get_all_slicers(SID)) == ["h", "s", "t", "u"]
        assert ids(e.compute_get_all_slicers(json.dumps(S2))) == ["o"]
    for key in ("h", "t"):
        book.compute_toggle_slicer_item(SID, key, '"z"')
        assert selected(book, key) == ["a", "b", "z"]


def book_entry(node, e, key):
    """The peer's view of one slicer's nested map."""
    node.new_doc("sl", 78)
    node.apply("sl", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="sl", roots={"workbook": "map"})).decode())
    return dump["workbook"]["$map"]["slicers"]["$map"][key]["$map"]
