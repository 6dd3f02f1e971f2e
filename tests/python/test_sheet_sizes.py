"""Row heights, column widths and hidden rows and columns set by the host,
and the pixel lookups that read them: what the document stores, what the
layout draws, one undo step per call, and the same layout on a synchronised
replica and on an engine rebuilt from the document."""
import json
import struct

import pytest

from conftest import S1, built, cell, rebuilt

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")

# A2:A7 hold 1..6; B1 totals the visible ones, C1 all of them.
SNAP = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 100, "cols": 10, "cells": [
    *[cell(0x20 + r, r, 0, r) for r in range(1, 7)],
    cell(0x11, 0, 1, formula="=SUBTOTAL(109,A2:A7)"),
    cell(0x12, 0, 2, formula="=SUM(A2:A7)"),
]}]}


def new_engine(snap=SNAP):
    return built(snap)


@pytest.fixture
def book():
    return new_engine()


def sheet_maps(node, e, name="d"):
    """The sheet's map as the Yjs peer reads the engine's document."""
    node.new_doc(name, 77)
    node.apply(name, e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc=name, roots={"sheets": "map"})).decode())
    return dump["sheets"]["$map"][S1_HEX]["$map"]


def plain(v):
    # The peer writes numbers that are not integers as the hex of their 64 bits.
    if isinstance(v, dict) and "$f" in v:
        return struct.unpack(">d", bytes.fromhex(v["$f"]))[0]
    return v


def entries(maps, key):
    return {k: plain(v) for k, v in maps[key]["$map"].items()} if key in maps else {}


def value(e, row, col):
    return json.loads(e.compute_get_cell_value(SID, row, col))


def report(text):
    return json.loads(text)


def layout(e, rows=(0, 1, 2, 3, 4, 5, 99, 100, 150, 151, 200), cols=(0, 1, 2, 3, 10, 40)):
    """Everything the six lookups answer at a few places."""
    return {
        "row_pos": [e.compute_get_row_position(SID, r) for r in rows],
        "row_size": [e.compute_get_row_height_from_index(SID, r) for r in rows],
        "row_at": [e.compute_get_row_at_pixel(SID, y) for y in (0, 19.9, 20, 59.9, 60, 95, 1e9)],
        "col_pos": [e.compute_get_col_position(SID, c) for c in cols],
        "col_size": [e.compute_get_col_width_from_index(SID, c) for c in cols],
        "col_at": [e.compute_get_col_at_pixel(SID, x) for x in (0, 71.9, 72, 300, 1e9)],
    }


def sync(a, b):
    """Diffs both ways between two engines."""
    b.compute_apply_sync_update(a.compute_encode_diff(b.compute_encode_state_vector()))
    a.compute_apply_sync_update(b.compute_encode_diff(a.compute_encode_state_vector()))


# ---- Widths: pixels to stored characters and back ----

@pytest.mark.parametrize("px, chars", [(13, 1.0), (72, 8.375), (64, 7.375), (12, 0.921875), (2045, 255.0)])
def test_a_width_in_pixels_is_stored_in_characters(node, book, px, chars):
    r = report(book.compute_set_col_width(SID, 2, px))
    assert r["dimensionChanges"] == [{"sheetId": S1_HEX, "axis": "col", "index": 2, "kind": "Set", "size": float(px)}]
    assert list(entries(sheet_maps(node, book), "colWidths").values()) == [chars]
    assert book.compute_get_col_width_from_index(SID, 2) == px


@pytest.mark.parametrize("call, message", [
    (lambda e: e.compute_set_col_width(SID, 1, 2046), "Column width must be 0-255 characters, got 255.125"),
    (lambda e: e.compute_set_col_width(SID, 1, 0), "Column width must be 0-255 characters, got 0"),
    (lambda e: e.compute_set_col_width_chars(SID, 1, 255.5), "Column width must be 0-255 characters, got 255.5"),
    (lambda e: e.compute_set_col_width_chars(SID, 1, -7.5), "Column width must be 0-255 characters, got -7.5"),
    (lambda e: e.compute_set_row_height(SID, 1, 545.34), "Row height must be 0-409 points, got 409.00500000000005"),
    (lambda e: e.compute_set_row_height(SID, 1, 0), "Row height must be 0-409 points, got 0"),
    (lambda e: e.compute_set_row_height(SID, 1, 600), "Row height must be 0-409 points, got 450"),
    (lambda e: e.compute_set_row_height(SID, 1, float("inf")), "Row height must be 0-409 points, got inf"),
    (lambda e: e.compute_set_row_height(SID, 1, float("nan")), "Row height must be 0-409 points, got NaN"),
])
def test_sizes_out_of_bounds_are_refused_and_change_nothing(node, book, call, message):
    before = book.compute_sync_full_state()
    with pytest.raises(RuntimeError) as err:
        call(book)
    assert str(err.value) == "Invalid input: " + message
    assert book.compute_sync_full_state() == before
    assert book.compute_can_undo() is False


