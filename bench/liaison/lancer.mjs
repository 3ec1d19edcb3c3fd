// Automatic linking of 2 000 postes to price against 1 000 ouvrages: the
// engine's operation (`prix.liaisonAutomatique`, WebAssembly under Node, the
// page's module) against a JavaScript peer of the same similarity rules, in
// the same process, taking turns in rounds. Both must propose the same
// ouvrages; the run fails otherwise.
//
//   node bench/liaison/lancer.mjs [--tours N]
import { readFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { mesurer, racineDuDepot, statistiques } from '../metre/commun.mjs';
import { AFFAIRE, genererEspace } from '../prix/generer.mjs';
import { lierAutomatiquement } from './pair-liaison.mjs';

const OBJECTIF_MS = 300;
const args = process.argv.slice(2);
const tours = args.includes('--tours') ? Number(args[args.indexOf('--tours') + 1]) : 30;
const charge = () => loadavg()[0].toFixed(2);
console.log(`machine: ${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}; load average ${charge()}`);

// Deterministic designations: a work, a material or a part, a size, a place.
function aleatoire(graine) {
  let a = graine >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const hasard = aleatoire(2026);
const un = (liste) => liste[Math.floor(hasard() * liste.length)];
const TRAVAUX = [
  'Béton armé',
  'Béton de propreté',
  'Maçonnerie',
  'Enduit',
  'Chape',
  'Carrelage',
  'Peinture',
  'Fouille',
  'Remblai',
  'Étanchéité',
  'Menuiserie',
  'Charpente',
  'Couverture',
  'Plomberie',
  'Câblage',
];
const OBJETS = [
  'poteaux',
  'poutres',
  'semelles',
  'dallage',
  'murs',
  'cloisons',
  'façades',
  'plafonds',
  'toiture',
  'escaliers',
  'longrines',
  'voiles',
  'acrotères',
  'caniveaux',
  'regards',
];
const MATIERES = [
  'ciment',
  'agglos creux',
  'agglos pleins',
  'grès cérame',
  'acrylique',
  'glycéro',
  'latérite',
  'bitume',
  'aluminium',
  'bois rouge',
  'PVC',
  'acier galvanisé',
];
const LIEUX = ['rez-de-chaussée', 'étage', 'sous-sol', 'extérieur', 'intérieur', 'terrasse', 'sanitaires', 'cuisine'];
const UNITES = ['m²', 'm³', 'm', 'u', 'kg', 'ens', ''];
const designation = () => {
  const d = `${un(TRAVAUX)} ${un(['pour', 'en', 'de'])} ${un(OBJETS)} ${un(['en', 'avec', ''])} ${un(MATIERES)}`;
  return hasard() < 0.5 ? `${d} de ${5 + Math.floor(hasard() * 30)} cm` : `${d}, ${un(LIEUX)}`;
};

const stocke = genererEspace();
const metres = JSON.parse(stocke['ovrelia.metre.prototype']);
const metre = metres.state.metres[AFFAIRE];
const postes = [];
for (const [id, n] of Object.entries(metre.noeuds).sort(([a], [b]) => (a < b ? -1 : 1))) {
  if (n.type !== 'poste') continue;
  n.designation = designation();
  n.unite = un(UNITES);
  postes.push(id);
}
stocke['ovrelia.metre.prototype'] = JSON.stringify(metres);
const ressources = JSON.parse(stocke['ovrelia.ressources.prototype']);
const ouvrages = {};
const ordreOuvrages = [];
for (let i = 0; i < 1000; i++) {
  const id = `ouv-${String(i).padStart(4, '0')}`;
  ouvrages[id] = {
    id,
    code: `OUV-${String(i + 1).padStart(3, '0')}`,
    designation: designation(),
    unite: un(UNITES),
    lignes: [],
  };
  ordreOuvrages.push(id);
}
ressources.state.etat.ouvrages = ouvrages;
ressources.state.etat.ordreOuvrages = ordreOuvrages;
stocke['ovrelia.ressources.prototype'] = JSON.stringify(ressources);
// Every poste still to price.
const prix = JSON.parse(stocke['ovrelia.prix.prototype']);
prix.state.projets[AFFAIRE].postes = {};
stocke['ovrelia.prix.prototype'] = JSON.stringify(prix);

const dossier = join(racineDuDepot, 'build', 'wasm', 'bin');
const { default: createOvreliaEngine } = await import(pathToFileURL(join(dossier, 'ovrelia-engine.mjs')).href);
const moteur = await createOvreliaEngine({
  wasmBinary: readFileSync(join(dossier, 'ovrelia-engine.wasm')),
});
const valeurs = new Map(Object.entries(stocke));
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
// The priced view the screen already holds when the dialog opens: computed once, untimed.
appeler('prix.vue', { affaire: AFFAIRE });

// The peer reads what the engine reads: postes in tree order, ouvrages in catalogue order.
const vue = appeler('prix.vue', { affaire: AFFAIRE });
const postesPair = vue.lignes.filter((l) => l.type === 'poste').map((l) => ({ id: l.id, designation: l.designation, unite: l.unite }));
const ouvragesPair = ordreOuvrages.map((id) => ouvrages[id]);

const moteurLier = () => appeler('prix.liaisonAutomatique', { affaire: AFFAIRE });
const pairLier = () => lierAutomatiquement(postesPair, ouvragesPair);

// Same proposals from both.
const a = moteurLier().postes.map((p) => ({
  poste: p.poste,
  candidats: p.candidats.map((c) => c.id),
  propose: p.propose,
  sur: p.sur,
}));
const b = pairLier();
if (JSON.stringify(a) !== JSON.stringify(b)) {
  const i = a.findIndex((x, k) => JSON.stringify(x) !== JSON.stringify(b[k]));
  console.error(`the engine and the peer differ at poste ${i}:`, JSON.stringify(a[i]), JSON.stringify(b[i]));
  process.exit(1);
}
const proposes = a.filter((x) => x.propose).length;
const surs = a.filter((x) => x.sur).length;
console.log(`${a.length} postes to price, ${ordreOuvrages.length} ouvrages: ${proposes} proposed, ${surs} sure; engine and peer agree`);

// Rounds, each starting with the other runner.
const MANCHES = 5;
const parManche = Math.max(5, Math.ceil(tours / MANCHES));
const moteurs = [];
const pairs = [];
for (let m = 0; m < MANCHES; m++) {
  const ordre = m % 2 ? [pairLier, moteurLier] : [moteurLier, pairLier];
  for (const f of ordre) {
    const s = mesurer(f, { tours: parManche, dureeMinMs: 500 });
    (f === moteurLier ? moteurs : pairs).push(s);
  }
}
const median = (liste) => statistiques(liste.map((s) => s.medianeMs)).medianeMs;
const mMoteur = median(moteurs);
const mPair = median(pairs);
const min = (liste) => Math.min(...liste.map((s) => s.minMs));
console.log(`WebAssembly (prix.liaisonAutomatique, with its JSON): median ${mMoteur.toFixed(1)} ms (min ${min(moteurs).toFixed(1)})`);
console.log(`JavaScript peer: median ${mPair.toFixed(1)} ms (min ${min(pairs).toFixed(1)})`);
console.log(`peer / WebAssembly: ${(mPair / mMoteur).toFixed(2)}x`);
console.log(`goal: WebAssembly median <= ${OBJECTIF_MS} ms: ${mMoteur <= OBJECTIF_MS ? 'met' : 'MISSED'}`);
console.log(`load average after: ${charge()}`);
espace.delete?.();
