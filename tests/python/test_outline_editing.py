"""Row and column outline groups: grouping with levels and parents,
ungrouping that shortens or splits, clearing, collapsing, the outline
settings and groups derived from summary formulas. Every edit is one undo
step and reads the same on a synchronised replica, on an engine rebuilt from
the document and for a Yjs peer."""
import json
import re

import pytest

from conftest import S1, built, cell, rebuilt

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")
ID_FORM = re.compile(r"group-[0-9a-f]{32}")

SNAP = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 30, "cols": 10, "cells": [
    *[cell(0x100 + r, r, 1, r) for r in range(1, 9)],           # B2:B9
    cell(0x200, 9, 1, formula="=SUM(B2:B9)"),                     # B10
]}]}


@pytest.fixture
def book():
    return built(SNAP)


def sync(a, b):
    b.compute_apply_sync_update(a.compute_encode_diff(b.compute_encode_state_vector()))
    a.compute_apply_sync_update(b.compute_encode_diff(a.compute_encode_state_vector()))


def group(e, a, b, axis="row"):
    method = e.compute_group_rows if axis == "row" else e.compute_group_columns
    return json.loads(method(SID, a, b))["data"]


_docs = iter(range(10**6))


def grouping(node, e):
    """The sheet's "grouping" map as a Yjs peer reads it."""
    name = f"g{next(_docs)}"
    node.new_doc(name, 77)
    node.apply(name, e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc=name, roots={"sheets": "map"})).decode())
    g = dump["sheets"]["$map"][S1_HEX]["$map"].get("grouping", {"$map": {}})

    def plain(v):
        if isinstance(v, dict) and "$map" in v:
            return {k: plain(x) for k, x in v["$map"].items()}
        return v

    g = plain(g)
    for k in ("rowGroups", "columnGroups"):
        entries = g.get(k, {})
        g[k] = [entries[str(i)] for i in range(len(entries))]
    return g


def bands(node, e, axis="rowGroups"):
    return [(x["start"], x["end"], x["level"], x.get("collapsed", False)) for x in grouping(node, e)[axis]]


def undo_depth(e):
    return json.loads(e.compute_get_undo_state())["undoDepth"]


# ---- Grouping ----

def test_inverted_bounds_and_the_groups_json(book):
    g = group(book, 9, 3)
    assert list(g) == ["id", "sheetId", "axis", "start", "end", "level", "collapsed"]
    assert (g["start"], g["end"], g["level"], g["collapsed"], g["sheetId"], g["axis"]) == (3, 9, 1, False, S1_HEX, "row")
    assert ID_FORM.fullmatch(g["id"])
    inner = group(book, 4, 5, "col")
    assert inner["axis"] == "column" and inner["level"] == 1
    nested = group(book, 4, 5, "col")
    assert nested["parentId"] == inner["id"] and list(nested)[-1] == "parentId"
    r = json.loads(book.compute_group_columns(SID, 1, 1))
    assert r["groupingChanges"] == [{"sheetId": S1, "axis": "col", "kind": "Set"}]


def test_levels_and_parents_of_nested_and_overlapping_groups(book):
    outer = group(book, 2, 6)
    inner = group(book, 3, 4)
    assert (inner["level"], inner["parentId"]) == (2, outer["id"])
    wide = group(book, 1, 10)  # overlaps the level-2 group, contained by none
    assert wide["level"] == 3 and "parentId" not in wide
    assert group(book, 20, 22)["level"] == 1


def test_eight_levels_then_the_level_error_and_nothing_stored(node, book):
    ids = [group(book, 5, 5)["id"] for _ in range(8)]
    assert len(set(ids)) == 8
    before = book.compute_sync_full_state()
    with pytest.raises(RuntimeError) as e:
        book.compute_group_rows(SID, 5, 5)
    assert str(e.value) == "Evaluation error: Cannot create group: maximum outline level (8) exceeded"
    assert book.compute_sync_full_state() == before
    assert [b[2] for b in bands(node, book)] == list(range(1, 9))
    assert group(book, 7, 8)["level"] == 1


def test_unknown_sheet_is_refused_and_nothing_written(book):
    before = book.compute_sync_full_state()
    for call in (lambda: book.compute_group_rows(UNKNOWN, 1, 2), lambda: book.compute_ungroup_columns(UNKNOWN, 1, 2),
                 lambda: book.compute_collapse_all_groups(UNKNOWN),
                 lambda: book.compute_auto_outline(UNKNOWN, 0, 0, 9, 9)):
        with pytest.raises(RuntimeError, match="not found"):
            call()
    assert book.compute_sync_full_state() == before


