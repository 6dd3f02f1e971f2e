"""Round trip through the method frame to the worker and back, in microseconds.

    ZUV_TEST_HOOKS=1 /usr/bin/python3 bench/round_trip.py
"""
import os
import pathlib
import sys
import time

os.environ.setdefault("ZUV_TEST_HOOKS", "1")
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "python"))
import zuv._native as native  # noqa: E402

SHEET = '"00000000-0000-0000-0000-000000000001"'


def per_call_us(fn, n):
    fn()
    best = float("inf")
    for _ in range(5):
        t0 = time.perf_counter()
        for _ in range(n):
            fn()
        best = min(best, (time.perf_counter() - t0) / n * 1e6)
    return best


def main():
    engine = native.ComputeEngine('{"sheets": []}')
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 20000

    def pending():
        try:
            engine.compute_set_cell(SHEET, SHEET, 1, 2, "x")
        except RuntimeError:
            pass

    print(f"no-op job round trip:            {per_call_us(lambda: native._test_round_trip(engine), n):7.2f} us")
    print(f"compute_set_cell (5 args, error): {per_call_us(pending, n):7.2f} us")
    print(f"take_lifecycle_result (no worker): {per_call_us(engine.take_lifecycle_result, n):6.2f} us")


if __name__ == "__main__":
    main()
