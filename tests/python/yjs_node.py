"""A real Yjs peer (npm yjs in tests/interop) driven over the line protocol of
tests/interop/yjs_peer.mjs: one JSON command per line, "ok <hex>" back."""
import json
import os
import pathlib
import shutil
import subprocess

import pytest

INTEROP = pathlib.Path(__file__).resolve().parents[1] / "interop"


def unavailable(reason):
    """Skips the test, except in CI (CI=true), where a missing peer fails it."""
    if os.environ.get("CI") == "true":
        pytest.fail(f"CI=true: the interop tests need the Node yjs peer: {reason}", pytrace=False)
    pytest.skip(reason)


class YjsNode:
    def __init__(self):
        if shutil.which("node") is None:
            unavailable("node is not installed")
        if not (INTEROP / "node_modules" / "yjs").exists():
            unavailable("npm yjs is not installed in tests/interop (run scripts/setup)")
        self.proc = subprocess.Popen(["node", str(INTEROP / "yjs_peer.mjs")], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)

    def call(self, **cmd):
        self.proc.stdin.write(json.dumps(cmd) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline().rstrip("\n")
        assert line.startswith("ok "), line
        return line[3:]

    def new_doc(self, doc, client):
        self.call(cmd="new", doc=doc, client=client)

    def apply(self, doc, update):
        self.call(cmd="apply", doc=doc, update=bytes(update).hex())

    def edit(self, doc, actions):
        """Runs the actions in one transaction; the update it made, as bytes."""
        return bytes.fromhex(self.call(cmd="edit", doc=doc, actions=actions))

    def edit_engine(self, engine, actions, replicas=()):
        """A peer's edit of the engine's document, applied to the engine and to
        `replicas`; `actions` may be a function of the peer's "sheets" map.
        The update, as bytes."""
        self.edits = getattr(self, "edits", 0) + 1
        doc = f"engine-edit-{self.edits}"
        self.new_doc(doc, 9000 + self.edits)
        self.apply(doc, engine.compute_sync_full_state())
        if callable(actions):
            dump = json.loads(bytes.fromhex(self.call(cmd="json", doc=doc, roots={"sheets": "map"})).decode())
            actions = actions(dump["sheets"]["$map"])
        update = self.edit(doc, actions)
        for e in (engine, *replicas):
            e.compute_apply_sync_update(update)
        return update

    def set_col_format(self, engine, sheet, col, fields):
        """A peer's stored format of one column (compact keys: [["wt", True]]),
        applied to the engine."""
        hex_id = sheet.replace("-", "")

        def actions(sheets):
            col_id = sheets[hex_id]["$map"]["colOrder"]["$array"][col]
            return [{"op": "map.set", "path": ["map", "sheets", hex_id], "key": "colFormats", "value": {"$map": []}},
                    {"op": "map.set", "path": ["map", "sheets", hex_id, "colFormats"], "key": col_id,
                     "value": {"$map": fields}}]
        return self.edit_engine(engine, actions)

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=30)
