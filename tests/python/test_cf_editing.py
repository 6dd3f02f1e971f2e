"""Editing a sheet's conditional formats from the host: add, update, reorder
and remove, the reports, the evaluated styles after each change, undo, and
the refusals."""
import json

import pytest

from conftest import S1, S2, built, cell, rebuilt, undo_depth

SID = json.dumps(S1)
HEX = S1.replace("-", "")
UNKNOWN = json.dumps("00000000-0000-0000-0000-0000000000ff")
RED = {"fontColor": "#ff0000"}


@pytest.fixture
def e():
    return built({"sheets": [{"id": S1, "name": "S", "rows": 10, "cols": 5,
                              "cells": [cell(0x11, 0, 0, 3), cell(0x12, 1, 0, 6), cell(0x13, 2, 0, 9)]},
                             {"id": S2, "name": "T", "rows": 10, "cols": 5, "cells": []}]})


def above(value, rule_id="r1", priority=1, style=RED):
    return {"type": "cellValue", "id": rule_id, "priority": priority, "operator": "greaterThan", "value1": value,
            "style": style}


def fmt(format_id="cf-1", rules=None, sheet=S1, ranges=None):
    return {"id": format_id, "sheetId": sheet, "ranges": ranges or [{"startRow": 0, "startCol": 0, "endRow": 2,
                                                                      "endCol": 0}],
            "rules": rules if rules is not None else [above(5)]}


def font(e, row, col=0):
    return json.loads(e.compute_get_resolved_format(SID, row, col))["fontColor"]


def add(e, f):
    patch, text = e.compute_add_cf_rule(SID, json.dumps(f))
    return patch, json.loads(text)


def test_add_shows_styles_and_undoes_in_one_step(e):
    before = undo_depth(e)
    patch, report = add(e, fmt())
    assert patch == b"\x00\x00"
    assert report["cfChanges"] == [{"sheetId": HEX, "kind": "Set", "ruleId": "cf-1"}]
    assert [font(e, r) for r in range(3)] == ["#000000", "#ff0000", "#ff0000"]
    assert undo_depth(e) == before + 1
    assert font(rebuilt(e), 1) == "#ff0000"
    e.compute_undo()
    assert font(e, 1) == "#000000"


def test_sheet_id_forms_and_refusals(e):
    for form in (S1.upper(), "{" + S1 + "}", HEX):
        add(e, fmt(format_id="cf-" + form[:2], sheet=form))
    assert font(e, 1) == "#ff0000"
    before = undo_depth(e)
    for bad in ("not-a-uuid", "00000000-0000-0000-0000-0000000000ff"):
        with pytest.raises(RuntimeError, match="^Invalid input"):
            add(e, fmt(sheet=bad))
    assert undo_depth(e) == before
    # Stored in the sheet it names; that sheet's styles follow too.
    add(e, fmt(format_id="other", sheet=S2, rules=[above(-1)]))
    assert json.loads(e.compute_get_resolved_format(json.dumps(S2), 0, 0))["fontColor"] == "#000000"


def test_add_rule_and_update_in_format(e):
    add(e, fmt(rules=[above(100, "a", 1), above(100, "b", 2)]))
    assert "cfChanges" not in json.loads(e.compute_add_rule_to_cf(SID, "cf-1", json.dumps(above(5, "c", 0))))
    assert font(e, 1) == "#ff0000"
    with pytest.raises(RuntimeError, match="^Evaluation error: CF format not found: nope$"):
        e.compute_add_rule_to_cf(SID, "nope", json.dumps(above(1)))
    # The first of two equal ids changes; priority 0 sorts first.
    e.compute_add_rule_to_cf(SID, "cf-1", json.dumps(above(100, "a", 3)))
    e.compute_update_rule_in_cf(SID, "cf-1", "a", json.dumps({"value1": 1000, "priority": 0}))
    with pytest.raises(RuntimeError, match="^Evaluation error: CF rule 'zz' not found in format 'cf-1'$"):
        e.compute_update_rule_in_cf(SID, "cf-1", "zz", "{}")
    with pytest.raises(RuntimeError, match="^Evaluation error: CF rule 'a' not found in format 'cf-1'$"):
        e.compute_update_rule_in_cf(SID, "cf-1", "a", "[1]")


