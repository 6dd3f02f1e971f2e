"""A cell's own format, row and column formats, and the layers a cell's
format is read through, as the host sets and reads them."""
import json

import pytest

import zuv._native as native
from conftest import S1, built, cell, is_panic, rebuilt

SID = json.dumps(S1)
HEX = S1.replace("-", "")
A1 = json.dumps("00000000-0000-0000-0000-000000000011")
A1_HEX = "00000000000000000000000000000011"
B2 = json.dumps("00000000-0000-0000-0000-000000000022")
UNKNOWN = json.dumps("00000000-0000-0000-0000-000000000009")
SNAP = {"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 26,
                    "cells": [cell(0x11, 0, 0, 1), cell(0x22, 1, 1, 2)]}]}
# The workbook default: the lowest layer of every cell.
DEFAULT = {"fontFamily": "Calibri", "fontSize": 11.0, "fontColor": "#000000", "bold": False, "italic": False,
           "underlineType": "none", "strikethrough": False, "horizontalAlign": "general", "verticalAlign": "bottom",
           "wrapText": False, "locked": True, "hidden": False}


@pytest.fixture
def e():
    return built(SNAP)


def depth(e):
    return json.loads(e.compute_get_undo_state())["undoDepth"]


def shown(e, cell_id=A1, row=0, col=0, sheet=SID):
    return json.loads(e.compute_get_cell_format(sheet, cell_id, row, col))


def is_empty_result(text):
    r = json.loads(text)
    return set(r) == {"recalc"} and r["recalc"]["changedCells"] == []


def raises(exc_type, call, arg):
    """The message `call(arg)` fails with."""
    with pytest.raises(exc_type) as err:
        call(arg)
    return str(err.value)


def peer_properties(node, e):
    """The sheet's "properties" map as the Node peer reads the engine's document."""
    node.new_doc("read", 7000)
    node.apply("read", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="read", roots={"sheets": "map"})).decode())
    return dump["sheets"]["$map"][HEX]["$map"].get("properties", {"$map": {}})["$map"]


def test_set_lays_over_the_stored_format_one_undo_step_each(e):
    assert is_empty_result(e.compute_set_cell_format(SID, A1, '{"italic":true,"fontColor":"#FF0000"}'))
    before = depth(e)
    assert is_empty_result(e.compute_set_cell_format(SID, A1, '{"bold":true}'))
    assert depth(e) == before + 1
    assert shown(e) == DEFAULT | {"italic": True, "fontColor": "#FF0000", "bold": True}
    # A null field counts as absent: nothing changes, but the entry is written again.
    e.compute_set_cell_format(SID, A1, '{"bold":null}')
    assert depth(e) == before + 2
    assert shown(e)["bold"] is True
    e.compute_undo()
    e.compute_undo()
    assert shown(e) == DEFAULT | {"italic": True, "fontColor": "#FF0000"}
    e.compute_redo()
    assert shown(e)["bold"] is True


def test_a_later_undo_reports_only_its_own_change(e):
    e.compute_set_cell_format(SID, A1, '{"bold":true}')
    e.compute_set_cell(SID, B2, 1, 1, "5")
    _, report = e.compute_undo()
    assert json.loads(report).get("propertyChanges", []) == []
    _, report = e.compute_undo()
    assert [p["cellId"] for p in json.loads(report)["propertyChanges"]] == [A1_HEX]


def test_borders_are_replaced_whole(e):
    e.compute_set_cell_format(SID, A1, '{"borders":{"top":{"style":"thin"},"left":{"style":"thick","color":"#111"}}}')
    e.compute_set_cell_format(SID, A1, '{"borders":{"bottom":{"style":"double"}}}')
    assert shown(e)["borders"] == {"bottom": {"style": "double"}}


@pytest.mark.parametrize("size, outcome", [
    (11000, 11.0), (1000, 1.0), (1, 1.0), (409, 409.0), (10.5, 10.5),
    # Refused by the format check, which names the size read.
    (0.0004, "fontSize must be 1-409 pt, got 0 pt"), (0.5, "fontSize must be 1-409 pt, got 0.5 pt"),
    # Above 409 points: refused as the argument is read.
    (999, ValueError), (410, ValueError),
])
def test_font_sizes(e, size, outcome):
    arg = json.dumps({"fontSize": size})
    if outcome is ValueError:
        with pytest.raises(ValueError, match="font size above 409 points"):
            e.compute_set_cell_format(SID, A1, arg)
    elif isinstance(outcome, str):
        with pytest.raises(RuntimeError) as err:
            e.compute_set_cell_format(SID, A1, arg)
        assert str(err.value) == "Invalid input: " + outcome
    else:
        e.compute_set_cell_format(SID, A1, arg)
        assert shown(e)["fontSize"] == outcome


