import json

import pytest

from conftest import S1, cell, native

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
EMPTY_STATE = '{"canUndo":false,"canRedo":false,"undoDepth":0,"redoDepth":0}'


def cid(n):
    return json.dumps(f"00000000-0000-0000-0000-{n:012x}")


def hex_id(n):
    return f"{n:032x}"


def value(e, row, col):
    return json.loads(e.compute_get_cell_value(SID, row, col))


def state(e):
    return json.loads(e.compute_get_undo_state())


def changed(text):
    return {(c["row"], c["col"]): c["value"] for c in json.loads(text)["recalc"]["changedCells"]}


@pytest.fixture
def book():
    # A1 = 2, B1 = A1*3.
    snap = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 10, "cols": 5,
                        "cells": [cell(0x11, 0, 0, 2), cell(0x12, 0, 1, formula="=A1*3")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def empty_report(e):
    # A surplus end of a group answers the empty report.
    return e.compute_end_undo_group()


def test_fresh_engine_has_nothing_to_undo(book):
    assert book.compute_get_undo_state() == EMPTY_STATE
    assert book.compute_can_undo() is False and book.compute_can_redo() is False
    # An empty stack answers the empty frame and the empty report, touching nothing.
    assert book.compute_undo() == (b"\x00\x00", empty_report(book))
    assert book.compute_redo() == (b"\x00\x00", empty_report(book))
    assert book.compute_get_undo_state() == EMPTY_STATE


def test_undo_and_redo_one_edit(book):
    book.compute_set_cell(SID, cid(0x11), 0, 0, "7")
    assert value(book, 0, 1) == 21.0
    assert book.compute_get_undo_state() == '{"canUndo":true,"canRedo":false,"undoDepth":1,"redoDepth":0}'
    patches, text = book.compute_undo()
    assert patches == b"\x00\x00"
    assert changed(text) == {(0, 0): 2.0, (0, 1): 6.0}
    assert (value(book, 0, 0), value(book, 0, 1)) == (2.0, 6.0)
    assert book.compute_get_undo_state() == '{"canUndo":false,"canRedo":true,"undoDepth":0,"redoDepth":1}'
    assert book.compute_can_redo() is True
    _, text = book.compute_redo()
    assert changed(text) == {(0, 0): 7.0, (0, 1): 21.0}
    assert state(book) == {"canUndo": True, "canRedo": False, "undoDepth": 1, "redoDepth": 0}


def test_edits_are_steps_of_their_own_outside_a_group_and_one_inside(book):
    book.compute_set_cell(SID, cid(0x11), 0, 0, "3")
    book.compute_set_cell(SID, cid(0x21), 1, 0, "4")
    assert state(book)["undoDepth"] == 2
    book.compute_begin_undo_group()
    book.compute_set_cell(SID, cid(0x11), 0, 0, "5")
    book.compute_set_cell(SID, cid(0x21), 1, 0, "6")
    book.compute_end_undo_group()
    assert state(book)["undoDepth"] == 3
    # One undo reverts both edits of the group.
    book.compute_undo()
    assert (value(book, 0, 0), value(book, 1, 0), value(book, 0, 1)) == (3.0, 4.0, 9.0)
    assert state(book) == {"canUndo": True, "canRedo": True, "undoDepth": 2, "redoDepth": 1}


def test_groups_nest_and_a_surplus_end_changes_nothing(book):
    book.compute_begin_undo_group()
    book.compute_begin_undo_group()
    book.compute_set_cell(SID, cid(0x11), 0, 0, "3")
    book.compute_end_undo_group()
    # Still open: this edit joins the group's step.
    book.compute_set_cell(SID, cid(0x21), 1, 0, "4")
    book.compute_end_undo_group()
    book.compute_set_cell(SID, cid(0x22), 2, 0, "5")
    assert state(book)["undoDepth"] == 2
    text = book.compute_end_undo_group()
    assert json.loads(text)["recalc"]["changedCells"] == []
    assert state(book)["undoDepth"] == 2
    book.compute_undo()
    book.compute_undo()
    assert (value(book, 0, 0), value(book, 1, 0), value(book, 2, 0)) == (2.0, None, None)


def test_undo_brings_back_a_formula(book):
    # The snapshot stores the formula with its "="; the editor shows one.
    assert book.compute_get_value_for_editing(SID, 0, 1) == "=A1*3"
    book.compute_set_cell(SID, cid(0x12), 0, 1, "5")
    book.compute_undo()
    assert value(book, 0, 1) == 6.0
    assert book.compute_get_value_for_editing(SID, 0, 1) == "=A1*3"
    book.compute_set_cell(SID, cid(0x11), 0, 0, "6")
    assert value(book, 0, 1) == 18.0
    # The new edit dropped the redo step.
    assert state(book) == {"canUndo": True, "canRedo": False, "undoDepth": 1, "redoDepth": 0}


def test_one_undo_reverts_an_edit_that_grew_the_grid(book):
    book.compute_set_cell(SID, cid(0x99), 40, 7, "1")
    assert value(book, 40, 7) == 1.0
    assert state(book)["undoDepth"] == 1
    book.compute_undo()
    assert value(book, 40, 7) is None
    assert state(book) == {"canUndo": False, "canRedo": True, "undoDepth": 0, "redoDepth": 1}
    assert (value(book, 0, 0), value(book, 0, 1)) == (2.0, 6.0)
    book.compute_redo()
    assert value(book, 40, 7) == 1.0


def test_undo_keeps_the_identity_a_formula_reads():
    # C1 reads the empty A1 through a placeholder; the value typed there and
    # undone must leave A1 empty, not a reference error.
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 5, "cols": 5, "cells": [cell(0x20, 0, 2, formula="=A1*2")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    e.compute_set_cell(SID, cid(0x30), 0, 0, "5")
    assert value(e, 0, 2) == 10.0
    _, text = e.compute_undo()
    assert value(e, 0, 0) is None and value(e, 0, 2) == 0.0
    assert changed(text)[(0, 2)] == 0.0
    e.compute_redo()
    assert value(e, 0, 2) == 10.0


def test_an_edit_sent_as_a_diff_changes_the_other_replica(book):
    other = native.ComputeEngine.init_from_yrs_state(book.compute_sync_full_state())
    other.take_lifecycle_result()
    book.compute_set_cell(SID, cid(0x11), 0, 0, "10")
    diff = book.compute_encode_diff(other.compute_encode_state_vector())
    patches, text = other.compute_apply_sync_update(diff)
    assert patches == b"\x00\x00"
    assert changed(text) == {(0, 0): 10.0, (0, 1): 30.0}
    assert value(other, 0, 1) == 30.0
    # A peer's update is never an undo step there.
    assert other.compute_get_undo_state() == EMPTY_STATE
    # And back: an edit on the other replica reaches the first.
    other.compute_set_cell(SID, cid(0x31), 3, 0, "hello")
    book.compute_apply_sync_update(other.compute_encode_diff(book.compute_encode_state_vector()))
    assert value(book, 3, 0) == "hello"
    assert book.compute_encode_diff(other.compute_encode_state_vector())[:1] == b"\x00"


def test_undo_on_one_replica_reaches_the_other(book):
    other = native.ComputeEngine.init_from_yrs_state(book.compute_sync_full_state())
    other.take_lifecycle_result()
    book.compute_set_cell(SID, cid(0x11), 0, 0, "10")
    other.compute_apply_sync_update(book.compute_encode_diff(other.compute_encode_state_vector()))
    book.compute_undo()
    _, text = other.compute_apply_sync_update(book.compute_encode_diff(other.compute_encode_state_vector()))
    assert changed(text) == {(0, 0): 2.0, (0, 1): 6.0}


def test_full_state_and_diff_against_nothing_build_the_same_book(book):
    book.compute_set_cell(SID, cid(0x11), 0, 0, "4")
    for state_bytes in (book.compute_sync_full_state(), book.compute_encode_diff(b"\x00")):
        e = native.ComputeEngine.init_from_yrs_state(state_bytes)
        e.take_lifecycle_result()
        assert (value(e, 0, 0), value(e, 0, 1)) == (4.0, 12.0)
    # The two zero bytes are an update that carries nothing.
    before = book.compute_sync_full_state()
    patches, text = book.compute_apply_sync_update(b"\x00\x00")
    assert patches == b"\x00\x00" and json.loads(text)["recalc"]["changedCells"] == []
    assert book.compute_sync_full_state() == before


def test_state_vector_forms(book):
    sv = book.compute_encode_state_vector()
    # Own state: no blocks. Trailing bytes are ignored.
    assert book.compute_encode_diff(sv)[:1] == b"\x00"
    assert book.compute_encode_diff(bytearray(sv + b"\x07\x07")) == book.compute_encode_diff(sv)
    # A client named twice: the later clock wins (here: nothing known).
    client = sv[1:]
    assert book.compute_encode_diff(b"\x02" + client + client[:-1] + b"\x00") == book.compute_encode_diff(b"\x00")


PREFIX_SV = "Evaluation error: sync encode_diff failed: Failed to decode state vector: "
PREFIX_UP = "Evaluation error: sync update failed: Failed to decode update: "


@pytest.mark.parametrize("size, message", [
    (1_048_576, None),
    (1_048_577, PREFIX_SV + "state vector too large: 1048577 bytes (max 1048576)"),
])
def test_state_vector_size_boundary(book, size, message):
    # One entry (client 1, clock 0) padded with ignored bytes.
    sv = b"\x01\x01\x00" + b"\x00" * (size - 3)
    if message is None:
        assert book.compute_encode_diff(sv) == book.compute_encode_diff(b"\x00")
    else:
        with pytest.raises(RuntimeError) as info:
            book.compute_encode_diff(sv)
        assert str(info.value) == message


@pytest.mark.parametrize("size, message", [
    (67_108_864, None),
    (67_108_865, PREFIX_UP + "update too large: 67108865 bytes (max 67108864)"),
])
def test_update_size_boundary(book, size, message):
    update = b"\xff" * size
    with pytest.raises(RuntimeError) as info:
        book.compute_apply_sync_update(update)
    if message is None:
        # Past the size check, the decoder refuses the bytes themselves.
        assert str(info.value).startswith(PREFIX_UP) and "too large" not in str(info.value)
    else:
        assert str(info.value) == message


@pytest.mark.parametrize("sv", [
    b"", b"\x02\x01",
    b"\xff\xff\xff\xff\x0f",                           # a count the bytes cannot hold
    b"\x01" + b"\xff" * 10 + b"\x01\x00",               # a client id past 64 bits
    b"\x01\x05\xff\xff\xff\xff\x1f",                   # a clock past 32 bits
])
def test_truncated_state_vector_is_refused(book, sv):
    with pytest.raises(RuntimeError) as info:
        book.compute_encode_diff(sv)
    assert str(info.value).startswith(PREFIX_SV)


def test_broken_update_changes_nothing(book):
    before = book.compute_sync_full_state()
    with pytest.raises(RuntimeError) as info:
        book.compute_apply_sync_update(b"\x01\x05")
    assert str(info.value).startswith(PREFIX_UP)
    assert book.compute_sync_full_state() == before
    with pytest.raises(TypeError):
        book.compute_apply_sync_update("00")


def test_to_a1_display(book):
    ref = {"Cell": {"id": "00000000-0000-0000-0000-000000000011", "row_absolute": True, "col_absolute": False}}
    gone = {"Cell": {"id": "00000000-0000-0000-0000-0000000000ee", "row_absolute": False, "col_absolute": False}}
    f = {"template": "{0}+{1}", "refs": [ref, gone], "is_dynamic_array": False, "is_volatile": False}
    assert book.compute_to_a1_display(SID, json.dumps(f)) == "=A$1+#REF!"
    other_sheet = json.dumps("00000000-0000-0000-0000-000000000002")
    assert book.compute_to_a1_display(sheet_id=other_sheet, formula=json.dumps(f)) == "=Sheet1!A$1+#REF!"
    with pytest.raises(ValueError) as info:
        book.compute_to_a1_display(SID, '{"template": "1"}')
    assert "missing field" in str(info.value)


@pytest.fixture
def peer(book, node):
    # A fresh peer document (the name is reused) holding the book's state.
    node.new_doc("p", 4242)
    node.apply("p", book.compute_sync_full_state())
    return node


def cells_path(n=None):
    path = ["map", "sheets", S1_HEX, "cells"]
    return path + [hex_id(n)] if n is not None else path


def test_a_peer_edit_changes_values_and_recalculates(book, peer):
    update = peer.edit("p", [{"op": "map.set", "path": cells_path(0x11), "key": "v", "value": 10}])
    _, text = book.compute_apply_sync_update(update)
    assert changed(text) == {(0, 0): 10.0, (0, 1): 30.0}
    assert value(book, 0, 1) == 30.0
    assert book.compute_get_undo_state() == EMPTY_STATE
    # A peer writing formula-looking text without "f" leaves text.
    update = peer.edit("p", [{"op": "map.set", "path": cells_path(), "key": hex_id(0x11),
                              "value": {"$map": [["v", "=A1"]]}}])
    book.compute_apply_sync_update(update)
    assert value(book, 0, 0) == "=A1"
    assert book.compute_get_value_for_editing(SID, 0, 0) == "=A1"
    assert value(book, 0, 1) == {"type": "error", "value": "Value"}
    # A formula comes with "f".
    update = peer.edit("p", [{"op": "map.set", "path": cells_path(0x11), "key": "f", "value": "2+3"}])
    book.compute_apply_sync_update(update)
    assert (value(book, 0, 0), value(book, 0, 1)) == (5.0, 15.0)


def test_a_peer_removal_clears_the_cell(book, peer):
    update = peer.edit("p", [{"op": "map.delete", "path": cells_path(), "key": hex_id(0x11)}])
    _, text = book.compute_apply_sync_update(update)
    assert value(book, 0, 0) is None and value(book, 0, 1) == 0.0
    assert changed(text)[(0, 1)] == 0.0


def test_a_place_the_grid_gives_another_cell_with_content_shows_that_cell(book, peer):
    # The grid names another cell with content at A1's place: it holds the
    # place, A1's later change does not show, and a rebuild reads the same.
    rows = json.loads(bytes.fromhex(peer.call(cmd="json", doc="p", roots={"sheets": "map"})).decode())
    sheet = rows["sheets"]["$map"][S1_HEX]["$map"]
    row0 = sheet["rowOrder"]["$array"][0]
    col0 = sheet["colOrder"]["$array"][0]
    grid_key = f"{row0}:{col0}"
    moved = peer.edit("p", [
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "cellGrid"], "key": grid_key, "value": hex_id(0x77)},
        {"op": "map.set", "path": cells_path(), "key": hex_id(0x77), "value": {"$map": [["v", 5]]}},
    ])
    update = peer.edit("p", [{"op": "map.set", "path": cells_path(0x11), "key": "v", "value": 99}])
    book.compute_apply_sync_update(moved)
    book.compute_apply_sync_update(update)
    assert (value(book, 0, 0), value(book, 0, 1)) == (5.0, 15.0)
    rebuilt = native.ComputeEngine.init_from_yrs_state(book.compute_sync_full_state())
    assert (value(rebuilt, 0, 0), value(rebuilt, 0, 1)) == (5.0, 15.0)


