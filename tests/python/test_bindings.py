"""Data bindings through the host methods: creation with its defaults, the
request readers and their messages, updates, refresh data, listings and
removals by connection, unknown ids and sheets, undo, replicas and a Yjs
peer's entries."""
import json
import re

import pytest

from conftest import S1, S2, built, rebuilt, replicas_agree, sync, undo_depth

SID, SID2 = json.dumps(S1), json.dumps(S2)
HEX, HEX2 = S1.replace("-", ""), S2.replace("-", "")
UNKNOWN = "00000000-0000-0000-0000-0000000000ee"
KEYS = ["id", "sheetId", "connectionId", "columnMappings", "autoGenerateRows", "headerRow", "dataStartRow",
        "preserveHeaderFormatting", "lastRefresh", "lastRowCount"]


@pytest.fixture
def book():
    return built({"sheets": [{"id": S, "name": f"Sheet{i}", "rows": 10, "cols": 5, "cells": []}
                             for i, S in enumerate((S1, S2), 1)]})


def create(e, sheet=SID, **fields):
    return json.loads(e.compute_create_binding(sheet, json.dumps({"connectionId": "c1", **fields})))["data"]


def get(e, bid, sheet=SID):
    return json.loads(e.compute_get_binding(sheet, bid))


def everything(e):
    return [json.loads(e.compute_get_all_bindings(s)) for s in (SID, SID2)]


def test_create_with_defaults_and_listings(book):
    b = create(book)
    assert list(b) == KEYS
    assert re.fullmatch(r"sdb-[0-9a-f]{32}", b["id"])
    assert {k: v for k, v in b.items() if k != "id"} == {
        "sheetId": HEX, "connectionId": "c1", "columnMappings": [], "autoGenerateRows": True, "headerRow": 0,
        "dataStartRow": 1, "preserveHeaderFormatting": True, "lastRefresh": None, "lastRowCount": None}
    assert get(book, b["id"]) == b and json.loads(book.compute_get_all_bindings(SID)) == [b]
    mapped = create(book, columnMappings=[{"dataPath": "a", "columnIndex": 2, "extra": 1},
                                          {"columnIndex": 0, "dataPath": "b", "headerText": "B"}],
                    autoGenerateRows=False, headerRow=-1, dataStartRow=None, preserveHeaderFormatting=False)
    assert mapped["id"] != b["id"]
    assert mapped["columnMappings"] == [{"columnIndex": 2, "dataPath": "a", "headerText": None},
                                        {"columnIndex": 0, "dataPath": "b", "headerText": "B"}]
    assert (mapped["autoGenerateRows"], mapped["headerRow"], mapped["dataStartRow"],
            mapped["preserveHeaderFormatting"]) == (False, -1, 1, False)
    assert get(book, mapped["id"]) == mapped
    assert sorted(x["id"] for x in json.loads(book.compute_get_all_bindings(SID))) == sorted([b["id"], mapped["id"]])
    assert book.compute_get_all_bindings(SID2) == "[]"
    # The id is used as passed: quoted, or asked of another sheet, it finds nothing.
    assert book.compute_get_binding(SID, json.dumps(b["id"])) == "null"
    assert book.compute_get_binding(SID2, b["id"]) == "null"
    # The array form holds all six members; nulls take the defaults.
    arr = json.loads(book.compute_create_binding(SID, '["c2", [], null, 4, null, null]'))["data"]
    assert (arr["connectionId"], arr["headerRow"], arr["dataStartRow"]) == ("c2", 4, 1)


