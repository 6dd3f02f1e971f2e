"""Single-cell reports and stored-cell lists: the document form of a cell,
the mirror's values and display texts, counts, and the cells of a rectangle
or a sheet, with unknown sheets and unreadable identities."""
import json

import pytest

from conftest import S1, cell, native, rebuilt

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")


def cid(n):
    return f"{n:032x}"


# A1 3, B1 "abc", C1 TRUE, D1 =1/0, A3 =SUM(A1:A2), B4 =SEQUENCE(2) (spills into B5).
SNAP = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 6, "cols": 5, "cells": [
    cell(1, 0, 0, 3), cell(2, 0, 1, "abc"), cell(3, 0, 2, True), cell(4, 0, 3, formula="=1/0"),
    cell(5, 2, 0, formula="=SUM(A1:A2)"), cell(7, 3, 1, formula="=SEQUENCE(2)"),
]}]}


def new_engine(snap=SNAP):
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


@pytest.fixture(scope="module")
def book():
    return new_engine()


@pytest.mark.parametrize("row,col,typed,raw,shown", [
    (0, 0, {"type": "number", "value": 3.0}, "3", "3"),
    (0, 1, {"type": "text", "value": "abc"}, "abc", "abc"),
    (0, 2, {"type": "boolean", "value": True}, "TRUE", "TRUE"),
    (0, 3, {"type": "error", "value": "#DIV/0!"}, "=1/0", "#DIV/0!"),
    (2, 0, {"type": "number", "value": 3.0}, "=SUM(A1:A2)", "3"),
    (4, 1, {"type": "number", "value": 2.0}, "", "2"),  # a spilled element: no stored cell
    (1, 1, None, "", ""),
])
def test_values_raw_texts_and_display_texts(book, row, col, typed, raw, shown):
    assert json.loads(book.compute_get_effective_value(SID, row, col)) == typed
    assert book.compute_get_raw_value(SID, row, col) == raw
    assert book.compute_get_display_value(SID, row, col) == shown
    assert book.compute_format_cell_value_for_display(SID, row, col) == shown


def test_cell_data_document_and_mirror_forms(book):
    assert book.compute_get_cell_data(SID, 0, 0) == \
        '{"cell_id":"%s","row":0,"col":0,"raw":{"type":"number","value":3.0}}' % cid(1)
    # One "=" from the raw value, none in the record.
    assert json.loads(book.compute_get_cell_data(SID, 2, 0))["formula"] == "SUM(A1:A2)"
    assert book.compute_get_cell_data(SID, 4, 1) == '{"cell_id":null,"row":4,"col":1,"value":{"type":"number","value":2.0}}'
    assert book.compute_get_cell_data(SID, 1, 1) == "null"
    assert book.compute_get_cell_data(SID, 100, 100) == "null"
    assert book.compute_get_cell_data(UNKNOWN, 0, 0) == "null"


@pytest.mark.parametrize("text,found", [
    (cid(5), True), (cid(5).upper(), True), ("5", True), ("+5", True), ("0" * 40 + "5", True),
    ("0x5", False), ("00000000-0000-0000-0000-000000000005", False), ("", False), ("+", False), ("-5", False),
    ("1" + "0" * 32, False),  # beyond 128 bits
    (cid(0x999), False),
])
def test_cell_data_by_hex_identity(book, text, found):
    got = book.compute_get_cell_data_by_id_hex(SID, text)
    if found:
        assert json.loads(got) == {"cell_id": cid(5), "row": 2, "col": 0, "formula": "SUM(A1:A2)"}
    else:
        assert got == "null"
    assert book.compute_get_cell_data_by_id_hex(UNKNOWN, cid(5)) == "null"


def test_cell_counts(book):
    # The six stored cells; the identity A3's formula bound at A2 has no entry.
    assert book.compute_get_cell_count(SID) == 6
    assert book.compute_get_cell_count(UNKNOWN) == 0
    e = new_engine({"sheets": [{"id": S1, "name": "New", "rows": 3, "cols": 3, "cells": []}]})
    assert e.compute_get_cell_count(SID) == 0
    with pytest.raises(ValueError):
        e.compute_get_cell_count("not an id")


def test_cells_in_range_orders_reversed_corners_and_skips_past_the_sheet(book):
    [a2] = json.loads(book.compute_get_cells_in_range(SID, 1, 0, 1, 0))
    ids = [cid(1), cid(2), cid(3), a2, cid(5)]
    assert json.loads(book.compute_get_cells_in_range(SID, 0, 0, 2, 2)) == ids
    assert json.loads(book.compute_get_cells_in_range(SID, 2, 2, 0, 0)) == ids
    # Whole sheet and beyond: the stored cells only, in row order.
    whole = json.loads(book.compute_get_cells_in_range(SID, 0, 0, 1048575, 16383))
    assert whole == [cid(1), cid(2), cid(3), cid(4), a2, cid(5), cid(7)]
    assert book.compute_get_cells_in_range(SID, 10, 0, 20, 3) == "[]"
    assert book.compute_get_cells_in_range(UNKNOWN, 0, 0, 3, 3) == "[]"


