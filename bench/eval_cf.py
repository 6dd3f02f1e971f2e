"""compute_eval_cf with three host rules (a three-colour scale, a
top-10-percent rule and a formula rule) over a column of 100,000 numbers, in
milliseconds, reply written included.

    /usr/bin/python3 bench/eval_cf.py [repeats]
"""
import json
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "python"))
import zuv._native as native  # noqa: E402
from bench_book import grid_snapshot  # noqa: E402

ROWS = 100_000
SHEET = "00000000-0000-0000-0000-000000000001"
AREA = [{"sheet": SHEET, "start_row": 0, "start_col": 0, "end_row": ROWS - 1, "end_col": 0}]
RULES = [
    {"ruleType": "colorScale", "priority": 1, "ranges": AREA,
     "colorScale": {"minPoint": {"type": "min", "value": None, "color": "#f8696b"},
                    "midPoint": {"type": "percentile", "value": "50", "color": "#ffeb84"},
                    "maxPoint": {"type": "max", "value": None, "color": "#63be7b"}}},
    {"ruleType": "top10", "priority": 2, "rank": 10, "percent": True, "style": {"bold": True}, "ranges": AREA},
    {"ruleType": "expression", "priority": 3, "formula": "A1>500", "style": {"italic": True}, "ranges": AREA},
]


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    e = native.ComputeEngine(json.dumps(grid_snapshot(ROWS, 1, lambda r, c: ((r * 7919) % 1000, None), SHEET)))
    e.take_lifecycle_result()
    sid, rules = json.dumps(SHEET), json.dumps(RULES)
    best = float("inf")
    for _ in range(repeats):
        t0 = time.perf_counter()
        reply = e.compute_eval_cf(sid, rules)
        best = min(best, (time.perf_counter() - t0) * 1000)
    print(f"compute_eval_cf, 3 rules over {ROWS:,} numbers: {best:.1f} ms ({len(json.loads(reply)):,} cells reported)")


if __name__ == "__main__":
    main()
