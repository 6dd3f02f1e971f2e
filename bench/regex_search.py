"""One regular expression over 100,000 filled cells: the engine's search
against Python's own `re` over the same display texts, same run.

    PYTHONPATH=python /usr/bin/python3 bench/regex_search.py
"""
import json
import re
import time

import zuv._native as native

SHEET = "00000000-0000-0000-0000-000000000001"
ROWS, COLS = 10_000, 10
PATTERN = r"item-\d*7$"


def main():
    cells = [{"cellId": f"00000000-0000-0000-0000-{1 + r * COLS + c:012x}", "row": r, "col": c,
              "value": f"item-{r * COLS + c}"} for r in range(ROWS) for c in range(COLS)]
    engine = native.ComputeEngine(json.dumps({"sheets": [{"id": SHEET, "name": "S", "rows": ROWS, "cols": COLS,
                                                          "cells": cells}]}))
    engine.take_lifecycle_result()
    options = json.dumps({"patterns": [PATTERN]})
    best = float("inf")
    for _ in range(5):
        t = time.perf_counter()
        got = json.loads(engine.compute_regex_search(json.dumps(SHEET), options))
        best = min(best, time.perf_counter() - t)
    texts = [c["value"] for c in cells]
    peer = float("inf")
    for _ in range(5):
        t = time.perf_counter()
        rx = re.compile("(?i)" + PATTERN)
        n = sum(1 for s in texts if rx.search(s))
        peer = min(peer, time.perf_counter() - t)
    assert n == len(got["matches"])
    print(f"regex search, {len(cells)} cells, {n} matches: engine {best * 1000:.1f} ms, "
          f"python re {peer * 1000:.1f} ms, ratio {best / peer:.2f}")


if __name__ == "__main__":
    main()
