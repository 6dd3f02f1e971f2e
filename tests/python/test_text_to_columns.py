"""Text to columns (writing, simple form, preview) and duplicate removal
through the host methods. Expected values are worked out by hand from the
splitting and typing rules."""
import json

import pytest

from conftest import S1, cell, native, rebuilt

SID = json.dumps(S1)
MISSING = json.dumps("00000000-0000-0000-0000-0000000000ff")
STRICT = {"splitType": "delimited", "delimiters": {"tab": False, "semicolon": False, "comma": True, "space": False},
          "treatConsecutiveAsOne": False, "textQualifier": "doubleQuote", "fixedWidthBreaks": []}


def book(column_a, more=(), rows=12, cols=6):
    cells = [cell(0x100 + r, r, 0, v) for r, v in enumerate(column_a)] + list(more)
    e = native.ComputeEngine(json.dumps({"sheets": [{"id": S1, "name": "S", "rows": rows, "cols": cols,
                                                     "cells": cells}]}))
    e.take_lifecycle_result()
    return e


def values(e, rows, cols):
    return [[json.loads(e.compute_get_cell_value(SID, r, c)) for c in cols] for r in rows]


def split(e, options, start=0, end=2, source=0, dest_row=0, dest_col=1):
    text = options if isinstance(options, str) else json.dumps(options)
    return json.loads(e.compute_text_to_columns(SID, start, end, source, dest_row, dest_col, text))


def test_a_block_as_wide_as_the_widest_row_clears_the_missing_parts():
    # Rows split into 1, 3 and 2 parts; old cells in the missing parts go,
    # a formula in the block is replaced, formulas over it follow at once.
    old = [cell(0x200 + 4 * r + c, r, c, "old") for r in range(3) for c in (2, 3)]
    over = [cell(0x300, 0, 5, None, "=COUNTA(B1:D3)"), cell(0x301, 1, 5, None, "=C2*2")]
    e = book(["a", "b,2,c", "d,e"], [*old, cell(0x210, 1, 1, None, "=1/0"), *over])
    reply = split(e, None)
    assert values(e, range(3), range(1, 4)) == [["a", None, None], ["b", 2.0, "c"], ["d", "e", None]]
    assert e.compute_get_value_for_editing(SID, 1, 1) == "b"
    assert values(e, range(2), [5]) == [[6.0], [4.0]]
    changed = {(c["row"], c["col"]): c["value"] for c in reply["recalc"]["changedCells"]}
    assert changed[(0, 5)] == 6.0 and changed[(1, 5)] == 4.0 and changed[(1, 2)] == 2.0
    # The grid index and the document agree: made cells have ids, cleared ones none.
    for r, c, placed in [(0, 1, True), (1, 2, True), (0, 2, False), (0, 3, False)]:
        grid, doc = (json.loads(m(SID, r, c)) for m in (e.compute_get_cell_id_at, e.compute_get_cell_id_at_yrs))
        assert grid == doc and (grid is not None) == placed, (r, c)
    # The source column is left alone.
    assert values(e, range(3), [0]) == [["a"], ["b,2,c"], ["d,e"]]


