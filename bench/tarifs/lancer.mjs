// A supplier price list of 5 000 lines matched against 5 000 resources and
// compared with their library (`tarif.comparer`, WebAssembly under Node, the
// page's module): a word index scores only the resources sharing a word with
// each line, never the 25 million pairs. The list comes from generer.py.
//
//   node bench/tarifs/lancer.mjs [--tours N]
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { commeStocke, racineDuDepot } from '../metre/commun.mjs';

const OBJECTIF_MS = 1000;
const ici = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const tours = args.includes('--tours') ? Number(args[args.indexOf('--tours') + 1]) : 10;
const charge = () => loadavg()[0].toFixed(2);
console.log(`machine: ${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}; load average ${charge()}`);

const dossierBanc = join(racineDuDepot, 'build', 'bench');
mkdirSync(dossierBanc, { recursive: true });
const fichier = join(dossierBanc, 'tarif-5000.xlsx');
if (!existsSync(fichier)) execFileSync('/usr/bin/python3', [join(ici, 'generer.py'), fichier]);

// The catalogue: resource k named as line k of the list would be, 5 000 of them, priced.
const mots = JSON.parse(readFileSync(join(ici, 'mots.json'), 'utf8'));
const designation = (k) => [
  `${mots.produits[k % mots.produits.length]} ${mots.matieres[Math.floor(k / 7) % mots.matieres.length]} ` +
    `${mots.tailles[Math.floor(k / 31) % mots.tailles.length]} ${mots.usages[Math.floor(k / 97) % mots.usages.length]}`,
  mots.unites[k % mots.unites.length],
];
const ressources = {};
const ordreRessources = [];
const prix = {};
for (let k = 0; k < 5000; k++) {
  const id = `r${k}`;
  const [d, u] = designation(k);
  ressources[id] = { id, code: `B${String(k).padStart(5, '0')}`, designation: d, nature: 'materiau', unite: u };
  ordreRessources.push(id);
  if (k % 3) prix[id] = { valeur: String(1000 + ((k * 37) % 90000)), majLe: '2026-01-01T00:00:00.000Z', source: 'saisie', historique: [] };
}
const etat = {
  ressources,
  ordreRessources,
  bibliotheques: { bib: { id: 'bib', nom: 'Banc', devise: 'XOF', prix } },
  ordreBibliotheques: ['bib'],
  ouvrages: {},
  ordreOuvrages: [],
  bibliothequeActive: 'bib',
  bibliothequeParDefaut: 'bib',
};
const valeurs = new Map([['ovrelia.ressources.prototype', JSON.stringify(commeStocke({ state: { etat }, version: 0 }))]]);

const dossier = join(racineDuDepot, 'build', 'wasm', 'bin');
const { default: createOvreliaEngine } = await import(pathToFileURL(join(dossier, 'ovrelia-engine.mjs')).href);
const moteur = await createOvreliaEngine({ wasmBinary: readFileSync(join(dossier, 'ovrelia-engine.wasm')) });
let horloge = 0;
const espace = new moteur.EspaceMoteur({
  disponible: () => true,
  lire: (cle) => valeurs.get(cle) ?? null,
  ecrire: (cle, valeur) => (valeurs.set(cle, valeur), true),
  effacer: (cle) => valeurs.delete(cle),
  cles: () => [...valeurs.keys()],
  maintenant: () => new Date(Date.UTC(2026, 5, 1, 8, 0, 0, horloge++)).toISOString(),
  nouvelId: () => `id-${horloge++}`,
  journal: () => {},
  notifier: () => {},
  differer: true,
});
const octets = new Uint8Array(readFileSync(fichier));
const comparer = () => {
  const r = JSON.parse(espace.appelerAvecCorps('tarif.comparer', JSON.stringify({ bibliotheque: 'bib' }), octets));
  if (!r.ok) throw new Error(`tarif.comparer: ${r.erreur.message}`);
  return r.resultat;
};
const premier = comparer();
const par = {};
for (const l of premier.comparaison) par[l.par ?? 'aucun'] = (par[l.par ?? 'aucun'] ?? 0) + 1;
console.log(`${premier.lignes.length} lines read, ${ordreRessources.length} resources: matched ${JSON.stringify(par)}`);
if (premier.lignes.length !== 5000) {
  console.error('expected 5 000 lines');
  process.exit(1);
}
const temps = [];
for (let t = 0; t < tours; t++) {
  const d = performance.now();
  comparer();
  temps.push(performance.now() - d);
}
temps.sort((a, b) => a - b);
const mediane = temps[Math.floor(temps.length / 2)];
console.log(
  `read + match + compare, 5 000 × 5 000: median ${mediane.toFixed(0)} ms, min ${temps[0].toFixed(0)} ms ` +
    `(goal ≤ ${OBJECTIF_MS} ms: ${mediane <= OBJECTIF_MS ? 'met' : 'missed'}); load average ${charge()}`,
);