BAD_CREATE = [
    ("{}", "missing field `connectionId` at line 1 column 2. No fields were provided"),
    ('{"headerRow": 3}', "missing field `connectionId` at line 1 column 16. Provided fields: [headerRow]"),
    ('{"connectionId": "c", "headerRow": 2147483648}', "invalid value: integer `2147483648`"),
    ('{"connectionId": "c", "columnMappings": null}', "invalid type: null"),
    ('{"connectionId": "c", "connectionId": "d"}', "duplicate field `connectionId`"),
    ('{"connectionId": null}', "invalid type: null"),
    ('{"connectionId": "c", "autoGenerateRows": 1}', "invalid type: integer `1`"),
    ('{"connectionId": "c", "columnMappings": [{"columnIndex": 1}]}', "missing field `dataPath`"),
    ('{"connectionId": "c", "columnMappings": [{}]}', "missing field `columnIndex`"),
    ('{"connectionId": "c", "columnMappings": [{"columnIndex": -1, "dataPath": "a"}]}', "invalid value"),
    ('{"connectionId": "c", "columnMappings": [{"columnIndex": 1.5, "dataPath": "a"}]}', "invalid type"),
    ('{"connectionId": "c", "columnMappings": [{"columnIndex": 1, "dataPath": null}]}', "invalid type: null"),
    ('["c", []]', "invalid length 2, expected struct CreateBindingInput with 6 elements"),
    ('["c", null, null, null, null, null]', "invalid type: null"),
]


@pytest.mark.parametrize("text,message", BAD_CREATE)
def test_create_refuses_bad_input_and_stores_nothing(book, text, message):
    with pytest.raises(ValueError) as exc:
        book.compute_create_binding(SID, text)
    assert message in str(exc.value)
    assert re.search(r" at line \d+ column \d+", str(exc.value))
    assert everything(book) == [[], []] and undo_depth(book) == 0


def test_missing_mapping_field_names_the_top_level_keys(book):
    with pytest.raises(ValueError) as exc:
        book.compute_create_binding(SID, '{"connectionId": "c", "columnMappings": [{"columnIndex": 1}]}')
    assert str(exc.value).endswith(". Provided fields: [connectionId, columnMappings]")


def test_sheet_argument_must_be_a_quoted_uuid(book):
    for call in (lambda: book.compute_create_binding(S1, '{"connectionId": "c"}'),
                 lambda: book.compute_update_binding(S1, "b", "{}"),
                 lambda: book.compute_remove_binding(S1, "b"),
                 lambda: book.compute_update_refresh_metadata(S1, "b", 1, 1),
                 lambda: book.compute_get_binding(S1, "b"),
                 lambda: book.compute_get_all_bindings(S1)):
        with pytest.raises(ValueError, match=r" at line \d+ column \d+"):
            call()


def test_updates_field_by_field(book):
    b = create(book, columnMappings=[{"columnIndex": 1, "dataPath": "x"}], headerRow=2)
    for empty in ("{}", '{"connectionId": null, "columnMappings": null, "headerRow": null, "other": 1}',
                  "[null, null, null, null, null, null]"):
        assert json.loads(book.compute_update_binding(SID, b["id"], empty)).get("data") is None
        assert get(book, b["id"]) == b
    book.compute_update_binding(SID, b["id"], '{"headerRow": 5}')
    assert get(book, b["id"]) == dict(b, headerRow=5)
    maps = [{"columnIndex": 3, "dataPath": "p", "headerText": "P"}, {"columnIndex": 0, "dataPath": "q", "headerText": None}]
    book.compute_update_binding(SID, b["id"], json.dumps(
        {"connectionId": "c9", "columnMappings": maps, "autoGenerateRows": False, "dataStartRow": -3,
         "preserveHeaderFormatting": False}))
    after = get(book, b["id"])
    assert after == dict(b, connectionId="c9", columnMappings=maps, autoGenerateRows=False, headerRow=5,
                         dataStartRow=-3, preserveHeaderFormatting=False)
    book.compute_update_binding(SID, b["id"], '{"columnMappings": []}')
    assert get(book, b["id"])["columnMappings"] == []
    for text, message in (('{"headerRow": 2147483648}', "invalid value"),
                          ('{"headerRow": 1, "headerRow": 2}', "duplicate field `headerRow`"),
                          ('[null]', "invalid length 1, expected struct UpdateBindingFields with 6 elements"),
                          ('{"headerRow": nul}', "expected ident at line 1 column 18"),
                          ('{"headerRow": ', "EOF while parsing a value"),
                          ('{"columnMappings": [{"dataPath": "a"}]}',
                           "missing field `columnIndex` at line 1 column 37. Provided fields: [columnMappings]")):
        with pytest.raises(ValueError, match=re.escape(message)):
            book.compute_update_binding(SID, b["id"], text)
    assert get(book, b["id"])["columnMappings"] == [] and get(book, b["id"])["headerRow"] == 5