def test_one_undo_step_and_every_replica_reads_the_same(node):
    e = book(["a,1", "b"], [cell(0x200, 1, 2, "old"), cell(0x300, 0, 5, None, "=SUM(B1:C2)")])
    before = values(e, range(2), range(1, 6))
    peer = rebuilt(e)
    vector = peer.compute_encode_state_vector()
    depth = json.loads(e.compute_get_undo_state())["undoDepth"]
    split(e, None, end=1)
    after = values(e, range(2), range(1, 6))
    assert after == [["a", 1.0, None, None, 1.0], ["b", None, None, None, None]]
    peer.compute_apply_sync_update(e.compute_encode_diff(vector))
    assert values(peer, range(2), range(1, 6)) == after == values(rebuilt(e), range(2), range(1, 6))
    # The Node peer reads the stored entries: typed numbers, texts, a removed cell.
    node.new_doc("ttc", 73)
    node.apply("ttc", e.compute_sync_full_state())
    sheet = json.loads(bytes.fromhex(node.call(cmd="json", doc="ttc", roots={"sheets": "map"})).decode())
    stored = sheet["sheets"]["$map"][S1.replace("-", "")]["$map"]
    grid, cells = stored["cellGrid"]["$map"], stored["cells"]["$map"]
    kept = sorted(str(cells[i]["$map"]["v"]) for i in grid.values() if i in cells and "f" not in cells[i]["$map"])
    assert kept == sorted(["a,1", "b", "a", "1", "b"])
    assert "00000000000000000000000000000200" not in cells
    assert json.loads(e.compute_get_undo_state())["undoDepth"] == depth + 1
    e.compute_undo()
    assert values(e, range(2), range(1, 6)) == before
    assert values(rebuilt(e), range(2), range(1, 6)) == before
    e.compute_redo()
    assert values(e, range(2), range(1, 6)) == after


@pytest.mark.parametrize("piece, stored", [
    (" 42 ", 42.0), ("1e3", 1000.0), ("-0.5", -0.5), ("+.5", 0.5), ("5.", 5.0),
    ("inf", "inf"), ("NaN", "NaN"), ("1,000", "1,000"), ("0x10", "0x10"), (" 12abc ", " 12abc "), ("1e999", "1e999"),
])
def test_pieces_that_read_as_finite_numbers_are_numbers(piece, stored):
    e = book([f"{piece};x"])
    split(e, {"delimiters": {"semicolon": True, "comma": False}}, end=0)
    assert values(e, [0], [1, 2]) == [[stored, "x"]]


def test_sources_read_as_the_sheet_shows_them_and_may_be_overwritten():
    # A formula's result, a number's general display, a boolean; the block
    # starting at the source column overwrites the sources with first parts.
    e = book(["a,b"], [cell(0x200, 1, 0, None, '="x"&",y"'), cell(0x201, 2, 0, 0.125), cell(0x202, 3, 0, True)])
    split(e, None, end=3, dest_col=0)
    assert values(e, range(4), range(2)) == [["a", "b"], ["x", "y"], [0.125, None], ["TRUE", None]]
    assert e.compute_get_value_for_editing(SID, 1, 0) == "x"


def test_a_format_under_a_cleared_cell_keeps_it_placed():
    e = book(["a", "b,c"], [cell(0x200, 0, 2, "old")])
    hex_id = json.dumps("00000000-0000-0000-0000-000000000200")
    e.compute_set_cell_format(SID, hex_id, '{"bold": true}')
    split(e, None, end=1)
    assert values(e, [0], [2]) == [[None]]
    for engine in (e, rebuilt(e)):
        assert json.loads(engine.compute_get_cell_id_at(SID, 0, 2)) is not None
        assert json.loads(engine.compute_get_cell_format(SID, hex_id, 0, 2))["bold"] is True


@pytest.mark.parametrize("options, pieces", [
    ("null", ["x,'a,b',c d", "e;f"]),
    ("[1, 2]", ["x,'a,b',c d", "e;f"]),
    ("{}", ["x,'a,b',c d", "e;f"]),
    ({"delimiters": {"comma": False, "space": True, "semicolon": True}, "textQualifier": "SingleQuote"},
     ['"x,a,b,c', 'd",e', "f"]),
    ({"textQualifier": "None"}, ['"x', "'a", "b'", 'c d"', "e;f"]),
    ({"delimiters": {"other": "d;"}, "treatConsecutiveAsOne": True}, ["x,'a,b',c d", "e", "f"]),
    ({"splitType": "FixedWidth", "fixedWidthBreaks": [4, -1, 2.5, 9]}, ['"x,\'', "a,b',", 'c d",e;f']),
])
def test_lenient_options_of_the_writing_method(options, pieces):
    # An options value that is no object takes every default: commas, the
    # double quote, consecutive delimiters apart.
    e = book(['"x,\'a,b\',c d",e;f'], cols=8)
    split(e, options, end=0)
    assert values(e, [0], range(1, 1 + len(pieces))) == [pieces]


