"""Calculation settings (the record, the iterative flag, the single-field
setters), document properties and custom settings."""
import json
import math

import pytest

from settings_book import a1, cycle_book, replica_of, sync
from yjs_node import YjsNode

CALC = {"enableIterativeCalculation": False, "maxIterations": 100, "maxChange": 0.001, "calcMode": "auto",
        "fullPrecision": True, "r1c1Mode": False, "fullCalcOnLoad": False}
NO_PROPS = {"title": None, "creator": None, "description": None, "subject": None, "created": None,
            "modified": None, "lastModifiedBy": None, "category": None, "keywords": None, "custom": []}


@pytest.fixture
def book():
    return cycle_book()


def calc(e):
    return json.loads(e.compute_get_calculation_settings())


def undo_depth(e):
    return json.loads(e.compute_get_undo_state())["undoDepth"]


def test_defaults_and_the_iterative_flag(book):
    text = book.compute_get_calculation_settings()
    assert list(json.loads(text).items()) == list(CALC.items())
    assert book.compute_is_iterative_calculation_enabled() is False
    assert book.compute_get_calc_mode() == "automatic"
    book.compute_set_calculation_settings('{"maxIterations": 50}')
    book.compute_set_iterative_calculation_enabled(True)
    assert calc(book) == {**CALC, "maxIterations": 50, "enableIterativeCalculation": True}
    assert book.compute_is_iterative_calculation_enabled() is True
    assert "calculationSettings" in json.loads(book.compute_get_workbook_settings())
    # The record is stored whole: a later record without the flag turns it off.
    book.compute_set_calculation_settings('{"maxIterations": 50}')
    assert book.compute_is_iterative_calculation_enabled() is False
    book.compute_set_calculation_settings('{"calcMode": "manual", "maxIterations": 100, "colour": 1}')
    assert book.compute_get_calc_mode() == "automatic"
    assert json.loads(book.compute_get_workbook_setting("calculationSettings"))["calcMode"] == "manual"


@pytest.mark.parametrize("text, stored", [
    ('{"maxIterations": 4294967295}', {"maxIterations": 4294967295}),
    ('{"maxChange": 1}', {"maxChange": 1.0}),
    ('{"maxChange": -5}', {"maxChange": -5.0}),
    ('{"calcMode": {"autoNoTable": null}}', {"calcMode": "autoNoTable"}),
    ("[true, 3]", {"enableIterativeCalculation": True, "maxIterations": 3}),
    ("{}", {}),
])
def test_accepted_records(book, text, stored):
    book.compute_set_calculation_settings(text)
    assert calc(book) == {**CALC, **stored}


def test_max_change_one_reads_as_a_float(book):
    book.compute_set_calculation_settings('{"maxChange": 1}')
    assert '"maxChange":1.0' in book.compute_get_calculation_settings()


@pytest.mark.parametrize("text, message", [
    ('{"calcMode": "Manual"}', "unknown variant `Manual`, expected one of `auto`, `autoNoTable`, `manual`"),
    ('{"maxIterations": -1}', "invalid value: integer `-1`, expected u32"),
    ('{"maxIterations": 4294967296}', "invalid value: integer `4294967296`, expected u32"),
    ('{"maxIterations": 1.5}', "invalid type: floating point `1.5`, expected u32"),
    ('{"maxIterations": 1, "maxIterations": 2}', "duplicate field `maxIterations` at line 1 column"),
    ('{"fullPrecision": null}', "invalid type: null, expected a boolean"),
    ('{"calcMode": 1}', "expected value"),
    ('[false, 1, 1, "auto", true, false, false, 1]', "trailing characters"),
    ('"auto"', 'invalid type: string "auto", expected struct CalculationSettings'),
])
def test_refused_records_change_nothing(book, text, message):
    book.compute_set_calculation_settings('{"maxIterations": 9}')
    with pytest.raises(ValueError) as err:
        book.compute_set_calculation_settings(text)
    assert str(err.value).startswith(message)
    assert calc(book) == {**CALC, "maxIterations": 9}
    assert undo_depth(book) == 1


