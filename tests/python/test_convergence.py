"""Three engines and a Node yjs peer edit one workbook at random and sync in
random order; after a full exchange every replica, and every engine rebuilt
from a replica's full state, reads the same values."""
import pytest

import convergence_driver as driver
from yjs_node import YjsNode


@pytest.fixture(scope="module")
def peer():
    node = YjsNode()
    yield node
    node.close()


@pytest.mark.parametrize("seeds", [range(0, 10), range(10, 20), range(20, 30)])
def test_random_concurrent_edits_converge_and_reload_the_same(peer, seeds):
    failures = [f for f in (driver.run(seed, peer=peer) for seed in seeds) if f]
    assert failures == []


def test_two_engines_typing_into_one_empty_cell_agree_with_every_rebuild():
    # Many short runs of two engines: the cell place conflicts come often.
    failures = [f for f in (driver.run(seed, n_engines=2, steps=6, ops=["set"]) for seed in range(60)) if f]
    assert failures == []