def test_cells_in_range_yrs_one_entry_per_position():
    e = new_engine({"sheets": [{"id": S1, "name": "S", "rows": 3, "cols": 3, "cells": [cell(9, 1, 1, 7)]}]})
    got = json.loads(e.compute_get_cells_in_range_yrs(SID, 1, 2, 0, 0))
    assert [(x["row"], x["col"], x["has_data"]) for x in got] == \
        [(0, 0, False), (0, 1, False), (0, 2, False), (1, 0, False), (1, 1, True), (1, 2, False)]
    assert got[4] == {"cell_id": cid(9), "row": 1, "col": 1, "has_data": True, "value": {"type": "number", "value": 7.0}}
    # Rows past the sheet: reported empty here, left out by the identity list.
    past = json.loads(e.compute_get_cells_in_range_yrs(SID, 2, 0, 4, 0))
    assert past == [{"row": r, "col": 0, "has_data": False} for r in (2, 3, 4)]
    assert e.compute_get_cells_in_range(SID, 1, 1, 5, 1) == json.dumps([cid(9)]).replace(" ", "")
    assert len(json.loads(e.compute_get_cells_in_range_yrs(UNKNOWN, 0, 0, 1, 1))) == 4


def test_cells_in_range_yrs_refuses_past_the_cap(book):
    with pytest.raises(Exception, match="2000000"):
        book.compute_get_cells_in_range_yrs(SID, 0, 0, 1048575, 16383)
    with pytest.raises(Exception, match="2000000"):
        book.compute_get_cells_in_range_yrs(SID, 0, 0, 2000, 1000)  # 2001 x 1001


def test_all_cells_yrs(book):
    got = {x["cell_id"]: x for x in json.loads(book.compute_get_all_cells_yrs(SID))}
    assert got[cid(4)] == {"cell_id": cid(4), "row": 0, "col": 3, "formula": "1/0"}
    assert got[cid(2)] == {"cell_id": cid(2), "row": 0, "col": 1, "value": {"type": "text", "value": "abc"}}
    assert len(got) == 7  # A2's bound identity is placed, without value or formula
    assert book.compute_get_all_cells_yrs(UNKNOWN) == "[]"


def test_hyperlink_and_note_from_a_peer_keep_their_order(node):
    e = new_engine({"sheets": [{"id": S1, "name": "S", "rows": 3, "cols": 3, "cells": [cell(9, 1, 1, None)]}]})
    node.new_doc("h", 31)
    node.apply("h", e.compute_sync_full_state())
    path = ["map", "sheets", S1_HEX, "cells", cid(9)]
    e.compute_apply_sync_update(node.edit("h", [
        {"op": "map.set", "path": path, "key": "n", "value": "see me"},
        {"op": "map.set", "path": path, "key": "h", "value": "https://example.com"},
    ]))
    assert e.compute_get_cell_data(SID, 1, 1) == \
        '{"cell_id":"%s","row":1,"col":1,"hyperlink":"https://example.com","note":"see me"}' % cid(9)
    assert rebuilt(e).compute_get_cell_data(SID, 1, 1) == e.compute_get_cell_data(SID, 1, 1)


def test_edits_read_back_on_a_replica_and_after_rebuild():
    a = new_engine()
    b = rebuilt(a)
    a.compute_set_cell(SID, json.dumps("00000000-0000-0000-0000-000000000031"), 5, 4, "=A1*2")
    b.compute_apply_sync_update(a.compute_encode_diff(b.compute_encode_state_vector()))
    for e in (a, b, rebuilt(a)):
        assert e.compute_get_raw_value(SID, 5, 4) == "=A1*2"
        assert json.loads(e.compute_get_cell_data(SID, 5, 4))["formula"] == "A1*2"
        assert e.compute_get_display_value(SID, 5, 4) == "6"
        assert sorted(json.loads(e.compute_get_all_cells_yrs(SID)), key=str) == \
            sorted(json.loads(a.compute_get_all_cells_yrs(SID)), key=str)


def test_display_text_inherits_the_date_format_a_formula_refers_to(node):
    e = new_engine({"sheets": [{"id": S1, "name": "S", "rows": 3, "cols": 3, "cells": [
        cell(1, 0, 0, 45000), cell(2, 0, 1, formula="=A1"), cell(3, 0, 2, formula="=A1+0.5")]}]})
    node.new_doc("d", 32)
    node.apply("d", e.compute_sync_full_state())
    e.compute_apply_sync_update(node.edit("d", [
        {"op": "map.set", "path": ["map", "sheets", S1_HEX], "key": "properties", "value": {"$map": []}},
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "properties"], "key": cid(1),
         "value": {"$map": [["nf", "m/d/yyyy"]]}},
    ]))
    assert e.compute_get_display_value(SID, 0, 0) == "3/15/2023"
    assert e.compute_get_display_value(SID, 0, 1) == "3/15/2023"
    assert e.compute_format_cell_value_for_display(SID, 0, 2) == "3/15/2023"
    assert e.compute_get_raw_value(SID, 0, 1) == "=A1"
