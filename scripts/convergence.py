#!/usr/bin/env python3
"""Runs the random convergence check over many seeds and reports how many
diverged: three engines (and the Node yjs peer with --peer) editing one
workbook, synced in random order, compared live and rebuilt.

    python3 scripts/convergence.py --seeds 2000 --peer [--undo] [--grow]
"""
import argparse
import os
import pathlib
import sys
import types

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "python"))
sys.path.insert(0, str(ROOT / "tests" / "python"))
os.environ.setdefault("ZUV_TEST_HOOKS", "1")
try:
    import pytest  # noqa: F401  (yjs_node imports it)
except ImportError:
    sys.modules["pytest"] = types.SimpleNamespace(fail=sys.exit, skip=sys.exit)

import convergence_driver as driver  # noqa: E402
from yjs_node import YjsNode  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seeds", type=int, default=1000)
    ap.add_argument("--first", type=int, default=0)
    ap.add_argument("--steps", type=int, default=40)
    ap.add_argument("--peer", action="store_true", help="include the Node yjs peer")
    ap.add_argument("--undo", action="store_true", help="add undo, redo and undo groups to the edits")
    ap.add_argument("--grow", action="store_true", help="let edits grow the sheet and formulas read the new places")
    args = ap.parse_args()
    peer = YjsNode() if args.peer else None
    ops = driver.EDITS_AND_UNDO if args.undo else driver.EDITS
    diverged = []
    for seed in range(args.first, args.first + args.seeds):
        try:
            failure = driver.run(seed, peer=peer, steps=args.steps, ops=ops, grow=args.grow)
        except Exception as exc:  # noqa: BLE001 - counted and reported
            failure = f"seed {seed}: raised {exc!r}"
        if failure:
            diverged.append(failure)
            print(failure[:400], flush=True)
    print(f"{len(diverged)} of {args.seeds} seeds diverged")
    return 1 if diverged else 0


if __name__ == "__main__":
    sys.exit(main())
