"""Workbook settings: the whole record, single entries, reset and the default
font; each write one undo step that peers and rebuilds read alike."""
import json

import pytest

from settings_book import a1, cycle_book, replica_of, sync
from yjs_node import YjsNode


DEFAULTS = {
    "showHorizontalScrollbar": True, "showVerticalScrollbar": True, "autoHideScrollBars": False,
    "showTabStrip": True, "showFormulaBar": True, "allowSheetReorder": True, "autoFitOnDoubleClick": True,
    "showCutCopyIndicator": True, "allowDragFill": True, "enterKeyDirection": "down", "allowCellDragDrop": False,
    "themeId": "office", "culture": "en-US", "isWorkbookProtected": False, "date1904": False,
}
CALC_DEFAULTS = {"enableIterativeCalculation": False, "maxIterations": 100, "maxChange": 0.001, "calcMode": "auto",
                 "fullPrecision": True, "r1c1Mode": False, "fullCalcOnLoad": False}


def settings(e):
    return json.loads(e.compute_get_workbook_settings())


def one(e, key):
    return json.loads(e.compute_get_workbook_setting(key))


@pytest.fixture
def book():
    return cycle_book()


def test_fresh_workbook_reads_the_defaults_in_order(book):
    text = book.compute_get_workbook_settings()
    assert list(json.loads(text).items()) == list(DEFAULTS.items())
    assert " " not in text
    assert book.compute_get_workbook_setting("showTabStrip") == "null"
    assert book.compute_get_workbook_setting("never") == "null"


def test_the_record_replaces_plain_fields_and_keeps_absent_optionals(book):
    book.compute_set_workbook_settings(json.dumps({"showTabStrip": False, "themeFontsId": "f1", "colour": [1]}))
    assert settings(book) == {**DEFAULTS, "showTabStrip": False, "themeFontsId": "f1"}
    assert one(book, "showTabStrip") is False
    book.compute_set_workbook_settings("{}")
    assert settings(book) == {**DEFAULTS, "themeFontsId": "f1"}
    book.compute_set_workbook_settings('{"themeFontsId": null, "enterKeyDirection": {"right": null}}')
    assert settings(book) == {**DEFAULTS, "themeFontsId": "f1", "enterKeyDirection": "right"}
    assert one(book, "enterKeyDirection") == "right"
    # The array form: the first field, then defaults.
    book.compute_set_workbook_settings("[false]")
    assert settings(book) == {**DEFAULTS, "showHorizontalScrollbar": False, "themeFontsId": "f1"}


def test_optional_fields_round_trip_in_the_output(book):
    # A repeated custom key is no error: the last value wins.
    book.compute_set_workbook_settings('{"selectedSheetIds": ["s1", "s2"], "defaultTableStyleId": "TableStyleLight9",'
                                       ' "calculationSettings": {"maxIterations": 7},'
                                       ' "customSettings": {"k": "v", "n": 5, "k": "w"}}')
    got = settings(book)
    assert got["selectedSheetIds"] == ["s1", "s2"]
    assert got["defaultTableStyleId"] == "TableStyleLight9"
    assert got["calculationSettings"] == {**CALC_DEFAULTS, "maxIterations": 7}
    # Only text custom settings are reported.
    assert got["customSettings"] == {"k": "w"}
    # Stored members read back: maxIterations as an integer.
    assert one(book, "calculationSettings") == {**CALC_DEFAULTS, "maxIterations": 7}
    # The protection fields come from the protection map, not the entries.
    book.compute_set_workbook_settings('{"isWorkbookProtected": true, "workbookProtectionPasswordHash": "h"}')
    assert settings(book)["isWorkbookProtected"] is False
    assert "workbookProtectionPasswordHash" not in settings(book)
    assert one(book, "isWorkbookProtected") is True


def test_reset_restores_plain_fields_and_keeps_the_rest(book):
    book.compute_set_workbook_settings('{"showFormulaBar": false, "culture": "de-DE", "themeFontsId": "f",'
                                       ' "calculationSettings": {"calcMode": "manual"}}')
    book.compute_reset_workbook_settings()
    got = settings(book)
    assert got == {**DEFAULTS, "themeFontsId": "f", "calculationSettings": {**CALC_DEFAULTS, "calcMode": "manual"}}