def test_ids_come_from_the_allocator_so_replicas_never_mint_one_id(node, book):
    other = rebuilt(book)
    a, b = group(book, 1, 2), group(other, 5, 6)
    assert a["id"] != b["id"] and ID_FORM.fullmatch(b["id"])  # never a counted "group-<n>"
    sync(book, other)
    assert grouping(node, book) == grouping(node, other)


# ---- Ungrouping and clearing ----

# (start, end, collapsed, keeps the first group's id) of what is left.
@pytest.mark.parametrize("band, left", [
    ((2, 8), []),                                        # exactly the group: removed
    ((2, 3), [(4, 8, True, True)]),                      # first rows: start moves
    ((7, 8), [(2, 6, True, True)]),                      # last rows: end moves
    ((4, 5), [(2, 3, False, False), (6, 8, False, False)]),  # strictly inside: two new groups
    ((7, 12), [(2, 8, True, True)]),                     # across a boundary: nothing written
])
def test_ungroup(node, book, band, left):
    first = group(book, 2, 8)
    book.compute_set_group_collapsed(SID, first["id"], True)
    depth = undo_depth(book)
    r = json.loads(book.compute_ungroup_rows(SID, *band))
    assert r["groupingChanges"] == [{"sheetId": S1, "axis": "row", "kind": "Removed"}]
    stored = grouping(node, book)["rowGroups"]
    assert [(g["start"], g["end"], g["collapsed"], g["id"] == first["id"]) for g in stored] == left
    assert all(g["level"] == 1 and ID_FORM.fullmatch(g["id"]) for g in stored)
    assert len({g["id"] for g in stored}) == len(stored)
    assert undo_depth(book) == depth + (0 if band == (7, 12) else 1)
    assert grouping(node, rebuilt(book)) == grouping(node, book)


def test_ungroup_takes_only_the_deepest_group(node, book):
    group(book, 1, 9)
    group(book, 3, 7)
    book.compute_ungroup_rows(SID, 4, 4)
    assert bands(node, book) == [(1, 9, 1, False), (3, 3, 2, False), (5, 7, 2, False)]


def test_clear_a_band_removes_every_touching_group_whole(node, book):
    group(book, 1, 4)
    group(book, 4, 9)
    group(book, 6, 9)
    group(book, 2, 3, "col")
    r = json.loads(book.compute_clear_row_grouping(SID, 4, 4))
    assert "groupingChanges" not in r or r["groupingChanges"] == []
    assert bands(node, book) == [(6, 9, 3, False)]
    book.compute_clear_column_grouping(SID, 3, 3)
    assert bands(node, book, "columnGroups") == []


def test_clear_all_restores_the_settings(node, book):
    group(book, 1, 2)
    book.compute_set_outline_settings(SID, json.dumps({"summaryRowsBelow": False, "showOutlineSymbols": None, "x": 1}))
    g = grouping(node, book)
    assert (g["summaryRowsBelow"], g["showOutlineSymbols"]) == (False, True)
    book.compute_set_outline_settings(SID, "[null, false, null, null]")
    assert grouping(node, book)["summaryColumnsRight"] is False
    book.compute_clear_all_grouping(SID)
    g = grouping(node, book)
    assert g["rowGroups"] == [] and all(g[k] is True for k in (
        "summaryRowsBelow", "summaryColumnsRight", "showOutlineSymbols", "showOutlineLevelButtons"))


@pytest.mark.parametrize("text, message", [
    ('{"summaryRowsBelow": true, "summaryRowsBelow": false}', "duplicate field `summaryRowsBelow`"),
    ("[true]", "invalid length 1, expected struct OutlineSettingsUpdate with 4 elements"),
    ("null", "invalid type: null, expected struct OutlineSettingsUpdate"),
])
def test_bad_settings_are_refused(book, text, message):
    before = book.compute_sync_full_state()
    with pytest.raises(ValueError, match=re.escape(message)):
        book.compute_set_outline_settings(SID, text)
    assert book.compute_sync_full_state() == before


# ---- Collapsing ----