def test_a_cell_with_content_takes_its_place_from_a_bare_identity(book, peer):
    # The peer's cell X lands at C1 while the grid names an identity Y there
    # that has no content (one a formula bound): X takes the place, and the
    # formula that read Y reads X.
    book.compute_set_cell(SID, cid(0x13), 0, 3, "=C1*2")
    peer.apply("p", book.compute_encode_diff(bytes.fromhex(peer.call(cmd="sv", doc="p"))))
    dump = json.loads(bytes.fromhex(peer.call(cmd="json", doc="p", roots={"sheets": "map"})).decode())
    sheet = dump["sheets"]["$map"][S1_HEX]["$map"]
    key = f'{sheet["rowOrder"]["$array"][0]}:{sheet["colOrder"]["$array"][2]}'
    bare = sheet["cellGrid"]["$map"][key]
    assert bare not in sheet["cells"]["$map"]
    x = hex_id(0x88)
    update = peer.edit("p", [
        {"op": "map.set", "path": cells_path(), "key": x, "value": {"$map": [["v", 4]]}},
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "cellPos"], "key": x, "value": key},
    ])
    _, text = book.compute_apply_sync_update(update)
    assert (value(book, 0, 2), value(book, 0, 3)) == (4.0, 8.0)
    assert changed(text)[(0, 3)] == 8.0
    assert book.compute_get_value_for_editing(SID, 0, 2) == "4"


