"""Three engines and a Node yjs peer edit one workbook at random and sync in
random order; after a full exchange every replica, and every engine rebuilt
from a replica's full state, reads the same values."""
import json

import pytest

import convergence_driver as driver
from yjs_node import YjsNode
import zuv._native as native


@pytest.fixture(scope="module")
def peer():
    node = YjsNode()
    yield node
    node.close()


@pytest.mark.parametrize("seeds", [range(0, 10), range(10, 20), range(20, 30)])
def test_random_concurrent_edits_converge_and_reload_the_same(peer, seeds):
    failures = [f for f in (driver.run(seed, peer=peer) for seed in seeds) if f]
    assert failures == []


@pytest.mark.parametrize("seeds", [range(0, 10), range(10, 20)])
def test_random_edits_with_undo_redo_and_groups_converge_and_reload_the_same(peer, seeds):
    failures = [f for f in (driver.run(seed, peer=peer, ops=driver.EDITS_AND_UNDO) for seed in seeds) if f]
    assert failures == []


def test_two_engines_typing_into_one_empty_cell_agree_with_every_rebuild():
    # Many short runs of two engines: the cell place conflicts come often.
    failures = [f for f in (driver.run(seed, n_engines=2, steps=6, ops=["set"]) for seed in range(60)) if f]
    assert failures == []


def _pair():
    first = native.ComputeEngine(json.dumps(driver.snapshot()))
    first.take_lifecycle_result()
    return first, driver.rebuilt(first.compute_sync_full_state())


def _sync(src, dst):
    dst.compute_apply_sync_update(src.compute_encode_diff(dst.compute_encode_state_vector()))


def _reads(engine, row, col):
    """What the live engine and an engine rebuilt from its state read."""
    return engine.compute_get_cell_value(driver.SID, row, col), driver.rebuilt(
        engine.compute_sync_full_state()).compute_get_cell_value(driver.SID, row, col)


A1_ID = f"{0x11:032x}"  # the snapshot's cell at A1, holding 1


def _typed_at_once(a_cells, b_cells):
    """Two engines each type their (id, row, col, text) cells, then sync
    both ways."""
    a, b = _pair()
    for e, cells in ((a, a_cells), (b, b_cells)):
        for n, row, col, text in cells:
            e.compute_set_cell(driver.SID, json.dumps(f"{n:032x}"), row, col, text)
    _sync(a, b)
    _sync(b, a)
    return a, b


@pytest.mark.parametrize("clear", [
    lambda e: e.compute_batch_clear_cells(json.dumps([A1_ID])),
    lambda e: e.compute_clear_range_and_return_ids(driver.SID, 0, 0, 0, 0),
])
def test_a_cell_cleared_by_id_and_typed_again_is_read_the_same_everywhere(clear):
    # E1 reads A1; A1 is cleared by identity, then typed again on the same replica.
    a, b = _pair()
    a.compute_set_cell(driver.SID, json.dumps(f"{0x99:032x}"), 0, 4, "=A1*2")
    _sync(a, b)
    clear(a)
    _sync(a, b)
    assert _reads(a, 0, 4) == _reads(b, 0, 4) == ("0.0", "0.0")
    a.compute_set_cell(driver.SID, json.dumps(f"{0x98:032x}"), 0, 0, "7")
    _sync(a, b)
    assert _reads(a, 0, 4) == _reads(b, 0, 4) == ("14.0", "14.0")


def test_clearing_the_holder_of_a_contested_place_shows_the_other_claim_everywhere():
    # Two replicas type into empty C5 at once; one identity holds the place.
    # Clearing the holder by identity leaves the other typed cell standing.
    a, b = _typed_at_once([(0xa1, 4, 2, "10"), (0xa2, 4, 4, "=C5+1")], [(0xb1, 4, 2, "20")])
    shown = a.compute_get_cell_value(driver.SID, 4, 2)
    assert shown == b.compute_get_cell_value(driver.SID, 4, 2)
    holder, other = (f"{0xa1:032x}", "20.0") if shown == "10.0" else (f"{0xb1:032x}", "10.0")
    a.compute_batch_clear_cells(json.dumps([holder]))
    _sync(a, b)
    for e in (a, b):
        assert _reads(e, 4, 2) == (other, other)
        assert _reads(e, 4, 4) == (str(float(other) + 1), str(float(other) + 1))


