"""Work whose memory must follow content, never a sheet's declared size:
each case runs in a child process under a 4 GB address-space limit, so a
case that would materialise a whole sheet ends that child, not the run."""
import json
import pathlib
import resource
import subprocess
import sys
import textwrap

import pytest

from conftest import S1

PYTHON_DIR = pathlib.Path(__file__).resolve().parents[2] / "python"
LIMIT = 4 << 30

PRELUDE = f"""
import json, resource, sys
sys.path.insert(0, {str(PYTHON_DIR)!r})
import zuv._native as native
S1 = {S1!r}
SID = json.dumps(S1)
def cid(n):
    return json.dumps(f"00000000-0000-0000-0000-{{n:012x}}")
def value(e, row, col):
    return json.loads(e.compute_get_cell_value(SID, row, col))
def largest(n=1, cells=()):
    return {{"sheets": [{{"id": f"00000000-0000-0000-0000-{{i + 1:012x}}", "name": f"S{{i}}",
                          "rows": 1048576, "cols": 16384, "cells": list(cells) if i == 0 else []}}
                        for i in range(n)]}}
def engine(snap):
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e
def peak_mb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
"""


def run_limited(body):
    """Runs `body` in a child under the limit; returns what it printed last, as JSON."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (LIMIT, LIMIT))

    proc = subprocess.run([sys.executable, "-c", PRELUDE + textwrap.dedent(body)], capture_output=True, text=True,
                          preexec_fn=limit, timeout=600)
    assert proc.returncode == 0, proc.stderr[-2000:]
    return json.loads(proc.stdout.strip().splitlines()[-1])


def calc_or(expected):
    return lambda v: v == expected or v == {"type": "error", "value": "Calc"}


@pytest.mark.parametrize("formula, check", [
    ("=ROWS(B:XFD)", lambda v: v == 1048576),
    ("=COLUMNS(B1:XFD1048576)", lambda v: v == 16383),
    ("=INDEX(B:XFD,1,1)", calc_or(0)),
    ("=B:XFD", calc_or(0)),
    ("=AREAS(B:XFD)", lambda v: v == 1),
    # Aggregates read the cells that exist: B2=2, C3=3, D1048576=4.
    ("=SUM(B:XFD)", lambda v: v == 9),
    ("=COUNTA(B:XFD,2:2)", lambda v: v == 4),
    ("=COUNTBLANK(B:XFD)", lambda v: v == 1048576 * 16383 - 3),
    ("=MAX(A2:XFD1048576)", lambda v: v == 4),
])
def test_whole_sheet_references_answer_locally_and_on_a_peer(formula, check):
    got = run_limited(f"""
        cells = [{{"cellId": "00000000-0000-0000-0000-00000000a001", "row": 1, "col": 1, "value": 2}},
                 {{"cellId": "00000000-0000-0000-0000-00000000a002", "row": 2, "col": 2, "value": 3}},
                 {{"cellId": "00000000-0000-0000-0000-00000000a003", "row": 1048575, "col": 3, "value": 4}}]
        e = engine(largest(cells=cells))
        peer = native.ComputeEngine.init_from_yrs_state(e.compute_sync_full_state())
        peer.take_lifecycle_result()
        e.compute_set_cell(SID, cid(0x777), 0, 0, {formula!r})
        peer.compute_apply_sync_update(e.compute_encode_diff(peer.compute_encode_state_vector()))
        print(json.dumps([value(e, 0, 0), value(peer, 0, 0)]))
    """)
    assert check(got[0]), got
    assert got[1] == got[0]


def test_cycles_read_the_same_live_rebuilt_and_on_a_peer():
    got = run_limited("""
        e = engine(largest())
        peer = native.ComputeEngine.init_from_yrs_state(e.compute_sync_full_state())
        peer.take_lifecycle_result()
        def rebuilt():
            return native.ComputeEngine.init_from_yrs_state(e.compute_sync_full_state())
        def sync():
            peer.compute_apply_sync_update(e.compute_encode_diff(peer.compute_encode_state_vector()))
        cells = [(0, 0), (1, 0), (0, 1)]
        seen = []
        e.compute_set_cell(SID, cid(1), 0, 0, "=A2+1+C1")
        e.compute_set_cell(SID, cid(2), 1, 0, "=A1+1")
        # A formula whose range, named only when it runs, holds itself.
        e.compute_set_cell(SID, cid(3), 0, 1, '=SUM(INDIRECT("A1:J10"))+C1')
        for c1 in ("10", "20", "20"):
            e.compute_set_cell(SID, cid(4), 0, 2, c1)
            sync()
            r = rebuilt()
            seen.append([[value(x, *p) for p in cells] for x in (e, r, peer)])
        print(json.dumps(seen))
    """)
    for live, rebuilt, peer in got:
        assert live == rebuilt == peer
    # From 0 in every pass: A1 = 0+1+C1, A2 = A1+1, B1 = A1+A2+C1 (+0 for itself) + C1.
    assert got[0][0] == [11, 12, 11 + 12 + 10 + 10]
    assert got[1][0] == got[2][0] == [21, 22, 21 + 22 + 20 + 20]


def test_empty_sheets_of_the_largest_size_cost_little():
    got = run_limited("""
        e = engine(largest(100))
        after = peak_mb()
        e.compute_set_cell(json.dumps("00000000-0000-0000-0000-000000000064"), cid(0x900), 1048575, 16383, "7")
        e.compute_set_cell(SID, cid(0x901), 0, 0, "=S99!XFD1048576*2")
        print(json.dumps([after, value(e, 0, 0)]))
    """)
    # What one sheet's construction holds for a moment, not a hundred times it.
    assert got[0] < 1024
    assert got[1] == 14


def test_a_100_mb_cell_text_peaks_below_a_gigabyte():
    got = run_limited("""
        e = engine({"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 10, "cells": []}]})
        text = "x" * (100 << 20)
        e.compute_set_cell(SID, cid(0x777), 0, 0, text)
        same = value(e, 0, 0) == text
        copy = native.ComputeEngine.init_from_yrs_state(e.compute_sync_full_state())
        same = same and value(copy, 0, 0) == text
        print(json.dumps([same, peak_mb()]))
    """)
    assert got[0]
    assert got[1] < 1024
