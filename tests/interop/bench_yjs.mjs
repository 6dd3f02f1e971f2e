// Times npm yjs on the benchmark's workload: N map sets in one transaction,
// encoding the full state, and loading it into an empty document.
// Prints "set_ms encode_ms apply_ms bytes".
import * as Y from 'yjs'

const n = Number(process.argv[2] || 1000000)
const doc = new Y.Doc()
doc.clientID = 1
const m = doc.getMap('m')
let t = performance.now()
doc.transact(() => {
  for (let i = 0; i < n; i++) m.set('k' + i, i)
})
const setMs = performance.now() - t
t = performance.now()
const state = Y.encodeStateAsUpdate(doc)
const encodeMs = performance.now() - t
const fresh = new Y.Doc()
t = performance.now()
Y.applyUpdate(fresh, state)
const applyMs = performance.now() - t
if (fresh.getMap('m').size !== n) throw new Error('size mismatch')
console.log(`${setMs} ${encodeMs} ${applyMs} ${state.length}`)
