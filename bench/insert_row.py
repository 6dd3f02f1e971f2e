"""Inserting one row at the top of a sheet with 1,000,000 cells and 100,000
formulas, in seconds: 100,000 rows, columns A to I hold numbers and J(i) =
SUM(A(i):I(i)). HyperFormula (bench/anchors) inserts a row at the top of the
same workbook in the same run, and the ratio is reported.

    /usr/bin/python3 bench/insert_row.py [rows]
"""
import json
import os
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "python"))
import zuv._native as native  # noqa: E402

SHEET = "00000000-0000-0000-0000-000000000001"
VALUE_COLS = 9


def snapshot(rows):
    cells = []
    for r in range(rows):
        for c in range(VALUE_COLS):
            cells.append({"cellId": f"00000000-0000-0000-{c + 1:04x}-{r:012x}", "row": r, "col": c, "value": r + c})
        cells.append({"cellId": f"00000000-0000-0000-ffff-{r:012x}", "row": r, "col": VALUE_COLS, "value": None,
                      "formula": f"=SUM(A{r + 1}:I{r + 1})"})
    return {"sheets": [{"id": SHEET, "name": "Sheet1", "rows": rows, "cols": VALUE_COLS + 1, "cells": cells}]}


def hyperformula_s(rows):
    env = dict(os.environ, NODE_PATH=str(ROOT / "bench" / "anchors" / "node_modules"))
    try:
        out = subprocess.run(["node", "--max-old-space-size=8192", str(ROOT / "bench" / "insert_row_anchor.js"),
                              str(rows)], capture_output=True, text=True, env=env, timeout=900, check=True)
        return float(out.stdout.split()[0])
    except (OSError, subprocess.SubprocessError, ValueError, IndexError):
        return None


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    engine = native.ComputeEngine(json.dumps(snapshot(rows)))
    engine.take_lifecycle_result()
    sheet = json.dumps(SHEET)
    best = float("inf")
    for _ in range(3):
        t0 = time.perf_counter()
        engine.compute_insert_cells_with_shift(sheet, 0, 0, 1, 0, False)
        best = min(best, time.perf_counter() - t0)
    # The last formula follows its row.
    last = json.loads(engine.compute_get_cell_value(sheet, rows + 2, VALUE_COLS))
    assert last == sum(rows - 1 + c for c in range(VALUE_COLS)), last
    assert engine.compute_get_value_for_editing(sheet, rows + 2, VALUE_COLS) == f"=SUM(A{rows + 3}:I{rows + 3})"
    cells = rows * (VALUE_COLS + 1)
    print(f"inserting a row at the top of {cells:,} cells with {rows:,} formulas: {best:.3f} s (best of 3)")
    hf = hyperformula_s(rows)
    if hf is None:
        print("HyperFormula did not run (node, or npm ci in bench/anchors?)")
    else:
        print(f"HyperFormula, the same insertion: {hf:.3f} s; ours / HyperFormula = {best / hf:.2f}")


if __name__ == "__main__":
    main()