def test_refresh_metadata(book):
    b = create(book, headerRow=7)
    book.compute_update_refresh_metadata(SID, b["id"], 5, 42)
    assert get(book, b["id"]) == dict(b, lastRefresh=5, lastRowCount=42)
    assert json.loads(book.compute_get_all_bindings(SID))[0]["lastRowCount"] == 42
    book.compute_update_refresh_metadata(SID, b["id"], -1_700_000_000_000, 2**32 - 1)
    assert (get(book, b["id"])["lastRefresh"], get(book, b["id"])["lastRowCount"]) == (-1_700_000_000_000, 2**32 - 1)
    for bad in (-1, 2**32):
        with pytest.raises(OverflowError):
            book.compute_update_refresh_metadata(SID, b["id"], 1, bad)
    assert get(book, b["id"])["lastRowCount"] == 2**32 - 1


def test_by_connection_over_sheets(book):
    a, b = create(book, connectionId="conn"), create(book, sheet=SID2, connectionId="conn")
    other = create(book, sheet=SID2, connectionId="Conn")
    listed = json.loads(book.compute_get_bindings_for_connection("conn"))
    assert sorted(x["id"] for x in listed) == sorted([a["id"], b["id"]])
    assert book.compute_get_bindings_for_connection("con") == "[]"
    assert json.loads(book.compute_remove_bindings_for_connection("conn"))["data"] == 2
    assert json.loads(book.compute_remove_bindings_for_connection("conn"))["data"] == 0
    assert everything(book) == [[], [other]]


def test_unknown_binding_ids_change_nothing(book):
    b = create(book)
    depth, state = undo_depth(book), book.compute_encode_state_vector()
    empty = json.loads(book.compute_update_binding(SID, "nope", '{"headerRow": 3}'))
    assert empty.get("data") is None
    assert book.compute_remove_binding(SID, "nope") == book.compute_update_binding(SID, "nope", "{}")
    book.compute_update_refresh_metadata(SID, "nope", 1, 2)
    # The binding of sheet 1 is not found through sheet 2.
    book.compute_remove_binding(SID2, b["id"])
    book.compute_update_binding(SID2, b["id"], '{"headerRow": 3}')
    assert book.compute_get_binding(SID, "nope") == "null"
    assert everything(book) == [[b], []]
    assert undo_depth(book) == depth and book.compute_encode_state_vector() == state


def test_unknown_sheet_is_refused_by_every_writer(book):
    b = create(book)
    sid = json.dumps(UNKNOWN)
    depth, state = undo_depth(book), book.compute_encode_state_vector()
    message = "Sheet not found: " + UNKNOWN.replace("-", "")
    for call in (lambda: book.compute_create_binding(sid, '{"connectionId": "c1"}'),
                 lambda: book.compute_update_binding(sid, b["id"], '{"headerRow": 3}'),
                 lambda: book.compute_remove_binding(sid, b["id"]),
                 lambda: book.compute_update_refresh_metadata(sid, b["id"], 1, 2)):
        with pytest.raises(RuntimeError) as exc:
            call()
        assert str(exc.value) == message
    assert undo_depth(book) == depth and book.compute_encode_state_vector() == state
    assert everything(book) == [[b], []]
    # The readers answer as for a sheet without bindings.
    assert book.compute_get_binding(sid, b["id"]) == "null" and book.compute_get_all_bindings(sid) == "[]"


