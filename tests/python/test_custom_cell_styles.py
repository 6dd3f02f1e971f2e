"""The workbook's named cell styles: created, updated, deleted and listed by
the host, kept in the document and followed through undo, redo and sync."""
import json

import pytest

import zuv._native as native
from conftest import S1, built, rebuilt

SNAP = {"sheets": [{"id": S1, "name": "S", "rows": 2, "cols": 2, "cells": []}]}


def style(id_, name, **more):
    return json.dumps({"id": id_, "name": name, "format": more.pop("format", {}), **more})


def listing(e):
    return json.loads(e.compute_get_all_custom_cell_styles())


def stored(node, e):
    """The "custom_cell_styles" map as the Node peer reads the engine's document."""
    node.new_doc("styles", 7200)
    node.apply("styles", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="styles", roots={"workbook": "map"})).decode())
    return dump["workbook"]["$map"].get("custom_cell_styles", {"$map": {}})["$map"]


@pytest.fixture
def e():
    return built(SNAP)


def test_create_update_delete_and_listing(e, node):
    assert listing(e) == []
    for id_, name in (("g", "gamma"), ("b", "beta"), ("a", "Alpha"), ("a2", "alpha")):
        result = json.loads(e.compute_create_custom_cell_style(style(id_, name)))
        assert result["data"] == id_ and result["recalc"]["changedCells"] == []
    names = [s["name"] for s in listing(e)]
    assert names[2:] == ["beta", "gamma"] and sorted(names[:2]) == ["Alpha", "alpha"]
    # Creating under an existing id replaces that style.
    e.compute_create_custom_cell_style(style("a2", "delta", format={"bold": True}, builtIn=True, category="Good"))
    assert [s["id"] for s in listing(e)] == ["a", "b", "a2", "g"]
    assert listing(e)[0] == {"id": "a", "name": "Alpha", "category": None, "format": {}, "builtIn": False}
    assert listing(e)[2] == {"id": "a2", "name": "delta", "category": "Good", "format": {"bold": True}, "builtIn": True}
    # The document holds the compact text, without "category" when it has none.
    docs = stored(node, e)
    assert docs["a"] == '{"id":"a","name":"Alpha","format":{},"builtIn":false}'
    assert docs["a2"] == '{"id":"a2","name":"delta","category":"Good","format":{"bold":true},"builtIn":true}'
    # Update stores under the id given, whatever the record's own id.
    assert "data" not in json.loads(e.compute_update_custom_cell_style("b", style("zz", "beta2")))
    assert [s["id"] for s in listing(e)] == ["a", "zz", "a2", "g"]
    e.compute_update_custom_cell_style("new", style("new", "epsilon", category=""))
    assert stored(node, e)["new"] == '{"id":"new","name":"epsilon","category":"","format":{},"builtIn":false}'
    assert "epsilon" in [s["name"] for s in listing(e)]
    # A built-in style is deleted like any other; an unknown id is no error.
    assert "data" not in json.loads(e.compute_delete_custom_cell_style("a2"))
    e.compute_delete_custom_cell_style("b")
    e.compute_delete_custom_cell_style("nothing")
    assert [s["name"] for s in listing(e)] == ["Alpha", "epsilon", "gamma"]
    assert set(stored(node, e)) == {"a", "g", "new"}


def test_style_argument_errors(e):
    cases = {
        '{"id":"a","name":"n"}': "missing field `format` at line 1 column 21. Provided fields: [id, name]",
        "{}": "missing field `id` at line 1 column 2. No fields were provided",
        '{"id":"a","name":"n","format":{},"id":"b"}': "duplicate field `id` at line 1 column 37",
        '{"id":"a","name":"n","format":{}} {}': "trailing characters at line 1 column 35",
        '{"id":"a","name":"n","format":{"bold":1}}': "invalid type: integer `1`, expected a boolean at line 1 column 39",
    }
    for text, message in cases.items():
        with pytest.raises(ValueError) as err:
            e.compute_create_custom_cell_style(text)
        assert str(err.value) == message
    # The array form, and keys that are no field.
    e.compute_create_custom_cell_style('["a","n",null,{"italic":true}]')
    e.compute_update_custom_cell_style("b", '{"id":"b","name":"m","format":{},"order":3}')
    assert listing(e) == [{"id": "b", "name": "m", "category": None, "format": {}, "builtIn": False},
                          {"id": "a", "name": "n", "category": None, "format": {"italic": True}, "builtIn": False}]


def test_listing_follows_undo_redo_and_sync(e, node):
    replica = rebuilt(e)
    e.compute_create_custom_cell_style(style("a", "Alpha"))
    depth = json.loads(e.compute_get_undo_state())["undoDepth"]
    e.compute_update_custom_cell_style("a", style("a", "Alpha2"))
    e.compute_create_custom_cell_style(style("b", "beta"))
    assert json.loads(e.compute_get_undo_state())["undoDepth"] == depth + 2
    e.compute_undo()
    assert [s["name"] for s in listing(e)] == ["Alpha2"]
    e.compute_undo()
    assert [s["name"] for s in listing(e)] == ["Alpha"]
    e.compute_redo()
    e.compute_redo()
    e.compute_delete_custom_cell_style("a")
    e.compute_undo()
    assert [s["name"] for s in listing(e)] == ["Alpha2", "beta"]
    replica.compute_apply_sync_update(e.compute_encode_diff(replica.compute_encode_state_vector()))
    for r in (replica, rebuilt(e)):
        assert listing(r) == listing(e)
    # A peer's style reaches the engine as a document update.
    node.edit_engine(e, [{"op": "map.set", "path": ["map", "workbook", "custom_cell_styles"], "key": "p",
                          "value": style("p", "Peer", category="")}], replicas=[replica])
    for r in (e, replica):
        assert [s["name"] for s in listing(r)] == ["Alpha2", "beta", "Peer"]
        assert listing(r)[2]["category"] == ""


def test_a_non_map_entry_is_replaced(e, node):
    node.edit_engine(e, [{"op": "map.set", "path": ["map", "workbook"], "key": "custom_cell_styles", "value": "junk"}])
    assert listing(e) == []
    e.compute_create_custom_cell_style(style("a", "A"))
    assert set(stored(node, e)) == {"a"}
    assert listing(rebuilt(e)) == listing(e)


def test_stopped_engine(e):
    native._test_fault_worker(e)
    with pytest.raises(RuntimeError, match="^Evaluation error: engine shut down$"):
        e.compute_delete_custom_cell_style("a")
