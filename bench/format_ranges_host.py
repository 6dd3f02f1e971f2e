"""compute_set_format_for_ranges over 100,000 cells (a 1,000 x 100 range of
an empty sheet, so every position is bound as it is formatted) in one call,
patch bytes and report included; reported as cells per second.

    /usr/bin/python3 bench/format_ranges_host.py [repeats]
"""
import json
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "python"))
import zuv._native as native  # noqa: E402

SHEET = "00000000-0000-0000-0000-000000000001"
ROWS, COLS = 1_000, 100


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    best = float("inf")
    for i in range(repeats):
        e = native.ComputeEngine(json.dumps({"sheets": [{"id": SHEET, "name": "S", "rows": ROWS, "cols": COLS,
                                                         "cells": []}]}))
        e.take_lifecycle_result()
        fmt = json.dumps({"bold": i % 2 == 0, "backgroundColor": "#ffee00"})
        t0 = time.perf_counter()
        e.compute_set_format_for_ranges(json.dumps(SHEET), json.dumps([[0, 0, ROWS - 1, COLS - 1]]), fmt)
        best = min(best, time.perf_counter() - t0)
    print(f"compute_set_format_for_ranges, {ROWS * COLS:,} cells in one call: {best * 1000:.0f} ms, "
          f"{ROWS * COLS / best:,.0f} cells/s")


if __name__ == "__main__":
    main()