def test_collapse_all_and_expand_all_are_one_undo_step_each(node, book):
    group(book, 1, 9)
    group(book, 3, 4)
    group(book, 2, 5, "col")
    other = rebuilt(book)
    depth = undo_depth(book)
    r = json.loads(book.compute_collapse_all_groups(SID))
    assert [(c["axis"], c["kind"]) for c in r["groupingChanges"]] == [("row", "Set"), ("col", "Set")]
    assert [b[3] for b in bands(node, book)] == [True, True] and bands(node, book, "columnGroups")[0][3]
    assert undo_depth(book) == depth + 1
    sync(book, other)
    assert bands(node, other) == bands(node, book)
    book.compute_undo()
    assert [b[3] for b in bands(node, book)] == [False, False]
    book.compute_redo()
    book.compute_expand_all_groups(SID)
    assert undo_depth(book) == depth + 2 and [b[3] for b in bands(node, book)] == [False, False]


def test_set_level_toggle_and_set_one(node, book):
    top = group(book, 1, 9)
    group(book, 3, 4)
    col = group(book, 2, 5, "col")
    r = json.loads(book.compute_set_level_collapsed(SID, "rows", 2, True))
    assert r.get("groupingChanges", []) == []
    assert [b[3] for b in bands(node, book)] == [False, True]
    book.compute_set_level_collapsed(SID, "Columns", 0, True)  # not a column word: the rows again
    assert [b[3] for b in bands(node, book)] == [True, True]
    book.compute_set_level_collapsed(SID, "column", 0, True)
    assert bands(node, book, "columnGroups")[0][3] is True

    t = json.loads(book.compute_toggle_group_collapsed(SID, col["id"]))
    assert t["data"] is False and t["groupingChanges"] == [{"sheetId": S1, "axis": "row", "kind": "Set"}]
    assert json.loads(book.compute_toggle_group_collapsed(SID, "group-nope"))["data"] is None
    s = json.loads(book.compute_set_group_collapsed(SID, top["id"], False))
    assert [c["axis"] for c in s["groupingChanges"]] == ["row", "col"]
    assert bands(node, rebuilt(book)) == [(1, 9, 1, False), (3, 4, 2, True)]


# ---- Automatic outline ----

def auto(e, *rect):
    r = json.loads(e.compute_auto_outline(SID, *rect))
    assert r["groupingChanges"] == [{"sheetId": S1, "axis": "row", "kind": "Set"}]
    return r["data"]


def test_auto_outline_groups_a_summed_band_once(node, book):
    assert auto(book, 0, 1, 9, 1) == 1
    assert bands(node, book) == [(1, 9, 1, False)]
    assert auto(book, 9, 1, 0, 1) == 0  # swapped bounds, already grouped
    assert auto(book, 3, 1, 3, 1) == 0  # one row: nothing examined
    assert bands(node, rebuilt(book)) == [(1, 9, 1, False)]


@pytest.mark.parametrize("where, formula, first_row, made", [
    (1, "=sum(b2:b9)", 0, 1),          # lower case qualifies
    (2, "=SUM(B2:B9)", 0, 0),          # another column's band
    (1, "=SUM(B2:B12)", 0, 0),         # band does not end above the formula
    (1, "=SUM(B1:B9)", 1, 0),          # band starts above the rectangle
    (1, "=SUMIF(B2:B9,1)", 0, 0),
    (1, "=SUMPRODUCT(B2:B9)", 0, 0),
    (1, "=SUBTOTAL(9, B2:B9)", 0, 1),
])
def test_auto_outline_cases(node, where, formula, first_row, made):
    snap = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 30, "cols": 10, "cells": [
        *[cell(0x100 + r, r, 1, r) for r in range(1, 9)], cell(0x200, 9, where, formula=formula)]}]}
    e = built(snap)
    assert auto(e, first_row, 0, 12, 5) == made
    assert len(bands(node, e)) == made


def test_auto_outline_over_a_whole_large_sheet_is_one_undo_step(node):
    # Two summed bands on a sheet of the largest size: only existing cells are visited.
    snap = {"sheets": [{"id": S1, "name": "Sheet1", "rows": 1_048_576, "cols": 16_384, "cells": [
        *[cell(0x100 + r, r, 1, r) for r in range(1, 4)], cell(0x200, 4, 1, formula="=SUM(B2:B4)"),
        *[cell(0x300 + r, r, 1, r) for r in range(6, 8)], cell(0x400, 8, 1, formula="=SUM(B7:B8)")]}]}
    e = built(snap)
    assert auto(e, 0, 0, 1_048_575, 16_383) == 2
    assert json.loads(e.compute_get_undo_state())["undoDepth"] == 1
    e.compute_undo()
    assert json.loads(e.compute_get_groups(SID, "rows")) == []
