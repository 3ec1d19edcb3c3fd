// Times, in WebAssembly under Node, the library workbook as the page asks for
// it (`ressources.exportBibliotheque`: model, .xlsx by libxlsxwriter, base64)
// and the rise simulation as the rules are typed (`ressources.simulation`,
// each call with another percent, as keystrokes give).
//   node bench/ressources/courir-wasm.mjs ESPACE.json --tours N [--sortie FICHIER.xlsx] [--pair DONNEES.json]
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { racineDuDepot, statistiques } from '../metre/commun.mjs';
import { BIBLIOTHEQUE } from './generer.mjs';

const args = process.argv.slice(2);
const option = (nom, defaut) => (args.includes(nom) ? args[args.indexOf(nom) + 1] : defaut);
const bin = join(racineDuDepot, 'build', 'wasm', 'bin');
const { default: createOvreliaEngine } = await import(pathToFileURL(join(bin, 'ovrelia-engine.mjs')).href);
const moteur = await createOvreliaEngine({ wasmBinary: readFileSync(join(bin, 'ovrelia-engine.wasm')) });
const valeurs = new Map(Object.entries(JSON.parse(readFileSync(args[0], 'utf8'))));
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
const appeler = (operation, a) => {
  const r = JSON.parse(espace.appeler(operation, JSON.stringify(a)));
  if (!r.ok) throw new Error(`${operation}: ${r.erreur.message}`);
  return r.resultat;
};
const tours = Number(option('--tours', 5));

// The peer's input: the catalogue rows and each ouvrage's line count and dry cost, read once.
if (option('--pair', null)) {
  const vue = appeler('ressources.catalogue', { bibliotheque: BIBLIOTHEQUE });
  const ouvrages = appeler('ressources.ouvrages', {}).map((o) => {
    const e = appeler('ressources.ouvrage', { id: o.id });
    return { code: o.code, designation: o.designation, unite: o.unite, lignes: e.lignes.length, total: e.total };
  });
  writeFileSync(option('--pair'), JSON.stringify({ devise: 'XOF', lignes: vue.lignes, ouvrages }));
}

const exportTemps = [];
let dernier;
for (let i = 0; i < tours; i++) {
  const debut = performance.now();
  dernier = appeler('ressources.exportBibliotheque', { bibliotheque: BIBLIOTHEQUE });
  exportTemps.push(performance.now() - debut);
}
if (option('--sortie', null)) writeFileSync(option('--sortie'), Buffer.from(dernier.octets, 'base64'));

// Keystrokes in the percent field: "1", "10", then other values, each a new simulation.
const saisies = ['1', '10', '10.', '10.5', '1', '12', '15', '5'];
const simulationTemps = [];
let lignes;
for (let i = 0; i < Math.max(tours, saisies.length); i++) {
  const regles = [{ id: 'r', nature: 'materiau', mot: '', pourcent: saisies[i % saisies.length] }];
  const debut = performance.now();
  lignes = appeler('ressources.simulation', { regles });
  simulationTemps.push(performance.now() - debut);
}
console.log(
  JSON.stringify({
    export: statistiques(exportTemps),
    octets: Buffer.from(dernier.octets, 'base64').length,
    simulation: statistiques(simulationTemps),
    affaires: lignes.length,
  }),
);