def test_the_map_stored_for_manual_mode_holds_the_number(book):
    book.compute_set_calculation_settings('{"calcMode": "manual", "maxIterations": 100}')
    stored = json.loads(book.compute_get_workbook_setting("calculationSettings"))
    assert list(stored) == list(CALC)
    assert (stored["calcMode"], stored["maxIterations"]) == ("manual", 100)


@pytest.mark.parametrize("call, field, value", [
    (lambda e: e.compute_set_calculation_mode("manual"), "calcMode", "manual"),
    (lambda e: e.compute_set_calculation_mode("autoNoTable"), "calcMode", "autoNoTable"),
    (lambda e: e.compute_set_max_iterations(0), "maxIterations", 0),
    (lambda e: e.compute_set_max_iterations(5), "maxIterations", 5),
    (lambda e: e.compute_set_iterative_calculation(True), "enableIterativeCalculation", True),
    (lambda e: e.compute_set_convergence_threshold(-0.5), "maxChange", -0.5),
    (lambda e: e.compute_set_use_precision_as_displayed(True), "fullPrecision", False),
    (lambda e: e.compute_set_use_precision_as_displayed(False), "fullPrecision", True),
])
def test_single_field_setters_store_all_seven_fields(book, call, field, value):
    report = json.loads(call(book))
    assert report["recalc"]["changedCells"] == [] or field == "enableIterativeCalculation"
    assert json.loads(book.compute_get_workbook_setting("calculationSettings")) == {**CALC, field: value}
    assert undo_depth(book) == 1


@pytest.mark.parametrize("threshold", [math.inf, -math.inf, math.nan])
def test_non_finite_thresholds_are_stored(book, threshold):
    book.compute_set_max_iterations(7)
    book.compute_set_convergence_threshold(threshold)
    got = calc(book)
    # JSON holds no such number: the key reads null, the other fields stay.
    assert got == {**CALC, "maxIterations": 7, "maxChange": None}
    assert calc(replica_of(book)) == got


def test_unknown_mode_is_refused(book):
    for mode in ("Manual", "", "automatic"):
        with pytest.raises(RuntimeError) as err:
            book.compute_set_calculation_mode(mode)
        assert str(err.value) == f"Evaluation error: Invalid calculation mode: {mode}"
    assert undo_depth(book) == 0


@pytest.mark.parametrize("turn_on", [
    lambda e: e.compute_set_iterative_calculation_enabled(True),
    lambda e: e.compute_set_iterative_calculation(True),
    lambda e: e.compute_set_calculation_settings('{"enableIterativeCalculation": true}'),
])
def test_a_cycle_iterates_right_after_iteration_is_turned_on(book, turn_on):
    assert a1(book) == 1.0
    other = replica_of(book)
    turn_on(book)
    assert a1(book) == pytest.approx(2.0, abs=0.01)
    sync(book, other)
    assert a1(other) == a1(book)
    assert a1(replica_of(book)) == a1(book)
    book.compute_undo()
    assert a1(book) == 1.0
    assert calc(book) == CALC
    # The limits follow too: a few passes stop short of 2.
    book.compute_set_max_iterations(2)
    book.compute_set_iterative_calculation(True)
    assert 1.0 < a1(book) < 1.9


def test_a_snapshot_that_iterates_keeps_iterating_after_a_single_field_write():
    e = cycle_book(iterativeCalc=True)
    assert e.compute_is_iterative_calculation_enabled() is True
    e.compute_set_max_iterations(200)
    assert calc(e)["enableIterativeCalculation"] is True
    assert a1(e) == pytest.approx(2.0, abs=0.01)
    # Iterated values depend on where the passes started: a rebuild starts from 0.
    assert a1(replica_of(e)) == pytest.approx(a1(e), abs=0.01)


# ---- document properties -----------------------------------------------------

def props(e):
    return json.loads(e.compute_get_document_properties())


