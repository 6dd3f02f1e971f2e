"""Defined names changed through the host: the naming rules, create, update,
remove, set and import; each change recalculates the formulas reading the
name, is one undo step and reads the same on a second engine."""
import json

import pytest

from conftest import S1, S2, cell, native
from yjs_node import YjsNode

S1_HEX = S1.replace("-", "")
A1 = f"00000000-0000-0000-0000-{0x11:012x}"

SNAP = {"sheets": [
    {"id": S1, "name": "Sheet1", "rows": 10, "cols": 5, "cells": [
        cell(0x11, 0, 0, 5), cell(0x14, 1, 0, 7),
        cell(0x12, 0, 1, formula="=MyName*2"), cell(0x13, 0, 2, formula="=Rate*3"),
    ]},
    {"id": S2, "name": "Other", "rows": 10, "cols": 3, "cells": []},
]}


@pytest.fixture
def e():
    engine = native.ComputeEngine(json.dumps(SNAP))
    engine.take_lifecycle_result()
    return engine


def value(engine, row, col, sheet=S1):
    return json.loads(engine.compute_get_cell_value(json.dumps(sheet), row, col))


def create(engine, name, refers_to, scope=None, comment=None):
    return json.loads(engine.compute_create_named_range(
        json.dumps({"name": name, "refersTo": refers_to, "scope": scope, "comment": comment})))


def changed(reply):
    return {(c["row"], c["col"]): c["value"] for c in reply["recalc"]["changedCells"]}


def rebuilt(engine):
    again = native.ComputeEngine.init_from_yrs_state(engine.compute_sync_full_state())
    again.take_lifecycle_result()
    return again


NAME_ERR = {"type": "error", "value": "Name"}
MESSAGES = {
    "Empty": "Name cannot be empty",
    "TooLong": "Name cannot exceed 255 characters",
    "InvalidFirstChar": "Name must start with a letter, underscore, or backslash",
    "InvalidChars": "Name can only contain letters, numbers, periods, and underscores",
    "Reserved": "This name is reserved",
    "CellReference": "Name cannot look like a cell reference",
    "R1C1Reference": "Name cannot look like an R1C1 reference",
}


@pytest.mark.parametrize("name, error", [
    ("", "Empty"), ("   ", "Empty"), ("a" * 255, None), ("a" * 256, "TooLong"), ("é" * 128, "TooLong"),
    ("x", "Reserved"), ("R", "Reserved"), ("true", "Reserved"), ("NULL", "Reserved"), ("TRUE1", None),
    ("AB12", "CellReference"), ("A1", "CellReference"), ("XFD1048576", "CellReference"),
    ("ZZZ1", "CellReference"), ("RC1", "CellReference"), ("ABCD1", None), ("A1B", None), ("a.", None),
    ("R1C1", "R1C1Reference"), ("r10c20", "R1C1Reference"), ("R1C", None), ("RC", None), ("R1CX", None),
    ("_x.y", None), ("\\abc", None), ("a\\b", "InvalidChars"), ("a b", "InvalidChars"), ("é", "InvalidFirstChar"),
    ("1abc", "InvalidFirstChar"), (" abc", "InvalidFirstChar"), ("abé", "InvalidChars"),
])
def test_naming_rules(e, name, error):
    if error is None:
        assert create(e, name, "1")["data"]["name"] == name
    else:
        with pytest.raises(RuntimeError) as got:
            create(e, name, "1")
        assert str(got.value) == "Evaluation error: " + MESSAGES[error]


def test_duplicates_are_per_scope_without_regard_to_case(e):
    create(e, "Sales", "1")
    with pytest.raises(RuntimeError, match="^Evaluation error: A name with this name already exists in this scope$"):
        create(e, "SALES", "2")
    create(e, "SALES", "2", scope=S1_HEX)
    # One sheet named by another spelling of its identity is the same scope.
    with pytest.raises(RuntimeError, match="already exists in this scope"):
        create(e, "sales", "3", scope=S1)
    create(e, "sales", "3", scope=S2)


def test_an_unknown_scope_is_refused_and_nothing_is_written(e):
    for scope in ["abc", "0" * 31 + "9"]:
        with pytest.raises(RuntimeError, match="^Invalid input: .*" + scope):
            create(e, "Tax", "1", scope=scope)
    assert json.loads(e.compute_import_named_ranges("[]"))["data"] == 0
    assert e.compute_can_undo() is False