def test_a_sheet_added_by_a_peer_joins_the_engine(book, peer):
    s2 = "00000000000000000000000000000002"
    r0, c0, x = f"{0xa0:032x}", f"{0xb0:032x}", f"{0xc0:032x}"
    sheet = {"$map": [
        ["meta", {"$map": [["name", "Peer"]]}],
        ["rowOrder", {"$array": [r0]}],
        ["colOrder", {"$array": [c0]}],
        ["cellGrid", {"$map": [[f"{r0}:{c0}", x]]}],
        ["cellPos", {"$map": [[x, f"{r0}:{c0}"]]}],
        ["cells", {"$map": [[x, {"$map": [["v", 0], ["f", "Sheet1!B1+1"]]}]]}],
    ]}
    update = peer.edit("p", [
        {"op": "map.set", "path": ["map", "sheets"], "key": s2, "value": sheet},
        {"op": "array.push", "path": ["map", "workbook", "sheetOrder"], "values": [s2]},
    ])
    _, text = book.compute_apply_sync_update(update)
    assert json.loads(book.compute_get_cell_value(json.dumps("00000000-0000-0000-0000-000000000002"), 0, 0)) == 7.0
    # The new sheet's formula follows the old sheet.
    book.compute_set_cell(SID, cid(0x11), 0, 0, "3")
    assert json.loads(book.compute_get_cell_value(json.dumps("00000000-0000-0000-0000-000000000002"), 0, 0)) == 10.0


