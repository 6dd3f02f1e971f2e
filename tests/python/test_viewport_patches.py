"""The host's viewport registry and the patches every edit reply carries for
it: decoded with a small reader kept here."""
import json
import math
import struct

import pytest

from conftest import S1, S2, cell, native
from test_viewport_binary import decode

SID1, SID2 = json.dumps(S1), json.dumps(S2)
S1_HEX, S2_HEX = S1.replace("-", ""), S2.replace("-", "")
NONE = 0xFFFFFFFF


def cid(n):
    return json.dumps(f"00000000-0000-0000-0000-{n:012x}")


def decode_set(b):
    """The patch set as a list of (key, patch dict)."""
    (count,) = struct.unpack_from("<H", b, 0)
    at, out = 2, []
    for _ in range(count):
        k = b[at]
        key = b[at + 1:at + 1 + k].decode()
        at += 1 + k
        (n,) = struct.unpack_from("<I", b, at)
        at += 4
        out.append((key, decode_patch(b[at:at + n])))
        at += n
    assert at == len(b)
    return out


def decode_patch(p):
    n, pool_len, s, flags = struct.unpack_from("<IIHB", p, 0)
    sheet = p[16:16 + s].decode()
    at = 16 + s

    def records(count, at):
        out = []
        for i in range(count):
            row, col, num, d_off, e_off, fl, fmt, d_len, e_len, bg, fg = struct.unpack_from("<IIdIIHHHHII", p, at + 40 * i)
            out.append(dict(row=row, col=col, num=num, d=(d_off, d_len), e=(e_off, e_len), flags=fl, fmt=fmt,
                            bg=bg, fg=fg))
        return out

    cells = records(n, at)
    at += 40 * n
    pool = p[at:at + pool_len]
    at += pool_len
    projected = []
    if flags & 1:
        (m,) = struct.unpack_from("<I", p, at)
        projected = records(m, at + 4)
        at += 4 + 40 * m
    trailer = None
    if flags & 4:
        first, t = struct.unpack_from("<HI", p, at)
        trailer = (first, p[at + 6:at + 6 + t])
        at += 6 + t
    assert at == len(p)
    for r in cells + projected:
        r["text"] = None if r["d"][0] == NONE else pool[r["d"][0]:r["d"][0] + r["d"][1]].decode()
        r["error"] = None if r["e"][0] == NONE else pool[r["e"][0]:r["e"][0] + r["e"][1]].decode()
    return dict(sheet=sheet, flags=flags, cells=cells, projected=projected, trailer=trailer)


def listed(e):
    return json.loads(e.compute_get_registered_viewports())


