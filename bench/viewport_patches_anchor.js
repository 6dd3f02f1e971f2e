// HyperFormula on the edit of bench/viewport_patches.py: column A holds
// numbers, B(i) = $C$1 + A(i) on every row, and C1 changes. Prints the
// milliseconds of the best of three edits (setCellContents answers the
// changed cells, as our edit answers its report and patches).
const { HyperFormula } = require('hyperformula');
const n = parseInt(process.argv[2] || '10000', 10);
const rows = [];
for (let i = 1; i <= n; i++) rows.push([i, `=$C$1+A${i}`, i === 1 ? 1 : null]);
const hf = HyperFormula.buildFromArray(rows, { licenseKey: 'gpl-v3' });
let best = Infinity;
for (let k = 0; k < 3; k++) {
  const t0 = process.hrtime.bigint();
  const changes = hf.setCellContents({ sheet: 0, col: 2, row: 0 }, [[k + 2]]);
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  if (changes.length < n) throw new Error('too few changes');
  best = Math.min(best, ms);
}
console.log(best.toFixed(3));
