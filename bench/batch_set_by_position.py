"""100,000 cells written by position in one call against the same cells
written by 100,000 compute_set_cell calls, on fresh engines of one sheet;
the ratio is what one call saves.

    /usr/bin/python3 bench/batch_set_by_position.py [cells]
"""
import json
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "python"))
import zuv._native as native  # noqa: E402

SHEET = "00000000-0000-0000-0000-000000000001"
COLS = 10


def fresh(rows):
    snap = {"sheets": [{"id": SHEET, "name": "Sheet1", "rows": rows, "cols": COLS, "cells": []}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def inputs(n):
    # Numbers and texts, with a formula in every tenth cell reading its left neighbour.
    for i in range(n):
        r, c = divmod(i, COLS)
        yield r, c, (f"=A{r + 1}*2" if c == COLS - 1 else (str(i) if i % 3 else f"t{i}"))


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    rows = (n + COLS - 1) // COLS
    sheet = json.dumps(SHEET)
    batch_best = single_best = float("inf")
    for _ in range(3):
        e = fresh(rows)
        edits = json.dumps([[SHEET, r, c, t] for r, c, t in inputs(n)])
        t0 = time.perf_counter()
        e.compute_batch_set_cells_by_position(edits, False)
        batch_best = min(batch_best, time.perf_counter() - t0)
        last = json.loads(e.compute_get_cell_value(sheet, rows - 1, COLS - 1))
    for _ in range(2):
        e = fresh(rows)
        ids = [json.dumps(f"00000000-0000-0000-0001-{i:012x}") for i in range(n)]
        t0 = time.perf_counter()
        for i, (r, c, t) in enumerate(inputs(n)):
            e.compute_set_cell(sheet, ids[i], r, c, t)
        single_best = min(single_best, time.perf_counter() - t0)
        assert json.loads(e.compute_get_cell_value(sheet, rows - 1, COLS - 1)) == last
    print(f"{n:,} cells by position in one call: {batch_best * 1e3:.0f} ms")
    print(f"{n:,} compute_set_cell calls: {single_best * 1e3:.0f} ms")
    print(f"ratio (calls / one batch): {single_best / batch_best:.1f}x")


if __name__ == "__main__":
    main()