def test_a_peer_sheet_that_breaks_the_rules_is_refused_and_nothing_else_changes(book, peer):
    # A cell of Sheet1 placed on the new sheet too: the compute state stays as it was.
    s2 = "00000000000000000000000000000002"
    r0, c0, x = f"{0xa0:032x}", f"{0xb0:032x}", hex_id(0x11)
    sheet = {"$map": [
        ["meta", {"$map": [["name", "Bad"]]}],
        ["rowOrder", {"$array": [r0]}],
        ["colOrder", {"$array": [c0]}],
        ["cellGrid", {"$map": [[f"{r0}:{c0}", x]]}],
        ["cellPos", {"$map": [[x, f"{r0}:{c0}"]]}],
        ["cells", {"$map": [[x, {"$map": [["v", 1]]}]]}],
    ]}
    update = peer.edit("p", [
        {"op": "map.set", "path": ["map", "sheets"], "key": s2, "value": sheet},
        {"op": "array.push", "path": ["map", "workbook", "sheetOrder"], "values": [s2]},
    ])
    with pytest.raises(RuntimeError) as info:
        book.compute_apply_sync_update(update)
    assert str(info.value).startswith("Invalid input: ")
    assert (value(book, 0, 0), value(book, 0, 1)) == (2.0, 6.0)
    book.compute_set_cell(SID, cid(0x11), 0, 0, "4")
    assert value(book, 0, 1) == 12.0


