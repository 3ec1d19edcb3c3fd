// Writes a deterministic workspace for the resources benchmarks: 5 000
// resources (a third with a price history), 1 000 ouvrages of 6 lines, one
// XOF library, and 30 affaires of 2 000 postes each with typed quantities,
// nine in ten priced by an ouvrage; half are studies, half submitted bids.
//
//   node bench/ressources/generer.mjs [FICHIER]
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { commeStocke, racineDuDepot } from '../metre/commun.mjs';

export const espaceParDefaut = join(racineDuDepot, 'build', 'bench', 'ressources-espace.json');
export const BIBLIOTHEQUE = 'bib';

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

const MOTS = ['Ciment', 'Acier', 'Sable', 'Gravier', 'Brique', 'Tôle', 'Bois', 'Peinture', 'Carreau', 'Tuyau', 'Câble', 'Parpaing'];
const FAMILLES = ['Liants & Bétons', 'Aciers', 'Granulats', 'Maçonnerie', 'Couverture', 'Menuiserie', 'Peinture', 'Plomberie'];

export function genererEspace({ ressources: nR = 5000, ouvrages: nO = 1000, affaires: nA = 30, postes: nP = 2000 } = {}) {
  const hasard = aleatoire(4747);
  const entier = (min, max) => min + Math.floor(hasard() * (max - min + 1));
  const natures = ['materiau', 'materiau', 'materiau', 'main_oeuvre', 'materiel', 'sous_traitance'];
  const prefixes = { materiau: 'MAT', main_oeuvre: 'MO', materiel: 'MTL', sous_traitance: 'ST' };
  const ressources = {};
  const ordreRessources = [];
  const prix = {};
  const numeros = {};
  for (let i = 0; i < nR; i++) {
    const nature = natures[i % natures.length];
    const id = `r-${i}`;
    numeros[nature] = (numeros[nature] ?? 0) + 1;
    ressources[id] = {
      id,
      code: `${prefixes[nature]}-${String(numeros[nature]).padStart(4, '0')}`,
      designation: `${MOTS[i % MOTS.length]} ${nature === 'materiau' ? 'qualité' : 'poste'} ${i} type ${entier(1, 99)}`,
      unite: nature === 'materiau' ? 'u' : 'h',
      nature,
      famille: FAMILLES[i % FAMILLES.length],
    };
    ordreRessources.push(id);
    const valeur = String(entier(100, 150000));
    const entree = { valeur, majLe: '2026-06-01T08:00:00.000Z', source: 'saisie' };
    if (i % 3 === 0) entree.historique = [{ valeur: String(entier(100, 150000)), date: '2026-01-01T08:00:00.000Z', source: 'tarif' }];
    prix[id] = entree;
  }
  const ouvrages = {};
  const ordreOuvrages = [];
  for (let o = 0; o < nO; o++) {
    const id = `o-${o}`;
    const lignes = [];
    for (let l = 0; l < 6; l++) {
      lignes.push({ id: `${id}-l${l}`, ressourceId: ordreRessources[entier(0, nR - 1)], quantite: String(entier(1, 5000) / 1000), perte: l % 2 ? String(entier(1, 10)) : '' });
    }
    ouvrages[id] = { id, code: `OUV-${String(o).padStart(4, '0')}`, designation: `Ouvrage ${o}`, unite: 'm²', lignes };
    ordreOuvrages.push(id);
  }
  const affaires = {};
  const ordre = [];
  const metres = {};
  const projets = {};
  for (let a = 0; a < nA; a++) {
    const id = `aff-${a}`;
    const statut = a % 2 ? 'remise' : 'brouillon';
    affaires[id] = {
      id, nom: `Affaire ${a}`, client: null, statut, pays: 'CI', devise: 'XOF', dateLimiteRemise: null, totalHt: null,
      modifieLe: '2026-06-01T08:00:00.000Z', historique: [{ statut, date: '2026-06-01T08:00:00.000Z' }],
    };
    ordre.push(id);
    const noeuds = { L: { id: 'L', parent: 'racine', type: 'lot', code: '1', designation: 'Lot' } };
    const enfants = { racine: ['L'], L: [] };
    const postes = {};
    for (let p = 0; p < nP; p++) {
      const pid = `p-${p}`;
      noeuds[pid] = { id: pid, parent: 'L', type: 'poste', code: `1.${p + 1}`, designation: `Poste ${p}`, unite: 'm²', quantiteSaisie: String(entier(1, 900)), origine: 'saisie', referencePlan: '', note: '' };
      enfants.L.push(pid);
      enfants[pid] = [];
      postes[pid] = p % 10 ? { source: 'ouvrage', ouvrageId: ordreOuvrages[(p * 7 + a) % nO], composition: null } : { source: 'direct', debourse: String(entier(1000, 90000)) };
    }
    metres[id] = { racine: 'racine', noeuds, enfants };
    projets[id] = { k: {}, kParNature: {}, beneficeLots: {}, postes };
  }
  const etat = {
    ressources, ordreRessources,
    bibliotheques: { [BIBLIOTHEQUE]: { id: BIBLIOTHEQUE, nom: 'Mercuriale Abidjan 2026', zone: 'Abidjan', devise: 'XOF', periode: '2026', prix } },
    ordreBibliotheques: [BIBLIOTHEQUE], ouvrages, ordreOuvrages, bibliothequeActive: BIBLIOTHEQUE, affectations: {}, surcharges: {},
  };
  const parametres = {
    entreprise: { nom: '', adresse: '', telephone: '', email: '', identifiantFiscal: '', identifiants: {}, pays: 'CI' },
    k: { fraisChantier: '10', fraisGeneraux: '12', fraisAdministratifs: '0', aleas: '3', benefice: '10' },
    majorationMateriaux: '', chargesSociales: '', heuresParJour: '8', comptabilite: { fraisGenerauxAnnuels: '', caPrevu: '' },
    arrondi: { pas: '5', sens: 'proche' }, tva: '18', devise: 'XOF', diagnostics: { margeMin: '5', partMainOeuvreMax: '80' },
  };
  const enveloppe = (state) => JSON.stringify(commeStocke({ state, version: 0 }));
  return {
    'ovrelia.affaires.prototype': enveloppe({ affaires, ordre }),
    'ovrelia.metre.prototype': enveloppe({ metres }),
    'ovrelia.prix.prototype': enveloppe({ projets }),
    'ovrelia.ressources.prototype': enveloppe({ etat }),
    'ovrelia.parametres.prototype': enveloppe(parametres),
    'ovrelia.purge.remplissage-1': '2026-06-01T08:00:00.000Z',
  };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const fichier = process.argv[2] ?? espaceParDefaut;
  mkdirSync(dirname(fichier), { recursive: true });
  writeFileSync(fichier, JSON.stringify(genererEspace()));
  console.log(`wrote ${fichier}: 5 000 resources, 1 000 ouvrages, 30 affaires × 2 000 postes`);
}