def test_an_undo_that_takes_a_place_from_under_a_remote_formula_reads_like_a_reload():
    # A remote SUM binds an empty E3; the local cell typed into E3 holds the
    # place until its undo gives it back to the SUM's own identity.
    a, b = _pair()
    a.compute_set_cell(driver.SID, json.dumps(f"{0xa1:032x}"), 2, 4, "=COUNT(A1:D6)")
    b.compute_set_cell(driver.SID, json.dumps(f"{0xb1:032x}"), 4, 5, "=SUM(E1:E3)")
    _sync(b, a)
    assert a.compute_get_cell_value(driver.SID, 4, 5) == "3.0"
    a.compute_undo()
    _sync(a, b)
    _sync(b, a)
    for e in (a, b):
        assert _reads(e, 4, 5) == ("0.0", "0.0")



# Logs as the random check writes them: (edit, engine, arguments) and
# ("sync", from, to); every engine syncs with every other at the end.
@pytest.mark.parametrize("log", [
    # Engine 0's SUM binds engine 1's C3, whose typing engine 1 has undone.
    [("batch", 1, [[2, 2, "29"]]), ("sync", 1, 0), ("undo", 1),
     ("group", 0, 1, 1, "-3", 4, 4, "=SUM(A1:C3)", 4, 0, "0"), ("sync", 1, 0), ("set", 0, 0, 1, "30")],
    # Engine 1 clears B4 by identity and undoes that; engine 2 undoes typing it.
    [("batch", 2, [[5, 0, "41"], [0, 2, "15"], [3, 1, "32"], [3, 2, ""]]), ("sync", 2, 1), ("sync", 1, 0),
     ("clear_ids", 1, 3, 1, 3, 2), ("undo", 1), ("undo", 2), ("sync", 2, 1)],
])
def test_undos_that_take_a_place_away_read_like_a_reload(log):
    assert driver.replay(log, n_engines=3) is None


def test_a_formula_reads_the_cell_it_named_when_concurrent_growth_moves_that_column():
    # Both engines grow the sheet to a column G of their own; after the
    # exchange one of them stands at H. E1 reads the G1 its writer saw.
    # Which column lands first follows the replicas' random client ids:
    # several pairs see both orders.
    for _ in range(6):
        a, b = _typed_at_once([(0xa1, 0, 6, "10"), (0xa2, 0, 4, "=G1+1")], [(0xb1, 0, 6, "20")])
        assert sorted([a.compute_get_cell_value(driver.SID, 0, 6), a.compute_get_cell_value(driver.SID, 0, 7)]) == [
            "10.0", "20.0"]
        for e in (a, b):
            assert _reads(e, 0, 4) == ("11.0", "11.0")


def test_random_edits_that_grow_the_sheet_converge_and_reload_the_same(peer):
    failures = [f for f in (driver.run(seed, peer=peer, ops=driver.EDITS_AND_UNDO, grow=True) for seed in range(10))
                if f]
    assert failures == []


SHEET_PATH = ["map", "sheets", driver.S1_HEX]


@pytest.mark.parametrize("action, message", [
    ({"op": "map.set", "path": SHEET_PATH + ["meta"], "key": "name", "value": 5},
     'the name of sheet "%s" must be a text, the update makes it a number' % driver.S1_HEX),
    ({"op": "map.set", "path": SHEET_PATH, "key": "cells", "value": {"$array": [1]}},
     '"cells" of sheet "%s" must be a map, the update makes it an array' % driver.S1_HEX),
    ({"op": "map.set", "path": ["map", "sheets"], "key": driver.S1_HEX, "value": "gone"},
     'sheet "%s" must be a map, the update makes it a text' % driver.S1_HEX),
    ({"op": "map.delete", "path": ["map", "workbook"], "key": "sheetOrder"},
     '"sheetOrder" must be an array, the update makes it deleted'),
])
def test_a_peer_update_that_breaks_the_workbook_structure_is_refused_whole(peer, action, message):
    e, _ = _pair()
    peer.new_doc("bad", 778)
    peer.apply("bad", e.compute_sync_full_state())
    # A good edit rides in the same update as the bad one.
    peer.edit("bad", [{"op": "map.set", "path": SHEET_PATH + ["cells"], "key": f"{0x11:032x}",
                       "value": {"$map": [["v", 99]]}}, action])
    sv = e.compute_encode_state_vector()
    update = bytes.fromhex(peer.call(cmd="diff", doc="bad", sv=sv.hex()))
    with pytest.raises(RuntimeError) as err:
        e.compute_apply_sync_update(update)
    assert str(err.value) == "Invalid input: update refused: " + message
    assert e.compute_encode_state_vector() == sv
    assert _reads(e, 0, 0) == ("1.0", "1.0")
