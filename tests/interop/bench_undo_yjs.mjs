// Times npm yjs on the undo benchmark's workload: N tracked transactions,
// one map set each and each its own step, then all of them undone.
// Prints "edit_ms undo_ms".
import * as Y from 'yjs'

const n = Number(process.argv[2] || 100000)
const doc = new Y.Doc()
doc.clientID = 1
const m = doc.getMap('m')
const um = new Y.UndoManager([m], { captureTimeout: 0, trackedOrigins: new Set(['user']) })
let t = performance.now()
for (let i = 0; i < n; i++) doc.transact(() => { m.set('k' + i, i) }, 'user')
const editMs = performance.now() - t
t = performance.now()
while (um.undoStack.length > 0) um.undo()
const undoMs = performance.now() - t
if (m.size !== 0 || um.redoStack.length !== n) throw new Error('undo mismatch')
console.log(`${editMs} ${undoMs}`)
