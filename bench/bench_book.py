"""A one-sheet workbook snapshot for the Python benchmarks: every cell of a
rows x cols block, its value and formula from `content(row, col)`."""

SHEET = "00000000-0000-0000-0000-000000000001"


def grid_snapshot(rows, cols, content, sheet=SHEET):
    cells = []
    for r in range(rows):
        for c in range(cols):
            value, formula = content(r, c)
            cell = {"cellId": f"00000000-0000-0000-{c + 1:04x}-{r:012x}", "row": r, "col": c, "value": value}
            if formula:
                cell["formula"] = formula
            cells.append(cell)
    return {"sheets": [{"id": sheet, "name": "Sheet1", "rows": rows, "cols": cols, "cells": cells}]}
