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
        print("compute_set_cell on a sheet the workbook lacks ->", exc)
    try:
        engine.compute_set_cell("not an id", sheet, 0, 0, "=1+1")
    except ValueError as exc:
        print("a bad identity text ->", exc)
    try:
        engine.compute_set_cell(sheet, sheet, -1, 0, "=1+1")
    except OverflowError as exc:
        print("a negative row ->", exc)

    build_from_snapshot(cls)
    edit_cells(cls)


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


def edit_cells(cls) -> None:
    """Typing into cells: typed input, a formula and its recalculation."""
    sid = "00000000-0000-0000-0000-000000000001"
    engine = cls(json.dumps({"sheets": [{"id": sid, "name": "Sheet1", "rows": 5, "cols": 3, "cells": []}]}))
    engine.take_lifecycle_result()
    sheet = json.dumps(sid)

    def cid(n):
        return json.dumps(f"00000000-0000-0000-0000-{n:012x}")

    for n, (row, col, typed) in enumerate([(0, 0, "1,000"), (1, 0, "50%"), (2, 0, "2024-01-15"),
                                          (0, 1, "=A1*A2"), (1, 1, "TRUE")], start=0x100):
        patches, report = engine.compute_set_cell(sheet, cid(n), row, col, typed)
        changed = [(c["row"], c["col"], c["value"]) for c in json.loads(report)["recalc"]["changedCells"]]
        print(f"  typed {typed!r:14} -> patches {patches!r}, changed {changed}")
    engine.compute_set_cell(sheet, cid(0x100), 0, 0, "3000")
    for row, col in [(0, 0), (1, 0), (2, 0), (0, 1), (1, 1), (4, 2)]:
        print(f"  row {row} col {col}: value {engine.compute_get_cell_value(sheet, row, col)}, "
              f"editing text {engine.compute_get_value_for_editing(sheet, row, col)!r}")
    try:
        engine.compute_set_cell(sheet, cid(0x200), 1_048_576, 0, "1")
    except RuntimeError as exc:
        print("a row past the last ->", exc)


if __name__ == "__main__":
    main()
