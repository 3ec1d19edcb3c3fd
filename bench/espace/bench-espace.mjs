// One edit of a 20 000-ligne take-off through the workspace store, with its
// storage write, and its undo; memory held by 100 undo steps. Ours: the
// WebAssembly engine (immutable values with shared blocks, history by
// reference) with deferred writes as the page runs it: the edit marks the
// store, the write of the key (serialisation and hand-over of its UTF-8 bytes)
// is a separate call made once per burst of changes. Peer: what a typical web
// store does, plain objects copied with spreads and JSON.stringify of the whole
// key. Run with node --expose-gc.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const racine = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const moteurJs = join(racine, 'build', 'wasm', 'bin', 'ovrelia-engine.mjs');
const REPETITIONS = 30;
const PAS = 100;

function genererMetre(postes = 2000, lignesParPoste = 10) {
  const noeuds = {};
  const enfants = { racine: [] };
  for (let p = 0; p < postes; p++) {
    const pid = crypto.randomUUID();
    noeuds[pid] = { id: pid, parent: 'racine', type: 'poste', code: String(p + 1), designation: `Poste ${p}`, unite: 'm²', quantiteSaisie: '', origine: 'saisie', referencePlan: '', note: '' };
    enfants.racine.push(pid);
    enfants[pid] = [];
    for (let l = 0; l < lignesParPoste; l++) {
      const lid = crypto.randomUUID();
      noeuds[lid] = { id: lid, parent: pid, type: 'ligne', designation: 'RDC', deduction: false, nombre: '2', longueur: '3.5', largeur: '4', hauteur: '', formule: '', referencePlan: '', note: '' };
      enfants[pid].push(lid);
    }
  }
  return { noeuds, enfants };
}

const mediane = (t) => [...t].sort((a, b) => a - b)[Math.floor(t.length / 2)];
const mo = (octets) => (octets / 1024 / 1024).toFixed(1);

async function nous(metre, lignes) {
  const { default: creer } = await import(moteurJs);
  const module = await creer({ wasmBinary: readFileSync(moteurJs.replace(/\.mjs$/, '.wasm')) });
  const stockage = new Map();
  let n = 0;
  const espace = new module.EspaceMoteur({
    disponible: () => true,
    lire: (k) => stockage.get(k) ?? null,
    ecrire: (k, v) => {
      stockage.set(k, v);
      return true;
    },
    effacer: (k) => stockage.delete(k),
    cles: () => [...stockage.keys()],
    maintenant: () => new Date().toISOString(),
    nouvelId: () => `id-${++n}`,
    journal: () => {},
    notifier: () => {},
    differer: true,
  });
  const appeler = (op, args) => {
    const r = JSON.parse(espace.appeler(op, JSON.stringify(args)));
    if (!r.ok) throw new Error(r.erreur.message);
    return r.resultat;
  };
  const ecrire = () => {
    if (!espace.ecrireEnAttente()) throw new Error('écriture refusée');
  };
  const affaire = appeler('affaires.creer', { champs: { nom: 'Banc' } });
  appeler('magasin.fusionner', { magasin: 'metre', etat: { metres: { [affaire]: metre } } });
  ecrire();
  const edition = (i) => ({ affaire, operation: 'modifierChamps', arguments: { changements: [{ id: lignes[(i * 97) % lignes.length], champs: { longueur: String(10 + i) } }] } });

  for (let i = 0; i < 3; i++) {
    appeler('metre.appliquer', edition(i)); // warm-up
    ecrire();
  }
  const edit = [];
  const ecriture = [];
  const total = [];
  const texte = [];
  const decodeur = new TextDecoder();
  for (let i = 0; i < REPETITIONS; i++) {
    const t0 = performance.now();
    appeler('metre.appliquer', edition(100 + i));
    const t1 = performance.now();
    ecrire();
    const t2 = performance.now();
    edit.push(t1 - t0);
    ecriture.push(t2 - t1);
    total.push(t2 - t0);
    // What the localStorage fallback adds: the bytes decoded into a JavaScript string.
    const t3 = performance.now();
    decodeur.decode(stockage.get('ovrelia.metre.prototype'));
    texte.push(performance.now() - t3);
  }
  const annuler = [];
  const annulerEcrit = [];
  for (let i = 0; i < 10; i++) {
    const t0 = performance.now();
    appeler('annuler', { magasin: 'metre', affaire });
    const t1 = performance.now();
    ecrire();
    annuler.push(t1 - t0);
    annulerEcrit.push(performance.now() - t0);
  }
  // Memory: wasm memory before and after 100 more steps (an upper bound: freed blocks are reused).
  const avant = module.HEAP8.buffer.byteLength;
  for (let i = 0; i < PAS; i++) appeler('metre.appliquer', edition(1000 + i));
  const apres = module.HEAP8.buffer.byteLength;
  const taille = stockage.get('ovrelia.metre.prototype').length;
  espace.delete();
  return {
    edit: mediane(edit),
    ecriture: mediane(ecriture),
    total: mediane(total),
    texte: mediane(texte),
    annuler: mediane(annuler),
    annulerEcrit: mediane(annulerEcrit),
    memoire: apres - avant,
    taille,
  };
}

