// The pricing recompute written directly in JavaScript on decimal.js, the way
// a page without the WebAssembly engine would do it: quantities (the take-off
// peer of bench/metre), resource prices with the material surcharge and the
// social charges, each ouvrage's dry cost once, the effective K of every poste
// (its own profit, a lot's, the affaire's or the company's), the exact selling
// price rounded to the company step, the amounts rounded to the currency, the
// lot subtotals of the DQE, the total before tax and the VAT once on it. Every
// operation at 40 significant digits, half up, in the same order as the engine.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { racineDuDepot } from '../metre/commun.mjs';
import { calculerMetre } from '../metre/pair-decimaljs.mjs';

const exiger = createRequire(join(racineDuDepot, 'app', 'package.json'));
const DecimalJs = exiger('decimal.js');
const D = DecimalJs.clone({ precision: 40, rounding: DecimalJs.ROUND_HALF_UP });
const UN = new D(1);
const CENT = new D(100);
const CHAMPS = ['fraisChantier', 'fraisGeneraux', 'fraisAdministratifs', 'aleas', 'benefice'];

// A typed number: empty gives null, anything but a plain decimal gives undefined (unreadable).
function lire(texte) {
  const t = (texte ?? '').trim();
  if (!t) return null;
  const s = t.replace(',', '.');
  return /^-?(\d+\.?\d*|\.\d+)$/.test(s) ? new D(s) : undefined;
}

const facteur = (pourcent) => {
  const p = lire(pourcent);
  return p && !p.isZero() ? UN.plus(p.div(CENT)) : null;
};

export function lireEspace(fichier) {
  const etat = (cle) => JSON.parse(fichier[cle]).state;
  return {
    registre: etat('ovrelia.affaires.prototype'),
    metres: etat('ovrelia.metre.prototype').metres,
    projets: etat('ovrelia.prix.prototype').projets,
    ressources: etat('ovrelia.ressources.prototype').etat,
    parametres: etat('ovrelia.parametres.prototype'),
  };
}

export function chiffrer(espace, affaire) {
  const metre = espace.metres[affaire];
  const projet = espace.projets[affaire];
  const { ressources: r, parametres: p } = espace;
  const quantites = calculerMetre(metre).postes;

  const bibliotheque = r.bibliotheques[r.affectations[affaire] ?? r.ordreBibliotheques[0]];
  const surcharges = r.surcharges[affaire] ?? {};
  const fMat = facteur(projet.majorationMateriaux?.trim() ? projet.majorationMateriaux : p.majorationMateriaux);
  const fMo = facteur(p.chargesSociales);
  const prixRessource = new Map();
  const prixDe = (id) => {
    if (prixRessource.has(id)) return prixRessource.get(id);
    const base = surcharges[id] || bibliotheque?.prix[id]?.valeur;
    let v = base === undefined ? null : lire(base) ?? null;
    const nature = r.ressources[id]?.nature;
    if (v && nature === 'materiau' && fMat) v = v.times(fMat);
    else if (v && nature === 'main_oeuvre' && fMo) v = v.times(fMo);
    prixRessource.set(id, v);
    return v;
  };
  const cout = (lignes) => {
    let total = new D(0);
    let enErreur = 0;
    for (const l of lignes) {
      const q = lire(l.quantite);
      const perte = lire(l.perte);
      const prix = l.ressourceId ? prixDe(l.ressourceId) : null;
      if (!q || q.isNegative() || perte === undefined || perte?.isNegative() || !prix) {
        enErreur++;
        continue;
      }
      total = total.plus(q.times(perte ? UN.plus(perte.div(CENT)) : UN).times(prix));
    }
    return { total, enErreur };
  };
  const ouvrages = new Map();
  const debourse = (t) => {
    if (t.source === 'direct' || t.source === 'sous_traitance') return lire(t.debourse) ?? null;
    if (Array.isArray(t.composition)) return t.composition.length ? cout(t.composition).total : null;
    const o = t.ouvrageId && r.ouvrages[t.ouvrageId];
    if (!o || !o.lignes.length) return null;
    if (!ouvrages.has(t.ouvrageId)) ouvrages.set(t.ouvrageId, cout(o.lignes).total);
    return ouvrages.get(t.ouvrageId);
  };
  const termes = new Map();
  const termesDe = (pourcents) => {
    const cle = pourcents.join('\u001f');
    if (!termes.has(cle)) {
      const f = pourcents.map((x) => (lire(x) ?? new D(0)).div(CENT));
      const den = UN.minus(f[1].plus(f[2]).plus(f[3]).plus(f[4]));
      termes.set(cle, f.slice(0, 4).some((x) => x.isNegative()) || den.lte(0) ? null : { num: UN.plus(f[0]), den });
    }
    return termes.get(cle);
  };
  const pas = new D(p.arrondi.pas);
  const arrondir = (v) => (p.arrondi.sens === 'superieur' ? v.div(pas).ceil() : v.div(pas).toDecimalPlaces(0, D.ROUND_HALF_UP)).times(pas);

  const postes = {};
  const sousTotaux = {};
  const lotsOuverts = [];
  let totalHt = new D(0);
  const pile = [...(metre.enfants.racine ?? [])].reverse();
  while (pile.length) {
    const id = pile.pop();
    if (typeof id === 'object') {  // the end of a lot's content
      lotsOuverts.pop();
      continue;
    }
    const noeud = metre.noeuds[id];
    if (noeud.type === 'lot') {
      lotsOuverts.push(id);
      sousTotaux[id] = null;
      pile.push({ fin: id }, ...[...metre.enfants[id]].reverse());
      continue;
    }
    const t = projet.postes[id] ?? {};
    const pourcents = CHAMPS.map((c) => (projet.k[c]?.trim() ? projet.k[c] : p.k[c]));
    if (t.benefice?.trim()) pourcents[4] = t.benefice;
    else {
      for (let parent = noeud.parent; parent && parent !== 'racine'; parent = metre.noeuds[parent].parent) {
        if (projet.beneficeLots[parent]) {
          pourcents[4] = projet.beneficeLots[parent];
          break;
        }
      }
    }
    const d = debourse(t);
    const k = termesDe(pourcents);
    const pu = d && k ? arrondir(d.times(k.num).div(k.den)) : null;
    const q = quantites.get(id).quantite;
    const montant = q && pu ? q.times(pu).toDecimalPlaces(0, D.ROUND_HALF_UP) : null;
    if (montant) {
      totalHt = totalHt.plus(montant);
      for (const lot of lotsOuverts) sousTotaux[lot] = sousTotaux[lot] ? sousTotaux[lot].plus(montant) : montant;
    }
    postes[id] = [q ? q.toFixed() : null, pu ? pu.toFixed() : null, montant ? montant.toFixed() : null];
  }
  const taux = projet.tva?.trim() ? projet.tva : p.tva;
  const tva = totalHt.times((lire(taux) ?? new D(0)).div(CENT)).toDecimalPlaces(0, D.ROUND_HALF_UP);
  for (const lot of Object.keys(sousTotaux)) sousTotaux[lot] = sousTotaux[lot]?.toFixed() ?? null;
  return { postes, sousTotaux, totalHt: totalHt.toFixed(), tva: tva.toFixed(), totalTtc: totalHt.plus(tva).toFixed() };
}
