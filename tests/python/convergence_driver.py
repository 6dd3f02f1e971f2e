"""Random concurrent editing of one workbook by several engines and a Node
yjs peer, synced in random order. After a full exchange every replica must
read the same values, and so must an engine rebuilt from each replica's
full state.

    python3 scripts/convergence.py --seeds 2000
"""
import json
import random

import zuv._native as native

S1 = "00000000-0000-0000-0000-000000000001"
SID = json.dumps(S1)
S1_HEX = S1.replace("-", "")
# Values go into columns A to D, formulas into E and F. With growth, values
# also go into columns G and H and rows 7 and 8, past the sheet: replicas
# growing it at once place each other's new rows and columns, and formulas
# read them there.
ROWS, COLS = 6, 6
READ_ROWS, READ_COLS = 9, 9

# Formulas stand in columns E and F only and read columns to their left,
# so no edit makes a cycle.
FORMULAS = {4: ["=A1+B2", "=SUM(A1:C3)", "=A3*2", "=B1&\"x\"", "=D4+1", "=COUNT(A1:D6)", "=C2"],
            5: ["=E1+E2", "=SUM(E1:E3)", "=A5+E5", "=IF(ISBLANK(C3),1,C3)"]}
GROWN_FORMULAS = {4: ["=G1+1", "=SUM(A7:D8)", "=COUNT(G1:H8)"], 5: ["=H2*2", "=B7&G3"]}


# Edits, batches and the four clears; EDITS_AND_UNDO adds undo, redo and groups.
EDITS = ["set", "set", "set", "batch", "clear", "clear_pos", "clear_ids", "clear_cells"]
EDITS_AND_UNDO = EDITS + ["undo", "undo", "redo", "group"]
OPS = EDITS


def a1(row, col):
    return f"{chr(65 + col)}{row + 1}"


def snapshot():
    cells = [
        {"cellId": f"00000000-0000-0000-0000-{0x11:012x}", "row": 0, "col": 0, "value": 1},
        {"cellId": f"00000000-0000-0000-0000-{0x12:012x}", "row": 1, "col": 1, "value": 2},
        {"cellId": f"00000000-0000-0000-0000-{0x13:012x}", "row": 0, "col": 3, "value": 3},
    ]
    return {"sheets": [{"id": S1, "name": "Sheet1", "rows": ROWS, "cols": COLS, "cells": cells}]}


def values(engine):
    return [[engine.compute_get_cell_value(SID, r, c) for c in range(READ_COLS)] for r in range(READ_ROWS)]


def rebuilt(state):
    e = native.ComputeEngine.init_from_yrs_state(state)
    e.take_lifecycle_result()
    return e


