"""Defined names read through the host: the lists in their order, the wire
form, the lookups by id, name, scope and resolution, the count, the name
check, and what a name stands for as a formula on a sheet sees it. No query
writes; a rebuilt engine answers the same."""
import json

import pytest

from conftest import S1, S2, cell, native
from test_defined_names import MESSAGES as NAME_MESSAGES
from yjs_node import YjsNode

S1_HEX = S1.replace("-", "")
S2_HEX = S2.replace("-", "")
NULL = "null"

SNAP = {"sheets": [
    {"id": S1, "name": "Sheet1", "rows": 20, "cols": 10, "cells": [
        cell(0x11, 0, 0, 3), cell(0x12, 0, 1, 3.5), cell(0x13, 1, 0, 2147483647), cell(0x14, 1, 1, -2147483646),
        cell(0x15, 2, 0, "hi"), cell(0x16, 2, 1, True), cell(0x17, 3, 0, formula="=1/0"),
        cell(0x18, 3, 1, formula="={1,2}"),
    ]},
    {"id": S2, "name": "It's", "rows": 10, "cols": 3, "cells": [cell(0x21, 0, 0, "other")]},
]}


@pytest.fixture
def e():
    engine = native.ComputeEngine(json.dumps(SNAP))
    engine.take_lifecycle_result()
    return engine


def create(engine, name, refers_to, scope=None, comment=None):
    return json.loads(engine.compute_create_named_range(
        json.dumps({"name": name, "refersTo": refers_to, "scope": scope, "comment": comment})))["data"]


def rebuilt(engine):
    again = native.ComputeEngine.init_from_yrs_state(engine.compute_sync_full_state())
    again.take_lifecycle_result()
    return again


def j(text):
    return json.dumps(text)


def names_of(reply):
    return [d["name"] for d in json.loads(reply)]


def test_a_workbook_without_names(e):
    for reply in (e.compute_get_all_named_ranges_wire(), e.compute_get_visible_named_ranges(),
                  e.compute_get_named_ranges_by_scope(NULL), e.compute_get_named_ranges_by_scope(j(S1_HEX))):
        assert reply == "[]"
    assert e.compute_named_range_count() == 0
    assert e.compute_named_range_exists("x", NULL) is False
    for reply in (e.compute_get_named_range_by_id("x"), e.compute_get_named_range_by_name("x", NULL),
                  e.compute_resolve_named_range("x", j(S1_HEX)), e.compute_get_named_range_type("x", NULL),
                  e.compute_get_named_range_display_value("x", NULL), e.compute_get_named_range_typed_value("x", NULL),
                  e.compute_get_named_range_array_values("x", NULL)):
        assert reply == NULL


def test_lists_put_ordered_names_first_then_the_rest_byte_by_byte(e):
    # Imported names take their list position as order.
    e.compute_import_named_ranges(json.dumps([
        {"id": "z", "name": "Zed", "refersTo": "=1"}, {"id": "y", "name": "Alpha", "refersTo": "=2"},
        {"id": "h", "name": "Hidden", "refersTo": "=3", "visible": False, "scope": S2_HEX}]))
    for name in ("bb", "aa", "Ab"):
        create(e, name, "=4")
    assert names_of(e.compute_get_visible_named_ranges()) == ["Zed", "Alpha", "Ab", "aa", "bb"]
    assert names_of(e.compute_get_all_named_ranges_wire()) == ["Zed", "Alpha", "Ab", "aa", "bb"]
    assert names_of(e.compute_get_named_ranges_by_scope(NULL)) == ["Zed", "Alpha", "Ab", "aa", "bb"]
    # The hidden name: absent from the visible lists, found everywhere else.
    assert names_of(e.compute_get_named_ranges_by_scope(j(S2_HEX))) == ["Hidden"]
    assert e.compute_get_named_ranges_by_scope(j(S2)) == "[]"  # scopes compare as texts
    assert json.loads(e.compute_get_named_range_by_id("h"))["visible"] is False
    assert json.loads(e.compute_get_named_range_by_name("HIDDEN", j(S2_HEX)))["id"] == "h"
    assert json.loads(e.compute_resolve_named_range("hidden", j(S2_HEX)))["id"] == "h"
    assert e.compute_named_range_exists("hidden", j(S2_HEX)) is True
    assert e.compute_named_range_count() == 6
    for engine in (e, rebuilt(e)):
        assert json.loads(engine.compute_get_named_range_by_id("z")) == {
            "id": "z", "name": "Zed", "refersTo": "=1", "visible": True, "xlm": False, "function": False,
            "xmlSpacePreserve": False, "order": 0}