def test_width_in_characters_and_the_default_width(node, book):
    r = report(book.compute_set_col_width_chars(SID, 1, 10))
    assert r["dimensionChanges"][0]["size"] == 85.0
    assert entries(sheet_maps(node, book), "colWidths") != {}
    assert book.compute_get_col_position(SID, 2) == 72 + 85
    # The sheet's default width removes the entry; the change still says "Set".
    default_chars = 8.43
    r = report(book.compute_set_col_width_chars(SID, 1, default_chars))
    assert r["dimensionChanges"][0] == {"sheetId": S1_HEX, "axis": "col", "index": 1, "kind": "Set", "size": 72.0}
    assert entries(sheet_maps(node, book, "d2"), "colWidths") == {}


# ---- Heights ----

def test_heights_are_stored_in_points_and_the_default_removes_them(node, book):
    r = report(book.compute_set_row_height(SID, 2, 40))
    assert r["dimensionChanges"] == [{"sheetId": S1_HEX, "axis": "row", "index": 2, "kind": "Set", "size": 40.0}]
    assert list(entries(sheet_maps(node, book), "rowHeights").values()) == [30.0]
    book.compute_set_row_height(SID, 3, 545.33)  # 408.9975 points is inside the bounds
    # 20 pixels is 15 points, the default: the entry goes.
    r = report(book.compute_set_row_height(SID, 2, 20))
    assert r["dimensionChanges"][0]["size"] == 20.0
    assert list(entries(sheet_maps(node, book, "d2"), "rowHeights").values()) == [408.9975]
    assert book.compute_get_row_height_from_index(SID, 2) == 20.0


def test_a_sheet_with_a_taller_default_keeps_a_fifteen_point_row(node, book):
    # A peer makes the default 20 points; an engine is built from that document.
    node.new_doc("tall", 78)
    node.apply("tall", book.compute_sync_full_state())
    update = node.edit("tall", [{"op": "map.set", "path": ["map", "sheets", S1_HEX, "meta"],
                                 "key": "defaultRowHeight", "value": 20}])
    book.compute_apply_sync_update(update)
    tall = rebuilt(book)
    default_px = 20 * 96 / 72
    assert tall.compute_get_row_height_from_index(SID, 4) == pytest.approx(default_px)
    tall.compute_set_row_height(SID, 4, 20)  # 15 points
    assert list(entries(sheet_maps(node, tall, "t1"), "rowHeights").values()) == [15.0]
    assert tall.compute_get_row_height_from_index(SID, 4) == 20.0
    assert rebuilt(tall).compute_get_row_height_from_index(SID, 4) == 20.0
    # The sheet's own default removes it.
    tall.compute_set_row_height(SID, 4, default_px)
    assert entries(sheet_maps(node, tall, "t2"), "rowHeights") == {}


def test_a_height_beyond_the_sheets_rows_grows_it_in_one_undo_step(node, book):
    r = report(book.compute_set_row_height(SID, 150, 40))
    assert r["dimensionChanges"][0]["index"] == 150
    maps = sheet_maps(node, book)
    assert len(maps["rowOrder"]["$array"]) == 151
    assert list(entries(maps, "rowHeights")) == [maps["rowOrder"]["$array"][150]]
    # Drawn: rows 100..149 at the default, row 150 at 40.
    assert book.compute_get_row_position(SID, 151) == 151 * 20 + 20
    assert book.compute_get_row_at_pixel(SID, 1e9) == 150
    assert layout(rebuilt(book)) == layout(book)
    assert json.loads(book.compute_get_undo_state())["undoDepth"] == 1
    book.compute_undo()
    maps = sheet_maps(node, book, "d2")
    assert len(maps["rowOrder"]["$array"]) == 100 and entries(maps, "rowHeights") == {}
    assert book.compute_get_row_position(SID, 151) == 151 * 20
    assert book.compute_get_row_at_pixel(SID, 1e9) == 99


