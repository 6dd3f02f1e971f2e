"""compute_query_range over a sheet of 100,000 filled cells (5,000 rows x 20
columns: numbers, texts and 5,000 formulas), for the whole sheet (a rectangle
over every row and column, which the engine bounds by what the sheet holds)
and for a 60 x 30 window, in milliseconds. The reference is openpyxl
gathering the same cells from memory (value, number format, font, fill); the
ratio is reported.

    /usr/bin/python3 bench/query_range.py [repeats]
"""
import json
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "python"))
import zuv._native as native  # noqa: E402
from bench_book import grid_snapshot  # noqa: E402

ROWS, COLS = 5_000, 20
SHEET = "00000000-0000-0000-0000-000000000001"
WINDOW_ROWS, WINDOW_COLS = 60, 30


def content(r, c):
    if c < 15:
        return r * 0.25 + c, None
    if c < 19:
        return f"item {r % 101}-{c}", None
    return None, f"=A{r + 1}*2"


def snapshot():
    return grid_snapshot(ROWS, COLS, content, SHEET)


def best_ms(n, run):
    best = float("inf")
    for _ in range(3):
        t0 = time.perf_counter()
        for _ in range(n):
            run()
        best = min(best, (time.perf_counter() - t0) / n * 1e3)
    return best


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    engine = native.ComputeEngine(json.dumps(snapshot()))
    engine.take_lifecycle_result()
    sheet = json.dumps(SHEET)
    listed = len(json.loads(engine.compute_query_range(sheet, 0, 0, 1048575, 16383))["cells"])
    assert listed == ROWS * COLS, listed
    whole = best_ms(n, lambda: engine.compute_query_range(sheet, 0, 0, 1048575, 16383))
    window = best_ms(n * 100, lambda: engine.compute_query_range(sheet, 2000, 0, 2000 + WINDOW_ROWS - 1, WINDOW_COLS - 1))

    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for r in range(ROWS):
        ws.append([v if f is None else f for v, f in (content(r, c) for c in range(COLS))])

    def gather(top, rows, cols):
        return [(c.value, c.number_format, c.font.b, c.fill.fgColor.rgb)
                for row in ws.iter_rows(min_row=top + 1, max_row=top + rows, min_col=1, max_col=cols) for c in row]

    ref_whole = best_ms(n, lambda: gather(0, ROWS, COLS))
    ref_window = best_ms(n * 100, lambda: gather(2000, WINDOW_ROWS, WINDOW_COLS))
    print(f"whole sheet ({listed:,} cells listed): {whole:.1f} ms; openpyxl {ref_whole:.1f} ms; "
          f"ratio {whole / ref_whole:.3f}")
    print(f"{WINDOW_ROWS} x {WINDOW_COLS} window: {window:.3f} ms; openpyxl {ref_window:.3f} ms; "
          f"ratio {window / ref_window:.3f}")


if __name__ == "__main__":
    main()