def test_lookups_ignore_letter_case_and_never_fall_back_but_resolution_does(e):
    local = create(e, "Sales", "=Sheet1!$A$1", scope=S1_HEX, comment='say "hi" \\ \n')
    found = json.loads(e.compute_get_named_range_by_name("sales", j(S1_HEX)))
    assert found == local and found["comment"] == 'say "hi" \\ \n' and found["refersTo"] == "=Sheet1!$A$1"
    assert e.compute_get_named_range_by_name("sales", NULL) == NULL
    assert e.compute_named_range_exists("SALES", NULL) is False
    assert e.compute_named_range_exists("SALES", j(S1_HEX)) is True
    assert json.loads(e.compute_resolve_named_range("sales", j(S1_HEX)))["id"] == local["id"]
    assert e.compute_resolve_named_range("sales", j(S2_HEX)) == NULL
    wide = create(e, "SALES", "=2")
    assert json.loads(e.compute_resolve_named_range("sales", j(S2_HEX)))["id"] == wide["id"]
    assert json.loads(e.compute_resolve_named_range("sales", NULL))["id"] == wide["id"]
    assert json.loads(e.compute_get_named_range_by_id(local["id"]))["scope"] == S1_HEX
    # Ids compare as stored text (an id of digits only reads the same upper-cased).
    if local["id"].upper() != local["id"]:
        assert e.compute_get_named_range_by_id(local["id"].upper()) == NULL
    # Queries write nothing.
    assert e.compute_can_undo() is True
    e.compute_undo()
    e.compute_undo()
    assert e.compute_can_undo() is False and e.compute_named_range_count() == 0


def test_the_wire_form_and_its_scopes(e):
    create(e, "Top", "=Sheet1!$A$1:$B$2", comment="c")
    create(e, "Mine", "=5", scope=S1_HEX)
    create(e, "Dashed", "=6", scope=S1)  # stored as given: no hexadecimal number
    e.compute_import_named_ranges(json.dumps([
        {"id": "w", "name": "Short", "refersTo": "=7", "scope": "ff"},
        {"id": "v", "name": "Named", "refersTo": "=8", "scope": "Sheet1"},
        {"id": "u", "name": "Gone", "refersTo": "=9", "visible": False}]))
    wire = {d["name"]: d for d in json.loads(e.compute_get_all_named_ranges_wire())}
    assert set(wire) == {"Top", "Mine", "Dashed", "Short", "Named"}
    assert list(wire["Top"]) == ["id", "name", "refersTo", "scope", "comment", "visible"]
    assert "comment" not in wire["Mine"]
    assert {n: d["scope"] for n, d in wire.items()} == {
        "Top": "Workbook", "Mine": {"Sheet": S1}, "Dashed": "Workbook",
        "Short": {"Sheet": "00000000-0000-0000-0000-0000000000ff"}, "Named": "Workbook"}
    top = wire["Top"]["refersTo"]
    assert top["template"] == "{0}" and [list(r) for r in top["refs"]] == [["Range"]]
    assert top["refs"][0]["Range"]["start_id"] == f"{0x11:032x}"
    assert wire["Mine"]["refersTo"] == {"template": "5", "refs": [], "is_dynamic_array": False, "is_volatile": False}
    assert json.loads(rebuilt(e).compute_get_all_named_ranges_wire()) == list(wire.values())


