"""A workbook with a two-cell cycle for the settings tests, and its replicas."""
import json

from conftest import S1, cell, native

SID = json.dumps(S1)


def cycle_book(**snapshot):
    """A1 = B1/2 + 1 and B1 = A1: iterating converges on 2; without
    iteration A1 reads 1."""
    snap = {**snapshot, "sheets": [{"id": S1, "name": "Sheet1", "rows": 10, "cols": 5, "cells": [
        cell(0x11, 0, 0, formula="=B1/2+1"), cell(0x12, 0, 1, formula="=A1")]}]}
    e = native.ComputeEngine(json.dumps(snap))
    e.take_lifecycle_result()
    return e


def a1(e):
    return json.loads(e.compute_get_cell_value(SID, 0, 0))


def replica_of(e):
    """A new engine built from the full state of `e`."""
    r = native.ComputeEngine.init_from_yrs_state(e.compute_sync_full_state())
    r.take_lifecycle_result()
    return r


def sync(src, dst):
    dst.compute_apply_sync_update(src.compute_encode_diff(dst.compute_encode_state_vector()))
