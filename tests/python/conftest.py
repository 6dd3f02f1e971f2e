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
