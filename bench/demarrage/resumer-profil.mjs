// Sums a CPU profile (Chrome DevTools format) by function: where a start's time went.
//   node bench/demarrage/resumer-profil.mjs FICHIER.cpuprofile [N]
import { readFileSync } from 'node:fs';

const [fichier, n = '30'] = process.argv.slice(2);
const profil = JSON.parse(readFileSync(fichier, 'utf8'));
const noeuds = new Map(profil.nodes.map((x) => [x.id, x]));
const propre = new Map();
let total = 0;
profil.samples.forEach((id, i) => {
  const d = (profil.timeDeltas[i] ?? 0) / 1000;
  total += d;
  const { functionName, url, lineNumber } = noeuds.get(id).callFrame;
  const nom = `${functionName || '(anonymous)'} ${url ? `${url.split('/').pop()}:${lineNumber + 1}` : ''}`.trim();
  propre.set(nom, (propre.get(nom) ?? 0) + d);
});
console.log(`${total.toFixed(0)} ms sampled`);
for (const [nom, ms] of [...propre].sort((a, b) => b[1] - a[1]).slice(0, Number(n))) console.log(`${ms.toFixed(1).padStart(8)} ms  ${nom}`);