def test_an_engine_edit_reaches_the_peer(book, peer):
    book.compute_set_cell(SID, cid(0x11), 0, 0, "7")
    peer_sv = bytes.fromhex(peer.call(cmd="sv", doc="p"))
    peer.apply("p", book.compute_encode_diff(peer_sv))
    dump = json.loads(bytes.fromhex(peer.call(cmd="json", doc="p", roots={"sheets": "map"})).decode())
    entry = dump["sheets"]["$map"][S1_HEX]["$map"]["cells"]["$map"][hex_id(0x11)]["$map"]
    assert entry["v"] == 7
    # Nothing is left for the peer to fetch, and the peer has nothing new for the engine.
    peer_sv = bytes.fromhex(peer.call(cmd="sv", doc="p"))
    assert book.compute_encode_diff(peer_sv)[:1] == b"\x00"
    assert bytes.fromhex(peer.call(cmd="diff", doc="p", sv=book.compute_encode_state_vector().hex()))[:1] == b"\x00"


@pytest.mark.parametrize("v", [
    None, True, "", "#N/A", {"$num": "NaN"}, {"$num": "Infinity"}, {"$num": "-0"}, {"$big": "12345678901234567890"},
    {"$bytes": "0102"}, {"$list": [1, "a"]}, {"$obj": [["a", 1]]}, {"$map": [["x", 1]]}, {"$array": [1]},
    {"$text": "t"}, {"$undef": 1},
])
def test_any_value_kind_from_a_peer_is_taken_without_harm(book, peer, v):
    update = peer.edit("p", [{"op": "map.set", "path": cells_path(0x11), "key": "v", "value": v}])
    book.compute_apply_sync_update(update)
    json.loads(book.compute_get_cell_value(SID, 0, 0))
    json.loads(book.compute_get_cell_value(SID, 0, 1))