MESSAGES = {**NAME_MESSAGES, "Duplicate": "A name with this name already exists in this scope"}


def test_the_name_check(e):
    rate = create(e, "Rate", "=1")
    create(e, "Local", "=1", scope=S1_HEX)
    cases = [
        ("", NULL, NULL, "Empty"), ("   ", NULL, NULL, "Empty"), ("a" * 256, NULL, NULL, "TooLong"),
        ("a" * 255, NULL, NULL, None), ("1abc", NULL, NULL, "InvalidFirstChar"), (" a", NULL, NULL, "InvalidFirstChar"),
        ("a-b", NULL, NULL, "InvalidChars"), ("a\\b", NULL, NULL, "InvalidChars"), ("\\abc", NULL, NULL, None),
        ("_", NULL, NULL, None), ("true", NULL, NULL, "Reserved"), ("x", NULL, NULL, "Reserved"),
        ("AB12", NULL, NULL, "CellReference"), ("ABCD12", NULL, NULL, None), ("r2c3", NULL, NULL, "R1C1Reference"),
        ("RATE", NULL, NULL, "Duplicate"), ("rate", NULL, j(rate["id"]), None), ("rate", NULL, j("other"), "Duplicate"),
        ("Rate", j(S1_HEX), NULL, None), ("LOCAL", j(S1_HEX), NULL, "Duplicate"), ("Local", NULL, NULL, None),
    ]
    for name, scope, exclude, error in cases:
        got = json.loads(e.compute_validate_named_range_name(name, scope, exclude))
        want = {"valid": error is None, "error": error, "message": MESSAGES.get(error)}
        assert got == want, name


@pytest.mark.parametrize("call", [
    lambda e, a: e.compute_get_named_range_by_name("x", a),
    lambda e, a: e.compute_named_range_exists("x", a),
    lambda e, a: e.compute_get_named_ranges_by_scope(a),
    lambda e, a: e.compute_validate_named_range_name("x", NULL, a),
    lambda e, a: e.compute_resolve_named_range("x", a),
    lambda e, a: e.compute_get_named_range_array_values("x", a),
])
def test_optional_texts_are_one_json_string_or_null(e, call):
    with pytest.raises(ValueError, match="line 1 column 1"):
        call(e, "Sheet1")
    for bad in ("5", '"a" "b"', "[]"):
        with pytest.raises(ValueError):
            call(e, bad)
    call(e, '  "x"  ')
    with pytest.raises(TypeError):
        call(e, None)


VALUE_NAMES = [
    # name, definition, type, display, typed value, array values
    ("Lit", "=5", "String", "5", "5", NULL),
    ("Box", "=Sheet1!$A$1:$B$2", "Range", "Sheet1!$A$1:$B$2", 3.0, [[3.0, 3.5], [2147483647.0, -2147483646.0]]),
    ("Three", "=Sheet1!$A$1", "Integer", "3", 3.0, [[3.0]]),
    ("Half", "=Sheet1!$B$1", "Double", "3.5", 3.5, [[3.5]]),
    ("Max", "=Sheet1!$A$2", "Double", "2147483647", 2147483647.0, [[2147483647.0]]),
    ("Min", "=Sheet1!$B$2", "Integer", "-2147483646", -2147483646.0, [[-2147483646.0]]),
    ("Word", "=Sheet1!$A$3", "String", "hi", "hi", [["hi"]]),
    ("Flag", "=Sheet1!$B$3", "Boolean", "TRUE", True, [[True]]),
    ("Oops", "=Sheet1!$A$4", "Error", "#DIV/0!", {"type": "error", "value": "Div0"}, None),
    ("Blank", "=Sheet1!$E$9", "String", "", NULL, [[None]]),
    ("Column", "=Sheet1!$A:$A", None, None, None, NULL),
    ("Sum", "=SUM(Sheet1!$A$1:$A$2)+1", "Range", "SUM(Sheet1!$A$1:$A$2)+1", NULL, NULL),
    ("There", "='It''s'!$A$1:$A$2", "Range", "'It''s'!$A$1:$A$2", "other", [["other"], [None]]),
]


