"""Recalculation at scale, side by side in one run.

- Memory per value cell and per formula cell on 1,000,000 cells: the compute
  side (mirror, scheduler, graph; no document) and the whole engine.
- SUM over 1,000,000 dense numbers recalculated after one edit, as a ratio to
  numpy's sum of the same array (whole numbers, and fractional ones), and a
  full recalculation of that sheet.
- The chain and rows workloads, and an edited key under 2,000 exact VLOOKUPs
  over 100,000 keys, against HyperFormula (bench/anchors; its VLOOKUP build
  takes minutes).

    JOBS=8 bash scripts/build && /usr/bin/python3 bench/recalc_scale.py
"""
import json
import pathlib
import subprocess
import sys
import timeit

ROOT = pathlib.Path(__file__).resolve().parents[1]
BENCH = ROOT / "build" / "bench"
N = 1_000_000


def google_bench(binary, pattern):
    out = subprocess.run([str(BENCH / binary), f"--benchmark_filter={pattern}", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True, cwd=ROOT / "build").stdout
    return {b["name"]: b for b in json.loads(out)["benchmarks"]}


def numpy_sum_ms(fractional):
    try:
        import numpy as np
    except ImportError:
        return None
    r = np.arange(N) % 997
    a = r * 0.37 + 0.001 if fractional else r.astype(float)
    return min(timeit.repeat(a.sum, number=50, repeat=7)) / 50 * 1000


def main():
    scale = google_bench("bench_compute_scale", ".")
    compute = scale["BM_ComputeBytesPerCell/iterations:1"]
    engine = scale["BM_EngineBytesPerValueCell/iterations:1"]
    print("memory on 1,000,000 cells (bytes per cell)")
    print(f"  compute side, value cell:   {compute['value_cell_bytes']:8.0f}")
    print(f"  compute side, formula cell: {compute['formula_cell_bytes']:8.0f}")
    print(f"  whole engine, value cell:   {engine['value_cell_bytes']:8.0f}")

    print("SUM over 1,000,000 dense numbers after one edit")
    for fractional, label in ((0, "whole numbers"), (1, "fractional numbers")):
        b = scale[f"BM_SumAfterEdit/fractional:{fractional}"]
        ms = b["real_time"]  # reported in milliseconds
        np_ms = numpy_sum_ms(fractional)
        ratio = f"{ms / np_ms:6.1f}x numpy ({np_ms:.3f} ms)" if np_ms else "numpy missing"
        print(f"  {label:19s} edit {ms:7.3f} ms  {ratio};  full recalculation {b['full_recalc_ms']:.1f} ms")

    print("recalculation of 100,000 rows against HyperFormula (build: register + first recalculation; edit: A1)")
    recalc = google_bench("bench_scheduler_recalc", "Chain|Rows|Vlookup|HyperFormula")
    for name, hf_name in (("BM_ChainRecalc", "BM_HyperFormulaChain"), ("BM_RowsRecalc", "BM_HyperFormulaRows"),
                          ("BM_VlookupKeyEdit", "BM_HyperFormulaVlookup")):
        hf = recalc.get(f"{hf_name}/iterations:1", {})
        for mode in (0, 1):
            ours = recalc[f"{name}/parallel:{mode}/iterations:1"]
            parts = []
            for key in ("build_ms", "edit_ms"):
                theirs = hf.get(key)
                ratio = f" ({ours[key] / theirs:.2f}x HF {theirs:.1f})" if theirs else ""
                parts.append(f"{key[:-3]} {ours[key]:8.1f} ms{ratio}")
            same = "" if hf.get("check") == ours["check"] else f"  (values differ: {ours['check']} vs {hf.get('check')})"
            print(f"  {name[3:]:13s} parallel={mode}: " + ";  ".join(parts) + same)
    print("rows: full recalculation on the pool capped at 1, 8 and 32 threads")
    hf = recalc.get("BM_HyperFormulaRows/iterations:1", {})
    for threads in (1, 8, 32):
        ours = recalc[f"BM_RowsOnThreads/parallel:1/threads:{threads}/iterations:1"]
        ratio = f" ({ours['build_ms'] / hf['build_ms']:.2f}x HF {hf['build_ms']:.1f})" if hf.get("build_ms") else ""
        print(f"  {threads:2d} threads: full recalculation {ours['full_ms']:8.1f} ms;"
              f"  build with registration {ours['build_ms']:8.1f} ms{ratio}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