def test_a_width_beyond_the_sheets_columns_and_the_default_beyond_it(node, book):
    book.compute_set_col_width_chars(SID, 40, 10)
    assert len(sheet_maps(node, book)["colOrder"]["$array"]) == 41
    assert book.compute_get_col_width_from_index(SID, 40) == 85.0
    # The default size beyond the sheet stores nothing and grows nothing.
    book.compute_set_row_height(SID, 5000, 20)
    assert len(sheet_maps(node, book, "d2")["rowOrder"]["$array"]) == 100
    assert json.loads(book.compute_get_undo_state())["undoDepth"] == 1


def test_hiding_a_row_keeps_its_size_for_when_it_shows_again(book):
    book.compute_hide_rows(SID, "[3]")
    book.compute_set_row_height(SID, 3, 40)
    assert book.compute_get_row_height_from_index(SID, 3) == 0.0
    assert book.compute_get_row_position(SID, 4) == 60.0
    book.compute_unhide_rows(SID, "[3]")
    assert book.compute_get_row_height_from_index(SID, 3) == 40.0
    assert book.compute_get_row_position(SID, 4) == 100.0


# ---- Hiding ----

def test_hiding_rows_stores_each_key_once_and_reports_every_listed_row(node, book):
    r = report(book.compute_hide_rows(SID, "[3, 3, 5]"))
    assert [(v["axis"], v["index"], v["hidden"]) for v in r["visibilityChanges"]] == [
        ("row", 3, True), ("row", 3, True), ("row", 5, True)]
    assert entries(sheet_maps(node, book), "hiddenRows") == {"3": True, "5": True}
    # Hiding again rewrites nothing; an empty list stores and reports nothing.
    state = book.compute_sync_full_state()
    book.compute_hide_rows(SID, "[3]")
    assert book.compute_sync_full_state() == state
    assert "visibilityChanges" not in report(book.compute_hide_rows(SID, "[]"))
    assert json.loads(book.compute_get_undo_state())["undoDepth"] == 1


def test_hidden_rows_recalculate_the_formulas_that_skip_them(book):
    assert (value(book, 0, 1), value(book, 0, 2)) == (21.0, 21.0)
    r = report(book.compute_hide_rows(SID, "[3]"))  # A4 holds 3
    assert {(c["row"], c["col"]): c["value"] for c in r["recalc"]["changedCells"]} == {(0, 1): 18.0}
    assert (value(book, 0, 1), value(book, 0, 2)) == (18.0, 21.0)
    book.compute_undo()
    assert value(book, 0, 1) == 21.0
    assert book.compute_get_row_height_from_index(SID, 3) == 20.0
    book.compute_redo()
    assert value(book, 0, 1) == 18.0
    report(book.compute_unhide_rows(SID, "[3]"))
    assert value(book, 0, 1) == 21.0


def test_columns_hide_and_show(node, book):
    r = report(book.compute_hide_columns(SID, "[1]"))
    assert r["visibilityChanges"] == [{"sheetId": S1_HEX, "axis": "col", "index": 1, "hidden": True}]
    assert book.compute_get_col_position(SID, 2) == 72.0
    assert book.compute_get_col_at_pixel(SID, 72) == 2
    r = report(book.compute_unhide_columns(SID, "[1, 7]"))  # 7 was never hidden
    assert [v["hidden"] for v in r["visibilityChanges"]] == [False, False]
    assert entries(sheet_maps(node, book), "hiddenCols") == {}
    assert book.compute_get_col_position(SID, 2) == 144.0


def test_a_hidden_row_beyond_the_sheet_grows_it(node, book):
    book.compute_hide_rows(SID, "[120]")
    assert len(sheet_maps(node, book)["rowOrder"]["$array"]) == 121
    assert book.compute_get_row_height_from_index(SID, 120) == 0.0
    assert book.compute_get_row_position(SID, 121) == 120 * 20
    assert layout(rebuilt(book)) == layout(book)


def test_a_cell_written_beyond_the_sheet_grows_the_layout_with_the_orders(book):
    book.compute_set_cell_value_parsed(SID, 130, 12, "5")
    assert book.compute_get_row_at_pixel(SID, 1e9) == 130
    assert book.compute_get_col_at_pixel(SID, 1e9) == 12
    assert layout(rebuilt(book)) == layout(book)


@pytest.mark.parametrize("call", [
    lambda e: e.compute_set_row_height(UNKNOWN, 1, 20),
    lambda e: e.compute_set_col_width(UNKNOWN, 1, 100),
    lambda e: e.compute_set_col_width_chars(UNKNOWN, 1, 10),
    lambda e: e.compute_hide_rows(UNKNOWN, "[1]"),
    lambda e: e.compute_unhide_columns(UNKNOWN, "[1]"),
])
def test_an_unknown_sheet_is_refused(book, call):
    with pytest.raises(RuntimeError, match=f"^Sheet not found: {0xff:032x}$"):
        call(book)
    assert book.compute_can_undo() is False