def test_colour_check(e):
    for ok in ["#abc", "#A0B1C2", "#a0b1c2ff", "theme:accent1", "theme:", "rgb(", "rgba(1,2,3,0.5)"]:
        for field in ("fontColor", "backgroundColor", "patternForegroundColor"):
            e.compute_set_cell_format(SID, A1, json.dumps({field: ok}))
            assert shown(e)[field] == ok
    for bad in ["#abcd", "red", "", "#GGHHII", "RGB(1,2,3)"]:
        assert raises(RuntimeError, lambda a: e.compute_set_cell_format(SID, B2, a), json.dumps({"backgroundColor": bad})) == (f'Invalid input: Invalid backgroundColor: "{bad}" — expected #RGB, #RRGGBB, '
                                  "#RRGGBBAA, theme:name, or rgb()/rgba()")
    # The size first, then the colours in their order; a refused format writes nothing.
    with pytest.raises(RuntimeError, match="Invalid fontColor"):
        e.compute_set_cell_format(SID, B2, '{"patternForegroundColor":"x","fontColor":"y","bold":true}')
    with pytest.raises(RuntimeError, match="fontSize"):
        e.compute_set_cell_format(SID, B2, '{"fontColor":"y","fontSize":0.5}')
    assert shown(e, B2, 1, 1) == DEFAULT


def test_argument_errors_send_nothing(e):
    before = e.compute_encode_state_vector()
    cases = {
        "[]": "invalid length 0, expected struct CellFormat with 34 elements at line 1 column 2",
        '{"bold":"yes"}': 'invalid type: string "yes", expected a boolean at line 1 column 13',
        '{"bold":null,"bold":true}': "duplicate field `bold` at line 1 column 19",
        '{"gradientFill":{"stops":[]}}': "missing field `gradientType` at line 1 column 28. Provided fields: [gradientFill]",
        '{"bold":true} {}': "trailing characters at line 1 column 15",
        '{"fontSize":"11"}': 'invalid type: string "11", expected f64 at line 1 column 16',
        '{"indent":2.0}': "invalid type: floating point `2.0`, expected u32 at line 1 column 13",
    }
    for arg, message in cases.items():
        assert raises(ValueError, lambda a: e.compute_set_cell_format(SID, A1, a), arg) == message
    with pytest.raises(ValueError):
        e.compute_set_cell_format(S1, A1, "{}")  # the sheet id without its JSON quotes
    assert e.compute_encode_state_vector() == before
    # Keys that are no field, in any spelling, are skipped with their values.
    e.compute_set_cell_format(SID, A1, '{"Bold":{"x":[1,{}]},"fontColour":"red","italic":true}')
    assert shown(e) == DEFAULT | {"italic": True}


def test_unknown_sheet(e):
    # Writing to a sheet the workbook lacks is refused; reading answers the default.
    for call in (lambda s: e.compute_set_cell_format(s, A1, '{"bold":true}'),
                 lambda s: e.compute_clear_cell_format(s, A1)):
        assert raises(RuntimeError, call, UNKNOWN) == "Sheet not found: 00000000000000000000000000000009"
    assert shown(e, sheet=UNKNOWN) == DEFAULT


def test_palette_style_is_written_out_in_full(e, node):
    node.edit_engine(e, [
        {"op": "map.set", "path": ["map", "workbook"], "key": "stylePalette", "value": {"$map": []}},
        {"op": "map.set", "path": ["map", "workbook", "stylePalette"], "key": "0",
         "value": '{"italic":true,"fontColor":"#00FF00"}'},
        {"op": "map.set", "path": ["map", "sheets", HEX, "properties"], "key": A1_HEX, "value": '{"s":0}'},
    ])
    assert shown(e) == DEFAULT | {"italic": True, "fontColor": "#00FF00"}
    e.compute_set_cell_format(SID, A1, '{"bold":true,"fontColor":"#0000FF"}')
    assert shown(e) == DEFAULT | {"italic": True, "fontColor": "#0000FF", "bold": True}
    entry = peer_properties(node, e)[A1_HEX]["$map"]
    assert entry == {"bo": True, "fc": "#0000FF", "it": True}


