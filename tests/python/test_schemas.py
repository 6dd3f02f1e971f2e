"""The host's schema map (engine memory, one version), column and range
schemas kept in the workbook document, and the check of a typed value."""
import json

import pytest

from conftest import S1, S2, built, cell, rebuilt, sync

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
A1 = json.dumps("00000000-0000-0000-0000-000000000011")


def schema(kind="any", **constraints):
    s = {"id": "s", "name": "n", "type": kind}
    if constraints:
        s["constraints"] = constraints
    return s


@pytest.fixture
def book():
    return built({"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 6,
                              "cells": [cell(0x11, 0, 0, 1), cell(0x12, 0, 3, 1)]}]})


def change(e, kind, at, count):
    ids = "new_col_ids" if kind == "InsertCols" else "deleted_cell_ids"
    e.compute_structure_change(SID, json.dumps({kind: {"at": at, "count": count, ids: []}}))


def annotations(e, row, col, text, cell_id=A1):
    _, report = e.compute_set_cell(SID, cell_id, row, col, text)
    return json.loads(report)["recalc"]["validationAnnotations"]


# --- The schema map -------------------------------------------------------

def test_versions_of_the_schema_map(book):
    e = book
    s = json.dumps(schema())
    assert e.compute_remove_schema(S1, 0, 5.0) is False  # no map, none made
    assert e.compute_update_schema(S1, 0, s, 1.0) is True
    assert e.compute_remove_schema(S1, 0, 1.0) is False
    # A new engine: version 0.0 makes an empty map at 0 and answers True.
    e2 = built({"sheets": [{"id": S1, "name": "S", "rows": 2, "cols": 2, "cells": []}]})
    assert e2.compute_update_schema(S1, 0, s, 0.0) is True
    assert e2.compute_remove_schema(S1, 0, 0.0) is False  # equal version refused
    assert e2.compute_remove_schema(S1, 0, -3.0) is False  # negative reads as 0
    assert e2.compute_remove_schema(S1, 0, 1.0) is True    # an empty map is a map
    e2.compute_set_schema_map("[]", 5.0)
    for version, applied in ((5.0, False), (5.9, False), (6.0, True)):
        assert e2.compute_update_schema(S1, 1, s, version) is applied, version
    assert e2.compute_remove_schema(S1, 4, 7.0) is True  # no entry there, version still taken
    assert e2.compute_update_schema(S1, 1, s, 7.0) is False
    e2.compute_set_schema_map("[]", 1.0)  # the version may go down
    assert e2.compute_update_schema(S1, 1, s, 2.0) is True
    assert json.loads(e2.compute_clear_schemas())["recalc"]["changedCells"] == []
    assert e2.compute_remove_schema(S1, 1, 1e30) is False
    # Past 2^64 the version is the largest: nothing newer exists.
    e2.compute_set_schema_map("[]", 1e30)
    assert e2.compute_update_schema(S1, 1, s, 1e30) is False


def test_an_invalid_sheet_id_changes_nothing(book):
    e = book
    e.compute_set_schema_map(json.dumps([{"sheetId": S1, "column": 0, "schema": schema("number")}]), 3.0)
    for call, text in [
        (lambda: e.compute_set_schema_map(json.dumps([{"sheetId": "nope", "column": 0, "schema": schema()}]), 9.0),
         "set_schema_map: invalid sheet_id UUID"),
        (lambda: e.compute_update_schema("nope", 0, json.dumps(schema()), 9.0), "update_schema: invalid sheet_id UUID"),
        (lambda: e.compute_remove_schema(SID, 0, 9.0), "remove_schema: invalid sheet_id UUID"),
    ]:
        with pytest.raises(RuntimeError, match=text):
            call()
    # Still the number schema at version 3.
    assert annotations(e, 0, 0, "x")[0]["errors"]
    assert e.compute_update_schema(S1, 0, json.dumps(schema()), 3.0) is False


def test_entries_are_read_on_the_calling_thread():
    e = built({"sheets": [{"id": S1, "name": "S", "rows": 2, "cols": 2, "cells": []}]})
    for bad in ('{}', '[{"sheetId": "x", "column": 0}]', '[{"sheetId": "x", "column": -1, "schema": {}}]',
                '[{"sheetId": "x", "sheetId": "y", "column": 0, "schema": {"id":"","name":"","type":"any"}}]'):
        with pytest.raises(ValueError):
            e.compute_set_schema_map(bad, 1.0)
    with pytest.raises(ValueError):
        e.compute_update_schema(S1, 0, '{"type": "nope"}', 1.0)
    # The array form of an entry, and a later duplicate replacing the earlier.
    e.compute_set_schema_map(json.dumps([[S1, 1, schema("number")], {"sheetId": S1, "column": 1, "schema": schema("email"),
                                                                     "extra": 1}]), 1.0)
    with pytest.raises(OverflowError):
        e.compute_update_schema(S1, 2**32, json.dumps(schema()), 9.0)