@pytest.fixture
def book():
    # Sheet1: A1 = 2, B1 = A1*3; Other: A1 = Sheet1!B1+1.
    snap = {"sheets": [
        {"id": S1, "name": "Sheet1", "rows": 100, "cols": 30,
         "cells": [cell(0x11, 0, 0, 2), cell(0x12, 0, 1, formula="=A1*3")]},
        {"id": S2, "name": "Other", "rows": 10, "cols": 5, "cells": [cell(0x21, 0, 0, formula="=Sheet1!B1+1")]},
    ]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def test_register_update_list_unregister(book):
    assert book.compute_get_registered_viewports() == "[]"
    empty = book.compute_end_undo_group()  # the empty report
    assert book.compute_register_viewport("grid-1", SID1, 0, 0, 40, 20) == empty
    assert listed(book) == [["grid-1", S1_HEX, 0, 0, 40, 20]]
    # An inverted rectangle is kept as given; registering again replaces.
    book.compute_register_viewport("grid-1", SID2, 50, 3, 10, 1)
    assert listed(book) == [["grid-1", S2_HEX, 50, 3, 10, 1]]
    assert book.compute_update_viewport_bounds("grid-1", 1, 2, 3, 4) == empty
    assert book.compute_update_viewport_bounds("nope", 1, 2, 3, 4) == empty
    assert listed(book) == [["grid-1", S2_HEX, 1, 2, 3, 4]]
    assert book.compute_unregister_viewport("nope") == empty
    assert book.compute_unregister_viewport("grid-1") == empty
    assert book.compute_get_registered_viewports() == "[]"


def test_register_twice_resets_the_palette_count(book):
    full = decode(book.compute_get_viewport_binary(SID1, 0, 0, 5, 5, False))
    held = full["palette"][1]
    assert held >= 1
    assert decode(book.compute_get_viewport_binary_delta(SID1, 0, 0, 5, 5, False))["palette"] == (held, 0)
    # The implicit id names the same entry; registering it resets what the host holds.
    implicit = "__sheet_" + S1_HEX
    book.compute_register_viewport(implicit, SID1, 0, 0, 5, 5)
    book.compute_register_viewport(implicit, SID1, 0, 0, 5, 5)
    assert listed(book) == [[implicit, S1_HEX, 0, 0, 5, 5]]
    assert decode(book.compute_get_viewport_binary_delta(SID1, 0, 0, 5, 5, False))["palette"] == (0, held)


def test_ids_and_bounds_are_checked(book):
    with pytest.raises(RuntimeError, match="at most 255 bytes"):
        book.compute_register_viewport("v" * 256, SID1, 0, 0, 1, 1)
    book.compute_register_viewport("v" * 255, SID1, 0, 0, 1, 1)
    book.compute_register_viewport("é", SID1, 0, 0, 1, 1)
    assert sorted(v[0] for v in listed(book)) == sorted(["v" * 255, "é"])
    with pytest.raises(OverflowError):
        book.compute_register_viewport("x", SID1, -1, 0, 1, 1)
    with pytest.raises(ValueError):
        book.compute_register_viewport("x", '"not a uuid"', 0, 0, 1, 1)
    assert len(listed(book)) == 2


def test_reset_removes_one_sheets_entries(book):
    book.compute_register_viewport("a", SID1, 0, 0, 5, 5)
    book.compute_register_viewport("b", SID2, 0, 0, 5, 5)
    book.compute_get_viewport_binary(SID1, 0, 0, 5, 5, False)
    book.compute_get_viewport_binary(SID2, 0, 0, 5, 5, False)
    book.compute_reset_sheet_viewports(SID1)
    assert sorted(v[0] for v in listed(book)) == ["__sheet_" + S2_HEX, "b"]
    book.compute_reset_viewport_state(SID2)
    assert listed(book) == []


def test_an_edit_patches_the_viewport_it_falls_in(book):
    book.compute_register_viewport("grid-1", SID1, 0, 0, 40, 20)
    patches, text = book.compute_set_cell(SID1, cid(0x11), 0, 0, "5")
    [(key, p)] = decode_set(patches)
    assert key == "grid-1" and p["sheet"] == S1_HEX and p["flags"] == 0
    by_pos = {(c["row"], c["col"]): c for c in p["cells"]}
    assert set(by_pos) == {(0, 0), (0, 1)}
    a1, b1 = by_pos[(0, 0)], by_pos[(0, 1)]
    assert (a1["num"], a1["text"], a1["flags"]) == (5.0, "5", 1)
    assert (b1["num"], b1["text"], b1["flags"]) == (15.0, "15", 1 | 0x08)
    # The report carries the display texts too.
    report = {(c["sheetId"], c["row"], c["col"]): c.get("displayText")
              for c in json.loads(text)["recalc"]["changedCells"]}
    assert report == {(S1_HEX, 0, 0): "5", (S1_HEX, 0, 1): "15", (S2_HEX, 0, 0): "16"}


@pytest.mark.parametrize("row,col,inside", [(40, 20, True), (41, 20, False), (40, 21, False), (1, 1, True),
                                             (0, 1, False), (1, 0, False)])
def test_both_ends_of_the_window_are_inside(book, row, col, inside):
    book.compute_register_viewport("grid-1", SID1, 1, 1, 40, 20)
    patches, _ = book.compute_set_cell(SID1, cid(0x99), row, col, "text")
    [(_, p)] = decode_set(patches)
    assert [(c["row"], c["col"], c["text"]) for c in p["cells"]] == ([(row, col, "text")] if inside else [])


def test_an_edit_on_two_sheets_gives_one_entry_per_sheet_in_order(book):
    book.compute_register_viewport("other", SID2, 0, 0, 9, 4)
    book.compute_register_viewport("main", SID1, 0, 0, 9, 4)
    book.compute_register_viewport("elsewhere", SID1, 50, 0, 60, 4)
    patches, _ = book.compute_set_cell(SID1, cid(0x11), 0, 0, "1")
    entries = decode_set(patches)
    # Sheet1's cells come first in the change set; its two viewports first.
    assert sorted(k for k, _ in entries[:2]) == ["elsewhere", "main"]
    assert entries[2][0] == "other"
    assert [(c["row"], c["col"], c["num"]) for c in entries[2][1]["cells"]] == [(0, 0, 4.0)]
    assert dict(entries)["elsewhere"]["cells"] == []


def test_no_viewport_no_patch(book):
    assert book.compute_set_cell(SID1, cid(0x11), 0, 0, "1")[0] == b"\x00\x00"
    book.compute_register_viewport("other", SID2, 0, 0, 9, 4)
    book.compute_reset_sheet_viewports(SID2)
    assert book.compute_set_cell(SID1, cid(0x11), 0, 0, "2")[0] == b"\x00\x00"


def test_an_error_carries_its_code_text(book):
    book.compute_register_viewport("v", SID1, 0, 0, 9, 9)
    patches, _ = book.compute_set_cell(SID1, cid(0x11), 0, 0, "=1/0")
    cells = {(c["row"], c["col"]): c for c in decode_set(patches)[0][1]["cells"]}
    a1 = cells[(0, 0)]
    assert (a1["flags"], a1["error"], a1["text"], math.isnan(a1["num"])) == (4 | 0x08, "#DIV/0!", "#DIV/0!", True)


def test_after_an_undo_the_reply_holds_both_parts_in_order(book):
    book.compute_register_viewport("v", SID1, 0, 0, 9, 9)
    book.compute_set_cell(SID1, cid(0x11), 0, 0, "5")
    patches, _ = book.compute_undo()
    [(k1, values), *rest] = decode_set(patches)
    assert k1 == "v"
    assert {(c["row"], c["col"]): c["num"] for c in values["cells"]} == {(0, 0): 2.0, (0, 1): 6.0}
    assert rest == []  # no format changed


def replica_of(e):
    r = native.ComputeEngine.init_from_yrs_state(e.compute_sync_full_state())
    r.take_lifecycle_result()
    return r


def test_a_rebuilt_engine_answers_the_same_bytes(book):
    book.compute_set_cell(SID1, cid(0x31), 2, 2, "=A1+B1")
    other = replica_of(book)
    for e in (book, other):
        e.compute_register_viewport("v", SID1, 0, 0, 9, 9)
        e.compute_register_viewport("w", SID2, 0, 0, 9, 9)
    edits = [(SID1, cid(0x11), 0, 0, "7"), (SID1, cid(0x32), 3, 3, "hello"), (SID1, cid(0x11), 0, 0, "=1/0")]
    for args in edits:
        assert book.compute_set_cell(*args)[0] == other.compute_set_cell(*args)[0]


def test_a_synced_edit_patches_the_other_replica(book):
    other = replica_of(book)
    other.compute_register_viewport("v", SID1, 0, 0, 9, 9)
    book.compute_set_cell(SID1, cid(0x11), 0, 0, "10")
    patches, _ = other.compute_apply_sync_update(book.compute_encode_diff(other.compute_encode_state_vector()))
    [(key, p)] = decode_set(patches)
    assert key == "v"
    assert {(c["row"], c["col"]): (c["num"], c["text"]) for c in p["cells"]} == {(0, 0): (10.0, "10"),
                                                                                 (0, 1): (30.0, "30")}


@pytest.fixture
def peer(book):
    from yjs_node import YjsNode
    node = YjsNode()
    node.new_doc("p", 4243)
    node.apply("p", book.compute_sync_full_state())
    yield node
    node.close()


def test_a_peers_format_change_patches_with_the_new_palette_entry(book, peer):
    book.compute_register_viewport("v", SID1, 0, 0, 9, 9)
    held = decode(book.compute_get_viewport_binary(SID1, 0, 0, 5, 5, False))["palette"][1]
    update = peer.edit("p", [{"op": "map.set", "path": ["map", "sheets", S1_HEX, "properties"],
                              "key": f"{0x11:032x}", "value": {"$map": [["bo", True]]}}])
    patches, text = book.compute_apply_sync_update(update)
    assert json.loads(text)["recalc"]["changedCells"] == []
    assert [p["cellId"] for p in json.loads(text)["propertyChanges"]] == [f"{0x11:032x}"]
    entries = dict(decode_set(patches))
    # The viewport and the sheet's implicit entry both get A1 and the new entry.
    assert set(entries) == {"v", "__sheet_" + S1_HEX}
    for p in entries.values():
        [a1] = p["cells"]
        assert (a1["row"], a1["col"], a1["num"], a1["text"], a1["fmt"]) == (0, 0, 2.0, "2", held)
        first, entries_bytes = p["trailer"]
        assert first == held and struct.unpack_from("<HH", entries_bytes, 0) == (held, 1)
    # The same format again adds nothing to the palette: no trailer.
    update = peer.edit("p", [{"op": "map.set", "path": ["map", "sheets", S1_HEX, "properties"],
                              "key": f"{0x12:032x}", "value": {"$map": [["bo", True]]}}])
    for p in dict(decode_set(book.compute_apply_sync_update(update)[0])).values():
        assert p["trailer"] is None and p["cells"][0]["fmt"] == held


def test_a_sheet_reloaded_after_a_peers_row_insert_is_drawn_again(book, peer):
    book.compute_register_viewport("v", SID1, 0, 0, 2, 1)
    update = peer.edit("p", [{"op": "array.insert", "path": ["map", "sheets", S1_HEX, "rowOrder"], "index": 0,
                              "values": [f"{0xabcdef:032x}"]}])
    patches, _ = book.compute_apply_sync_update(update)
    [(key, p)] = decode_set(patches)
    # Every position of the window the sheet has: the emptied first row too.
    assert {(c["row"], c["col"]): c["text"] for c in p["cells"]} == {(0, 0): "", (0, 1): "", (1, 0): "2", (1, 1): "6"}


def test_a_value_and_a_format_in_one_update_give_value_patches_first(book, peer):
    book.compute_register_viewport("v", SID1, 0, 0, 9, 9)
    update = peer.edit("p", [
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "cells"], "key": f"{0x11:032x}",
         "value": {"$map": [["v", 4]]}},
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "properties"], "key": f"{0x12:032x}",
         "value": {"$map": [["it", True]]}},
    ])
    entries = decode_set(book.compute_apply_sync_update(update)[0])
    assert [k for k, _ in entries] == ["v", "v"]
    values, formats = entries[0][1], entries[1][1]
    assert {(c["row"], c["col"]): c["num"] for c in values["cells"]} == {(0, 0): 4.0, (0, 1): 12.0}
    assert values["trailer"] is None
    assert [(c["row"], c["col"], c["text"], c["flags"]) for c in formats["cells"]] == [(0, 1, "12", 1 | 0x08)]
    assert formats["trailer"] is not None


