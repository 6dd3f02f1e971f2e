"""compute_auto_fit_rows_and_set over 1,000 rows of wrapped text (one cell of
about 30 words a row, wrapped in a 120-pixel column), in milliseconds. No
peer engine measures text with these fonts, so the reference is the engine's
own storing of the same 1,000 heights with compute_set_row_height: the ratio
shows what the measurement adds over the writes.

    /usr/bin/python3 bench/auto_fit_rows.py [rows]
"""
import json
import pathlib
import random
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "python"))
import zuv._native as native  # noqa: E402

SHEET = "00000000-0000-0000-0000-000000000001"
WORDS = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma".split()


def book(rows, rng):
    cells = [{"cellId": f"00000000-0000-0000-0001-{r:012x}", "row": r, "col": 0,
              "value": " ".join(rng.choice(WORDS) for _ in range(30))} for r in range(rows)]
    e = native.ComputeEngine(json.dumps({"sheets": [{"id": SHEET, "name": "Sheet1", "rows": rows, "cols": 2,
                                                     "cells": cells}]}))
    e.take_lifecycle_result()
    return e


def best_ms(run, repeat=3):
    best = float("inf")
    for _ in range(repeat):
        t0 = time.perf_counter()
        run()
        best = min(best, (time.perf_counter() - t0) * 1000)
    return best


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    rng = random.Random(11)
    sheet = json.dumps(SHEET)
    listed = json.dumps(list(range(rows)))
    # Wrapping comes from the column's format, written by a Yjs peer when
    # one is installed; without it the rows are measured unwrapped.
    e = book(rows, rng)
    wrapped = False
    try:
        sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "python"))
        from yjs_node import YjsNode
        node = YjsNode()
        node.set_col_format(e, SHEET, 0, [["wt", True]])
        node.close()
        wrapped = True
    except BaseException as exc:  # the peer is optional here
        print(f"no Yjs peer ({exc}); measuring unwrapped text")
    e.compute_set_col_width(sheet, 0, 120)

    fit_ms = best_ms(lambda: e.compute_auto_fit_rows_and_set(sheet, listed))
    heights = [e.compute_get_row_height_from_index(sheet, r) for r in range(rows)]
    assert all(16 <= h <= 409 for h in heights)
    set_ms = best_ms(lambda: [e.compute_set_row_height(sheet, r, heights[r]) for r in range(rows)])
    print(f"auto-fit of {rows:,} rows ({'wrapped' if wrapped else 'unwrapped'} text, mean height "
          f"{sum(heights) / rows:.1f} px): {fit_ms:.1f} ms")
    print(f"storing the same heights with compute_set_row_height: {set_ms:.1f} ms")
    print(f"ratio auto-fit / plain writes: {fit_ms / set_ms:.2f}")


if __name__ == "__main__":
    main()
