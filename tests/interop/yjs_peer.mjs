// A real Yjs peer for the document library's interop tests. Reads one JSON
// command per line on stdin; answers "ok <hex>" or "err <message>" per line.
// Bytes travel as hex; a JSON answer travels as the hex of its UTF-8 text.
import * as Y from 'yjs'
import { createInterface } from 'node:readline'

const docs = new Map()

const fromHex = (h) => Uint8Array.from((h.match(/../g) || []).map((b) => parseInt(b, 16)))
const toHex = (u8) => Buffer.from(u8).toString('hex')
const textHex = (s) => Buffer.from(s, 'utf8').toString('hex')

function f64FromHex (h) {
  const dv = new DataView(new ArrayBuffer(8))
  dv.setBigUint64(0, BigInt('0x' + h))
  return dv.getFloat64(0)
}
function f64ToHex (x) {
  const dv = new DataView(new ArrayBuffer(8))
  dv.setFloat64(0, x)
  return dv.getBigUint64(0).toString(16).padStart(16, '0')
}

// Typed action values: plain JSON plus tags for what JSON cannot hold.
// "$obj" and "$map" carry ordered [key, value] pairs.
function toValue (v) {
  if (v === null || typeof v !== 'object') return v
  if (Array.isArray(v)) throw new Error('bare array in a value')
  if ('$undef' in v) return undefined
  if ('$big' in v) return BigInt(v.$big)
  if ('$bytes' in v) return fromHex(v.$bytes)
  if ('$num' in v) return v.$num === '-0' ? -0 : Number(v.$num)
  if ('$f' in v) return f64FromHex(v.$f)
  if ('$list' in v) return v.$list.map(toValue)
  if ('$obj' in v) {
    const o = {}
    for (const [k, x] of v.$obj) o[k] = toValue(x)
    return o
  }
  if ('$map' in v) return new Y.Map(v.$map.map(([k, x]) => [k, toValue(x)]))
  if ('$array' in v) return Y.Array.from(v.$array.map(toValue))
  if ('$text' in v) return new Y.Text(v.$text)
  throw new Error('unknown value tag')
}

function dumpNumber (x) {
  if (Number.isNaN(x)) return '{"$num":"NaN"}'
  if (x === Infinity) return '{"$num":"Infinity"}'
  if (x === -Infinity) return '{"$num":"-Infinity"}'
  if (Object.is(x, -0)) return '{"$num":"-0"}'
  if (Number.isInteger(x) && Math.abs(x) <= 2 ** 53) return String(x)
  return `{"$f":"${f64ToHex(x)}"}`
}
const cmp = (a, b) => (a < b ? -1 : a > b ? 1 : 0)
// Byte order of UTF-8 equals code point order; JS sorts by UTF-16 units, so compare buffers.
const keyCmp = (a, b) => Buffer.compare(Buffer.from(a, 'utf8'), Buffer.from(b, 'utf8'))

function dump (v) {
  if (v instanceof Y.Map) {
    const keys = [...v.keys()].sort(keyCmp)
    return '{"$map":{' + keys.map((k) => JSON.stringify(k) + ':' + dump(v.get(k))).join(',') + '}}'
  }
  if (v instanceof Y.Array) return '{"$array":[' + v.toArray().map(dump).join(',') + ']}'
  if (v instanceof Y.Text) return '{"$text":' + JSON.stringify(v.toString()) + '}'
  if (v === undefined) return '{"$undef":1}'
  if (v === null) return 'null'
  if (typeof v === 'boolean') return String(v)
  if (typeof v === 'number') return dumpNumber(v)
  if (typeof v === 'bigint') return `{"$big":"${v.toString()}"}`
  if (typeof v === 'string') return JSON.stringify(v)
  if (v instanceof Uint8Array) return `{"$bytes":"${toHex(v)}"}`
  if (Array.isArray(v)) return '{"$list":[' + v.map(dump).join(',') + ']}'
  const keys = Object.keys(v).sort(keyCmp)
  return '{"$obj":{' + keys.map((k) => JSON.stringify(k) + ':' + dump(v[k])).join(',') + '}}'
}

function rootOf (doc, kind, name) {
  if (kind === 'map') return doc.getMap(name)
  if (kind === 'array') return doc.getArray(name)
  return doc.getText(name)
}

// path: [kind, rootName, key or index...]; the last step's type is what the action targets.
function target (doc, path) {
  let t = rootOf(doc, path[0], path[1])
  for (const step of path.slice(2)) t = typeof step === 'number' ? t.get(step) : t.get(step)
  return t
}

function runAction (doc, a) {
  const t = target(doc, a.path)
  switch (a.op) {
    case 'map.set': t.set(a.key, toValue(a.value)); break
    case 'map.delete': t.delete(a.key); break
    case 'array.insert': t.insert(a.index, a.values.map(toValue)); break
    case 'array.push': t.push(a.values.map(toValue)); break
    case 'array.delete': t.delete(a.index, a.count); break
    case 'text.insert': t.insert(a.index, a.text); break
    case 'text.delete': t.delete(a.index, a.count); break
    default: throw new Error('unknown action ' + a.op)
  }
}

