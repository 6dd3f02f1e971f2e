"""Renaming a table that 100,000 formula cells name, in formula cells per
second: each cell's structured reference is rewritten in the document, the
formula registered again and recalculated, in one transaction. No peer of
bench/ keeps structured references, so the anchor is this engine's own sheet
rename over the same number of formulas naming the sheet (the same kind of
workbook-wide rewrite), run on the same workbook shape; the ratio is reported.

    /usr/bin/python3 bench/table_rename.py [cells]
"""
import json
import pathlib
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "python"))
import zuv._native as native  # noqa: E402

FORMULAS = "00000000-0000-0000-0000-000000000001"
DATA = "00000000-0000-0000-0000-000000000002"


def workbook(cells, formula):
    data = [{"cellId": f"00000000-0000-0000-0002-{r:012x}", "row": r, "col": 0, "value": "Amount" if r == 0 else r}
            for r in range(11)]
    refs = [{"cellId": f"00000000-0000-0000-0001-{r:012x}", "row": r, "col": 0, "value": None, "formula": formula(r)}
            for r in range(cells)]
    e = native.ComputeEngine(json.dumps({"sheets": [
        {"id": FORMULAS, "name": "Formulas", "rows": cells, "cols": 1, "cells": refs},
        {"id": DATA, "name": "Data", "rows": 11, "cols": 1, "cells": data}]}))
    e.take_lifecycle_result()
    return e


def timed(f):
    t0 = time.perf_counter()
    f()
    return time.perf_counter() - t0


def main():
    cells = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    e = workbook(cells, lambda r: f"=Sales[[#Headers],[Amount]]&{r}")
    e.compute_create_table(json.dumps(DATA), "Sales", 0, 0, 10, 0, "[]", True)
    names = ["Revenue", "Sales"]
    best = min(timed(lambda n=names[i % 2], o=names[(i + 1) % 2]: e.compute_rename_table(o, n)) for i in range(3))
    last = e.compute_get_value_for_editing(json.dumps(FORMULAS), cells - 1, 0)
    assert last == f"=Revenue[[#Headers],[Amount]]&{cells - 1}", last

    s = workbook(cells, lambda r: f"=Data!A1&{r}")
    sheet_names = ["Numbers", "Data"]
    anchor = min(timed(lambda n=sheet_names[i % 2]: s.compute_rename_compute_sheet(json.dumps(DATA), n))
                 for i in range(3))
    assert s.compute_get_value_for_editing(json.dumps(FORMULAS), 0, 0) == "=Numbers!A1&0"

    print(f"renaming a table named by {cells:,} formula cells: {best:.3f} s, {cells / best:,.0f} cells/s (best of 3)")
    print(f"renaming a sheet named by {cells:,} formula cells: {anchor:.3f} s, {cells / anchor:,.0f} cells/s")
    print(f"ratio table rename / sheet rename: {best / anchor:.2f}")


if __name__ == "__main__":
    main()