TWENTY_TWO = [True, True, False] + [True] * 6 + ["down", False, "office", None, "en-US", None, False, None, None, None, False, None, None]


@pytest.mark.parametrize("text, message", [
    ('{"showTabStrip": true, "showTabStrip": false}', "duplicate field `showTabStrip` at line 1 column"),
    ('{"showTabStrip": null}', "invalid type: null, expected a boolean"),
    ('{"showTabStrip": "yes"}', 'invalid type: string "yes", expected a boolean'),
    ('{"culture": null}', "invalid type: null, expected a string"),
    ('{"enterKeyDirection": "sideways"}',
     "unknown variant `sideways`, expected one of `down`, `right`, `up`, `left`, `none`"),
    ('{"enterKeyDirection": 3}', "expected value"),
    (json.dumps(TWENTY_TWO + [True]), "trailing characters"),
    ("3", "invalid type: integer `3`, expected struct WorkbookSettings"),
    ("{} x", "trailing characters"),
])
def test_bad_records_are_refused_and_change_nothing(book, text, message):
    book.compute_set_workbook_settings('{"showTabStrip": false}')
    before = book.compute_get_undo_state()
    with pytest.raises(ValueError) as err:
        book.compute_set_workbook_settings(text)
    assert str(err.value).startswith(message)
    assert settings(book)["showTabStrip"] is False
    assert book.compute_get_undo_state() == before


def test_the_twenty_two_value_array_is_a_whole_record(book):
    book.compute_set_workbook_settings(json.dumps(TWENTY_TWO))
    assert settings(book) == DEFAULTS


@pytest.mark.parametrize("value, back", [
    ("5", "5.0"), ("[5]", "[5]"), ("null", "null"), ('"a"', '"a"'), (" true ", "true"),
    ('{"b": [1, 2.5, null], "c": "x"}', '{"b":[1,2.5,null],"c":"x"}'),
])
def test_single_entries_convert_as_they_are_stored(book, value, back):
    book.compute_set_workbook_setting("x", value)
    assert book.compute_get_workbook_setting("x") == back


def test_single_entries_of_the_wrong_kind_read_as_defaults(book):
    book.compute_set_workbook_setting("showTabStrip", '"no"')
    book.compute_set_workbook_setting("enterKeyDirection", '"sideways"')
    book.compute_set_workbook_setting("themeId", "7")
    assert settings(book) == DEFAULTS
    assert one(book, "showTabStrip") == "no"


@pytest.mark.parametrize("key, value, error, message", [
    ("protection", "{}", RuntimeError, "Invalid input: the workbook setting \"protection\""),
    ("namedSlicerStyles", "[]", RuntimeError, "Invalid input: the workbook setting \"namedSlicerStyles\""),
    ("x", "abc", ValueError, "expected value at line 1 column 1"),
    ("x", "1 2", ValueError, "trailing characters at line 1 column 3"),
    ("x", "", ValueError, "EOF while parsing a value"),
])
def test_single_entry_refusals_write_nothing(book, key, value, error, message):
    with pytest.raises(error) as err:
        book.compute_set_workbook_setting(key, value)
    assert str(err.value).startswith(message)
    assert book.compute_get_workbook_setting(key) == "null"
    assert json.loads(book.compute_get_undo_state())["undoDepth"] == 0


def test_each_write_is_one_undo_step(book):
    writes = [
        lambda: book.compute_set_workbook_settings('{"showTabStrip": false, "themeFontsId": "f"}'),
        lambda: book.compute_set_workbook_setting("culture", '"fr-FR"'),
        lambda: book.compute_reset_workbook_settings(),
    ]
    seen = [settings(book)]
    for write in writes:
        write()
        seen.append(settings(book))
    assert json.loads(book.compute_get_undo_state())["undoDepth"] == 3
    for expected in reversed(seen[:-1]):
        book.compute_undo()
        assert settings(book) == expected
    book.compute_redo()
    assert settings(book) == seen[1]


