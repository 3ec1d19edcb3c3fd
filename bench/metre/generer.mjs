// Writes a deterministic take-off for the measurement benchmarks: 2 000
// postes under nested lots holding 20 000 lignes, with the mix an estimator
// really types: units by code and by alias, decimal commas, formulas,
// deductions, a few missing dimensions and unreadable entries.
//
//   node bench/metre/generer.mjs [FICHIER] [--lignes N] [--postes N] [--ordre-de-creation]
//
// The same seed always gives the same file, so every runner computes the
// same data and results can be compared run to run. The file holds the
// take-off as the workspace stores it (the engine writes every object's
// members in byte order of their names, so an affaire opened again is read
// in that order); --ordre-de-creation keeps the order records were created
// in instead, as a take-off built in the same session lies in memory.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { commeStocke } from './commun.mjs';

const racineDuDepot = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

// mulberry32: small, fast and identical on every Node version.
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

export function genererMetre({ lignes: nbLignes = 20000, postes: nbPostes = 2000, graine = 20240611 } = {}) {
  const hasard = aleatoire(graine);
  const entier = (min, max) => min + Math.floor(hasard() * (max - min + 1));
  const parmi = (liste) => liste[Math.floor(hasard() * liste.length)];
  const proba = (p) => hasard() < p;
  const hex = (n) => Array.from({ length: n }, () => Math.floor(hasard() * 16).toString(16)).join('');
  const uuid = () => `${hex(8)}-${hex(4)}-4${hex(3)}-${parmi(['8', '9', 'a', 'b'])}${hex(3)}-${hex(12)}`;

  // A decimal as typed: up to `decimales` places, comma or point.
  const nombre = (min, max, decimales) => {
    const echelle = 10 ** decimales;
    const v = (entier(min * echelle, max * echelle) / echelle).toFixed(entier(0, decimales));
    return proba(0.5) ? v.replace('.', ',') : v;
  };
  const cote = () => nombre(0.05, 12, 3);

  // Units by weight: codes, aliases as imports bring them, and unknown ones.
  const unites = [
    ['m³', 14], ['m3', 4], ['M3.', 2], ['mètre cube', 1],
    ['m²', 16], ['m2', 6], ['M2', 2], ['mètre carré', 1],
    ['ml', 8], ['m', 5], ['m.l', 1],
    ['kg', 6], ['t', 2], ['l', 1],
    ['u', 10], ['U', 2], ['pce', 2], ['ens', 4], ['ff', 5], ['forfait', 1],
    ['sac', 1], ['rlx', 1], ['h', 1], ['j', 1], ['mois', 1],
    ['boite', 1], ['', 1],
  ];
  const totalPoids = unites.reduce((s, [, p]) => s + p, 0);
  const uniteAuHasard = () => {
    let r = hasard() * totalPoids;
    for (const [u, p] of unites) if ((r -= p) < 0) return u;
    return 'u';
  };

  const formules = [
    () => `=${cote()}*${cote()}`,
    () => `=2*(${cote()}+${cote()})*${cote()}`,
    () => `${entier(2, 12)} x ${cote()}`,
    () => `(${cote()}-${nombre(0, 1, 2)})*${cote()}/${entier(2, 9)}`,
    () => `=${cote()}×${cote()}÷${entier(2, 7)}`,
    () => `${cote()} + ${cote()} + ${cote()} − ${nombre(0, 2, 2)}`,
    () => `=-${cote()}*${entier(1, 4)}`,
    () => `=((${cote()}+${cote()})/2)*${cote()}*${entier(1, 6)}`,
  ];
  const formulesFausses = ['2(3)', '4/(2-2)', '2^3', '(2+3', '1,2,3', '=', '3*'];
  const nombresFaux = ['1 000', '+3', '1e3', '12,5,0', 'abc'];

  const noeuds = {};
  const enfants = { racine: [] };
  const ajouter = (parent, record) => {
    noeuds[record.id] = record;
    enfants[parent].push(record.id);
    if (record.type !== 'ligne') enfants[record.id] = [];
  };

  // Lots: 12 trades, each with 0 to 3 sub-lots; postes go to the leaves.
  const feuilles = [];
  for (let i = 1; i <= 12; i++) {
    const lot = { id: uuid(), parent: 'racine', type: 'lot', code: String(i * 100).padStart(3, '0'), designation: `Lot ${i}`, referencePlan: '', note: '' };
    ajouter('racine', lot);
    const sousLots = entier(0, 3);
    if (sousLots === 0) feuilles.push(lot);
    for (let j = 1; j <= sousLots; j++) {
      const sous = { id: uuid(), parent: lot.id, type: 'lot', code: `${i}.${j}`, designation: `Sous-lot ${i}.${j}`, referencePlan: '', note: '' };
      ajouter(lot.id, sous);
      feuilles.push(sous);
    }
  }

  // Lignes per poste: about 2 % of postes keep a typed quantity and no
  // lignes; the others share the lignes, 1 to 19 each, summing exactly.
  const comptes = Array.from({ length: nbPostes }, () => (proba(0.02) ? 0 : entier(1, 19)));
  const avecLignes = comptes.map((c, i) => (c > 0 ? i : -1)).filter((i) => i >= 0);
  let ecart = nbLignes - comptes.reduce((s, c) => s + c, 0);
  for (let k = 0; ecart !== 0; k++) {
    const i = avecLignes[k % avecLignes.length];
    if (ecart > 0 && comptes[i] < 40) comptes[i]++, ecart--;
    else if (ecart < 0 && comptes[i] > 1) comptes[i]--, ecart++;
  }

  for (let p = 0; p < nbPostes; p++) {
    const lot = feuilles[p % feuilles.length];
    const unite = uniteAuHasard();
    const poste = {
      id: uuid(), parent: lot.id, type: 'poste', code: `${lot.code}.${enfants[lot.id].length + 1}`,
      designation: `Ouvrage ${p + 1}`, unite,
      quantiteSaisie: comptes[p] === 0 ? nombre(1, 500, 2) : '', origine: proba(0.3) ? 'importee' : 'saisie',
      referencePlan: '', note: '',
    };
    ajouter(lot.id, poste);
    for (let l = 0; l < comptes[p]; l++) {
      const ligne = {
        id: uuid(), parent: poste.id, type: 'ligne', designation: `Niveau ${entier(0, 4)} axe ${entier(1, 9)}`,
        deduction: proba(0.1), nombre: '', longueur: '', largeur: '', hauteur: '', formule: '',
        referencePlan: '', note: '',
      };
      const tirage = hasard();
      if (tirage < 0.25) {
        ligne.formule = parmi(formules)();
      } else if (tirage < 0.253) {
        ligne.formule = parmi(formulesFausses);
      } else if (tirage < 0.258) {
        ligne.nombre = parmi(nombresFaux);
      } else {
        if (proba(0.5)) ligne.nombre = proba(0.8) ? String(entier(1, 24)) : nombre(-3, 20, 2);
        // Fill every dimension: the unit decides which ones count.
        ligne.longueur = cote();
        ligne.largeur = cote();
        ligne.hauteur = cote();
        if (proba(0.01)) ligne[parmi(['longueur', 'largeur', 'hauteur'])] = proba(0.5) ? '' : '  ';
      }
      ajouter(poste.id, ligne);
    }
  }
  return { noeuds, enfants };
}

function lireOptions(args) {
  const options = {};
  let fichier = join(racineDuDepot, 'build', 'bench', 'metre-20000.json');
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--lignes') options.lignes = Number(args[++i]);
    else if (args[i] === '--postes') options.postes = Number(args[++i]);
    else if (args[i] === '--ordre-de-creation') options.ordreDeCreation = true;
    else fichier = args[i];
  }
  return { fichier, options };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { fichier, options } = lireOptions(process.argv.slice(2));
  const metre = genererMetre(options);
  mkdirSync(dirname(fichier), { recursive: true });
  writeFileSync(fichier, JSON.stringify(options.ordreDeCreation ? metre : commeStocke(metre)));
  const types = Object.values(metre.noeuds).reduce((c, n) => ((c[n.type] = (c[n.type] ?? 0) + 1), c), {});
  console.log(`${fichier}: ${types.lot} lots, ${types.poste} postes, ${types.ligne} lignes`);
}
