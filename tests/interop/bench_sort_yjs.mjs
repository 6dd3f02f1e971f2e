// Times npm yjs on the document half of sorting N rows of three cells by two
// keys: the keys read from the cell map, the rows ordered (number key
// descending, text key ascending in natural order), and each moved cell's
// "cellGrid" and "cellPos" entries written in one transaction.
// Prints "sort_ms".
import * as Y from 'yjs'

const n = Number(process.argv[2] || 100000)
const doc = new Y.Doc()
doc.clientID = 1
const sheet = doc.getMap('sheet')
const hex = (i) => i.toString(16).padStart(32, '0')
let seed = 12345n
const next = () => { seed = (seed * 6364136223846793005n + 1442695040888963407n) & ((1n << 64n) - 1n); return Number(seed >> 33n) }
const rows = [], cols = [hex(0xa0), hex(0xa1), hex(0xa2)]
doc.transact(() => {
  const grid = new Y.Map(), pos = new Y.Map(), cells = new Y.Map()
  sheet.set('cellGrid', grid); sheet.set('cellPos', pos); sheet.set('cells', cells)
  for (let r = 0; r < n; r++) {
    rows.push(hex(0x1000000 + r))
    for (let c = 0; c < 3; c++) {
      const id = hex((c + 1) * 0x10000000 + r), key = rows[r] + ':' + cols[c]
      grid.set(key, id); pos.set(id, key)
      const entry = new Y.Map()
      cells.set(id, entry)
      if (c === 0) entry.set('v', next() % 1000)
      else if (c === 1) entry.set('v', 'Item' + (next() % 100000))
      else entry.set('f', 'A' + (r + 1) + '*2')
    }
  }
})
const grid = sheet.get('cellGrid'), pos = sheet.get('cellPos'), cells = sheet.get('cells')
const natural = new Intl.Collator('en', { numeric: true, sensitivity: 'base' })
const t = performance.now()
const keyed = []
for (let r = 0; r < n; r++) {
  const a = cells.get(grid.get(rows[r] + ':' + cols[0])).get('v')
  const b = cells.get(grid.get(rows[r] + ':' + cols[1])).get('v')
  keyed.push({ r, a, b: b.toLowerCase() })
}
keyed.sort((x, y) => (y.a - x.a) || natural.compare(x.b, y.b) || (x.r - y.r))
doc.transact(() => {
  const ids = keyed.map(({ r }) => cols.map((c) => grid.get(rows[r] + ':' + c)))
  keyed.forEach((_, i) => {
    if (keyed[i].r === i) return
    cols.forEach((c, j) => {
      const key = rows[i] + ':' + c
      grid.set(key, ids[i][j]); pos.set(ids[i][j], key)
    })
  })
})
console.log(`${performance.now() - t}`)