def test_an_edit_carries_the_annotation_of_the_maps_schema(book):
    e = book
    e.compute_set_schema_map(json.dumps([{"sheetId": S1, "column": 0, "schema": schema("email")}]), 1.0)
    got = annotations(e, 0, 0, "not an address")
    assert [(a["row"], a["column"], a["expectedType"], a["actualType"]) for a in got] == [(0, 0, "email", "string")]
    assert annotations(e, 0, 0, "ann@example.com")[0]["actualType"] == "email"
    e.compute_set_schema_map(json.dumps([{"sheetId": S1, "column": 0, "schema": schema("number")}]), 1.0)
    assert annotations(e, 0, 0, "x")[0]["errors"][0]["severity"] == "error"
    # The map is engine memory: undo leaves it, and other replicas never see it.
    e.compute_undo()
    assert annotations(e, 0, 0, "bad")[0]["errors"]
    other = rebuilt(e)
    assert annotations(other, 0, 0, "bad") == []
    e.compute_clear_schemas()
    assert annotations(e, 0, 0, "bad") == []


def test_a_maps_schema_stays_with_its_column(book):
    e = book
    D1 = json.dumps("00000000-0000-0000-0000-000000000012")
    e.compute_set_schema_map(json.dumps([{"sheetId": S1, "column": 3, "schema": schema("number")}]), 1.0)
    change(e, "InsertCols", 1, 2)  # column D moves to F
    assert annotations(e, 0, 5, "x", D1)[0]["column"] == 5
    assert annotations(e, 0, 3, "x", json.dumps("00000000-0000-0000-0000-0000000000aa")) == []
    # Indices the host gives address the column where it stands now.
    assert e.compute_remove_schema(S1, 5, 2.0) is True
    assert annotations(e, 0, 5, "y", D1) == []
    e.compute_update_schema(S1, 5, json.dumps(schema("number")), 3.0)
    change(e, "DeleteCols", 5, 1)  # the column goes, and its schema with it
    assert annotations(e, 0, 5, "x", json.dumps("00000000-0000-0000-0000-0000000000ab")) == []
    e.compute_undo()
    e.compute_undo()  # the column is back, and so is its schema
    assert annotations(e, 0, 5, "z", D1)[0]["errors"]


# --- Column schemas in the document ---------------------------------------

def column_schemas(e):
    return [(c, s["type"]) for c, s in json.loads(e.compute_get_all_column_schemas(SID))]


def test_column_schemas_follow_their_columns_and_undo(book):
    e = book
    assert json.loads(e.compute_set_column_schema(SID, 5, json.dumps(schema("number"))))["recalc"]["changedCells"] == []
    e.compute_set_column_schema(SID, 1, json.dumps(schema("email", required=True)))
    assert column_schemas(e) == [(1, "email"), (5, "number")]
    # Set twice: the second replaces the first whole.
    e.compute_set_column_schema(SID, 1, json.dumps({"id": "b", "name": "m", "type": "string"}))
    assert json.loads(e.compute_get_column_schema(SID, 1)) == {"id": "b", "name": "m", "type": "string"}
    change(e, "InsertCols", 0, 1)
    assert e.compute_get_column_schema(SID, 1) == "null"
    assert column_schemas(e) == [(2, "string"), (6, "number")]
    change(e, "DeleteCols", 2, 1)
    assert column_schemas(e) == [(5, "number")]
    e.compute_undo()
    assert column_schemas(e) == [(2, "string"), (6, "number")]
    e.compute_clear_column_schema(SID, 6)
    assert column_schemas(e) == [(2, "string")]
    e.compute_undo()
    assert column_schemas(e) == [(2, "string"), (6, "number")]
    # Replicas and a rebuild read the same.
    second = rebuilt(e)
    e.compute_set_column_schema(SID, 0, json.dumps(schema("url")))
    sync(e, second)
    assert column_schemas(second) == column_schemas(e) == [(0, "url"), (2, "string"), (6, "number")]
    assert column_schemas(rebuilt(e)) == column_schemas(e)


def test_column_schema_edges(book):
    e = book
    missing = json.dumps(S2)
    assert e.compute_get_all_column_schemas(missing) == "[]"
    assert e.compute_get_column_schema(missing, 0) == "null"
    assert e.compute_get_column_schema(SID, 99) == "null"
    for call in (lambda: e.compute_set_column_schema(missing, 0, json.dumps(schema())),
                 lambda: e.compute_clear_column_schema(missing, 0)):
        with pytest.raises(RuntimeError, match="Sheet not found: " + S2.replace("-", "")):
            call()
    assert json.loads(e.compute_clear_column_schema(SID, 99))["recalc"]["changedCells"] == []
    # A column past the sheet grows the sheet to reach it, in the same step.
    e.compute_set_column_schema(SID, 8, json.dumps(schema("number")))
    assert column_schemas(e) == [(8, "number")]
    e.compute_undo()
    assert column_schemas(e) == []
    with pytest.raises(RuntimeError, match="Invalid input"):
        e.compute_set_column_schema(SID, 16384, json.dumps(schema()))
    with pytest.raises(ValueError):
        e.compute_set_column_schema(SID, 0, '{"id": "x"}')


