"""Workbook protection: protect and unprotect with the host's hash, the
derived flags and the sheet-structure operation check."""
import json

import pytest

from settings_book import cycle_book, replica_of, sync
from yjs_node import YjsNode

OPERATIONS = ["addSheet", "deleteSheet", "renameSheet", "moveSheet", "hideSheet", "unhideSheet", "copySheet"]


@pytest.fixture
def book():
    return cycle_book()


def flags(e):
    """protected, has a password, options, every operation allowed."""
    allowed = {e.compute_is_workbook_operation_allowed(json.dumps(op)) for op in OPERATIONS}
    assert len(allowed) == 1  # the name never changes the answer
    return (e.compute_is_workbook_protected(), e.compute_has_workbook_protection_password(),
            json.loads(e.compute_get_workbook_protection_options()), allowed.pop())


def unprotect(e, text):
    return json.loads(e.compute_unprotect_workbook(text))["data"]


def test_fresh_workbook_is_open(book):
    assert flags(book) == (False, False, {"structure": True}, True)
    assert unprotect(book, "null") is True
    assert json.loads(book.compute_get_undo_state())["undoDepth"] == 0


@pytest.mark.parametrize("hash_text, options, expected", [
    ("null", "{}", (True, False, {"structure": True}, False)),
    ("null", "[]", (True, False, {"structure": True}, False)),
    ('"H"', '{"structure": false}', (True, True, {"structure": False}, True)),
    ('"H"', '{"structure": true, "windows": 1}', (True, True, {"structure": True}, False)),
    ('"H"', "[false]", (True, True, {"structure": False}, True)),
    ('""', "{}", (True, False, {"structure": True}, False)),
])
def test_protect(book, hash_text, options, expected):
    report = json.loads(book.compute_protect_workbook(hash_text, options))
    assert "data" not in report
    assert flags(book) == expected
    assert json.loads(book.compute_get_workbook_settings())["isWorkbookProtected"] is True
    assert flags(replica_of(book)) == expected


def test_unprotect_compares_the_hash_exactly(book):
    book.compute_protect_workbook('"Hash1"', "{}")
    for wrong in ("null", '"hash1"', '"Hash"', '"Hash1 "', '"other"'):
        assert unprotect(book, wrong) is False
        assert flags(book) == (True, True, {"structure": True}, False)
    assert json.loads(book.compute_get_undo_state())["undoDepth"] == 1
    assert unprotect(book, '"Hash1"') is True
    assert flags(book) == (False, False, {"structure": False}, True)
    assert json.loads(book.compute_get_undo_state())["undoDepth"] == 2


def test_without_a_stored_hash_any_unprotect_succeeds(book):
    for hash_text in ('""', "null"):
        book.compute_protect_workbook(hash_text, "{}")
        assert unprotect(book, '"anything"') is True
        assert book.compute_is_workbook_protected() is False


def test_protect_while_protected_replaces_the_hash(book):
    book.compute_protect_workbook('"old"', "{}")
    book.compute_protect_workbook('"new"', '{"structure": true}')
    assert unprotect(book, '"old"') is False
    assert unprotect(book, '"new"') is True


def test_each_step_undoes_and_reaches_replicas(book):
    other = replica_of(book)
    book.compute_protect_workbook('"H"', "{}")
    sync(book, other)
    assert flags(other) == (True, True, {"structure": True}, False)
    book.compute_undo()
    assert flags(book) == (False, False, {"structure": True}, True)
    book.compute_redo()
    unprotect(book, '"H"')
    book.compute_undo()
    assert flags(book) == (True, True, {"structure": True}, False)
    sync(book, other)
    assert flags(other) == flags(book)


@pytest.mark.parametrize("text, message", [
    ('"renameSheet"', None),
    ('{"renameSheet": null}', None),
    (' "renameSheet" ', None),
    ("renameSheet", "expected value at line 1 column 1"),
    ('"renameSheet" x', "trailing characters at line 1 column 15"),
    ('"fly"', "unknown variant `fly`, expected one of `addSheet`, `deleteSheet`, `renameSheet`, `moveSheet`, "
              "`hideSheet`, `unhideSheet`, `copySheet` at line 1 column 5"),
    ('{"renameSheet": true}', "invalid type: boolean `true`, expected unit"),
    ("", "EOF while parsing a value"),
])
def test_operation_names(book, text, message):
    book.compute_protect_workbook("null", "{}")
    if message is None:
        assert book.compute_is_workbook_operation_allowed(text) is False
        return
    with pytest.raises(ValueError) as err:
        book.compute_is_workbook_operation_allowed(text)
    assert str(err.value).startswith(message)


@pytest.mark.parametrize("hash_text, options, message", [
    ("abc", "{}", "expected value at line 1 column 1"),
    ("1", "{}", "invalid type: integer `1`, expected a string"),
    ('"a" "b"', "{}", "trailing characters"),
    ("null", '{"structure": 1}', "invalid type: integer `1`, expected a boolean"),
    ("null", '{"structure": null}', "invalid type: null, expected a boolean"),
    ("null", '{"structure": true, "structure": false}', "duplicate field `structure`"),
    ("null", "[false, true]", "trailing characters"),
    ("null", '"x"', 'invalid type: string "x", expected struct WorkbookProtectionOptions'),
    # The hash is read first.
    ("abc", '{"structure": 1}', "expected value at line 1 column 1"),
])
def test_bad_arguments_protect_nothing(book, hash_text, options, message):
    with pytest.raises(ValueError) as err:
        book.compute_protect_workbook(hash_text, options)
    assert str(err.value).startswith(message)
    assert book.compute_is_workbook_protected() is False
    with pytest.raises(ValueError):
        book.compute_unprotect_workbook("abc")


def test_a_peer_protection_map_without_is_protected_is_unprotected(book):
    peer = YjsNode()
    try:
        peer.edit_engine(book, [{"op": "map.set", "path": ["map", "workbook", "workbookSettings"], "key": "protection",
                                 "value": {"$map": [["lockStructure", False], ["workbookHashValue", "h"],
                                                    ["workbookSpinCount", 4294967295]]}}])
        assert flags(book) == (False, True, {"structure": False}, True)
        # A peer's protected record locks here too, and its hash opens it.
        peer.edit_engine(book, [{"op": "map.set", "path": ["map", "workbook", "workbookSettings", "protection"],
                                 "key": "isProtected", "value": True}])
        assert book.compute_is_workbook_protected() is True
        assert unprotect(book, '"h"') is True
    finally:
        peer.close()
