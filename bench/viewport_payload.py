"""Binary viewport payloads on a sheet of 1,000,000 cells (20,000 rows x 50
columns: numbers, texts and 100,000 formulas): the full payload of a 60 x 30
window, and a 10-row delta as the window scrolls down, in microseconds. The
reference is openpyxl gathering the same window from the same cells in
memory (value, number format, font and fill of each cell); the ratio is
reported.

    /usr/bin/python3 bench/viewport_payload.py [requests]
"""
import json
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "python"))
import zuv._native as native  # noqa: E402
from bench_book import grid_snapshot  # noqa: E402

ROWS = 20_000
COLS = 50
SHEET = "00000000-0000-0000-0000-000000000001"
WINDOW_ROWS, WINDOW_COLS = 60, 30


def col_name(c):
    return chr(ord("A") + c) if c < 26 else "A" + chr(ord("A") + c - 26)


def content(r, c):
    """(value, formula) of a cell: numbers, then texts, then formulas."""
    if c < 40:
        return r * 0.5 + c, None
    if c < 45:
        return f"item {r % 997}-{c}", None
    return None, f"={col_name(c - 45)}{r + 1}+{col_name(c - 44)}{r + 1}"


def snapshot():
    return grid_snapshot(ROWS, COLS, content, SHEET)


def best_mean_us(n, run):
    best = float("inf")
    for _ in range(3):
        t0 = time.perf_counter()
        run()
        best = min(best, (time.perf_counter() - t0) / n * 1e6)
    return best


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 300
    t0 = time.perf_counter()
    engine = native.ComputeEngine(json.dumps(snapshot()))
    engine.take_lifecycle_result()
    print(f"built {ROWS * COLS:,} cells in {time.perf_counter() - t0:.2f} s")
    sheet = json.dumps(SHEET)
    start = 10_000
    full_bytes = engine.compute_get_viewport_binary(sheet, start, 10, start + WINDOW_ROWS, 10 + WINDOW_COLS, False)

    full = best_mean_us(n, lambda: [engine.compute_get_viewport_binary(
        sheet, start, 10, start + WINDOW_ROWS, 10 + WINDOW_COLS, False) for _ in range(n)])

    def scroll():
        top = 0
        engine.compute_get_viewport_binary(sheet, top, 10, top + WINDOW_ROWS, 10 + WINDOW_COLS, False)
        for _ in range(n):
            top += 10
            engine.compute_get_viewport_binary_delta(sheet, top, 10, top + WINDOW_ROWS, 10 + WINDOW_COLS, False)
    delta = best_mean_us(n, scroll)
    engine.compute_get_viewport_binary(sheet, 0, 10, WINDOW_ROWS, 10 + WINDOW_COLS, False)
    delta_bytes = engine.compute_get_viewport_binary_delta(sheet, 10, 10, 10 + WINDOW_ROWS, 10 + WINDOW_COLS, False)
    assert delta_bytes[30] == 0x21 and delta_bytes[20] == 10

    import openpyxl
    t0 = time.perf_counter()
    wb = openpyxl.Workbook()
    ws = wb.active
    for r in range(ROWS):
        ws.append([v if f is None else f for v, f in (content(r, c) for c in range(COLS))])
    print(f"openpyxl: built the same cells in {time.perf_counter() - t0:.2f} s")

    def window(top, rows):
        out = []
        for row in ws.iter_rows(min_row=top + 1, max_row=top + rows, min_col=11, max_col=10 + WINDOW_COLS):
            for c in row:
                out.append((c.value, c.number_format, c.font.b, c.fill.fgColor.rgb))
        return out

    ref_full = best_mean_us(n, lambda: [window(start, WINDOW_ROWS) for _ in range(n)])
    ref_delta = best_mean_us(n, lambda: [window(start + 10 * i, 10) for i in range(n)])
    print(f"full payload, {WINDOW_ROWS} x {WINDOW_COLS} window: {full:.1f} us ({len(full_bytes):,} bytes)")
    print(f"10-row delta while scrolling: {delta:.1f} us ({len(delta_bytes):,} bytes)")
    print(f"openpyxl window: {ref_full:.1f} us; 10 rows: {ref_delta:.1f} us")
    print(f"ratio (engine / openpyxl): full {full / ref_full:.3f}, delta {delta / ref_delta:.3f}")


if __name__ == "__main__":
    main()
