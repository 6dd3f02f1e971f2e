"""Binary viewport payloads read back by a small decoder kept here: the cell
records, the shared text pool, sizes and offsets, merged areas, the palette
section, and which strip a delta request sends."""
import json
import math
import struct

import pytest

from conftest import S1, cell, native

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
NAN_BITS = 0x7FF8000000000000
NONE = 0xFFFFFFFF


def decode(b, row_offsets=None, col_offsets=None):
    """The payload as a dict. The offset arrays have no count of their own: the
    caller says how many row offsets there are (default: one per row)."""
    (sr, sc, n, pal_len, pool_len, rows, cols, merges, nrs, ncs, mode, zero, bars, icons) = \
        struct.unpack_from("<IIIIIHHHHHBBHH", b, 0)
    at = 36
    recs = []
    for i in range(n):
        num, d_off, e_off, flags, pal, d_len, e_len = struct.unpack_from("<dIIHHHH", b, at)
        recs.append(dict(num=num, bits=struct.unpack_from("<Q", b, at)[0], d_off=d_off, e_off=e_off, flags=flags,
                         pal=pal, row=sr + i // cols, col=sc + i % cols, d_len=d_len, e_len=e_len))
        at += 32
    pool = b[at:at + pool_len]
    at += pool_len
    for r in recs:
        r["text"] = None if r["d_off"] == NONE else pool[r["d_off"]:r["d_off"] + r["d_len"]].decode()
        r["error"] = None if r["e_off"] == NONE else pool[r["e_off"]:r["e_off"] + r["e_len"]].decode()
    ms = [struct.unpack_from("<IIII", b, at + 16 * i) for i in range(merges)]
    at += 16 * merges
    sizes = [struct.unpack_from("<IfI", b, at + 12 * i) for i in range(nrs + ncs)]
    at += 12 * (nrs + ncs)
    first, entries, _ = struct.unpack_from("<HHI", b, at)
    at += pal_len
    at += 24 * bars + 8 * icons
    offsets = [struct.unpack_from("<d", b, o)[0] for o in range(at, len(b), 8)]
    nro = rows if row_offsets is None else row_offsets
    return dict(start=(sr, sc), shape=(rows, cols), mode=mode, zero=zero, recs=recs, merges=ms,
                row_sizes=sizes[:nrs], col_sizes=sizes[nrs:], palette=(first, entries), palette_len=pal_len,
                row_offsets=offsets[:nro], col_offsets=offsets[nro:])


def engine_of(cells, rows=10, cols=5):
    e = native.ComputeEngine(json.dumps({"sheets": [{"id": S1, "name": "S", "rows": rows, "cols": cols,
                                                     "cells": cells}]}))
    e.take_lifecycle_result()
    return e


@pytest.fixture
def book():
    # A1 and B2 hold "abc", A3 a formula, B3 a number.
    return engine_of([cell(0x11, 0, 0, "abc"), cell(0x12, 1, 1, "abc"), cell(0x13, 2, 0, formula="=B3*2"),
                      cell(0x14, 2, 1, 21)])


def test_a_full_payload_of_three_rows_and_two_columns(book):
    p = decode(book.compute_get_viewport_binary(SID, 0, 0, 3, 2, False))
    assert (p["start"], p["shape"], p["mode"], p["zero"]) == ((0, 0), (3, 2), 0x20, 0)
    recs = p["recs"]
    assert len(recs) == 6
    assert (recs[3]["row"], recs[3]["col"], recs[3]["text"]) == (1, 1, "abc")
    assert recs[3]["d_off"] == recs[0]["d_off"] and recs[0]["flags"] == 2
    empty = recs[1]
    assert (empty["flags"], empty["bits"], empty["d_off"], empty["e_off"]) == (0, NAN_BITS, NONE, NONE)
    assert (recs[4]["text"], recs[4]["num"], recs[4]["flags"]) == ("42", 42.0, 1 | 0x08)
    assert [s[:2] for s in p["row_sizes"]] == [(0, 20.0), (1, 20.0), (2, 20.0)]
    assert [s[:2] for s in p["col_sizes"]] == [(0, 72.0), (1, 72.0)]
    assert (p["row_offsets"], p["col_offsets"]) == ([0.0, 20.0, 40.0], [0.0, 72.0])
    # The whole palette, from index 0; every record names an entry of it.
    first, entries = p["palette"]
    assert first == 0 and entries >= 1 and all(r["pal"] < entries for r in recs)

    shown = decode(book.compute_get_viewport_binary(SID, 2, 0, 3, 1, True))["recs"][0]
    assert (shown["text"], shown["flags"]) == ("=B3*2", 1 | 0x08)


def test_errors_hidden_rows_and_rows_past_the_sheet(book):
    book.compute_set_cell(SID, json.dumps("00000000-0000-0000-0000-000000000014"), 2, 1, "=1/0")
    book.compute_hide_rows(SID, "[8]")
    p = decode(book.compute_get_viewport_binary(SID, 7, 0, 12, 2, False), row_offsets=3)
    assert p["row_sizes"] == [(7, 20.0, 0), (8, 0.0, 1), (9, 20.0, 0), (10, 20.0, 0), (11, 20.0, 0)]
    assert p["row_offsets"] == [140.0, 160.0, 160.0] and p["col_offsets"] == [0.0, 72.0]
    err = decode(book.compute_get_viewport_binary(SID, 2, 0, 3, 2, False))["recs"]
    assert (err[1]["error"], err[1]["flags"], math.isnan(err[1]["num"])) == ("#DIV/0!", 4 | 0x08, True)
    assert err[0]["error"] == "#DIV/0!"  # A3 doubles it


def test_an_empty_rectangle_answers_a_payload_without_cells(book):
    p = decode(book.compute_get_viewport_binary(SID, 4, 0, 4, 3, False))
    assert (p["recs"], p["row_sizes"], len(p["col_sizes"]), p["shape"]) == ([], [], 3, (0, 3))
    p = decode(book.compute_get_viewport_binary(SID, 9, 3, 2, 1, False))
    assert (p["recs"], p["row_sizes"], p["col_sizes"]) == ([], [], [])


@pytest.mark.parametrize("args, cap", [
    ((0, 0, 65_536, 1), "at most 65535 rows and 65535 columns"),
    ((0, 0, 1, 4_000_000_000), "at most 65535 rows and 65535 columns"),
    ((0, 0, 2_001, 1_000), "at most 2000000 cells"),
])
@pytest.mark.parametrize("method", ["compute_get_viewport_binary", "compute_get_viewport_binary_delta"])
def test_oversized_rectangles_are_refused(book, method, args, cap):
    with pytest.raises(RuntimeError, match=f"^Invalid input: .*{cap}"):
        getattr(book, method)(SID, *args, False)
    # Nothing was remembered: the next delta is a full payload.
    assert decode(book.compute_get_viewport_binary_delta(SID, 0, 0, 2, 2, False))["mode"] == 0x20


@pytest.mark.parametrize("call", [
    lambda e: e.compute_get_viewport_binary(S1, 0, 0, 1, 1, False),
    lambda e: e.compute_get_viewport_binary(SID, -1, 0, 1, 1, False),
    lambda e: e.compute_get_viewport_binary_delta(SID, 0, 0, 2**32, 1, False),
    lambda e: e.compute_get_viewport_binary_delta(SID, 0, 0, 1, 1, "yes"),
])
def test_bad_arguments_are_refused_before_any_job(book, call):
    with pytest.raises((ValueError, TypeError, OverflowError)):
        call(book)


# first rectangle, second rectangle: mode byte, start (row, col), shape (rows, cols)
DELTAS = [
    ((0, 0, 50, 5), (10, 0, 60, 5), 0x21, (50, 0), (10, 5)),
    ((10, 0, 60, 5), (0, 0, 50, 5), 0x21, (0, 0), (10, 5)),
    ((0, 0, 10, 20), (0, 5, 10, 25), 0x21, (0, 20), (10, 5)),
    ((0, 5, 10, 25), (0, 0, 10, 20), 0x21, (0, 0), (10, 5)),
    ((10, 5, 60, 25), (0, 0, 50, 20), 0x21, (0, 0), (50, 20)),   # up and left: whole
    ((0, 5, 10, 25), (0, 0, 10, 30), 0x21, (0, 0), (10, 30)),    # wider on both sides: whole
    ((0, 0, 50, 5), (0, 0, 50, 5), 0x21, (0, 0), (50, 5)),       # the same again
    ((0, 0, 50, 5), (200, 0, 250, 5), 0x20, (200, 0), (50, 5)),  # no overlap: full
]


@pytest.mark.parametrize("first, second, mode, start, shape", DELTAS)
def test_a_delta_sends_the_strip_that_came_into_view(first, second, mode, start, shape):
    e = engine_of([cell(0x11, 0, 0, "abc")], rows=300, cols=40)
    p0 = decode(e.compute_get_viewport_binary_delta(SID, *first, False))
    assert p0["mode"] == 0x20 and p0["palette"][0] == 0
    held = p0["palette"][1]
    p = decode(e.compute_get_viewport_binary_delta(SID, *second, False), row_offsets=shape[0])
    assert (p["mode"], p["start"], p["shape"], len(p["recs"])) == (mode, start, shape, shape[0] * shape[1])
    if mode == 0x21:
        # No format is new: an empty palette run starting where the host stands.
        assert (p["palette"], p["palette_len"]) == ((held, 0), 8)
    registered = decode(e.compute_get_viewport_binary_delta(SID, *second, False))
    assert (registered["mode"], registered["shape"]) == (0x21, (second[2] - second[0], second[3] - second[1]))


def test_a_delta_after_a_reset_or_a_full_request_starts_over(book):
    first = decode(book.compute_get_viewport_binary_delta(SID, 0, 0, 3, 2, False))
    assert first["mode"] == 0x20
    for reset in (book.compute_reset_viewport_state, book.compute_reset_sheet_viewports):
        assert json.loads(reset(SID)) == json.loads(native.ComputeEngine(json.dumps({"sheets": []}))
                                                    .compute_reset_viewport_state(SID))
        again = decode(book.compute_get_viewport_binary_delta(SID, 1, 0, 4, 2, False))
        assert (again["mode"], again["start"], again["palette"]) == (0x20, (1, 0), first["palette"])
    # A full request in between sets the rectangle the next delta starts from.
    book.compute_get_viewport_binary(SID, 5, 0, 8, 2, False)
    p = decode(book.compute_get_viewport_binary_delta(SID, 6, 0, 9, 2, False))
    assert (p["mode"], p["start"], p["shape"]) == (0x21, (8, 0), (1, 2))


def test_a_rebuilt_engine_answers_the_same_payload(book):
    book.compute_hide_rows(SID, "[1]")
    rebuilt = native.ComputeEngine.init_from_yrs_state(book.compute_sync_full_state())
    rebuilt.take_lifecycle_result()
    for e in (book, rebuilt):
        e.compute_get_viewport_binary(SID, 0, 0, 1, 1, False)
    assert rebuilt.compute_get_viewport_binary(SID, 0, 0, 4, 3, True) == \
        book.compute_get_viewport_binary(SID, 0, 0, 4, 3, True)


def test_a_peers_merge_shows_its_anchor_everywhere(node, book):
    """A1:B2 merged by a Yjs peer (the stored JSON form) with a comment on A1."""
    a1, b2 = f"{0x11:032x}", f"{0x12:032x}"
    node.new_doc("m", 91)
    node.apply("m", book.compute_sync_full_state())
    merge = json.dumps({"topLeftId": a1, "bottomRightId": b2, "ord": 0, "sr": 0, "sc": 0, "er": 1, "ec": 1})
    update = node.edit("m", [
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "merges"], "key": a1, "value": merge},
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "comments"], "key": "c1",
         "value": {"$map": [["id", "c1"], ["cellRef", a1], ["author", "ann"]]}},
    ])
    book.compute_apply_sync_update(update)
    p = decode(book.compute_get_viewport_binary(SID, 0, 0, 3, 3, False))
    assert p["merges"] == [(0, 0, 1, 1)]
    grid = {(r["row"], r["col"]): r for r in p["recs"]}
    for pos in [(0, 0), (0, 1), (1, 0), (1, 1)]:
        assert (grid[pos]["text"], grid[pos]["flags"], grid[pos]["pal"]) == ("abc", 2 | 0x10, grid[(0, 0)]["pal"])
    assert grid[(0, 2)]["flags"] == 0 and grid[(2, 1)]["text"] == "21"


def test_a_spilled_array_shows_every_element():
    e = engine_of([cell(0x11, 0, 0, formula="=SEQUENCE(3)")])
    recs = decode(e.compute_get_viewport_binary(SID, 0, 0, 4, 1, False))["recs"]
    assert [(r["text"], r["num"], r["flags"]) for r in recs[:3]] == [("1", 1.0, 1 | 0x08), ("2", 2.0, 1), ("3", 3.0, 1)]
    assert recs[3]["flags"] == 0 and recs[3]["text"] is None
