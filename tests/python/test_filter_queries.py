"""The read-only filter queries: listings with and without positions,
counts, the table filter, the sort state, unique column values and the
filtered record count."""
import json

import pytest

from conftest import S1, built, cell

SID = json.dumps(S1)


def sheet(columns):
    """Columns of values from row 0 (the header) down; None is an empty cell."""
    cells, n = [], 0x100
    for c, values in enumerate(columns):
        for r, v in enumerate(values):
            if v is None:
                continue
            n += 1
            if isinstance(v, str) and v.startswith("="):
                cells.append(cell(n, r, c, formula=v))
            else:
                cells.append(cell(n, r, c, v))
    return built({"sheets": [{"id": S1, "name": "S", "rows": 12, "cols": 6, "cells": cells}]})


def create(e, **config):
    return json.loads(e.compute_create_filter(SID, json.dumps(config)))["data"]["id"]


def criterion(rule="today"):
    return json.dumps({"type": "dynamic", "rule": rule})


def test_a_sheet_without_filters():
    e = sheet([["h", 1]])
    assert e.compute_get_filters_in_sheet(SID) == "[]"
    assert e.compute_get_active_filters(SID) == "[]"
    assert e.compute_get_filter_count(SID) == 0 and e.compute_get_active_filter_count(SID) == 0
    for query in (e.compute_get_filter, e.compute_get_table_filter, e.compute_get_filter_sort_state,
                  e.compute_get_filtered_record_count):
        assert query(SID, "f") == "null"
    assert e.compute_get_unique_column_values(SID, "f", 0) == "[]"
    # A sheet the workbook lacks reads the same.
    other = json.dumps("00000000-0000-0000-0000-0000000000ff")
    assert e.compute_get_filters_in_sheet(other) == "[]" and e.compute_get_filter_count(other) == 0


def test_counts_listings_and_the_table_filter():
    e = sheet([["a"] * 3, ["b"] * 3, ["c"] * 3])
    f1 = create(e, endRow=2, endCol=2)
    f2 = create(e, endRow=2, endCol=2, filterType="tableFilter", tableId="t9")
    create(e, endRow=2, endCol=2, tableId="t9x")
    for col in (0, 1):
        e.compute_set_column_filter(SID, f1, col, criterion())
    for col in (0, 1, 2):
        e.compute_set_column_filter(SID, f2, col, criterion())
    count = e.compute_get_active_filter_count(SID)
    assert type(count) is int and count == 5
    assert e.compute_get_filter_count(SID) == 3
    active = json.loads(e.compute_get_active_filters(SID))
    assert sorted(f["id"] for f in active) == sorted([f1, f2])
    assert all(f["startRow"] is None for f in active)
    listed = {f["id"]: f for f in json.loads(e.compute_get_filters_in_sheet(SID))}
    assert len(listed) == 3
    single = json.loads(e.compute_get_filter(SID, f1))
    assert {k: v for k, v in listed[f1].items() if k not in ("startRow", "startCol", "endRow", "endCol")} == \
        {k: v for k, v in single.items() if k not in ("startRow", "startCol", "endRow", "endCol")}
    assert [listed[f1][k] for k in ("startRow", "startCol", "endRow", "endCol")] == [0, 0, 2, 2]
    assert json.loads(e.compute_get_table_filter(SID, "t9"))["id"] == f2
    assert e.compute_get_table_filter(SID, "t") == "null"
    # Ids compare byte for byte: quoted or upper-cased they name nothing.
    assert e.compute_get_filter(SID, json.dumps(f1)) == "null"
    # (An id of digits only reads the same upper-cased.)
    if f1.upper() != f1:
        assert e.compute_get_filter(SID, f1.upper()) == "null"


def test_sort_state_set_read_and_removed():
    e = sheet([["h", 1]])
    fid = create(e, endRow=1)
    assert e.compute_get_filter_sort_state(SID, fid) == "null"
    e.compute_set_filter_sort_state(SID, fid, '{"sortBy":{"icon":null},"order":"desc","columnCellId":"x","extra":1}')
    assert e.compute_get_filter_sort_state(SID, fid) == '{"columnCellId":"x","order":"desc","sortBy":"icon"}'
    e.compute_set_filter_sort_state(SID, fid, " null ")
    assert e.compute_get_filter_sort_state(SID, fid) == "null"
    with pytest.raises(ValueError, match="missing field `sortBy`"):
        e.compute_set_filter_sort_state(SID, fid, '{"columnCellId":"x","order":"asc"}')


@pytest.mark.parametrize("values, expected", [
    (["a", "B", None, "A", True, "a"], [None, "A", "B", True, "a"]),
    ([10, 9, 10, 2], [2.0, 9.0, 10.0]),
    ([1, "1", 1.0], [1.0, "1"]),
    (["=1/0", "=2/0", "=NA()"], [{"type": "error", "value": "Div0"}, {"type": "error", "value": "Na"}]),
    # Numbers before the other kinds (our order for mixed columns), empties first.
    (["b", 3, None, False, 1], [None, 1.0, 3.0, False, "b"]),
])
def test_unique_column_values(values, expected):
    e = sheet([["Header"] + values])
    fid = create(e, endRow=len(values))
    assert json.loads(e.compute_get_unique_column_values(SID, fid, 0)) == expected


def test_unique_values_and_record_counts_of_unusable_filters():
    e = sheet([["h", "x", "y"], ["k", 1, 2]])
    inverted = create(e, startRow=2, endRow=1, endCol=1)
    e.compute_set_column_filter(SID, inverted, 0, criterion())
    assert e.compute_get_unique_column_values(SID, inverted, 0) == "[]"
    assert e.compute_get_filtered_record_count(SID, inverted) == "null"
    bare = create(e, endRow=2, endCol=1)
    assert e.compute_get_filtered_record_count(SID, bare) == "null"  # no criteria
    assert json.loads(e.compute_get_unique_column_values(SID, bare, 1)) == [1.0, 2.0]
    assert e.compute_get_unique_column_values(SID, bare, 5) == "[]"  # a header cell never bound
    e.compute_set_column_filter(SID, bare, 1, json.dumps({"type": "values", "values": [2]}))
    assert json.loads(e.compute_get_filtered_record_count(SID, bare)) == {"visible": 1, "total": 2}