def test_clear(e, node):
    e.compute_set_cell_format(SID, A1, '{"bold":true}')
    # B2 also holds a stored provenance beside its format.
    node.edit_engine(e, [{"op": "map.set", "path": ["map", "sheets", HEX, "properties"],
                          "key": "00000000000000000000000000000022", "value": {"$map": [["it", True], ["pv", "import"]]}}])
    assert shown(e, B2, 1, 1)["italic"] is True
    before = depth(e)
    assert is_empty_result(e.compute_clear_cell_format(SID, A1))
    assert is_empty_result(e.compute_clear_cell_format(SID, B2))
    assert depth(e) == before + 2
    assert shown(e) == DEFAULT and shown(e, B2, 1, 1) == DEFAULT
    props = peer_properties(node, e)
    assert A1_HEX not in props
    assert props["00000000000000000000000000000022"]["$map"] == {"pv": "import"}
    # Nothing stored: nothing written.
    sv = e.compute_encode_state_vector()
    assert is_empty_result(e.compute_clear_cell_format(SID, A1))
    assert e.compute_encode_state_vector() == sv and depth(e) == before + 2


def test_layer_order():
    snap = json.loads(json.dumps(SNAP))
    snap["tables"] = [{"name": "T", "sheet": HEX, "start_row": 4, "start_col": 4, "end_row": 6, "end_col": 5,
                       "columns": ["a", "b"], "has_headers": True, "has_totals": False}]
    e = built(snap)
    e.compute_set_col_format(SID, 4, '{"fontFamily":"Arial","italic":true,"fontColor":"#111111","wrapText":true}')
    e.compute_set_row_format(SID, 4, '{"italic":false,"fontColor":"#222222","numberFormat":"0.0"}')
    cell_id = json.dumps("00000000-0000-0000-0000-0000000000ee")
    e.compute_set_cell_format(SID, cell_id, '{"backgroundColor":"#333333"}')
    table = json.loads(e.compute_resolve_table_format_at_cell(SID, 4, 4))
    expected = DEFAULT | {"fontFamily": "Arial", "italic": False, "wrapText": True, "numberFormat": "0.0"}
    expected |= {k: v for k, v in table.items()} | {"backgroundColor": "#333333"}
    for r in (e, rebuilt(e)):
        # The cell id gives the own format, the position every other layer.
        assert shown(r, cell_id, 4, 4) == expected
        assert shown(r, cell_id, 8, 8) == DEFAULT | {"backgroundColor": "#333333"}
        assert shown(r, A1, 4, 9) == DEFAULT | {"italic": False, "fontColor": "#222222", "numberFormat": "0.0"}
        assert shown(r, A1, 9, 4)["fontFamily"] == "Arial"


def test_replicas_read_the_same_formats(e, node):
    other = rebuilt(e)
    e.compute_set_cell_format(SID, A1, '{"bold":true,"borders":{"top":{"style":"thin"}}}')
    e.compute_set_col_format(SID, 3, '{"italic":true}')
    e.compute_set_row_formats(SID, '[[2,{"underlineType":"double"}]]')
    other.compute_apply_sync_update(e.compute_encode_diff(other.compute_encode_state_vector()))
    node.new_doc("peer", 7100)
    node.apply("peer", e.compute_sync_full_state())
    from_peer = native.ComputeEngine.init_from_yrs_state(bytes.fromhex(node.call(cmd="state", doc="peer")))
    from_peer.take_lifecycle_result()
    for r in (other, rebuilt(e), from_peer):
        for cell_id, row, col in ((A1, 0, 0), (B2, 2, 3)):
            assert shown(r, cell_id, row, col) == shown(e, cell_id, row, col)
        assert r.compute_get_col_formats(SID, "[3]") == '[[3,{"italic":true}]]'
    e.compute_undo()
    other.compute_apply_sync_update(e.compute_encode_diff(other.compute_encode_state_vector()))
    assert other.compute_get_row_formats(SID, "[2]") == e.compute_get_row_formats(SID, "[2]") == "[[2,null]]"


