"""compute_set_cell round trips per second on a workbook of 100,000 formulas.

Column A holds numbers, column B = A*2 on every row; each edit changes one A
cell, so it recalculates one formula and returns its report.

    /usr/bin/python3 bench/set_cell_round_trip.py [edits]
"""
import json
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "python"))
import zuv._native as native  # noqa: E402

ROWS = 100_000
SHEET = "00000000-0000-0000-0000-000000000001"


def snapshot():
    cells = []
    for r in range(ROWS):
        cells.append({"cellId": f"00000000-0000-0000-0001-{r:012x}", "row": r, "col": 0, "value": r})
        cells.append({"cellId": f"00000000-0000-0000-0002-{r:012x}", "row": r, "col": 1, "value": None,
                      "formula": f"=A{r + 1}*2"})
    return {"sheets": [{"id": SHEET, "name": "Sheet1", "rows": ROWS, "cols": 2, "cells": cells}]}


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
    t0 = time.perf_counter()
    engine = native.ComputeEngine(json.dumps(snapshot()))
    engine.take_lifecycle_result()
    print(f"built {ROWS} formulas in {time.perf_counter() - t0:.2f} s")
    sheet = json.dumps(SHEET)
    ids = [json.dumps(f"00000000-0000-0000-0001-{r:012x}") for r in range(ROWS)]
    best = 0.0
    for _ in range(3):
        t0 = time.perf_counter()
        for i in range(n):
            r = (i * 7919) % ROWS
            engine.compute_set_cell(sheet, ids[r], r, 0, str(i))
        best = max(best, n / (time.perf_counter() - t0))
    r = ((n - 1) * 7919) % ROWS
    assert json.loads(engine.compute_get_cell_value(sheet, r, 1)) == 2.0 * (n - 1)
    print(f"compute_set_cell: {best:,.0f} round trips per second ({1e6 / best:.1f} us each)")


if __name__ == "__main__":
    main()
