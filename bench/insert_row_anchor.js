// HyperFormula on the insertion of bench/insert_row.py: columns A to I hold
// numbers, J(i) = SUM(A(i):I(i)), and one row is inserted at the top. Prints
// the seconds of the best of three insertions.
const { HyperFormula } = require('hyperformula');
const n = parseInt(process.argv[2] || '100000', 10);
const rows = [];
for (let r = 0; r < n; r++) {
  const row = [];
  for (let c = 0; c < 9; c++) row.push(r + c);
  row.push(`=SUM(A${r + 1}:I${r + 1})`);
  rows.push(row);
}
const hf = HyperFormula.buildFromArray(rows, { licenseKey: 'gpl-v3', maxRows: 1048576 });
let best = Infinity;
for (let k = 0; k < 3; k++) {
  const t0 = process.hrtime.bigint();
  hf.addRows(0, [0, 1]);
  best = Math.min(best, Number(process.hrtime.bigint() - t0) / 1e9);
}
const last = hf.getCellValue({ sheet: 0, col: 9, row: n + 2 });
let want = 0;
for (let c = 0; c < 9; c++) want += n - 1 + c;
if (last !== want) throw new Error(`last formula reads ${last}`);
console.log(best.toFixed(4));
