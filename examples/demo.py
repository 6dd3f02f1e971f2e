"""A walk through the engine as a host uses it, one line per step."""
import json
import struct

import zuv

SHEET = "00000000-0000-0000-0000-000000000001"


def uuid(n):
    return f"00000000-0000-0000-0000-{n:012x}"


def decode_patches(data):
    """The viewport patch set of an edit: a 16-bit count, then per viewport its
    id (one length byte, the id), a 32-bit length and the patch."""
    (count,), at, out = struct.unpack_from("<H", data), 2, []
    for _ in range(count):
        size = data[at]
        vid = data[at + 1:at + 1 + size].decode()
        (length,) = struct.unpack_from("<I", data, at + 1 + size)
        at += 5 + size + length
        out.append((vid, length))
    if not out:
        return f"{data.hex(' ')} = no viewport patched (no viewport is registered)"
    return ", ".join(f"viewport {vid!r}: {n} bytes" for vid, n in out)


def changes(report):
    return ", ".join(f"{a1(c['row'], c['col'])}={c['value']!r}" for c in json.loads(report)["recalc"]["changedCells"])


def a1(row, col):
    return f"{chr(ord('A') + col)}{row + 1}"


def main():
    print(f"zuv {zuv.__version__}: ComputeEngine with "
          f"{sum(1 for n in vars(zuv.ComputeEngine) if not n.startswith('_'))} methods")

    cells = [{"cellId": uuid(0x11), "row": 0, "col": 0, "value": 4},
             {"cellId": uuid(0x12), "row": 1, "col": 0, "value": 6},
             {"cellId": uuid(0x13), "row": 2, "col": 0, "value": None, "formula": "=SUM(A1:A2)"},
             {"cellId": uuid(0x14), "row": 2, "col": 1, "value": None, "formula": "=A3*1.2"}]
    engine = zuv.ComputeEngine(json.dumps({"sheets": [
        {"id": SHEET, "name": "Prices", "rows": 10, "cols": 4, "cells": cells}]}))
    first = json.loads(engine.take_lifecycle_result())
    print("1. built from a snapshot (A1=4, A2=6, A3=SUM(A1:A2), B3=A3*1.2); first recalculation:",
          ", ".join(f"{a1(c['row'], c['col'])}={c['value']!r}" for c in first["changedCells"]))

    sid = json.dumps(SHEET)  # identity arguments are JSON strings holding a UUID
    patches, report = engine.compute_set_cell(sid, json.dumps(uuid(0x11)), 0, 0, "10")
    print(f"2. typed 10 into A1; recalculated: {changes(report)}")
    print(f"   viewport patches: {decode_patches(patches)}")

    _, report = engine.compute_set_cell_values_parsed(sid, json.dumps([[3, 0, "50%"], [4, 0, "2024-01-15"]]))
    print(f"3. typed 50% into A4 and 2024-01-15 into A5: {changes(report)} (a date is its serial number)")

    read = {a1(r, c): json.loads(engine.compute_get_cell_value(sid, r, c)) for r, c in [(0, 0), (2, 0), (2, 1)]}
    print(f"4. read back: {read}; editing text of A3 is {engine.compute_get_value_for_editing(sid, 2, 0)!r}")

    _, report = engine.compute_undo()
    print(f"5. undo takes back step 3: {changes(report)}; undo state {engine.compute_get_undo_state()}")

    replica = zuv.ComputeEngine.init_from_yrs_state(engine.compute_sync_full_state())
    replica.take_lifecycle_result()
    engine.compute_set_cell(sid, json.dumps(uuid(0x12)), 1, 0, "=A1*2")
    update = engine.compute_encode_diff(replica.compute_encode_state_vector())
    _, report = replica.compute_apply_sync_update(update)
    print(f"6. a replica built from the document took a {len(update)}-byte update (A2 := =A1*2): {changes(report)}")

    print("7. what a host sees when a call goes wrong:")
    for what, call in [
            ("an id without its JSON quotes", lambda: engine.compute_get_cell_value(SHEET.replace("-", ""), 0, 0)),
            ("a negative row", lambda: engine.compute_get_cell_value(sid, -1, 0)),
            ("a sheet the workbook lacks", lambda: engine.compute_get_cell_value(json.dumps(uuid(9)), 0, 0)),
            ("a method not built yet", lambda: engine.compute_get_cell_data(sid, 0, 0))]:
        try:
            call()
        except (ValueError, OverflowError, RuntimeError) as exc:
            print(f"   {what} -> {type(exc).__name__}: {exc}")
        else:
            print(f"   {what} -> answered")


if __name__ == "__main__":
    main()