def test_iteration_settings_take_effect_at_once_and_everywhere(book):
    assert a1(book) == 1.0  # a cycle without iteration restarts from 0 each pass
    other = replica_of(book)
    report = json.loads(book.compute_set_workbook_setting(
        "calculationSettings", '{"enableIterativeCalculation": true, "maxIterations": 100, "maxChange": 1e-9}'))
    assert a1(book) == pytest.approx(2.0, abs=1e-6)
    assert {(c["row"], c["col"]) for c in report["recalc"]["changedCells"]} == {(0, 0), (0, 1)}
    sync(book, other)
    assert a1(other) == a1(book)
    assert a1(replica_of(book)) == a1(book)
    assert settings(replica_of(book)) == settings(book)
    book.compute_undo()
    assert a1(book) == 1.0
    sync(book, other)
    assert a1(other) == 1.0
    # The whole-record writer takes effect the same way.
    book.compute_set_workbook_settings('{"calculationSettings": {"enableIterativeCalculation": true}}')
    assert a1(book) == pytest.approx(2.0, abs=0.01)
    assert a1(replica_of(book)) == a1(book)


def test_default_font_is_fixed(book):
    book.compute_set_workbook_settings('{"themeId": "dark"}')
    assert book.compute_get_default_font() == '{"name":"Calibri","size":11,"color":"#000000"}'


# ---- a Yjs peer -------------------------------------------------------------

@pytest.fixture
def peer():
    node = YjsNode()
    yield node
    node.close()


def peer_settings(peer, e, doc):
    peer.new_doc(doc, 4242)
    peer.apply(doc, e.compute_sync_full_state())
    dump = json.loads(bytes.fromhex(peer.call(cmd="json", doc=doc, roots={"workbook": "map"})).decode())
    return dump["workbook"]["$map"]["workbookSettings"]


def test_stored_forms_as_a_peer_reads_them(book, peer):
    book.compute_set_workbook_setting("t", '"text"')
    book.compute_set_workbook_setting("t", "true")
    book.compute_set_workbook_setting("o", '{"a": 1, "b": [2, "x"]}')
    book.compute_set_workbook_setting("n", "null")
    book.compute_set_workbook_settings('{"enterKeyDirection": "up", "customSettings": {"k": "v"},'
                                       ' "calculationSettings": {"calcMode": "manual", "maxIterations": 100}}')
    stored = peer_settings(peer, book, "d1")["$map"]
    assert stored["t"] is True
    assert stored["o"] == {"$obj": {"a": 1, "b": {"$list": [2, "x"]}}}
    assert "n" in stored and stored["n"] is None
    assert stored["enterKeyDirection"] == "up"
    assert stored["customSettings"] == {"$map": {"k": "v"}}
    calc = stored["calculationSettings"]["$obj"]
    assert (calc["calcMode"], calc["maxIterations"]) == ("manual", 100)


def test_a_text_under_workbook_settings_is_replaced_by_a_map(book, peer):
    peer.edit_engine(book, [{"op": "map.set", "path": ["map", "workbook"], "key": "workbookSettings",
                             "value": "text"}])
    assert settings(book) == DEFAULTS
    book.compute_set_workbook_setting("showTabStrip", "false")
    assert settings(book)["showTabStrip"] is False
    assert "$map" in peer_settings(peer, book, "d2")


def test_a_peer_write_of_iteration_settings_takes_effect(book, peer):
    other = replica_of(book)
    peer.edit_engine(book, [{"op": "map.set", "path": ["map", "workbook", "workbookSettings"],
                             "key": "calculationSettings",
                             "value": {"$obj": [["enableIterativeCalculation", True], ["maxChange", 1e-9]]}}],
                     replicas=[other])
    assert a1(book) == pytest.approx(2.0, abs=1e-6)
    assert a1(other) == a1(book)
    assert settings(book)["calculationSettings"]["enableIterativeCalculation"] is True
    assert a1(replica_of(book)) == a1(book)