def test_create_evaluates_readers_in_the_reply_and_one_undo_removes_it(e):
    assert value(e, 0, 1) == NAME_ERR
    reply = create(e, "MyName", "Sheet1!$A$1", comment="note")
    assert changed(reply) == {(0, 1): 10.0}
    assert reply["namedRangeChanges"] == [{"name": "MyName", "kind": "Set"}]
    data = reply["data"]
    assert len(data["id"]) == 32 and int(data["id"], 16)
    assert {k: data[k] for k in data if k != "id"} == {
        "name": "MyName", "refersTo": "=Sheet1!$A$1", "comment": "note", "visible": True, "xlm": False,
        "function": False, "xmlSpacePreserve": False}
    for other in (rebuilt(e),):
        assert value(other, 0, 1) == 10.0
    e.compute_undo()
    assert value(e, 0, 1) == NAME_ERR
    assert value(rebuilt(e), 0, 1) == NAME_ERR
    e.compute_redo()
    assert value(e, 0, 1) == 10.0


def test_rename_moves_the_readers_and_a_new_definition_follows_its_cells(e):
    made = create(e, "MyName", "=Sheet1!$A$1")["data"]
    reply = json.loads(e.compute_update_named_range(made["id"], json.dumps({"name": "Rate"})))
    assert changed(reply) == {(0, 1): NAME_ERR, (0, 2): 15.0}
    assert reply["data"]["name"] == "Rate" and reply["data"]["id"] == made["id"]
    reply = json.loads(e.compute_update_named_range(made["id"], json.dumps({"refersTo": "Sheet1!$A$2"})))
    assert changed(reply) == {(0, 2): 21.0}
    e.compute_set_cell(json.dumps(S1), json.dumps(f"00000000-0000-0000-0000-{0x14:012x}"), 1, 0, "8")
    assert value(e, 0, 2) == 24.0
    again = rebuilt(e)
    assert [value(again, 0, c) for c in (1, 2)] == [NAME_ERR, 24.0]


def test_update_keeps_what_it_is_not_given(e):
    made = create(e, "Sales", "1", comment="c")["data"]
    for updates, expect in [
        ({}, {"comment": "c", "visible": True}),
        ({"comment": None, "visible": False}, {"comment": "c", "visible": False}),
        ({"comment": ""}, {"comment": "", "visible": False}),
        ({"name": "SALES"}, {"name": "SALES"}),
    ]:
        data = json.loads(e.compute_update_named_range(made["id"], json.dumps(updates)))["data"]
        assert {k: data[k] for k in expect} == expect
    create(e, "Other1", "2")
    with pytest.raises(RuntimeError, match="already exists in this scope"):
        e.compute_update_named_range(made["id"], json.dumps({"name": "other1"}))
    with pytest.raises(RuntimeError, match="^Evaluation error: Defined name with ID nope not found$"):
        e.compute_update_named_range("nope", "{}")
    with pytest.raises(ValueError):
        e.compute_update_named_range(made["id"], "[1]")


def test_a_sheet_name_hides_the_workbook_name_for_its_sheet(e):
    create(e, "Rate", "=10")
    assert value(e, 0, 2) == 30.0
    local = create(e, "Rate", "=100", scope=S1_HEX)
    assert value(e, 0, 2) == 300.0
    json.loads(e.compute_remove_named_range_by_id(local["data"]["id"]))
    assert value(e, 0, 2) == 30.0


def test_remove_by_name_by_id_and_by_scope(e):
    create(e, "Rate", "=2")
    create(e, "rate", "=3", scope=S1)  # hyphenated scope
    kept = create(e, "Keep", "=4", scope=S2)["data"]
    reply = json.loads(e.compute_remove_named_range("RATE"))
    assert reply["namedRangeChanges"] == [{"name": "RATE", "kind": "Removed"}]
    assert value(e, 0, 2) == NAME_ERR
    assert json.loads(e.compute_remove_named_range("Nope"))["namedRangeChanges"][0]["kind"] == "Removed"
    with pytest.raises(RuntimeError, match="^Evaluation error: Defined name with ID x not found$"):
        e.compute_remove_named_range_by_id("x")
    create(e, "Rate", "=5")
    assert value(e, 0, 2) == 15.0
    reply = json.loads(e.compute_remove_named_ranges_by_scope("null"))
    assert reply["namedRangeChanges"] == [{"name": "", "kind": "Removed"}]
    assert value(e, 0, 2) == NAME_ERR
    reply = json.loads(e.compute_remove_named_ranges_by_scope(json.dumps(S2)))  # the other spelling of its scope
    assert reply["namedRangeChanges"] == [{"name": S2, "kind": "Removed"}]
    with pytest.raises(RuntimeError, match=kept["id"]):
        e.compute_remove_named_range_by_id(kept["id"])
    with pytest.raises(ValueError, match="line 1 column 1"):
        e.compute_remove_named_ranges_by_scope("Sheet1")


