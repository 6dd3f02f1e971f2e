"""The format a cell takes from its table's style, through the host."""
import json

from conftest import S1, built, cell, rebuilt

SID = json.dumps(S1)
SNAP = {"sheets": [{"id": S1, "name": "S", "rows": 20, "cols": 10, "cells": [cell(0x11, 0, 0, "Item"), cell(0x12, 1, 0, 5)]}],
        "tables": [{"name": "Sales", "sheet": S1.replace("-", ""), "start_row": 0, "start_col": 0, "end_row": 2,
                    "end_col": 1, "columns": ["Item", "Amount"], "has_headers": True, "has_totals": False}]}


def test_header_band_and_outside():
    e = built(SNAP)
    for r in (e, rebuilt(e)):
        header = json.loads(r.compute_resolve_table_format_at_cell(SID, 0, 1))
        assert header["bold"] is True and header["backgroundColor"] == "#4472c4"
        assert json.loads(r.compute_resolve_table_format_at_cell(SID, 2, 0))["backgroundColor"] == "#d6dce5"
        assert r.compute_resolve_table_format_at_cell(SID, 3, 0) == "null"
        assert r.compute_resolve_table_format_at_cell(SID, 0, 2) == "null"
        assert r.compute_resolve_table_format_at_cell(json.dumps("00000000-0000-0000-0000-0000000000ff"), 0, 0) == "null"
