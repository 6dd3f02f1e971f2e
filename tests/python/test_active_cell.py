"""The active cell record: a merge's covered cell reads its top-left cell's
value and formula but keeps its own format; the edit text of dates and
times."""
import json

import pytest

from conftest import S1, built, cell, rebuilt

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
MARCH_15_2023 = 45000


def cid(n):
    return json.dumps(f"00000000-0000-0000-0000-{n:012x}")


@pytest.fixture(scope="module")
def node():
    from yjs_node import YjsNode
    n = YjsNode()
    yield n
    n.close()


ROW_FORMATS = {1: "0.00", 3: "m/d/yyyy", 4: "h:mm", 5: "m/d/yyyy h:mm", 6: '"d" 0', 7: "m/d/yyyy"}


@pytest.fixture(scope="module")
def book(node):
    e = built({"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 3, "cells": [
        cell(1, 0, 0, formula="=2+3"), cell(2, 1, 1, None), cell(3, 3, 0, MARCH_15_2023),
        cell(4, 4, 0, MARCH_15_2023 + 0.5), cell(5, 5, 0, MARCH_15_2023 + 0.5), cell(6, 6, 0, 7),
        cell(7, 7, 0, "text"), cell(8, 8, 0, MARCH_15_2023)]}]})
    e.compute_merge_range(SID, 0, 0, 1, 1)
    node.new_doc("a", 81)
    node.apply("a", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="a", roots={"sheets": "map"})).decode())
    rows = dump["sheets"]["$map"][S1_HEX]["$map"]["rowOrder"]["$array"]
    edits = [{"op": "map.set", "path": ["map", "sheets", S1_HEX], "key": "rowFormats", "value": {"$map": []}}]
    edits += [{"op": "map.set", "path": ["map", "sheets", S1_HEX, "rowFormats"], "key": rows[r],
               "value": {"$map": [["nf", code]]}} for r, code in ROW_FORMATS.items()]
    e.compute_apply_sync_update(node.edit("a", edits))
    return e


def active(e, n):
    return json.loads(e.compute_get_active_cell(SID, cid(n)))


def test_a_covered_cell_reads_its_anchor_but_keeps_its_own_format(book):
    for e in (book, rebuilt(book)):
        b2 = active(e, 2)
        assert (b2["cellId"], b2["value"], b2["formula"]) == ("00000000000000000000000000000002", 5, "=2+3")
        assert b2["numberFormat"] == "0.00" and b2["format"]["numberFormat"] == "0.00"
        a1 = active(e, 1)
        assert (a1["value"], a1["formula"], "numberFormat" in a1) == (5, "=2+3", False)
        assert list(b2) == ["cellId", "value", "formula", "format", "isFormulaHidden", "numberFormat"]
        assert b2["isFormulaHidden"] is False


@pytest.mark.parametrize("n,edit_text", [
    (3, "3/15/2023"), (4, "12:00:00 PM"), (5, "3/15/2023 12:00:00 PM"),
    (6, None),  # the only d is quoted text
    (7, None),  # a text under a date format
    (8, None),  # a number under General
])
def test_edit_text(book, n, edit_text):
    assert active(book, n).get("editText") == edit_text


def test_edit_text_ignores_the_culture(book):
    book.compute_set_culture("de-DE")
    try:
        assert active(book, 3)["editText"] == "3/15/2023"
    finally:
        book.compute_set_culture("en-US")


def test_unknown_cells_and_sheets(book):
    assert active(book, 0x99) == {"cellId": "00000000000000000000000000000099", "value": None, "isFormulaHidden": False}
    other = json.dumps("00000000-0000-0000-0000-0000000000ff")
    got = json.loads(book.compute_get_active_cell(other, cid(3)))
    assert got["cellId"] == "00000000000000000000000000000003" and "format" not in got
    with pytest.raises(ValueError):
        book.compute_get_active_cell(SID, '"nope"')


def test_protection_hides_a_hidden_cells_formula_and_metadata_is_listed(node):
    e = built({"sheets": [{"id": S1, "name": "S", "rows": 4, "cols": 2, "cells": [cell(1, 0, 0, formula="=1+1")]}]})
    hex1 = "00000000000000000000000000000001"
    node.new_doc("p", 82)
    node.apply("p", e.compute_sync_full_state())
    e.compute_apply_sync_update(node.edit("p", [
        {"op": "map.set", "path": ["map", "sheets", S1_HEX], "key": "properties", "value": {"$map": []}},
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "properties"], "key": hex1,
         "value": {"$map": [["hd", True], ["pv", "import"]]}},
    ]))
    got = active(e, 1)
    assert (got["isFormulaHidden"], got["metadata"]) == (False, {"provenance": "import"})
    e.compute_apply_sync_update(node.edit("p", [
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "meta"], "key": "isProtected", "value": True}]))
    assert active(e, 1)["isFormulaHidden"] is True