# --- Range schemas in the document ----------------------------------------

def rs(id_, ranges=(("0:0", "1:1"),), created=1, **more):
    r = {"id": id_, "ranges": [{"startId": a, "endId": b} for a, b in ranges], "schema": {"type": "number"},
         "createdAt": created}
    r.update(more)
    return json.dumps(r)


def test_range_schemas_stored_updated_deleted_listed(book):
    e = book
    assert json.loads(e.compute_set_range_schema(SID, rs("r1")))["recalc"]["changedCells"] == []
    e.compute_set_range_schema(SID, rs("r1", created=2, enforcement="info"))
    assert json.loads(e.compute_get_range_schema(SID, "r1")) == {
        "id": "r1", "createdAt": 2, "ranges": [{"startId": "0:0", "endId": "1:1"}], "schema": {"type": "number"},
        "enforcement": "info"}
    # Stored under the given key, keeping the record's own id.
    e.compute_update_range_schema(SID, "a", rs("b"))
    assert json.loads(e.compute_get_range_schema(SID, "a"))["id"] == "b"
    assert e.compute_get_range_schema(SID, "b") == "null"
    e.compute_delete_range_schema(SID, "b")
    assert sorted(s["id"] for s in json.loads(e.compute_get_range_schemas_for_sheet(SID))) == ["b", "r1"]
    e.compute_delete_range_schema(SID, "a")
    assert [s["id"] for s in json.loads(e.compute_get_range_schemas_for_sheet(SID))] == ["r1"]
    e.compute_undo()
    second = rebuilt(e)
    assert sorted(s["id"] for s in json.loads(second.compute_get_range_schemas_for_sheet(SID))) == ["b", "r1"]
    with pytest.raises(ValueError, match="createdAt"):
        e.compute_update_range_schema(SID, "a", json.dumps({"id": "a", "ranges": [], "schema": {}}))
    with pytest.raises(ValueError):
        e.compute_set_range_schema(SID, rs("x", enforcement="loud"))
    missing = json.dumps(S2)
    assert e.compute_get_range_schemas_for_sheet(missing) == "[]"
    assert e.compute_get_range_schema(missing, "r1") == "null"
    for call in (lambda: e.compute_set_range_schema(missing, rs("x")),
                 lambda: e.compute_update_range_schema(missing, "x", rs("x")),
                 lambda: e.compute_delete_range_schema(missing, "x")):
        with pytest.raises(RuntimeError, match="Sheet not found: " + S2.replace("-", "")):
            call()


# --- Checking a typed value -----------------------------------------------

def validate(e, row, col, value):
    return json.loads(e.compute_validate_cell_value(SID, row, col, value))


def test_validation_results(book):
    e = book
    assert validate(e, 0, 0, "x") == {"valid": True, "enforcement": "none"}
    assert validate(e, 0, 0, "x") == json.loads(json.dumps({"valid": True, "enforcement": "none"}))
    ui = {"errorMessage": {"title": "Numbers", "message": "Type a number"}}
    e.compute_set_range_schema(SID, rs("b", ranges=[("2:1", "0:3")], ui=ui))
    e.compute_set_range_schema(SID, rs("a", ranges=[("abc", "def"), ("5:5", "5:5")], enforcement="none"))
    e.compute_set_range_schema(SID, rs("c", ranges=[("0:0", "9:5")], enforcement="warning"))
    assert e.compute_validate_cell_value(SID, 2, 3, "x") == (
        '{"valid":false,"errorMessage":"Type a number","errorTitle":"Numbers","enforcement":"strict"}')
    assert validate(e, 0, 1, "4") == {"valid": True, "enforcement": "strict"}
    # Outside "2:1".."0:3" the next schema in id order decides; bare ids hold no cell.
    got = validate(e, 3, 3, "x")
    assert got["valid"] is False and got["enforcement"] == "warning" and "errorTitle" not in got and got["errorMessage"]
    assert validate(e, 5, 5, "x") == {"valid": False, "errorMessage": validate(e, 5, 5, "x")["errorMessage"],
                                      "enforcement": "none"}
    # A column schema wins over every range schema, and is strict.
    e.compute_set_column_schema(SID, 3, json.dumps(schema("boolean")))
    got = validate(e, 2, 3, "x")
    assert got["errorTitle"] == "Validation Error" and got["enforcement"] == "strict" and got["errorMessage"] != "Type a number"
    assert validate(e, 2, 3, "true") == {"valid": True, "enforcement": "strict"}
    # Unknown sheets and columns past the sheet fall through to "none".
    assert json.loads(e.compute_validate_cell_value(json.dumps(S2), 0, 0, "x")) == {"valid": True, "enforcement": "none"}