@pytest.mark.parametrize("f", [5, "", "(((", "=", "SUM(", {"$map": [["a", 1]]}])
def test_odd_formula_entries_from_a_peer_are_taken_without_harm(book, peer, f):
    update = peer.edit("p", [{"op": "map.set", "path": cells_path(0x12), "key": "f", "value": f}])
    book.compute_apply_sync_update(update)
    json.loads(book.compute_get_cell_value(SID, 0, 1))
    book.compute_set_cell(SID, cid(0x11), 0, 0, "3")


def grid_values(e, rows=6, cols=4):
    return [[(e.compute_get_cell_value(SID, r, c), e.compute_get_value_for_editing(SID, r, c)) for c in range(cols)]
            for r in range(rows)]


def exchange(a, b):
    # Twice: applying a peer's cells may record identities that the other side then needs.
    for _ in range(2):
        a_to_b = a.compute_encode_diff(b.compute_encode_state_vector())
        b_to_a = b.compute_encode_diff(a.compute_encode_state_vector())
        b.compute_apply_sync_update(a_to_b)
        a.compute_apply_sync_update(b_to_a)


@pytest.mark.parametrize("seed", range(1, 13))
def test_concurrent_edits_converge(book, seed):
    import random
    rng = random.Random(seed)
    print("seed", seed)
    other = native.ComputeEngine.init_from_yrs_state(book.compute_sync_full_state())
    other.take_lifecycle_result()
    inputs = ["1", "2.5", "text", "TRUE", "", "=A1+1", "=SUM(A1:B3)", "=B2*2"]
    for _ in range(4):
        for e in (book, other):
            for _ in range(3):
                text = rng.choice(inputs)
                # Formulas read columns A and B only and stand in C and D: no cycles.
                r, c = rng.randrange(6), rng.randrange(2, 4) if text.startswith("=") else rng.randrange(4)
                e.compute_set_cell(SID, cid(0x1000 + r * 16 + c), r, c, text)
        exchange(book, other)
        assert grid_values(book) == grid_values(other)
        if rng.random() < 0.5:
            rng.choice((book, other)).compute_undo()
            exchange(book, other)
            assert grid_values(book) == grid_values(other)
