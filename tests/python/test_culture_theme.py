"""The formatting culture (engine only) and the workbook theme (stored
without an undo step; theme colours and palettes rebuilt)."""
import json

import pytest

from conftest import S1, built, cell, native, rebuilt
from test_viewport_binary import decode

SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
DEFAULT_THEME = '{"colors":[],"majorFont":null,"minorFont":null}'
RED = {"name": "accent1", "color": "#FF0000"}


@pytest.fixture(scope="module")
def node():
    from yjs_node import YjsNode
    n = YjsNode()
    yield n
    n.close()


def dated_book(node, number_format="mmmm", color="theme:accent1"):
    """A1 holds 2024-01-15; row 1 carries a number format and a theme font colour."""
    e = built({"sheets": [{"id": S1, "name": "S", "rows": 5, "cols": 3, "cells": [cell(1, 0, 0, 45306)]}]})
    node.new_doc("t", 71)
    node.apply("t", e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(node.call(cmd="json", doc="t", roots={"sheets": "map"})).decode())
    row0 = dump["sheets"]["$map"][S1_HEX]["$map"]["rowOrder"]["$array"][0]
    e.compute_apply_sync_update(node.edit("t", [
        {"op": "map.set", "path": ["map", "sheets", S1_HEX], "key": "rowFormats", "value": {"$map": []}},
        {"op": "map.set", "path": ["map", "sheets", S1_HEX, "rowFormats"], "key": row0,
         "value": {"$map": [["nf", number_format], ["fc", color]]}},
    ]))
    return e


def a1(e):
    return json.loads(e.compute_query_range(SID, 0, 0, 0, 0))["cells"][0]


def test_culture_changes_display_texts_only_in_the_engine(node):
    e = dated_book(node)
    assert a1(e)["formatted"] == "January"
    assert json.loads(e.compute_set_culture("de-DE")) == json.loads(e.compute_set_culture("de-DE"))
    assert a1(e)["formatted"] == "Januar"
    for english in ("de-de", "de", "en-US", ""):
        e.compute_set_culture(english)
        assert a1(e)["formatted"] == "January", english
    # The stored culture decides for a rebuilt engine, not the one set here.
    e.compute_set_workbook_setting("culture", json.dumps("fr-FR"))
    e.compute_set_culture("de-DE")
    assert a1(e)["formatted"] == "Januar"
    assert a1(rebuilt(e))["formatted"] == "janvier"
    with pytest.raises(TypeError):
        e.compute_set_culture(5)


def test_theme_round_trip_and_default():
    e = built({"sheets": [{"id": S1, "name": "S", "rows": 5, "cols": 3, "cells": []}]})
    assert e.compute_get_workbook_theme() == DEFAULT_THEME
    theme = {"name": "Office", "minorFont": "Calibri",
             "colors": [{"color": "#112233", "name": "dk1", "source": {"last_clr": "000000", "type": "sysClr",
                                                                        "val": "windowText"}},
                        {"name": "lt1", "color": "#FFFFFF", "source": {"type": "srgb"}}, RED]}
    assert json.loads(e.compute_set_workbook_theme(json.dumps(theme)))["recalc"]["changedCells"] == []
    want = ('{"colors":[{"name":"dk1","color":"#112233","source":{"type":"sysClr","val":"windowText",'
            '"last_clr":"000000"}},{"name":"lt1","color":"#FFFFFF","source":{"type":"srgb"}},'
            '{"name":"accent1","color":"#FF0000"}],"majorFont":null,"minorFont":"Calibri","name":"Office"}')
    assert e.compute_get_workbook_theme() == want
    # Stored in the document: a rebuilt engine reads it back.
    assert rebuilt(e).compute_get_workbook_theme() == want
    e.compute_set_workbook_theme('{"colors": []}')
    assert e.compute_get_workbook_theme() == DEFAULT_THEME


@pytest.mark.parametrize("text,message", [
    ('{"name": "x", "majorFont": "A"}', r"missing field `colors`.*name.*majorFont"),
    ('{"colors": [], "colors": []}', "duplicate field `colors`"),
    ('{"colors": [{"name": "a"}]}', "missing field `color`"),
    ("not json", ""),
])
def test_bad_themes_are_refused(text, message):
    e = built({"sheets": []})
    with pytest.raises(ValueError, match=message):
        e.compute_set_workbook_theme(text)
    assert e.compute_get_workbook_theme() == DEFAULT_THEME


def test_a_theme_resolves_colours_adds_no_undo_step_and_restarts_palettes(node):
    e = dated_book(node)
    first = decode(e.compute_get_viewport_binary_delta(SID, 0, 0, 3, 2, False))
    held = first["palette"][1]
    assert held >= 1
    undo_before = e.compute_can_undo()
    e.compute_set_workbook_theme(json.dumps({"colors": [RED]}))
    assert e.compute_can_undo() == undo_before
    assert a1(e)["format"]["fontColor"] == "#FF0000"
    # The next delta lists the palette from 0 and every cell names an entry it sent.
    p = decode(e.compute_get_viewport_binary_delta(SID, 0, 0, 3, 2, False))
    first_index, entries = p["palette"]
    assert first_index == 0 and entries >= 1
    assert all(r["pal"] < entries for r in p["recs"])
    payload = e.compute_get_viewport_binary(SID, 0, 0, 1, 1, False)
    assert b"#FF0000" in payload
    # The theme was stored on an engine built from a snapshot; peers read it.
    again = rebuilt(e)
    assert json.loads(again.compute_get_workbook_theme())["colors"] == [RED]
    assert a1(again)["format"]["fontColor"] == "#FF0000"


def test_a_peers_theme_is_followed(node):
    e = dated_book(node)
    peer = rebuilt(e)
    before = decode(peer.compute_get_viewport_binary_delta(SID, 0, 0, 3, 2, False))
    assert before["palette"][1] >= 1 and a1(peer)["format"]["fontColor"] == "theme:accent1"
    e.compute_set_workbook_theme(json.dumps({"colors": [RED]}))
    peer.compute_apply_sync_update(e.compute_sync_full_state())
    assert peer.compute_get_workbook_theme() == e.compute_get_workbook_theme()
    assert a1(peer)["format"]["fontColor"] == "#FF0000"
    p = decode(peer.compute_get_viewport_binary_delta(SID, 0, 0, 3, 2, False))
    assert p["palette"][0] == 0 and all(r["pal"] < p["palette"][1] for r in p["recs"])
