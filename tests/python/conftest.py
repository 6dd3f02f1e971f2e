import json
import os
import pathlib
import sys

# The test-only module functions (a worker fault, a no-op round trip) exist
# only when this is set at import time.
os.environ["ZUV_TEST_HOOKS"] = "1"
# ZUV_PYTHON_DIR points at another build's package (scripts/sanitize).
sys.path.insert(0, os.environ.get("ZUV_PYTHON_DIR") or str(pathlib.Path(__file__).resolve().parents[2] / "python"))

import pytest  # noqa: E402

import zuv._native as native  # noqa: E402

SNAPSHOT = '{"sheets": []}'
SHEET = '"00000000-0000-0000-0000-000000000001"'
S1 = "00000000-0000-0000-0000-000000000001"
S2 = "00000000-0000-0000-0000-000000000002"


def cell(n, row, col, value=None, formula=None):
    """A snapshot cell whose id ends in the hex digits of n."""
    c = {"cellId": f"00000000-0000-0000-0000-{n:012x}", "row": row, "col": col, "value": value}
    if formula is not None:
        c["formula"] = formula
    return c


@pytest.fixture
def engine():
    # The lifecycle result is taken here, so a later take shows only the borrow.
    e = native.ComputeEngine(SNAPSHOT)
    assert e.take_lifecycle_result() is not None
    return e


def built(snapshot):
    """An engine built from a snapshot (a dict), its first recalculation taken."""
    e = native.ComputeEngine(json.dumps(snapshot))
    e.take_lifecycle_result()
    return e


def rebuilt(e):
    """A new engine on the engine's whole document state."""
    r = native.ComputeEngine.init_from_yrs_state(e.compute_sync_full_state())
    r.take_lifecycle_result()
    return r


@pytest.fixture(scope="module")
def node():
    """One Node yjs peer per test module."""
    from yjs_node import YjsNode
    n = YjsNode()
    yield n
    n.close()


def is_panic(exc):
    return type(exc).__name__ == "PanicException" and not isinstance(exc, Exception)


def sync(src, dst):
    """Brings `dst` up to `src` by one diff."""
    dst.compute_apply_sync_update(src.compute_encode_diff(dst.compute_encode_state_vector()))


def undo_depth(e):
    return json.loads(e.compute_get_undo_state())["undoDepth"]


PEER_DOCS = [0]


def peer_copy(node, e):
    """An engine built from what a Yjs peer holds after reading `e`'s whole state."""
    PEER_DOCS[0] += 1
    name = f"peer-copy-{PEER_DOCS[0]}"
    node.new_doc(name, 5000 + PEER_DOCS[0])
    node.apply(name, e.compute_sync_full_state())
    r = native.ComputeEngine.init_from_yrs_state(bytes.fromhex(node.call(cmd="state", doc=name)))
    r.take_lifecycle_result()
    return r


def replicas_agree(e, change, read, node):
    """Runs `change(e)` as one undo step: a synced engine, a rebuilt one and a
    Yjs peer's copy `read` what `e` reads, also after undo and redo. The
    change's reply."""
    second = rebuilt(e)
    before, depth = read(e), undo_depth(e)
    reply = change(e)
    after = read(e)
    sync(e, second)
    assert read(second) == after and read(rebuilt(e)) == after and read(peer_copy(node, e)) == after
    assert undo_depth(e) == depth + 1
    e.compute_undo()
    sync(e, second)
    assert read(e) == before and read(second) == before and read(rebuilt(e)) == before
    e.compute_redo()
    sync(e, second)
    assert read(e) == after and read(second) == after
    return reply