def test_update_whole_format(e):
    add(e, fmt(rules=[above(100, "old", 5)]))
    _, text = e.compute_update_cf_rule(SID, "cf-1", json.dumps({"rules": [
        {k: v for k, v in above(5).items() if k not in ("id", "priority")},
        {k: v for k, v in above(100, style={"bold": True}).items() if k not in ("id", "priority")}]}))
    assert json.loads(text)["cfChanges"] == [{"sheetId": HEX, "kind": "Set", "ruleId": "cf-1"}]
    assert font(e, 1) == "#ff0000"
    for bad in ("[]", "5"):
        with pytest.raises(RuntimeError, match="^Evaluation error: CF rule not found: cf-1$"):
            e.compute_update_cf_rule(SID, "cf-1", bad)
    # A rule list that moves the old rule's id keeps ids distinct.
    e.compute_update_cf_rule(SID, "cf-1", json.dumps({"rules": [
        {k: v for k, v in above(7).items() if k not in ("id",)}, above(8, "old")]}))
    assert font(e, 1) == "#000000" and font(e, 2) == "#ff0000"
    ids = [r["id"] for r in json.loads(e.compute_get_conditional_format(SID, "cf-1"))["rules"]]
    assert ids[1] == "old" and ids[0] != "old" and len(set(ids)) == 2
    # A moved id: the report names the old one, the format answers to the new.
    _, text = e.compute_update_cf_rule(SID, "cf-1", '{"id":"cf-9"}')
    assert json.loads(text)["cfChanges"][0]["ruleId"] == "cf-1"
    with pytest.raises(RuntimeError, match="CF rule not found: cf-1"):
        e.compute_delete_cf_rule(SID, "cf-1")
    e.compute_delete_cf_rule(SID, "cf-9")


def test_ranges_reorder_and_removal(e):
    add(e, fmt("A", [above(5, "x", 1)]))
    add(e, fmt("B", [above(5, "y", 2, {"fontColor": "#00ff00"})]))
    assert font(e, 1) == "#ff0000"
    depth = json.loads(e.compute_get_undo_state())["undoDepth"]
    _, text = e.compute_reorder_cf_rules(SID, '["B","A"]')
    assert json.loads(text)["cfChanges"] == [{"sheetId": HEX, "kind": "Set"}]
    assert font(e, 1) == "#00ff00"
    # The reorder is one undo step.
    assert json.loads(e.compute_get_undo_state())["undoDepth"] == depth + 1
    e.compute_undo()
    assert font(e, 1) == "#ff0000"
    e.compute_redo()
    assert font(e, 1) == "#00ff00"
    e.compute_reorder_cf_rules(SID, "[]")
    assert json.loads(e.compute_update_cf_ranges(SID, "B", json.dumps([{"startRow": 2, "startCol": 0, "endRow": 2,
                                                                        "endCol": 0}])))["recalc"]
    # The identities made when the format was added still place it.
    assert font(e, 1) == "#00ff00"
    with pytest.raises(RuntimeError, match="^Evaluation error: CF format not found: Q$"):
        e.compute_update_cf_ranges(SID, "Q", "[]")
    e.compute_update_cf_ranges(SID, "B", "[]")
    assert font(e, 1) == "#ff0000"
    add(e, fmt("C", [above(5, "z", 0, {"fontColor": "#0000ff"}), above(5, "z", 0)]))
    e.compute_delete_rule_from_cf(SID, "C", "z")
    with pytest.raises(RuntimeError, match="^Evaluation error: CF rule 'z' not found in format 'C'$"):
        e.compute_delete_rule_from_cf(SID, "C", "z")
    patch, text = e.compute_delete_cf_rule(SID, "A")
    assert json.loads(text)["cfChanges"] == [{"sheetId": HEX, "kind": "Removed", "ruleId": "A"}]
    with pytest.raises(RuntimeError, match="^Evaluation error: CF rule not found: A$"):
        e.compute_delete_cf_rule(SID, "A")
    assert font(e, 1) == "#000000"
    add(e, fmt("D"))
    depth = undo_depth(e)
    assert "cfChanges" not in json.loads(e.compute_clear_cf_formats_for_sheet(SID))
    assert font(e, 1) == "#000000" and undo_depth(e) == depth + 1
    assert json.loads(e.compute_clear_cf_formats_for_sheet(UNKNOWN))["recalc"]["changedCells"] == []


def stored(e, format_id):
    return json.loads(e.compute_get_conditional_format(SID, format_id))


