"""compute_apply_filter with a values filter over 1,000,000 data rows: the
time to evaluate the column, hide the failing rows (document, layout and
mirror) and recalculate. No peer engine applies a sheet filter, so the
reference is the engine's own compute_hide_rows of the same rows on a fresh
copy of the workbook (the visibility writes alone); the ratio is reported.

    /usr/bin/python3 bench/apply_filter.py [rows]
"""
import json
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "python"))
import zuv._native as native  # noqa: E402
from bench_book import SHEET, grid_snapshot  # noqa: E402

FRUITS = ["apple", "Pear", "plum", "APPLE", "kiwi", "fig", "lime", "date"]


def book(rows):
    snap = grid_snapshot(rows + 1, 1, lambda r, c: ("Fruit" if r == 0 else FRUITS[r % len(FRUITS)], None))
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    sid = json.dumps(SHEET)
    t0 = time.perf_counter()
    e = book(rows)
    print(f"built {rows:,} data rows in {time.perf_counter() - t0:.1f} s")
    fid = json.loads(e.compute_create_filter(sid, json.dumps({"endRow": rows, "endCol": 0})))["data"]["id"]
    e.compute_set_column_filter(sid, fid, 0, json.dumps({"type": "values", "values": ["apple", "fig"]}))
    t0 = time.perf_counter()
    e.compute_apply_filter(sid, fid)
    ours = time.perf_counter() - t0
    hidden = json.loads(e.compute_get_hidden_rows(sid))
    assert len(hidden) == rows - sum(1 for r in range(1, rows + 1) if FRUITS[r % len(FRUITS)].lower() in ("apple", "fig"))

    ref = book(rows)
    t0 = time.perf_counter()
    ref.compute_hide_rows(sid, json.dumps(hidden))
    reference = time.perf_counter() - t0
    assert json.loads(ref.compute_get_hidden_rows(sid)) == hidden
    print(f"apply_filter: {ours * 1000:.0f} ms for {rows:,} rows ({rows / ours / 1e6:.2f} M rows/s), "
          f"{len(hidden):,} hidden")
    print(f"hide_rows of the same rows: {reference * 1000:.0f} ms; ratio apply/hide = {ours / reference:.2f}")


if __name__ == "__main__":
    main()