def test_each_change_is_one_undo_step_that_replicas_share(book, node):
    def read(e):
        return everything(e)

    b = replicas_agree(book, lambda e: create(e, columnMappings=[{"columnIndex": 1, "dataPath": "x"}]), read, node)
    replicas_agree(book, lambda e: create(e, sheet=SID2, connectionId="c2"), read, node)
    replicas_agree(book, lambda e: e.compute_update_binding(SID, b["id"], '{"headerRow": 9, "columnMappings": []}'),
                   read, node)
    replicas_agree(book, lambda e: e.compute_update_refresh_metadata(SID, b["id"], 5, 42), read, node)
    assert get(rebuilt(book), b["id"])["lastRefresh"] == 5
    replicas_agree(book, lambda e: e.compute_remove_binding(SID, b["id"]), read, node)
    create(book, connectionId="c2")
    replicas_agree(book, lambda e: e.compute_remove_bindings_for_connection("c2"), read, node)
    assert everything(book) == [[], []]


def test_undo_removes_a_created_binding(book):
    b = create(book)
    book.compute_undo()
    assert book.compute_get_binding(SID, b["id"]) == "null"
    book.compute_redo()
    assert get(book, b["id"]) == b


def test_two_engines_create_at_once(book):
    other = rebuilt(book)
    a, b = create(book), create(other)
    assert a["id"] != b["id"]
    sync(book, other)
    sync(other, book)
    assert everything(book) == everything(other) and len(everything(book)[0]) == 2


def test_peer_entries_read_tolerantly(book, node):
    path = ["map", "sheets", HEX, "bindings"]
    full = {"$map": [["id", "p1"], ["sheetId", HEX], ["connectionId", "pc"],
                     ["columnMappings", '[{"columnIndex":4,"dataPath":"d"}]'], ["autoGenerateRows", False],
                     ["headerRow", 3.9], ["dataStartRow", 4], ["preserveHeaderFormatting", False],
                     ["lastRefresh", 77], ["lastRowCount", 8]]}
    bare = {"$map": [["id", "p2"], ["columnMappings", "not json"], ["headerRow", "x"], ["autoGenerateRows", 0]]}
    node.edit_engine(book, [{"op": "map.set", "path": path, "key": "p1", "value": full},
                            {"op": "map.set", "path": path, "key": "p2", "value": bare},
                            {"op": "map.set", "path": path, "key": "p3", "value": {"$map": [["connectionId", "pc"]]}},
                            {"op": "map.set", "path": path, "key": "p4", "value": "text"}])
    assert get(book, "p1") == {"id": "p1", "sheetId": HEX, "connectionId": "pc",
                               "columnMappings": [{"columnIndex": 4, "dataPath": "d", "headerText": None}],
                               "autoGenerateRows": False, "headerRow": 3, "dataStartRow": 4,
                               "preserveHeaderFormatting": False, "lastRefresh": 77, "lastRowCount": 8}
    assert get(book, "p2") == {"id": "p2", "sheetId": "", "connectionId": "", "columnMappings": [],
                               "autoGenerateRows": True, "headerRow": 0, "dataStartRow": 1,
                               "preserveHeaderFormatting": True, "lastRefresh": None, "lastRowCount": None}
    assert [x["id"] for x in json.loads(book.compute_get_all_bindings(SID))] == ["p1", "p2"]
    assert book.compute_get_binding(SID, "p3") == "null"
    # Removal by connection leaves the unreadable entries alone.
    assert json.loads(book.compute_remove_bindings_for_connection("pc"))["data"] == 1
    book.compute_update_binding(SID, "p3", '{"headerRow": 1}')
    assert [x["id"] for x in json.loads(book.compute_get_all_bindings(SID))] == ["p2"]


def test_copied_sheet_gets_its_own_bindings(book):
    b = create(book, connectionId="k")
    copy = json.dumps(json.loads(book.compute_copy_sheet(SID, "Copy"))[0])
    copied = json.loads(book.compute_get_all_bindings(copy))
    assert len(copied) == 1 and copied[0]["id"] != b["id"] and copied[0]["sheetId"] == json.loads(copy).replace("-", "")
    assert {k: v for k, v in copied[0].items() if k not in ("id", "sheetId")} == \
        {k: v for k, v in b.items() if k not in ("id", "sheetId")}
    assert json.loads(book.compute_remove_bindings_for_connection("k"))["data"] == 2