def test_what_a_name_stands_for(e):
    for name, definition, *_ in VALUE_NAMES:
        create(e, name, definition)
    for engine in (e, rebuilt(e)):
        for name, _, kind, display, typed, values in VALUE_NAMES:
            if kind is not None:
                assert json.loads(engine.compute_get_named_range_type(name, NULL)) == kind, name
            if display is not None:
                assert json.loads(engine.compute_get_named_range_display_value(name, NULL)) == display, name
            got = json.loads(engine.compute_get_named_range_typed_value(name, NULL))
            if typed is not None:
                assert got == (None if typed == NULL else typed), name
            if values is not None:
                got = json.loads(engine.compute_get_named_range_array_values(name, NULL))
                assert got == (None if values == NULL else values), name


def test_array_values_stop_at_ten_million_cells():
    big = native.ComputeEngine(json.dumps({"sheets": [
        {"id": S1, "name": "Big", "rows": 1048576, "cols": 11, "cells": [cell(0x11, 0, 0, 1)]}]}))
    big.take_lifecycle_result()
    create(big, "Over", "=Big!$A$1:$K$909091")  # 10,000,001 cells
    create(big, "Cap", "=Big!$A$1:$J$1000000")  # 10,000,000 cells
    assert big.compute_get_named_range_array_values("Over", NULL) == NULL
    assert big.compute_get_named_range_typed_value("Over", NULL) == NULL
    assert json.loads(big.compute_get_named_range_type("Over", NULL)) == "Range"
    rows = json.loads(big.compute_get_named_range_array_values("Cap", NULL))
    assert len(rows) == 1000000 and {len(r) for r in rows} == {10}
    assert rows[0][:2] == [1.0, None] and rows[-1][-1] is None
    assert json.loads(big.compute_get_named_range_typed_value("Cap", NULL)) == 1.0


def test_the_current_sheet_picks_the_scope_of_the_value_queries(e):
    create(e, "Pick", "=Sheet1!$A$1")
    create(e, "Pick", "=Sheet1!$A$3", scope=S2_HEX)
    for current, want in [(NULL, 3.0), (j(S2_HEX), "hi"), (j("+" + S2_HEX.upper()), "hi"), (j(S1_HEX), 3.0),
                          (j(S2), 3.0), (j("Sheet2"), 3.0), (j(""), 3.0)]:
        assert json.loads(e.compute_get_named_range_typed_value("pick", current)) == want, current
    # A name without a sheet in its text reads the first sheet, whatever the current one.
    assert json.loads(e.compute_get_named_range_array_values("PICK", j(S2_HEX))) == [["hi"]]


@pytest.fixture
def peer():
    node = YjsNode()
    yield node
    node.close()


def test_an_unreadable_entry_is_counted_but_never_listed(e, peer):
    create(e, "Good", "=1")
    peer.new_doc("p", 4244)
    peer.apply("p", e.compute_sync_full_state())
    e.compute_apply_sync_update(peer.edit("p", [
        {"op": "map.set", "path": ["map", "workbook", "namedRanges"], "key": "JUNK", "value": 5}]))
    for engine in (e, rebuilt(e)):
        assert engine.compute_named_range_count() == 2
        assert names_of(engine.compute_get_visible_named_ranges()) == ["Good"]
        assert names_of(engine.compute_get_all_named_ranges_wire()) == ["Good"]
        assert engine.compute_get_named_range_by_name("junk", NULL) == NULL
        assert engine.compute_named_range_exists("junk", NULL) is False
        assert json.loads(engine.compute_validate_named_range_name("Junk", NULL, NULL))["valid"] is True
