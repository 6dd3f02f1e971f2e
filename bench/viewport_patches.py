"""The patches of an edit that changes 10,000 cells with three registered
viewports, in milliseconds: column A holds numbers, B(i) = $C$1 + A(i) on
every row, and each edit changes C1. The same edit without viewports gives
the cost of the patches alone; HyperFormula (bench/anchors) runs the same
edit in the same run and the ratio is reported.

    /usr/bin/python3 bench/viewport_patches.py [rows]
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
C1 = json.dumps("00000000-0000-0000-0003-000000000000")


def snapshot(rows):
    cells = [{"cellId": "00000000-0000-0000-0003-000000000000", "row": 0, "col": 2, "value": 1}]
    for r in range(rows):
        cells.append({"cellId": f"00000000-0000-0000-0001-{r:012x}", "row": r, "col": 0, "value": r})
        cells.append({"cellId": f"00000000-0000-0000-0002-{r:012x}", "row": r, "col": 1, "value": None,
                      "formula": f"=$C$1+A{r + 1}"})
    return {"sheets": [{"id": SHEET, "name": "Sheet1", "rows": rows, "cols": 30, "cells": cells}]}


def best_ms(engine, sheet, edits=5):
    best, patches = float("inf"), b""
    for i in range(edits):
        t0 = time.perf_counter()
        patches, _ = engine.compute_set_cell(sheet, C1, 0, 2, str(i + 2))
        best = min(best, (time.perf_counter() - t0) * 1e3)
    return best, patches


def hyperformula_ms(rows):
    env = dict(os.environ, NODE_PATH=str(ROOT / "bench" / "anchors" / "node_modules"))
    try:
        out = subprocess.run(["node", str(ROOT / "bench" / "viewport_patches_anchor.js"), str(rows)],
                             capture_output=True, text=True, env=env, timeout=300, check=True)
        return float(out.stdout.split()[0])
    except (OSError, subprocess.SubprocessError, ValueError, IndexError):
        return None


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000
    engine = native.ComputeEngine(json.dumps(snapshot(rows)))
    engine.take_lifecycle_result()
    sheet = json.dumps(SHEET)
    bare, empty = best_ms(engine, sheet)
    assert empty == b"\x00\x00"
    for i, top in enumerate((0, rows // 2, rows - 60)):
        engine.compute_register_viewport(f"grid-{i}", sheet, top, 0, top + 59, 29)
    with_patches, patches = best_ms(engine, sheet)
    assert int.from_bytes(patches[:2], "little") == 3
    print(f"edit changing {rows + 1:,} cells: {bare:.2f} ms without viewports, "
          f"{with_patches:.2f} ms with three registered viewports ({len(patches):,} patch bytes); "
          f"the patches cost {with_patches - bare:.2f} ms")
    hf = hyperformula_ms(rows)
    if hf is None:
        print("HyperFormula did not run (node, or npm ci in bench/anchors?)")
    else:
        print(f"HyperFormula, the same edit: {hf:.2f} ms; ours with patches / HyperFormula = {with_patches / hf:.2f}")


if __name__ == "__main__":
    main()