def test_import_writes_and_registers_the_first_of_each_key_only(e):
    records = [{"id": "a", "name": "Rate", "refersTo": "=Sheet1!$A$1"},
               {"id": "b", "name": "RATE", "refersTo": "=99"},
               {"id": "c", "name": "bad name", "refersTo": "7", "visible": False}]
    reply = json.loads(e.compute_import_named_ranges(json.dumps(records)))
    assert reply["namedRangeChanges"] == [{"name": "2 names imported", "kind": "Set"}] and reply["data"] == 2
    assert value(e, 0, 2) == 15.0
    again = json.loads(e.compute_import_named_ranges(json.dumps(records)))
    assert again["data"] == 0 and value(e, 0, 2) == 15.0
    assert value(rebuilt(e), 0, 2) == 15.0
    e.compute_undo()
    e.compute_undo()
    assert value(e, 0, 2) == NAME_ERR


def test_set_replaces_the_name_in_its_scope(e):
    def set_name(name, scope, raw):
        d = {"name": name, "scope": scope, "refers_to": {"template": "", "refs": [], "is_dynamic_array": False,
                                                          "is_volatile": False}, "raw_expression": raw}
        return json.loads(e.compute_set_named_range(name, json.dumps(d)))
    assert set_name("Rate", {"Sheet": S1}, "=Sheet1!$A$1*10")["namedRangeChanges"] == [{"name": "Rate", "kind": "Set"}]
    assert value(e, 0, 2) == 150.0
    set_name("RATE", {"Sheet": S1}, "=2")
    assert value(e, 0, 2) == 6.0
    with pytest.raises(RuntimeError, match="^Invalid input: "):
        set_name("Rate", {"Sheet": "00000000-0000-0000-0000-000000000009"}, "=1")
    with pytest.raises(ValueError):
        e.compute_set_named_range("Rate", json.dumps({"name": "Rate", "scope": "Sheet", "refers_to": {}}))
    assert value(rebuilt(e), 0, 2) == 6.0


def test_a_created_name_reaches_a_second_engine_by_sync(e):
    second = rebuilt(e)
    create(e, "Rate", "Sheet1!$A$2")
    second.compute_apply_sync_update(e.compute_encode_diff(second.compute_encode_state_vector()))
    assert value(second, 0, 2) == 21.0


@pytest.fixture
def peer():
    node = YjsNode()
    yield node
    node.close()


def test_a_plain_definition_from_a_peer_is_held_by_identity(e, peer):
    peer.new_doc("p", 4243)
    peer.apply("p", e.compute_sync_full_state())
    entry = {"$map": [["id", "p1"], ["name", "Rate"], ["refersTo", "=Sheet1!$A$2"], ["visible", True],
                      ["scope", None], ["comment", None]]}
    update = peer.edit("p", [{"op": "map.set", "path": ["map", "workbook", "namedRanges"], "key": "RATE",
                              "value": entry}])
    report = json.loads(e.compute_apply_sync_update(update)[1])
    assert {(c["row"], c["col"]): c["value"] for c in report["recalc"]["changedCells"]}[(0, 2)] == 21.0
    assert e.compute_can_undo() is False
    # Held by identity now: a row the peer inserts above moves the cell and the name follows it.
    peer.apply("p", e.compute_encode_diff(bytes.fromhex(peer.call(cmd="sv", doc="p"))))
    e.compute_apply_sync_update(peer.edit("p", [
        {"op": "array.insert", "path": ["map", "sheets", S1_HEX, "rowOrder"], "index": 0,
         "values": [f"{0xabcdef:032x}"]}]))
    for engine in (e, rebuilt(e)):
        assert value(engine, 0, 2) is None and value(engine, 1, 2) == 21.0
        engine.compute_set_cell(json.dumps(S1), json.dumps(f"00000000-0000-0000-0000-{0x14:012x}"), 2, 0, "8")
        assert value(engine, 1, 2) == 24.0
