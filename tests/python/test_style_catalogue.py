"""Default style names and the named slicer style catalogue."""
import json

import pytest

from conftest import S1, native, rebuilt, replicas_agree

WORKBOOK = json.dumps({"sheets": [{"id": S1, "name": "S", "rows": 5, "cols": 5, "cells": []}]})


@pytest.fixture
def book():
    e = native.ComputeEngine(WORKBOOK)
    e.take_lifecycle_result()
    return e


def names(e):
    return [s["name"] for s in json.loads(e.compute_list_slicer_styles())]


def added(e, name, unique=True, style="{}"):
    return json.loads(e.compute_add_slicer_style(name, style, unique))["data"]


def undo_depth(e):
    return json.loads(e.compute_get_undo_state())["undoDepth"]


def test_an_empty_catalogue(book):
    assert book.compute_get_slicer_style_count() == 0 and book.compute_list_slicer_styles() == "[]"
    assert book.compute_get_slicer_style("Blue") == "null" and book.compute_get_default_slicer_style() == "null"


def test_unique_names_and_the_already_exists_error(book):
    assert [added(book, "Blue") for _ in range(3)] == ["Blue", "Blue1", "Blue2"]
    with pytest.raises(RuntimeError, match=r"^Invalid input: Slicer style 'Blue' already exists$"):
        book.compute_add_slicer_style("Blue", "{}", False)
    assert book.compute_get_slicer_style_count() == 3
    # Names are compared with their case.
    assert added(book, "blue", False) == "blue"
    other = native.ComputeEngine(WORKBOOK)
    other.take_lifecycle_result()
    assert [added(other, "Blue1"), added(other, "Blue")] == ["Blue1", "Blue"]
    assert added(other, "Blue") == "Blue2"


def test_duplicates_are_named_copies_and_never_read_only(book):
    added(book, "Blue", style='{"borderWidth":2,"headerTextColor":"#fff"}')
    copies = [json.loads(book.compute_duplicate_slicer_style(n))["data"] for n in ("Blue", "Blue", "Blue Copy")]
    assert copies == ["Blue Copy", "Blue Copy1", "Blue Copy Copy"]
    assert json.loads(book.compute_get_slicer_style("Blue Copy Copy")) == {
        "name": "Blue Copy Copy", "readOnly": False, "style": {"headerTextColor": "#fff", "borderWidth": 2.0}}
    assert book.compute_get_slicer_style("Blue") == \
        '{"name":"Blue","readOnly":false,"style":{"headerTextColor":"#fff","borderWidth":2.0}}'
    with pytest.raises(RuntimeError, match=r"^Invalid input: Named slicer style not found: Red$"):
        book.compute_duplicate_slicer_style("Red")


def peer_writes(book, node, entries):
    """A Yjs peer writes entries of "namedSlicerStyles" straight into the document."""
    node.new_doc("w", 81)
    node.apply("w", book.compute_sync_full_state())
    path = ["map", "workbook", "workbookSettings", "namedSlicerStyles"]
    book.compute_apply_sync_update(node.edit("w", [
        {"op": "map.set", "path": path, "key": k, "value": v} for k, v in entries]))


def test_read_only_and_unreadable_entries(book, node):
    added(book, "Mine")
    peer_writes(book, node, [("Fixed", '{"name":"Fixed","readOnly":true,"style":{}}'), ("Broken", "{not json"),
                             ("Number", 7)])
    with pytest.raises(RuntimeError, match=r"^Invalid input: Cannot delete read-only slicer style: Fixed$"):
        book.compute_delete_slicer_style("Fixed")
    with pytest.raises(RuntimeError, match=r"^Invalid input: Corrupted slicer style data for 'Broken': "):
        book.compute_delete_slicer_style("Broken")
    with pytest.raises(RuntimeError, match=r"^Invalid input: Named slicer style not found: Number$"):
        book.compute_delete_slicer_style("Number")
    # Unreadable entries are counted, not listed, and read as null.
    assert book.compute_get_slicer_style_count() == 4 and sorted(names(book)) == ["Fixed", "Mine"]
    assert book.compute_get_slicer_style("Broken") == "null"
    assert json.loads(book.compute_duplicate_slicer_style("Fixed"))["data"] == "Fixed Copy"
    assert json.loads(book.compute_get_slicer_style("Fixed Copy"))["readOnly"] is False


