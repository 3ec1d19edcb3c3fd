// Writes a deterministic workspace for the pricing benchmark: one affaire
// whose take-off holds 2 000 postes and 20 000 lignes (the take-off of the
// measurement benchmark, bench/metre/generer.mjs, with the deductions of the
// few postes that would end negative turned into additions, since a negative
// quantity makes the whole DQE unavailable), priced through 200 ouvrages of 6
// lines each over 60 resources, with lot and poste profits, an affaire K, a
// material surcharge, social charges and a rounding step of 5.
//
//   node bench/prix/generer.mjs [FICHIER] [--ordre-de-creation]
//
// The file is a workspace file (storage key -> stored text), as
// `ovrelia dqe --espace FICHIER` and the page's local storage hold it: every
// document written as the engine writes it (members in byte order of their
// names); --ordre-de-creation keeps the order the generator created them in.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { genererMetre } from '../metre/generer.mjs';
import { calculerMetre } from '../metre/pair-decimaljs.mjs';
import { commeStocke, racineDuDepot } from '../metre/commun.mjs';

export const espaceParDefaut = join(racineDuDepot, 'build', 'bench', 'prix-espace.json');
export const AFFAIRE = 'aff-bench';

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

export function genererEspace({ ordreDeCreation = false } = {}) {
  const hasard = aleatoire(8080);
  const entier = (min, max) => min + Math.floor(hasard() * (max - min + 1));
  const proba = (p) => hasard() < p;

  const metre = genererMetre();
  const calcul = calculerMetre(metre);
  for (const [id, r] of calcul.postes) {
    if (r.quantite === null || !r.quantite.isNegative()) continue;
    for (const enfant of metre.enfants[id]) {
      const ligne = metre.noeuds[enfant];
      ligne.deduction = false;
      for (const champ of ['nombre', 'longueur', 'largeur', 'hauteur']) ligne[champ] = ligne[champ].replace(/^-/, '');
      if (ligne.formule.trim().startsWith('-')) ligne.formule = ligne.formule.trim().slice(1);
    }
  }

  // Formulas such as (a-b)*c/7 may still be negative: those postes get a plain formula instead.
  for (const [id, r] of calculerMetre(metre).postes) {
    if (r.quantite === null || !r.quantite.isNegative()) continue;
    for (const enfant of metre.enfants[id]) {
      if (metre.noeuds[enfant].formule.trim()) metre.noeuds[enfant].formule = '1,5';
    }
  }

  // 60 resources: materials, labour (hours), plant, subcontracts; prices in XOF, some with decimals.
  const natures = [['materiau', 'MAT', 30], ['main_oeuvre', 'MO', 15], ['materiel', 'MTL', 10], ['sous_traitance', 'ST', 5]];
  const ressources = {};
  const ordreRessources = [];
  const prix = {};
  for (const [nature, prefixe, nombre] of natures) {
    for (let i = 1; i <= nombre; i++) {
      const id = `r-${prefixe}-${i}`;
      ressources[id] = { id, code: `${prefixe}-${String(i).padStart(3, '0')}`, designation: `${nature} ${i}`, unite: nature === 'main_oeuvre' || nature === 'materiel' ? 'h' : 'u', nature };
      ordreRessources.push(id);
      const valeur = proba(0.3) ? `${entier(100, 90000)}.${entier(1, 99)}`.replace(/0+$/, '') : String(entier(100, 90000));
      prix[id] = { valeur, majLe: '2026-06-01T08:00:00.000Z', source: 'saisie' };
    }
  }
  // 200 ouvrages of 6 lines: quantities per unit with up to 3 decimals, losses on materials.
  const ouvrages = {};
  const ordreOuvrages = [];
  for (let o = 1; o <= 200; o++) {
    const id = `o-${o}`;
    const lignes = [];
    for (let l = 1; l <= 6; l++) {
      const ressourceId = ordreRessources[entier(0, ordreRessources.length - 1)];
      const materiau = ressourceId.startsWith('r-MAT');
      lignes.push({
        id: `${id}-l${l}`,
        ressourceId,
        quantite: String(entier(1, 5000) / 1000),
        perte: materiau && proba(0.7) ? String(entier(1, 15)) : '',
      });
    }
    ouvrages[id] = { id, code: `OUV-${String(o).padStart(3, '0')}`, designation: `Ouvrage ${o}`, unite: 'u', lignes };
    ordreOuvrages.push(id);
  }

  // Pricing record: most postes follow an ouvrage, some have a typed dry cost or their own profit.
  const postes = {};
  const idsPostes = Object.keys(metre.noeuds).filter((id) => metre.noeuds[id].type === 'poste').sort();
  idsPostes.forEach((id, i) => {
    if (proba(0.05)) postes[id] = { source: proba(0.5) ? 'direct' : 'sous_traitance', debourse: String(entier(1000, 5000000)) };
    else postes[id] = { source: 'ouvrage', ouvrageId: ordreOuvrages[i % 200], composition: null };
    if (proba(0.03)) postes[id].benefice = String(entier(-3, 15));
  });
  const lots = Object.keys(metre.noeuds).filter((id) => metre.noeuds[id].type === 'lot').sort();
  const beneficeLots = Object.fromEntries(lots.filter((_, i) => i % 4 === 0).map((id, i) => [id, String(6 + i)]));
  const projet = { k: { fraisChantier: '8' }, kParNature: {}, beneficeLots, postes };

  const registre = {
    affaires: {
      [AFFAIRE]: {
        id: AFFAIRE, nom: 'Banc d’essai du chiffrage', client: null, statut: 'brouillon', pays: 'CI', devise: 'XOF',
        dateLimiteRemise: null, totalHt: null, modifieLe: '2026-06-01T08:00:00.000Z',
        historique: [{ statut: 'brouillon', date: '2026-06-01T08:00:00.000Z' }],
      },
    },
    ordre: [AFFAIRE],
  };
  const etat = {
    ressources, ordreRessources,
    bibliotheques: { bib: { id: 'bib', nom: 'Principale', zone: 'Abidjan', devise: 'XOF', periode: '2026', prix } },
    ordreBibliotheques: ['bib'], ouvrages, ordreOuvrages, bibliothequeActive: 'bib', affectations: {}, surcharges: {},
  };
  const parametres = {
    entreprise: { nom: '', adresse: '', telephone: '', email: '', identifiantFiscal: '', identifiants: {}, pays: 'CI' },
    k: { fraisChantier: '10', fraisGeneraux: '12', fraisAdministratifs: '0', aleas: '3', benefice: '10' },
    majorationMateriaux: '5', chargesSociales: '10', heuresParJour: '8',
    comptabilite: { fraisGenerauxAnnuels: '', caPrevu: '' },
    arrondi: { pas: '5', sens: 'proche' }, tva: '18', devise: 'XOF',
    diagnostics: { margeMin: '5', partMainOeuvreMax: '80' },
  };
  const enveloppe = (state) => JSON.stringify(ordreDeCreation ? { state, version: 0 } : commeStocke({ state, version: 0 }));
  return {
    'ovrelia.affaires.prototype': enveloppe(registre),
    'ovrelia.metre.prototype': enveloppe({ metres: { [AFFAIRE]: metre } }),
    'ovrelia.prix.prototype': enveloppe({ projets: { [AFFAIRE]: projet } }),
    'ovrelia.ressources.prototype': enveloppe({ etat }),
    'ovrelia.parametres.prototype': enveloppe(parametres),
    'ovrelia.purge.remplissage-1': '2026-06-01T08:00:00.000Z',
  };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const fichier = args.find((a) => !a.startsWith('--')) ?? espaceParDefaut;
  mkdirSync(dirname(fichier), { recursive: true });
  const espace = genererEspace({ ordreDeCreation: args.includes('--ordre-de-creation') });
  writeFileSync(fichier, JSON.stringify(espace));
  const metre = JSON.parse(espace['ovrelia.metre.prototype']).state.metres[AFFAIRE];
  const types = Object.values(metre.noeuds).reduce((c, n) => ({ ...c, [n.type]: (c[n.type] ?? 0) + 1 }), {});
  console.log(`wrote ${fichier}: ${types.poste} postes, ${types.ligne} lignes, ${types.lot} lots, 200 ouvrages of 6 lines`);
}