def test_a_spilled_array_sends_its_cells_as_projected(book):
    book.compute_register_viewport("v", SID1, 0, 3, 9, 3)
    patches, _ = book.compute_set_cell(SID1, cid(0x41), 0, 3, "=SEQUENCE(3)")
    [(_, p)] = decode_set(patches)
    assert p["flags"] == 1
    assert [(c["row"], c["num"], c["text"], c["flags"], c["fmt"]) for c in p["projected"]] == \
        [(1, 2.0, "2", 0x0101, 0), (2, 3.0, "3", 0x0101, 0)]
    # A viewport that holds only spilled cells still gets them.
    book.compute_register_viewport("v", SID1, 2, 3, 9, 3)
    patches, _ = book.compute_set_cell(SID1, cid(0x41), 0, 3, "=SEQUENCE(3)*2")
    [(_, p)] = decode_set(patches)
    assert (p["cells"], [(c["row"], c["num"]) for c in p["projected"]]) == ([], [(2, 6.0)])


def test_a_batchs_cells_are_drawn_by_the_next_reply_with_patches(book):
    book.compute_register_viewport("v", SID1, 0, 0, 9, 9)
    assert json.loads(book.compute_set_cells_batch(SID1, json.dumps([{"addr": "C3", "value": "7"}]))) == \
        {"cellsWritten": 1, "duplicatesRemoved": 0}
    book.compute_set_cells_batch(SID1, json.dumps([{"addr": "D4", "value": "8"}, {"addr": "A1", "value": "4"}]))
    # A later change of a cell a pending set lists draws its newer value once.
    patches, text = book.compute_set_cell(SID1, cid(0x11), 0, 0, "5")
    [(_, p)] = decode_set(patches)
    assert sorted((c["row"], c["col"], c["num"]) for c in p["cells"]) == \
        [(0, 0, 5.0), (0, 1, 15.0), (2, 2, 7.0), (3, 3, 8.0)]
    # The edit's own report holds only what it changed; nothing stays pending.
    assert {(c["sheetId"], c["row"], c["col"]) for c in json.loads(text)["recalc"]["changedCells"]} == \
        {(S1_HEX, 0, 0), (S1_HEX, 0, 1), (S2_HEX, 0, 0)}
    assert book.compute_set_cell(SID1, cid(0x51), 9, 9, "x")[0] != b"\x00\x00"
    [(_, p)] = decode_set(book.compute_set_cell(SID1, cid(0x52), 8, 8, "y")[0])
    assert [(c["row"], c["col"]) for c in p["cells"]] == [(8, 8)]