def test_line_formats(e):
    e.compute_set_col_format(SID, 2, '{"bold":true}')
    e.compute_set_col_format(SID, 2, '{"italic":true}')
    assert e.compute_get_col_formats(SID, "[2,3]") == '[[2,{"bold":true,"italic":true}],[3,null]]'
    # Borders and gradient fills have no place in a row or column format.
    e.compute_set_row_format(SID, 1, '{"borders":{"top":{"style":"thin"}},"gradientFill":{"gradientType":"linear",'
                                     '"stops":[]},"wrapText":true}')
    assert e.compute_get_row_formats(SID, "[3,1,3]") == '[[3,null],[1,{"wrapText":true}],[3,null]]'
    assert e.compute_get_row_formats(SID, "[]") == "[]"
    # Unknown sheets and indexes past the sheet read as null.
    assert e.compute_get_row_formats(UNKNOWN, "[1]") == "[[1,null]]"
    assert e.compute_get_col_formats(SID, "[4294967295]") == "[[4294967295,null]]"
    # A list: one undo step, a column named twice laid over its first pair.
    before = depth(e)
    e.compute_set_col_formats(SID, '[[5,{"bold":true}],[6,{"italic":true}],[5,{"fontColor":"#123456"}]]')
    assert depth(e) == before + 1
    assert e.compute_get_col_formats(SID, "[5,6]") == '[[5,{"fontColor":"#123456","bold":true}],[6,{"italic":true}]]'
    e.compute_undo()
    assert e.compute_get_col_formats(SID, "[5,6]") == "[[5,null],[6,null]]"


def test_line_format_indexes(e):
    # The sheet has 26 columns: 25 is the last; 26 and beyond grow the sheet's columns.
    e.compute_set_col_format(SID, 25, '{"bold":true}')
    e.compute_set_col_format(SID, 26, '{"italic":true}')
    assert e.compute_get_col_formats(SID, "[25,26]") == '[[25,{"bold":true}],[26,{"italic":true}]]'
    for r in (rebuilt(e),):
        assert r.compute_get_col_formats(SID, "[26]") == '[[26,{"italic":true}]]'
    # Past the largest sheet: refused; a list keeps the pairs before the refused one.
    with pytest.raises(RuntimeError, match="^Invalid input: column 16384 is outside"):
        e.compute_set_col_format(SID, 16384, "{}")
    with pytest.raises(RuntimeError, match="^Invalid input: row 1048576 is outside"):
        e.compute_set_row_formats(SID, '[[1,{"bold":true}],[1048576,{}],[2,{"bold":true}]]')
    assert e.compute_get_row_formats(SID, "[1,2]") == '[[1,{"bold":true}],[2,null]]'
    for call in (lambda s: e.compute_set_row_format(s, 0, "{}"), lambda s: e.compute_set_col_formats(s, "[]")):
        assert raises(RuntimeError, call, UNKNOWN) == "Sheet not found: 00000000000000000000000000000009"
    cases = {
        "[[1]]": "invalid length 1, expected a tuple of size 2 at line 1 column 4",
        "[[1,{},2]]": "trailing characters at line 1 column 8",
        "[[-1,{}]]": "invalid value: integer `-1`, expected u32 at line 1 column 4",
        "{}": "invalid type: map, expected a sequence at line 1 column 1",
    }
    for arg, message in cases.items():
        assert raises(ValueError, lambda a: e.compute_set_col_formats(SID, a), arg) == message
    with pytest.raises(ValueError):
        e.compute_get_row_formats(SID, "[1.5]")
    with pytest.raises(OverflowError):
        e.compute_set_row_format(SID, -1, "{}")


def test_stopped_engine(e):
    native._test_fault_worker(e)
    with pytest.raises(RuntimeError) as err:
        e.compute_set_cell_format(SID, A1, "{}")
    assert str(err.value) == "Evaluation error: engine shut down"
    try:
        e.compute_get_cell_format(SID, A1, 0, 0)
    except BaseException as exc:  # noqa: B902 - the panic exception is a BaseException
        assert is_panic(exc) and str(exc).startswith("bridge delegate: engine dispatch failed")
    else:
        raise AssertionError("no fault")