// Deep events as canonical JSON texts; the C++ side writes the same form.
function eventText (origin, e) {
  const path = JSON.stringify(e.path)
  const keys = [...e.changes.keys.entries()].sort((a, b) => keyCmp(a[0], b[0])).map(([k, c]) => {
    const old = c.action === 'add' ? '' : ',"old":' + dump(c.oldValue)
    return JSON.stringify(k) + ':{"action":"' + c.action + '"' + old + '}'
  })
  const delta = e.delta.map((d) => {
    if (d.insert !== undefined) return typeof d.insert === 'string' ? '{"insert":' + JSON.stringify(d.insert) + '}' : '{"insert":[' + d.insert.map(dump).join(',') + ']}'
    if (d.retain !== undefined) return '{"retain":' + d.retain + '}'
    return '{"delete":' + d.delete + '}'
  })
  const o = origin === null ? 'null' : typeof origin === 'string' ? JSON.stringify(origin) : '"undo-manager"'
  return '{"origin":' + o + ',"path":' + path + ',"keys":{' + keys.join(',') + '},"delta":[' + delta.join(',') + ']}'
}

const undoReply = (doc, r) => textHex(JSON.stringify({ changed: r !== null, undo: doc.um.undoStack.length, redo: doc.um.redoStack.length }))

function handle (cmd) {
  if (cmd.cmd === 'new') {
    const doc = new Y.Doc({ gc: cmd.gc !== false })
    doc.clientID = cmd.client
    docs.set(cmd.doc, doc)
    return ''
  }
  if (cmd.cmd === 'merge') return toHex(Y.mergeUpdates(cmd.updates.map(fromHex)))
  const doc = docs.get(cmd.doc)
  if (!doc) throw new Error('no such doc')
  switch (cmd.cmd) {
    case 'apply':
      Y.applyUpdate(doc, fromHex(cmd.update))
      return ''
    case 'edit': {
      const updates = []
      const h = (u) => updates.push(u)
      doc.on('update', h)
      try {
        doc.transact(() => { for (const a of cmd.actions) runAction(doc, a) }, cmd.origin ?? null)
      } finally {
        doc.off('update', h)
      }
      return updates.length ? toHex(updates[0]) : ''
    }
    case 'rich':
      // Kinds the engine never writes but must keep: formats, embeds, XML,
      // sub-documents, top-level binary.
      doc.transact(() => {
        const t = doc.getText('rt')
        t.insert(0, 'abc', { bold: true })
        t.insertEmbed(1, { img: 'x' })
        t.format(0, 2, { italic: 'yes' })
        const x = doc.getXmlFragment('x')
        const el = new Y.XmlElement('p')
        x.insert(0, [el, new Y.XmlText('hi')])
        el.setAttribute('class', 'c')
        doc.getMap('m').set('sub', new Y.Doc({ guid: 'g1' }))
        doc.getMap('m').set('bin', Uint8Array.from([1, 2]))
      })
      return ''
    case 'observe': {
      doc.events = doc.events || []
      rootOf(doc, cmd.kind, cmd.root).observeDeep((events, tr) => {
        doc.events.push(events.map((e) => eventText(tr.origin, e)).sort())
      })
      return ''
    }
    case 'events': {
      const out = doc.events || []
      doc.events = []
      return textHex(JSON.stringify(out))
    }
    case 'undo_new': {
      const scope = cmd.roots.map(([k, n]) => rootOf(doc, k, n))
      const opts = { captureTimeout: 1e15 }
      if (cmd.origins) opts.trackedOrigins = new Set(cmd.origins)
      doc.um = new Y.UndoManager(scope, opts)
      return ''
    }
    case 'undo': return undoReply(doc, doc.um.undo())
    case 'redo': return undoReply(doc, doc.um.redo())
    case 'stop': doc.um.stopCapturing(); return ''
    case 'state': return toHex(Y.encodeStateAsUpdate(doc))
    case 'sv': return toHex(Y.encodeStateVector(doc))
    case 'diff': return toHex(Y.encodeStateAsUpdate(doc, fromHex(cmd.sv)))
    case 'json': {
      const names = Object.keys(cmd.roots).sort(keyCmp)
      return textHex('{' + names.map((n) => JSON.stringify(n) + ':' + dump(rootOf(doc, cmd.roots[n], n))).join(',') + '}')
    }
    case 'pending': return doc.store.pendingStructs !== null || doc.store.pendingDs !== null ? '01' : '00'
    default: throw new Error('unknown command ' + cmd.cmd)
  }
}

const rl = createInterface({ input: process.stdin, crlfDelay: Infinity })
rl.on('line', (line) => {
  if (!line.trim()) return
  let out
  try {
    out = 'ok ' + handle(JSON.parse(line))
  } catch (e) {
    out = 'err ' + String(e && e.message ? e.message : e).replace(/\n/g, ' ')
  }
  process.stdout.write(out + '\n')
})