def spill_report(reply):
    recalc = json.loads(reply[1])["recalc"]
    changed = {(c["row"], c["col"]): c["value"] for c in recalc["changedCells"]}
    projected = {(c["row"], c["col"]): c["value"] for p in recalc["projectionChanges"] for c in p["projectionCells"]}
    [(_, patch)] = decode_set(reply[0])
    drawn = {(c["row"], c["col"]): c["text"] for c in patch["cells"] + patch["projected"]}
    return changed, projected, drawn


SPILL = {"type": "error", "value": "Spill"}


@pytest.mark.parametrize("write", ["set_cell", "apply_changes"])
def test_a_write_into_a_spill_reports_the_broken_spill_and_its_emptied_cells(book, write):
    book.compute_register_viewport("v", SID1, 0, 3, 9, 3)
    book.compute_set_cell(SID1, cid(0x41), 0, 3, "=SEQUENCE(3)")
    book.compute_set_cell(SID1, cid(0x43), 1, 4, "=D2*10")
    reader = lambda: json.loads(book.compute_get_cell_value(SID1, 1, 4))  # noqa: E731

    def put(row, text):
        if write == "set_cell":
            return book.compute_set_cell(SID1, cid(0x42), row, 3, text)
        value = None if text == "" else text
        edit = {"sheetId": S1, "cellId": json.loads(cid(0x42)), "row": row, "col": 3, "value": value,
                "formula": None, "identityFormula": None}
        return book.compute_apply_changes(json.dumps([edit]), False)

    changed, projected, drawn = spill_report(put(2, "x"))
    assert (changed[(0, 3)], changed[(2, 3)]) == (SPILL, "x")
    assert projected == {(1, 3): None}
    assert (drawn[(0, 3)], drawn[(1, 3)], drawn[(2, 3)]) == ("#SPILL!", None, "x")
    assert reader() == 0.0
    # Clearing the blocker lets the spill form again.
    changed, projected, drawn = spill_report(put(2, ""))
    assert changed[(0, 3)] == 1.0 and projected == {(1, 3): 2.0, (2, 3): 3.0}
    assert (drawn[(0, 3)], drawn[(1, 3)], drawn[(2, 3)]) == ("1", "2", "3")
    assert reader() == 20.0


