// Times npm yjs applying a full document state read from a file, for the
// construction benchmark. Prints {"apply_ms": ..., "sheets": ...}.
import { readFileSync } from 'node:fs'
import * as Y from 'yjs'

const bytes = readFileSync(process.argv[2])
const doc = new Y.Doc()
const t = performance.now()
Y.applyUpdate(doc, bytes)
const applyMs = performance.now() - t
console.log(JSON.stringify({ apply_ms: applyMs, sheets: doc.getMap('sheets').size }))