function pair(metre, lignes) {
  // A typical web store: spread copies, the whole key serialised on each change.
  let etat = { metres: { a: metre } };
  const passe = [];
  const stockage = new Map();
  const appliquer = (id, longueur) => {
    const m = etat.metres.a;
    const suivant = { ...etat, metres: { ...etat.metres, a: { ...m, noeuds: { ...m.noeuds, [id]: { ...m.noeuds[id], longueur } } } } };
    passe.push(etat);
    if (passe.length > PAS) passe.shift();
    etat = suivant;
    const t = performance.now();
    const texte = JSON.stringify({ state: etat, version: 0 });
    const serialisation = performance.now() - t;
    stockage.set('ovrelia.metre.prototype', texte);
    return serialisation;
  };
  for (let i = 0; i < 3; i++) appliquer(lignes[i], String(i));
  const total = [];
  const sansEcriture = [];
  for (let i = 0; i < REPETITIONS; i++) {
    const t = performance.now();
    const s = appliquer(lignes[(i * 97) % lignes.length], String(10 + i));
    const d = performance.now() - t;
    total.push(d);
    sansEcriture.push(d - s);
  }
  const annuler = [];
  const annulerEcrit = [];
  for (let i = 0; i < 10; i++) {
    const t = performance.now();
    etat = passe.pop();
    const t1 = performance.now();
    stockage.set('ovrelia.metre.prototype', JSON.stringify({ state: etat, version: 0 }));
    annuler.push(t1 - t);
    annulerEcrit.push(performance.now() - t);
  }
  globalThis.gc?.();
  const avant = process.memoryUsage().heapUsed;
  for (let i = 0; i < PAS; i++) {
    const m = etat.metres.a;
    passe.push(etat);
    if (passe.length > PAS) passe.shift();
    const id = lignes[(i * 31) % lignes.length];
    etat = { ...etat, metres: { ...etat.metres, a: { ...m, noeuds: { ...m.noeuds, [id]: { ...m.noeuds[id], longueur: String(i) } } } } };
  }
  globalThis.gc?.();
  const apres = process.memoryUsage().heapUsed;
  return {
    edit: mediane(sansEcriture),
    ecriture: mediane(total.map((t, i) => t - sansEcriture[i])),
    total: mediane(total),
    annuler: mediane(annuler),
    annulerEcrit: mediane(annulerEcrit),
    memoire: apres - avant,
    taille: stockage.get('ovrelia.metre.prototype').length,
  };
}

const metre = genererMetre();
const lignes = Object.values(metre.noeuds).filter((n) => n.type === 'ligne').map((n) => n.id);
const a = await nous(metre, lignes);
const b = pair(metre, lignes);
console.log(`Take-off of ${lignes.length} lignes; key of ${mo(a.taille)} MB (ours, UTF-8 bytes) / ${mo(b.taille)} M characters (peer). Medians over ${REPETITIONS} edits.`);
console.log('| | WebAssembly engine | peer (spread copies) | ratio |');
console.log('|---|---|---|---|');
const ligne = (nom, x, y, unite = 'ms') => console.log(`| ${nom} | ${x.toFixed(2)} ${unite} | ${y.toFixed(2)} ${unite} | ${(y / x).toFixed(1)}x |`);
ligne('edit applied, without the write', a.edit, b.edit);
ligne('write of the key (serialisation + hand-over)', a.ecriture, b.ecriture);
ligne('edit including the write of the whole key', a.total, b.total);
ligne('one undo, without the write', a.annuler, b.annuler);
ligne('one undo with its write', a.annulerEcrit, b.annulerEcrit);
console.log(`| memory held by ${PAS} more undo steps | ${mo(a.memoire)} MB (wasm memory growth, upper bound) | ${mo(b.memoire)} MB (JS heap after GC) | |`);
console.log(`Bytes decoded into a JavaScript string (what the localStorage fallback adds to the write): ${a.texte.toFixed(2)} ms.`);
const buts = [
  ['edit without the write < 5 ms', a.edit < 5],
  ['edit with the write of the whole key < 30 ms', a.total < 30],
  ['100 undo steps < 50 MB', a.memoire < 50 * 1024 * 1024],
];
for (const [nom, atteint] of buts) console.log(`Goal ${nom}: ${atteint ? 'met' : 'NOT met'}`);
