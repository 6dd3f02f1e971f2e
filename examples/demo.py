"""Demonstration of the engine: grows with each capability."""
import json

import zuv


def main() -> None:
    cls = zuv.ComputeEngine
    methods = sorted(n for n in vars(cls) if not n.startswith("_"))
    print(f"zuv engine loaded: {cls.__name__}{cls.__text_signature__} with {len(methods)} methods")
    print("for example", f"compute_set_cell{cls.compute_set_cell.__text_signature__}")

    engine = cls('{"sheets": []}')
    sheet = '"00000000-0000-0000-0000-000000000001"'
    try:
        engine.compute_set_cell(sheet, sheet, 0, 0, "=1+1")
    except RuntimeError as exc:
        print("compute_set_cell ->", exc)
    try:
        engine.compute_set_cell("not an id", sheet, 0, 0, "=1+1")
    except ValueError as exc:
        print("a bad identity text ->", exc)
    try:
        engine.compute_set_cell(sheet, sheet, -1, 0, "=1+1")
    except OverflowError as exc:
        print("a negative row ->", exc)

    build_from_snapshot(cls)


def build_from_snapshot(cls) -> None:
    """A two-sheet workbook with formulas; its first recalculation is kept once."""
    def cell(n, row, col, value=None, formula=None):
        return {"cellId": f"00000000-0000-0000-0000-{n:012x}", "row": row, "col": col,
                "value": value, "formula": formula}

    snapshot = {"sheets": [
        {"id": "00000000-0000-0000-0000-000000000001", "name": "Prices", "rows": 3, "cols": 3,
         "cells": [cell(0x11, 0, 0, 4), cell(0x12, 1, 0, 6), cell(0x13, 2, 0, formula="=SUM(A1:A2)")]},
        {"id": "00000000-0000-0000-0000-000000000002", "name": "Totals", "rows": 2, "cols": 2,
         "cells": [cell(0x21, 0, 0, formula="=Prices!A3*1.2"), cell(0x22, 0, 1, formula="=A1-B2")]},
    ]}
    engine = cls(json.dumps(snapshot))
    result = json.loads(engine.take_lifecycle_result())
    for c in result["changedCells"]:
        print(f"  sheet {c['sheetId'][-1]} row {c['row']} col {c['col']} -> {c['value']}")
    print("lifecycle result taken again ->", engine.take_lifecycle_result())
    try:
        cls('{"sheets": [{"id": "x"}]}')
    except ValueError as exc:
        print("a malformed snapshot ->", exc)


if __name__ == "__main__":
    main()
