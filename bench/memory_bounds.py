"""Memory that follows content, never a sheet's declared size: the resident
memory one empty sheet of 1,048,576 rows by 16,384 columns adds to an engine,
and the peak memory of writing one 100 MB cell text, each measured in a
child process of its own. The same work runs in the npm yjs peer (the
document alone: a Y.Doc holding the sheet's row and column orders as the
engine writes them, and a Y.Map holding the text), and the ratio is reported.

    /usr/bin/python3 bench/memory_bounds.py [sheets]
"""
import json
import pathlib
import subprocess
import sys
import textwrap

ROOT = pathlib.Path(__file__).resolve().parents[1]
INTEROP = ROOT / "tests" / "interop"
TEXT_MB = 100

PRELUDE = f"""
import json, resource, sys
sys.path.insert(0, {str(ROOT / "python")!r})
import zuv._native as native
def rss_mb():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
def peak_mb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
def largest(n):
    return {{"sheets": [{{"id": f"00000000-0000-0000-0000-{{i + 1:012x}}", "name": f"S{{i}}",
                          "rows": 1048576, "cols": 16384, "cells": []}} for i in range(n)]}}
"""

SHEETS = """
before = rss_mb()
e = native.ComputeEngine(json.dumps(largest({n})))
e.take_lifecycle_result()
print(json.dumps((rss_mb() - before) / {n}))
"""

TEXT = f"""
S1 = json.dumps("00000000-0000-0000-0000-000000000001")
e = native.ComputeEngine(json.dumps({{"sheets": [{{"id": json.loads(S1), "name": "S", "rows": 10, "cols": 10,
                                                  "cells": []}}]}}))
e.take_lifecycle_result()
text = "x" * ({TEXT_MB} << 20)
before = peak_mb()
e.compute_set_cell(S1, json.dumps("00000000-0000-0000-0000-000000000777"), 0, 0, text)
assert len(json.loads(e.compute_get_cell_value(S1, 0, 0))) == len(text)
print(json.dumps(peak_mb() - before))
"""

# The yjs peer: the same orders (one block of identity texts each) and the same text.
NODE = """
import * as Y from 'yjs';
const mb = () => process.memoryUsage().rss / 1048576;
const hex = (n) => n.toString(16).padStart(32, '0');
const [what, arg] = process.argv.slice(-2);
if (what === 'sheets') {
  const n = Number(arg);
  global.gc();
  const before = mb();
  const doc = new Y.Doc();
  const sheets = doc.getMap('sheets');
  let counter = 1;
  doc.transact(() => {
    for (let s = 0; s < n; s++) {
      const sheet = new Y.Map();
      sheets.set(hex(s + 1), sheet);
      for (const [key, count] of [['rowOrder', 1048576], ['colOrder', 16384]]) {
        const ids = new Array(count);
        for (let i = 0; i < count; i++) ids[i] = hex(counter++);
        const order = sheet.set(key, new Y.Array());
        order.insert(0, ids);
      }
    }
  });
  global.gc();
  console.log(JSON.stringify((mb() - before) / n));
} else {
  const text = 'x'.repeat(Number(arg) << 20);
  const doc = new Y.Doc();
  global.gc();
  const before = mb();
  let peak = before;
  const probe = setInterval(() => { peak = Math.max(peak, mb()); }, 1);
  doc.transact(() => doc.getMap('cells').set('c', new Y.Map([['v', text]])));
  const update = Y.encodeStateAsUpdate(doc);
  peak = Math.max(peak, mb());
  clearInterval(probe);
  console.log(JSON.stringify(peak - before + 0 * update.length));
}
"""


def engine(body):
    out = subprocess.run([sys.executable, "-c", PRELUDE + textwrap.dedent(body)], capture_output=True, text=True,
                         check=True)
    return json.loads(out.stdout.strip().splitlines()[-1])


def peer(*args):
    # Evaluated from the peer's directory, so that 'yjs' resolves to its install.
    out = subprocess.run(["node", "--expose-gc", "--max-old-space-size=16000", "--input-type=module", "-e", NODE,
                          "--", *map(str, args)], capture_output=True, text=True, check=True, cwd=INTEROP)
    return json.loads(out.stdout.strip().splitlines()[-1])


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 100
    ours = engine(SHEETS.format(n=n))
    theirs = peer("sheets", min(n, 4))
    print(f"one empty sheet of 1,048,576 x 16,384 ({n} sheets): {ours:8.3f} MB resident per sheet")
    print(f"yjs, the same orders in a Y.Doc:                     {theirs:8.3f} MB per sheet")
    print(f"ratio (engine / yjs): {ours / theirs:.4f}")
    ours = engine(TEXT)
    theirs = peer("text", TEXT_MB)
    print(f"a {TEXT_MB} MB cell text, written and read back:       {ours:8.1f} MB peak above the text")
    print(f"yjs, the same text set and encoded:                   {theirs:8.1f} MB peak")
    print(f"ratio (engine / yjs): {ours / theirs:.2f}")


if __name__ == "__main__":
    main()
