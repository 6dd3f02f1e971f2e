import json

import pytest

from conftest import S1, S2, cell, native

SID1 = json.dumps(S1)
SID2 = json.dumps(S2)


@pytest.fixture
def book():
    snap = {
        "sheets": [
            {"id": S1, "name": "Sheet1", "rows": 10, "cols": 5, "cells": [cell(0x11, 0, 0, 4)]},
            {"id": S2, "name": "Other", "rows": 10, "cols": 5, "cells": []},
        ]
    }
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def test_identity_form_with_or_without_equals(book):
    plain = book.compute_to_identity_formula(SID1, "SUM(A1:B2)")
    assert plain == book.compute_to_identity_formula(SID1, "=SUM(A1:B2)")
    record = json.loads(plain)
    assert record["template"] == "SUM({0})"
    assert list(record["refs"][0]) == ["Range"]
    assert record["is_dynamic_array"] is False and record["is_volatile"] is False
    assert json.loads(book.compute_to_identity_formula(SID1, "=NOW()"))["is_volatile"] is True


def test_display_is_plain_text_seen_from_the_sheet(book):
    record = book.compute_to_identity_formula(SID1, "=A1+1")
    assert book.compute_to_a1_display(SID1, record) == "=A1+1"
    assert book.compute_to_a1_display(SID2, record) == "=Sheet1!A1+1"
    # An identity that no cell has shows as #REF!.
    gone = json.loads(record)
    gone["refs"][0]["Cell"]["id"] = "00000000-0000-0000-0000-0000000fffff"
    assert book.compute_to_a1_display(SID1, json.dumps(gone)) == "=#REF!+1"


def test_refusals(book):
    with pytest.raises(RuntimeError, match="^Parse error: "):
        book.compute_to_identity_formula(SID1, "=1+")
    with pytest.raises(ValueError):
        book.compute_to_a1_display(SID1, "{not json")
    with pytest.raises(TypeError):
        book.compute_to_identity_formula(SID1, 5)
    with pytest.raises(ValueError):
        book.compute_to_identity_formula('"not-a-uuid"', "=1")
    with pytest.raises(RuntimeError, match="^Sheet not found: "):
        book.compute_to_identity_formula(json.dumps("00000000-0000-0000-0000-000000000009"), "=1")