def test_deleting_keeps_the_default_and_each_change_is_one_undo_step(book):
    added(book, "Blue")
    book.compute_set_default_slicer_style('"Blue"')
    book.compute_delete_slicer_style("Blue")
    assert names(book) == [] and book.compute_get_default_slicer_style() == '"Blue"'
    with pytest.raises(RuntimeError, match=r"^Invalid input: Named slicer style not found: Blue$"):
        book.compute_delete_slicer_style("Blue")
    assert undo_depth(book) == 3
    book.compute_undo()
    assert names(book) == ["Blue"]
    again = rebuilt(book)
    assert names(again) == ["Blue"] and again.compute_get_default_slicer_style() == '"Blue"'


@pytest.mark.parametrize("setter, getter", [
    ("compute_set_default_table_style_id", "compute_get_default_table_style_id"),
    ("compute_set_default_pivot_table_style", "compute_get_default_pivot_table_style"),
    ("compute_set_default_slicer_style", "compute_get_default_slicer_style"),
])
def test_default_styles_are_independent(book, setter, getter):
    getters = ["compute_get_default_table_style_id", "compute_get_default_pivot_table_style",
               "compute_get_default_slicer_style"]
    getattr(book, setter)('"TableStyleMedium2"')
    assert [getattr(book, g)() for g in getters] == [
        '"TableStyleMedium2"' if g == getter else "null" for g in getters]
    assert getattr(rebuilt(book), getter)() == '"TableStyleMedium2"'
    getattr(book, setter)("null")
    assert getattr(book, getter)() == "null"
    book.compute_undo()
    assert getattr(book, getter)() == '"TableStyleMedium2"'
    with pytest.raises(ValueError):
        getattr(book, setter)("TableStyleMedium2")


@pytest.mark.parametrize("style, error", [
    ('{"borderWidth":"2"}', "invalid type"), ('{"borderColor":1}', "invalid type"),
    ('{"borderColor":"#000","borderColor":"#fff"}', "duplicate field `borderColor`"),
    ('["#000",null]', "invalid length 2, expected struct SlicerCustomStyle with 12 elements"),
    ("nope", "expected ident"),
])
def test_a_style_argument_that_does_not_read(book, style, error):
    with pytest.raises(ValueError, match=error):
        book.compute_add_slicer_style("Blue", style, True)
    assert book.compute_get_slicer_style_count() == 0


def test_a_style_reads_back_with_every_member(book):
    members = {"headerBackgroundColor": "#111", "headerTextColor": "#222", "headerFontSize": 11.0,
               "selectedBackgroundColor": "#333", "selectedTextColor": "#444", "availableBackgroundColor": "#555",
               "availableTextColor": "#666", "unavailableBackgroundColor": "#777", "unavailableTextColor": "#888",
               "borderColor": "#999", "borderWidth": 1.5, "itemBorderRadius": 4.0}
    added(book, "Full", style=json.dumps(list(members.values())))
    assert json.loads(book.compute_get_slicer_style("Full"))["style"] == members


@pytest.mark.parametrize("change", [
    lambda e: e.compute_add_slicer_style("Green", '{"borderWidth":3}', True),
    lambda e: e.compute_duplicate_slicer_style("Blue"),
    lambda e: e.compute_delete_slicer_style("Blue"),
    lambda e: e.compute_set_default_slicer_style('"Blue"'),
    lambda e: e.compute_set_default_table_style_id('"TableStyleLight9"'),
    lambda e: e.compute_set_default_pivot_table_style('"PivotStyleDark2"'),
])
def test_every_replica_reads_a_catalogue_change(book, node, change):
    added(book, "Blue")
    read = lambda e: (e.compute_list_slicer_styles(), e.compute_get_default_slicer_style(),  # noqa: E731
                      e.compute_get_default_table_style_id(), e.compute_get_default_pivot_table_style())
    replicas_agree(book, change, read, node)