def rules_of(e, format_id):
    return [(r["id"], r["priority"]) for r in stored(e, format_id)["rules"]]


def test_stored_records_after_edits(e):
    add(e, fmt(rules=[above(100, "old", 5)]))
    identities = stored(e, "cf-1")["rangeIdentities"]
    assert len(identities) == 1 and len(identities[0]["topLeftCellId"]) == 32
    e.compute_update_cf_rule(SID, "cf-1", json.dumps({"rules": [
        {k: v for k, v in above(5).items() if k not in ("id", "priority")},
        {k: v for k, v in above(6).items() if k not in ("id", "priority")}]}))
    # The first takes the old rule's id and priority; the second a minted id.
    (first, p1), (minted, p2) = rules_of(e, "cf-1")
    assert (first, p1, p2) == ("old", 5, 1) and minted.startswith("cf-rule-") and len(minted) == 40
    # Two equal ids: the first changes; priority 0 sorts it first.
    e.compute_add_rule_to_cf(SID, "cf-1", json.dumps(above(7, "old", 9)))
    e.compute_update_rule_in_cf(SID, "cf-1", "old", '{"priority":0}')
    assert rules_of(e, "cf-1") == [("old", 0), (minted, 1), ("old", 9)]
    e.compute_update_cf_ranges(SID, "cf-1", json.dumps([{"startRow": 4, "startCol": 1, "endRow": 4, "endCol": 1}]))
    assert stored(e, "cf-1")["rangeIdentities"] == identities
    add(e, fmt("B", [above(1, "b1", 7), above(1, "b2", 8)]))
    e.compute_reorder_cf_rules(SID, '["B","cf-1","B"]')
    assert rules_of(e, "B") == [("b1", 3), ("b2", 3)] and {p for _, p in rules_of(e, "cf-1")} == {2}
    e.compute_delete_rule_from_cf(SID, "B", "b1")
    e.compute_delete_rule_from_cf(SID, "B", "b2")
    assert e.compute_get_conditional_format(SID, "B") == "null"


def test_edits_reach_a_second_engine_and_undo_redo(e):
    from conftest import sync
    other = rebuilt(e)
    add(e, fmt())
    e.compute_add_rule_to_cf(SID, "cf-1", json.dumps(above(2, "r0", 0, {"fontColor": "#0000ff"})))
    sync(e, other)
    assert [font(other, r) for r in range(3)] == ["#0000ff"] * 3
    e.compute_delete_rule_from_cf(SID, "cf-1", "r0")
    sync(e, other)
    assert font(other, 0) == "#000000" and font(other, 1) == "#ff0000"
    e.compute_undo()
    assert font(e, 0) == "#0000ff"
    e.compute_redo()
    assert font(e, 0) == "#000000"
    e.compute_clear_cf_formats_for_sheet(SID)
    sync(e, other)
    assert font(other, 1) == "#000000"
    assert e.compute_get_all_cf_rules(SID) == other.compute_get_all_cf_rules(SID) == "[]"


def test_pair_results_draw_registered_viewports_whole(e):
    e.compute_register_viewport("grid", SID, 0, 0, 5, 2)
    patch, _ = e.compute_add_cf_rule(SID, json.dumps(fmt()))
    assert len(patch) > 2
    patch, _ = e.compute_delete_cf_rule(SID, "cf-1")
    assert len(patch) > 2


def test_unreadable_entries(e, node):
    add(e, fmt())
    node.edit_engine(e, [{"op": "map.set", "path": ["map", "sheets", HEX, "conditionalFormat"], "key": "junk",
                          "value": "not a format"}])
    assert [f["id"] for f in json.loads(e.compute_get_all_cf_rules(SID))] == ["cf-1"]
    assert e.compute_get_conditional_format(SID, "junk") == "null"
    with pytest.raises(RuntimeError, match="CF format not found: junk"):
        e.compute_add_rule_to_cf(SID, "junk", json.dumps(above(1)))
    _, text = e.compute_delete_cf_rule(SID, "junk")
    assert json.loads(text)["cfChanges"] == [{"sheetId": HEX, "kind": "Removed", "ruleId": "junk"}]
    with pytest.raises(RuntimeError, match="CF rule not found: junk"):
        e.compute_delete_cf_rule(SID, "junk")
    assert font(e, 1) == "#ff0000"