def test_document_properties_replace_texts_and_keep_custom_unless_given(book):
    text = book.compute_get_document_properties()
    assert list(json.loads(text).items()) == list(NO_PROPS.items())
    book.compute_set_document_properties(json.dumps({"title": "A", "creator": "C", "custom": [["k", "v"]]}))
    book.compute_set_document_properties('{"title": "B", "custom": [], "other": 1}')
    assert props(book) == {**NO_PROPS, "title": "B", "custom": [["k", "v"]]}
    # The array form; duplicate custom names stay as given.
    book.compute_set_document_properties(json.dumps(["T"] + [None] * 8 + [[["a", "1"], ["a", "2"]]]))
    assert props(book) == {**NO_PROPS, "title": "T", "custom": [["a", "1"], ["a", "2"]]}
    # Not an undo step.
    assert undo_depth(book) == 0
    assert props(replica_of(book)) == props(book)


@pytest.mark.parametrize("text, message", [
    ('{"title": "A"}', "missing field `custom` at line 1 column 14. Provided fields: [title]"),
    ('{"title": "A", "title": "B", "custom": []}', "duplicate field `title`"),
    (json.dumps([None] * 9), "invalid length 9, expected struct DocumentProperties with 10 elements"),
    ('{"custom": [["a"]]}', "invalid length 1, expected a tuple of size 2"),
    ('{"custom": [["a", "b", "c"]]}', "trailing characters"),
    ('{"title": 1, "custom": []}', "invalid type: integer `1`, expected a string"),
])
def test_refused_document_properties(book, text, message):
    with pytest.raises(ValueError) as err:
        book.compute_set_document_properties(text)
    assert str(err.value).startswith(message)
    assert props(book) == NO_PROPS


# ---- custom settings --------------------------------------------------------

def test_custom_settings_set_replace_remove(book):
    assert book.compute_list_custom_settings() == "[]"
    assert book.compute_get_custom_setting("theme") == "null"
    book.compute_set_custom_setting("theme", '"dark"')
    book.compute_set_custom_setting("theme", ' "light" ')
    book.compute_set_custom_setting("q", json.dumps('a"\\\n'))
    assert json.loads(book.compute_list_custom_settings()) in ([["theme", "light"], ["q", 'a"\\\n']],
                                                               [["q", 'a"\\\n'], ["theme", "light"]])
    assert book.compute_get_custom_setting("q") == json.dumps('a"\\\n', separators=(",", ":"))
    book.compute_set_custom_setting("theme", "null")
    book.compute_set_custom_setting("never", "null")
    assert json.loads(book.compute_list_custom_settings()) == [["q", 'a"\\\n']]
    # Removing an absent key changes nothing and makes no step.
    assert undo_depth(book) == 4
    book.compute_undo()
    book.compute_undo()
    assert book.compute_get_custom_setting("theme") == '"light"'
    assert json.loads(replica_of(book).compute_get_custom_setting("theme")) == "light"
    for bad, message in [("abc", "expected value"), ("1", "invalid type: integer `1`, expected a string"),
                         ('"a" "b"', "trailing characters")]:
        with pytest.raises(ValueError) as err:
            book.compute_set_custom_setting("theme", bad)
        assert str(err.value).startswith(message)
    assert book.compute_get_custom_setting("theme") == '"light"'


def test_custom_settings_of_the_whole_record_are_listed(book):
    book.compute_set_custom_setting("old", '"x"')
    book.compute_set_workbook_settings('{"customSettings": {"a": "1", "n": 2}}')
    assert json.loads(book.compute_list_custom_settings()) == [["a", "1"]]
    assert book.compute_get_custom_setting("old") == "null"
    book.compute_set_custom_setting("b", '"2"')
    assert sorted(json.loads(book.compute_list_custom_settings())) == [["a", "1"], ["b", "2"]]


def test_a_peer_custom_setting_reads_here(book):
    peer = YjsNode()
    try:
        peer.edit_engine(book, [{"op": "map.set", "path": ["map", "workbook", "workbookSettings"],
                                 "key": "customSettings", "value": {"$map": [["k", "v"], ["n", 1]]}}])
    finally:
        peer.close()
    assert json.loads(book.compute_list_custom_settings()) == [["k", "v"]]
    assert json.loads(book.compute_get_workbook_settings())["customSettings"] == {"k": "v"}
