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


def is_panic(exc):
    return type(exc).__name__ == "PanicException" and not isinstance(exc, Exception)
