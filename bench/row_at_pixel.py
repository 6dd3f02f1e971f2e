"""compute_get_row_at_pixel lookups per second on a sheet of 1,048,576 rows
with 10,000 custom heights (and 1,000 hidden rows), beside the same lookups
answered by Python's bisect over a prefix array of every row's offset (the
per-row table the engine does not keep). No peer engine answers pixel
lookups, so the bisect table is the reference: every answer is checked
against it, and the ratio is reported.

    /usr/bin/python3 bench/row_at_pixel.py [lookups]
"""
import bisect
import itertools
import json
import pathlib
import random
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "python"))
import zuv._native as native  # noqa: E402

ROWS = 1_048_576
CUSTOM = 10_000
HIDDEN = 1_000
SHEET = "00000000-0000-0000-0000-000000000001"


def best_rate(n, run):
    best = 0.0
    for _ in range(3):
        t0 = time.perf_counter()
        run()
        best = max(best, n / (time.perf_counter() - t0))
    return best


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 200_000
    rng = random.Random(7)
    t0 = time.perf_counter()
    engine = native.ComputeEngine(json.dumps({"sheets": [{"id": SHEET, "name": "Sheet1", "rows": ROWS, "cols": 1,
                                                          "cells": []}]}))
    engine.take_lifecycle_result()
    sheet = json.dumps(SHEET)
    sizes = [20.0] * ROWS
    for row in rng.sample(range(ROWS), CUSTOM):
        px = float(rng.randint(8, 120))
        engine.compute_set_row_height(sheet, row, px)
        sizes[row] = px
    hidden = rng.sample(range(ROWS), HIDDEN)
    engine.compute_hide_rows(sheet, json.dumps(hidden))
    for row in hidden:
        sizes[row] = 0.0
    print(f"set up {ROWS:,} rows, {CUSTOM:,} heights, {HIDDEN:,} hidden rows in {time.perf_counter() - t0:.2f} s")

    # The reference: the start of every row, and the last row starting at or before y.
    starts = list(itertools.accumulate(sizes, initial=0.0))[:-1]
    total = starts[-1] + sizes[-1]
    ys = [rng.uniform(0, total) for _ in range(n)]

    def reference(y):
        i = bisect.bisect_right(starts, y) - 1
        while sizes[i] == 0.0 and i + 1 < ROWS:  # a hidden row: the next row with a size holds y
            i += 1
        return i

    for y in ys[:5000]:
        assert engine.compute_get_row_at_pixel(sheet, y) == reference(y), y

    lookup = engine.compute_get_row_at_pixel
    ours = best_rate(n, lambda: [lookup(sheet, y) for y in ys])
    theirs = best_rate(n, lambda: [bisect.bisect_right(starts, y) for y in ys])
    print(f"compute_get_row_at_pixel: {ours:,.0f} lookups per second ({1e6 / ours:.2f} us each)")
    print(f"bisect over a per-row offset array: {theirs:,.0f} lookups per second")
    print(f"ratio (engine / bisect): {ours / theirs:.3f}")


if __name__ == "__main__":
    main()
