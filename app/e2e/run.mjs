// Runs the browser tests, a few files at a time: each file starts its own
// service and browser (see harnais.mjs), so files do not share anything.
//
//   node e2e/run.mjs [fichier.test.mjs ...]
//
// OVRELIA_E2E_PARALLELE sets how many files run at once (2 by default: one per
// core of the reference machine; each file's browser and service mostly wait).
// A file's output is printed in one piece when it ends, then a table of every
// file's time; the exit status is 1 when any file failed.
import { spawn } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const ici = dirname(fileURLToPath(import.meta.url));
const demandes = process.argv.slice(2);
const fichiers = demandes.length
  ? demandes.map((f) => resolve(ici, f))
  : readdirSync(ici)
      .filter((f) => f.endsWith('.test.mjs'))
      .sort()
      .map((f) => join(ici, f));
const parallele = Number(process.env.OVRELIA_E2E_PARALLELE ?? 2);
if (!Number.isInteger(parallele) || parallele < 1) {
  console.error(`OVRELIA_E2E_PARALLELE doit être un entier positif (reçu : ${process.env.OVRELIA_E2E_PARALLELE})`);
  process.exit(2);
}

const secondes = (ms) => `${(ms / 1000).toFixed(1)} s`;

function executer(fichier) {
  return new Promise((fini) => {
    const debut = Date.now();
    const sortie = [];
    const enfant = spawn(process.execPath, ['--test', '--test-reporter=spec', fichier], { stdio: ['ignore', 'pipe', 'pipe'] });
    enfant.stdout.on('data', (d) => sortie.push(d));
    enfant.stderr.on('data', (d) => sortie.push(d));
    enfant.on('close', (code, signal) => {
      const duree = Date.now() - debut;
      const ok = code === 0;
      process.stdout.write(`\n── ${basename(fichier)} : ${ok ? 'réussi' : `ÉCHEC (${signal ?? `code ${code}`})`} en ${secondes(duree)}\n`);
      process.stdout.write(Buffer.concat(sortie));
      fini({ fichier: basename(fichier), ok, duree });
    });
  });
}

const debut = Date.now();
const resultats = [];
const file = [...fichiers];
console.log(`${fichiers.length} fichiers de tests navigateur, ${parallele} à la fois`);
await Promise.all(
  Array.from({ length: Math.min(parallele, file.length) }, async () => {
    while (file.length) resultats.push(await executer(file.shift()));
  }),
);

resultats.sort((a, b) => b.duree - a.duree);
const largeur = Math.max(...resultats.map((r) => r.fichier.length), 7);
console.log(`\n${'fichier'.padEnd(largeur)}  ${'durée'.padStart(8)}  état`);
for (const r of resultats) console.log(`${r.fichier.padEnd(largeur)}  ${secondes(r.duree).padStart(8)}  ${r.ok ? 'réussi' : 'ÉCHEC'}`);
const echecs = resultats.filter((r) => !r.ok);
console.log(
  `${'total'.padEnd(largeur)}  ${secondes(Date.now() - debut).padStart(8)}  ${echecs.length ? `${echecs.length} en échec` : 'tout réussi'}`,
);
process.exit(echecs.length ? 1 : 0);