def test_a_value_written_over_a_spills_source_empties_its_cells_in_the_reply(book):
    book.compute_register_viewport("v", SID1, 0, 3, 9, 3)
    book.compute_set_cell(SID1, cid(0x41), 0, 3, "=SEQUENCE(3)")
    changed, projected, drawn = spill_report(book.compute_set_cell(SID1, cid(0x41), 0, 3, "9"))
    assert changed == {(0, 3): 9.0} and projected == {(1, 3): None, (2, 3): None}
    assert (drawn[(0, 3)], drawn[(1, 3)], drawn[(2, 3)]) == ("9", None, None)


@pytest.mark.parametrize("count, projected", [
    ("1", {(1, 3): None, (2, 3): None}),            # shrinks to its source
    ("2", {(1, 3): 2.0, (2, 3): None}),             # shrinks by one
    ("4", {(1, 3): 2.0, (2, 3): 3.0, (3, 3): 4.0}),  # grows: nothing emptied
])
def test_a_spill_that_changes_size_with_its_input_reports_the_cells_it_left(book, count, projected):
    book.compute_register_viewport("v", SID1, 0, 3, 9, 3)
    book.compute_set_cell(SID1, cid(0x44), 5, 0, "3")
    book.compute_set_cell(SID1, cid(0x41), 0, 3, "=SEQUENCE(A6)")
    _, got, drawn = spill_report(book.compute_set_cell(SID1, cid(0x44), 5, 0, count))
    assert got == projected
    assert {pos: drawn.get(pos) for pos in projected} == {pos: (None if v is None else f"{v:g}")
                                                          for pos, v in projected.items()}