@pytest.mark.parametrize("delimiter, custom, qualifier, merge, pieces", [
    ("tab", "null", "'", False, ["x", "y,a,b,c"]),
    ("Tab", "null", "'", False, ["x\ty", "a,b", "c"]),
    ("comma", "null", "'", False, ["x\ty", "a,b", "c"]),
    ("comma", "null", "x", False, ["x\ty", "'a", "b'", "c"]),
    ("comma", "null", "None", False, ["x\ty", "'a", "b'", "c"]),
    ("custom", '"|"', "none", False, ["x\ty,'a,b',c"]),
    ("custom", '"ab"', "none", True, ["x\ty,'", ",", "',c"]),
    ("custom", "null", "singleQuote", False, ["x\ty", "a,b", "c"]),
])
def test_simple_form_delimiter_names_and_qualifiers(delimiter, custom, qualifier, merge, pieces):
    # "Tab" and "custom" without a text name no delimiter: commas then split.
    # Only "'" or "singleQuote" name the single quote; "None" is the double quote.
    e = book(["x\ty,'a,b',c"])
    e.compute_text_to_columns_simple(SID, 0, 0, 0, 0, 1, delimiter, custom, merge, qualifier)
    assert values(e, [0], range(1, 5)) == [pieces + [None] * (4 - len(pieces))]


def test_simple_form_splits_on_a_literal_vertical_bar_and_checks_its_arguments():
    e = book(["one|two|three"])
    assert json.loads(e.compute_text_to_columns_simple(SID, 0, 0, 0, 0, 1, "custom", '"|"', False, '"'))["recalc"]
    assert values(e, [0], range(1, 4)) == [["one", "two", "three"]]
    with pytest.raises(ValueError):
        e.compute_text_to_columns_simple(SID, 0, 0, 0, 0, 1, "comma", "bar", False, "")
    with pytest.raises(TypeError, match="custom_delimiter"):
        e.compute_text_to_columns_simple(SID, 0, 0, 0, 0, 1, "custom", None, False, "")


def test_edges_of_the_writing_methods():
    e = book(["a,b,c"], [cell(0x200, 1, 1, "keep")], rows=3, cols=3)
    # A block running past the last column writes the columns that exist.
    split(e, None, end=0)
    assert values(e, [0], [1, 2]) == [["a", "b"]]
    # A source row past the sheet reads as empty: its destination row clears.
    split(e, None, start=3, end=3, dest_row=0)
    assert values(e, [0, 1], [1, 2]) == [[None, "b"], ["keep", None]]
    # Start after end, or a source column outside the sheet: nothing written.
    for start, end, source in [(2, 0, 0), (0, 0, 5)]:
        assert split(e, None, start=start, end=end, source=source)["recalc"]["changedCells"] == []
    assert values(e, [1], [1]) == [["keep"]]
    with pytest.raises(RuntimeError, match="^Sheet not found"):
        e.compute_text_to_columns(MISSING, 0, 0, 0, 0, 1, "null")
    with pytest.raises(RuntimeError, match="^Invalid input"):
        e.compute_text_to_columns(SID, 0, 1_048_576, 0, 0, 1, "null")
    with pytest.raises(ValueError):
        e.compute_text_to_columns(SID, 0, 0, 0, 0, 1, "{")


def preview(e, options=None, start=0, end=9, source=0, limit=10):
    return json.loads(e.compute_preview_text_to_columns(SID, start, end, source, json.dumps(options or STRICT), limit))