class Replicas:
    def __init__(self, rng, n_engines, peer, ops=OPS, grow=False):
        self.rng = rng
        self.ops = ops
        self.grow = grow
        first = native.ComputeEngine(json.dumps(snapshot()))
        first.take_lifecycle_result()
        self.engines = [first] + [rebuilt(first.compute_sync_full_state()) for _ in range(n_engines - 1)]
        self.peer = peer
        self.returned_ids = []  # ids compute_clear_range_and_return_ids gave back
        if peer:
            peer.new_doc("p", 777)
            peer.apply("p", first.compute_sync_full_state())
        self.log = []

    # Replicas are indexes: engines first, then the peer (when there is one).
    def count(self):
        return len(self.engines) + (1 if self.peer else 0)

    def sv(self, i):
        if i < len(self.engines):
            return self.engines[i].compute_encode_state_vector()
        return bytes.fromhex(self.peer.call(cmd="sv", doc="p"))

    def diff(self, i, sv):
        if i < len(self.engines):
            return self.engines[i].compute_encode_diff(sv)
        return bytes.fromhex(self.peer.call(cmd="diff", doc="p", sv=bytes(sv).hex()))

    def receive(self, i, update):
        if i < len(self.engines):
            self.engines[i].compute_apply_sync_update(update)
        else:
            self.peer.apply("p", update)

    def sync(self, src, dst):
        self.log.append(("sync", src, dst))
        self.receive(dst, self.diff(src, self.sv(dst)))

    def full_exchange(self):
        n = self.count()
        for _ in range(2):
            for a in range(n):
                for b in range(n):
                    if a != b:
                        self.sync(a, b)

    def new_id(self):
        return json.dumps(f"{self.rng.getrandbits(128):032x}")

    def edit(self):
        """A position and what is typed there: values in columns A to D,
        formulas in E and F."""
        rng = self.rng
        row = rng.randrange(ROWS)
        if rng.random() < 0.35:
            col = rng.choice([4, 5])
            grown = self.grow and rng.random() < 0.5
            return row, col, rng.choice((GROWN_FORMULAS if grown else FORMULAS)[col])
        r = rng.random()
        text = str(rng.randint(-5, 50)) if r < 0.75 else rng.choice(["abc", "TRUE", "1.5"]) if r < 0.9 else ""
        if self.grow and rng.random() < 0.4:
            return (rng.randrange(ROWS + 2), rng.choice([6, 7]), text) if rng.random() < 0.5 else \
                (rng.choice([6, 7]), rng.randrange(4), text)
        return row, rng.randrange(4), text

    def engine_edit(self, i):
        e, rng = self.engines[i], self.rng
        op = rng.choice(self.ops)
        self.log.append((op, i))
        if op == "set":
            r, c, text = self.edit()
            self.log[-1] += (r, c, text)
            e.compute_set_cell(SID, self.new_id(), r, c, text)
        elif op == "batch":
            ups = [list(self.edit()) for _ in range(rng.randint(1, 4))]
            self.log[-1] += (ups,)
            e.compute_set_cell_values_parsed(SID, json.dumps(ups))
        elif op in ("clear", "clear_pos", "clear_ids"):
            r0, c0 = rng.randrange(ROWS - 1), rng.randrange(COLS - 1)
            r1, c1 = r0 + rng.randrange(2), c0 + rng.randrange(2)
            self.log[-1] += (r0, c0, r1, c1)
            if op == "clear":
                e.compute_clear_range(SID, r0, c0, r1, c1)
            elif op == "clear_pos":
                e.compute_clear_range_by_position(SID, r0, c0, r1, c1)
            else:
                self.returned_ids += json.loads(e.compute_clear_range_and_return_ids(SID, r0, c0, r1, c1))["data"]
        elif op == "clear_cells":
            ids = rng.sample(self.returned_ids, min(2, len(self.returned_ids))) if self.returned_ids else []
            ids.append(f"{0x12:032x}")
            self.log[-1] += (ids,)
            e.compute_batch_clear_cells(json.dumps(ids))
        elif op == "undo":
            e.compute_undo()
        elif op == "redo":
            e.compute_redo()
        else:
            e.compute_begin_undo_group()
            for _ in range(rng.randint(1, 3)):
                r, c, text = self.edit()
                self.log[-1] += (r, c, text)
                e.compute_set_cell(SID, self.new_id(), r, c, text)
            e.compute_end_undo_group()

    def peer_edit(self):
        """The peer types a number into a cell, as a replica of the engine would."""
        dump = json.loads(bytes.fromhex(self.peer.call(cmd="json", doc="p", roots={"sheets": "map"})).decode())
        sheet = dump["sheets"]["$map"][S1_HEX]["$map"]
        rows, cols = sheet["rowOrder"]["$array"], sheet["colOrder"]["$array"]
        r, c = self.rng.randrange(min(len(rows), ROWS)), self.rng.randrange(min(len(cols), COLS))
        place = f"{rows[r]}:{cols[c]}"
        n = self.rng.randint(100, 200)
        self.log.append(("peer", r, c, n))
        path = ["map", "sheets", S1_HEX]
        held = sheet["cellGrid"]["$map"].get(place)
        if held is not None and held in sheet["cellPos"]["$map"]:
            actions = [{"op": "map.set", "path": path + ["cells"], "key": held, "value": {"$map": [["v", n]]}}]
        else:
            new = f"{self.rng.getrandbits(128):032x}"
            actions = [
                {"op": "map.set", "path": path + ["cells"], "key": new, "value": {"$map": [["v", n]]}},
                {"op": "map.set", "path": path + ["cellGrid"], "key": place, "value": new},
                {"op": "map.set", "path": path + ["cellPos"], "key": new, "value": place},
            ]
        self.peer.edit("p", actions)

    def step(self):
        n = self.count()
        if self.rng.random() < 0.3:
            a, b = self.rng.sample(range(n), 2)
            self.sync(a, b)
        elif self.peer and self.rng.random() < 0.15:
            self.peer_edit()
        else:
            self.engine_edit(self.rng.randrange(len(self.engines)))


def run(seed, peer=None, n_engines=3, steps=40, ops=OPS, grow=False):
    """None when every replica and every rebuild reads the same; else a text
    saying what differed."""
    rng = random.Random(seed)
    reps = Replicas(rng, n_engines, peer, ops, grow)
    for _ in range(steps):
        reps.step()
    return compare(reps, f"seed {seed}")


def replay(log, n_engines=2):
    """Runs the engine edits and syncs of a log as run() writes it (the
    peer's edits aside); None when all agree, as run() answers."""
    reps = Replicas(random.Random(0), n_engines, None)
    for op, i, *args in log:
        if op == "sync":
            reps.sync(i, args[0])
            continue
        e = reps.engines[i]
        if op in ("set", "group"):
            if op == "group":
                e.compute_begin_undo_group()
            for k in range(0, len(args), 3):
                e.compute_set_cell(SID, reps.new_id(), *args[k:k + 3])
            if op == "group":
                e.compute_end_undo_group()
        elif op == "batch":
            e.compute_set_cell_values_parsed(SID, json.dumps(args[0]))
        elif op in ("clear", "clear_pos", "clear_ids"):
            getattr(e, {"clear": "compute_clear_range", "clear_pos": "compute_clear_range_by_position",
                        "clear_ids": "compute_clear_range_and_return_ids"}[op])(SID, *args)
        elif op == "clear_cells":
            e.compute_batch_clear_cells(json.dumps(args[0]))
        else:
            getattr(e, f"compute_{op}")()
    return compare(reps, f"log {log}")


def compare(reps, name):
    reps.full_exchange()
    want = values(reps.engines[0])
    states = [(f"engine {i}", e.compute_sync_full_state()) for i, e in enumerate(reps.engines)]
    if reps.peer:
        states.append(("peer", bytes.fromhex(reps.peer.call(cmd="state", doc="p"))))
    for i, e in enumerate(reps.engines[1:], 1):
        got = values(e)
        if got != want:
            return f"{name}: engine {i} reads {got}, engine 0 reads {want}; log {reps.log}"
    for source, state in states:
        try:
            got = values(rebuilt(state))
        except Exception as exc:  # noqa: BLE001 - the report names what failed
            return f"{name}: rebuilding from {source} fails: {exc!r}; log {reps.log}"
        if got != want:
            return f"{name}: rebuilt from {source} reads {got}, live reads {want}; log {reps.log}"
    return None
