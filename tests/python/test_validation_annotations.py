import json

from conftest import S1, cell, native

SID = json.dumps(S1)


def test_without_schemas_an_edit_keeps_the_recalculations_annotations():
    snap = {"sheets": [{"id": S1, "name": "S", "rows": 5, "cols": 3,
                        "cells": [cell(0x11, 0, 0, 1), cell(0x12, 0, 1, formula="=A1*2")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    for text in ("5", "oops", ""):
        _, report = e.compute_set_cell(SID, json.dumps("00000000-0000-0000-0000-000000000011"), 0, 0, text)
        assert json.loads(report)["recalc"]["validationAnnotations"] == []