def test_preview_reads_without_writing_and_keeps_to_its_limits():
    e = book(["a,b", '"c,d"', "", "e"])
    assert preview(e, end=4) == [["a", "b"], ["c,d"], [""], ["e"], [""]]
    assert preview(e, {**STRICT, "splitType": "fixedWidth", "fixedWidthBreaks": [1]}, end=0) == [["a", ",b"]]
    assert len(preview(e, limit=3)) == 3
    assert preview(e, limit=0) == [] and preview(e, start=5, end=2) == [] and preview(e, source=9) == []
    assert values(e, [0], [1]) == [[None]]
    assert e.compute_preview_text_to_columns(MISSING, 0, 1, 0, json.dumps(STRICT), 5) == "[]"
    with pytest.raises(RuntimeError, match="limit of 2000000"):
        preview(e, end=4_000_000, limit=3_000_000)


@pytest.mark.parametrize("change, message", [
    ({"fixedWidthBreaks": None}, "missing field `fixedWidthBreaks` at line 1 column "),
    ({"splitType": "FixedWidth"}, "unknown variant `FixedWidth`, expected `delimited` or `fixedWidth`"),
    ({"textQualifier": "None"}, "unknown variant `None`, expected one of `doubleQuote`, `singleQuote`, `none`"),
    ({"delimiters": {"tab": True}}, "missing field `semicolon`"),
    ({"fixedWidthBreaks": [3, -1]}, "integer `-1`"),
])
def test_preview_options_are_strict(change, message):
    e = book(["a"])
    options = {k: v for k, v in {**STRICT, **change}.items() if v is not None}
    with pytest.raises(ValueError) as err:
        e.compute_preview_text_to_columns(SID, 0, 0, 0, json.dumps(options), 1)
    assert message in str(err.value)
    if "fixedWidthBreaks`" in message:
        assert str(err.value).endswith(". Provided fields: [splitType, delimiters, treatConsecutiveAsOne, "
                                       "textQualifier]")
    with pytest.raises(OverflowError):
        e.compute_preview_text_to_columns(SID, 0, 0, 0, json.dumps(STRICT), -1)


@pytest.fixture
def rows():
    data = [("k", "v"), ("a", 1), ("b", 2), ("a", 1), ("a", 3), ("b", 2)]
    return book([], [cell(0x100 + 2 * r + c, r, c, v) for r, pair in enumerate(data) for c, v in enumerate(pair)])


@pytest.mark.parametrize("columns, headers, counts, left", [
    ("[]", True, (2, 3), [("k", "v"), ("a", 1.0), ("b", 2.0), ("a", 3.0)]),
    (" [0] ", True, (3, 2), [("k", "v"), ("a", 1.0), ("b", 2.0)]),
    ("[0, 1]", False, (2, 4), [("k", "v"), ("a", 1.0), ("b", 2.0), ("a", 3.0)]),
    # Nothing compared: every row counts, the header row included.
    ("[4]", True, (0, 6), [("k", "v"), ("a", 1.0), ("b", 2.0), ("a", 1.0), ("a", 3.0), ("b", 2.0)]),
])
def test_remove_duplicates_over_all_or_chosen_columns(rows, columns, headers, counts, left):
    reply = json.loads(rows.compute_remove_duplicates(SID, 0, 0, 5, 1, columns, headers))
    removed, remaining = counts
    assert reply["data"] == {"duplicatesFound": removed, "duplicatesRemoved": removed,
                             "uniqueValuesRemaining": remaining}
    expected = [list(p) for p in left] + [[None, None]] * (6 - len(left))
    assert values(rows, range(6), range(2)) == expected
    assert values(rebuilt(rows), range(6), range(2)) == expected


@pytest.mark.parametrize("columns", ["3", "[-1]", "[1.5]", "[4294967296]", "[0] x"])
def test_remove_duplicates_refuses_a_bad_column_list(rows, columns):
    with pytest.raises(ValueError):
        rows.compute_remove_duplicates(SID, 0, 0, 5, 1, columns, False)
    with pytest.raises(RuntimeError, match="^Sheet not found"):
        rows.compute_remove_duplicates(MISSING, 0, 0, 5, 1, "[]", False)