@pytest.mark.parametrize("call, error, message", [
    (lambda e: e.compute_set_row_height(SID, 1_048_576, 40), RuntimeError,
     "Invalid input: row 1048576 is outside the sheet's 1048576 rows"),
    (lambda e: e.compute_set_col_width(SID, 16_384, 100), RuntimeError,
     "Invalid input: column 16384 is outside the sheet's 16384 columns"),
    (lambda e: e.compute_hide_rows(SID, "[1, 1048576]"), RuntimeError,
     "Invalid input: row 1048576 is outside the sheet's 1048576 rows"),
    (lambda e: e.compute_hide_columns(SID, "[1, -1]"), ValueError, "expected u32"),
    (lambda e: e.compute_hide_rows(SID, "[1] x"), ValueError, ""),
    (lambda e: e.compute_hide_rows(SID, "[4294967296]"), ValueError, ""),
])
def test_positions_outside_the_largest_sheet_and_bad_lists_write_nothing(book, call, error, message):
    before = book.compute_sync_full_state()
    with pytest.raises(error) as err:
        call(book)
    assert message in str(err.value)
    assert book.compute_sync_full_state() == before


# ---- Lookups ----

def test_lookups_over_sizes_and_hidden_rows(book):
    book.compute_set_row_height(SID, 1, 40)
    assert book.compute_get_row_position(SID, 3) == 80.0
    book.compute_set_row_height(SID, 1, 20)
    assert book.compute_get_row_position(SID, 3) == 60.0
    assert book.compute_get_row_at_pixel(SID, 59.9) == 2
    assert book.compute_get_row_at_pixel(SID, 60) == 3
    assert book.compute_get_row_at_pixel(SID, -5) == 0
    assert book.compute_get_row_at_pixel(SID, float("nan")) == 0
    book.compute_hide_rows(SID, "[1]")
    assert book.compute_get_row_height_from_index(SID, 1) == 0.0
    # An offset on the hidden row's place belongs to the next row with a size.
    assert book.compute_get_row_at_pixel(SID, 20) == 2
    # Past the tracked rows every row has the default size.
    book.compute_unhide_rows(SID, "[1]")
    book.compute_set_row_height(SID, 0, 40)
    assert book.compute_get_row_position(SID, 150) == 3020.0
    assert book.compute_get_row_height_from_index(SID, 150) == 20.0


def test_an_unknown_sheet_has_fixed_sizes(book):
    assert book.compute_get_row_at_pixel(UNKNOWN, 1000) == 50
    assert book.compute_get_col_at_pixel(UNKNOWN, 1000) == 13
    assert book.compute_get_row_at_pixel(UNKNOWN, -3) == 0
    assert book.compute_get_row_at_pixel(UNKNOWN, 1e300) == 4294967295
    assert book.compute_get_row_position(UNKNOWN, 7) == 140.0
    assert book.compute_get_col_position(UNKNOWN, 2) == 144.0
    assert book.compute_get_row_height_from_index(UNKNOWN, 9) == 20.0
    assert book.compute_get_col_width_from_index(UNKNOWN, 9) == 72.0


# ---- Replicas ----

def test_two_engines_and_a_rebuild_read_the_same_layout(book):
    other = rebuilt(book)
    book.compute_set_row_height(SID, 2, 40)
    book.compute_set_col_width_chars(SID, 3, 10)
    other.compute_hide_rows(SID, "[4]")
    other.compute_hide_columns(SID, "[1]")
    book.compute_set_row_height(SID, 150, 60)
    sync(book, other)
    assert layout(book) == layout(other) == layout(rebuilt(book))
    assert value(book, 0, 1) == value(other, 0, 1) == 17.0  # A5 (4) hidden on the other engine
    # An undo on one engine reaches the other.
    book.compute_undo()
    sync(book, other)
    assert layout(book) == layout(other) == layout(rebuilt(other))
    assert book.compute_get_row_at_pixel(SID, 1e9) == 99


def test_a_replica_keeps_the_size_of_a_hidden_row_for_when_it_shows(book):
    other = rebuilt(book)
    for step in (lambda: book.compute_hide_rows(SID, "[3]"), lambda: book.compute_set_row_height(SID, 3, 40),
                 lambda: book.compute_unhide_rows(SID, "[3]")):
        step()
        sync(book, other)
        assert layout(other) == layout(book)
    assert other.compute_get_row_height_from_index(SID, 3) == 40.0
