// The take-off computation written directly in JavaScript on decimal.js, the
// way a page without the WebAssembly engine would do it. It does the same
// work as the engine: unit lookup per line, typed numbers with a decimal
// comma, the formula language, deductions, the sum per poste, every
// operation rounded to 40 significant digits half up.
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { racineDuDepot } from './commun.mjs';

// decimal.js is the page's test-only dependency (the differential oracle):
// the benchmark uses that very copy rather than installing a second one.
const exiger = createRequire(join(racineDuDepot, 'app', 'package.json'));
const DecimalJs = exiger('decimal.js');
const D = DecimalJs.clone({ precision: 40, rounding: DecimalJs.ROUND_HALF_UP });
const ZERO = new D(0);
const UN = new D(1);

export class CalcError extends Error {}

const TOUTES = ['longueur', 'largeur', 'hauteur'];
const TABLE = [
  ['m', ['longueur'], ['mètre', 'metre', 'mètres', 'metres']],
  ['ml', ['longueur'], ['m.l', 'mètre linéaire', 'metre lineaire', 'mètres linéaires', 'lm']],
  ['m²', ['longueur', 'largeur'], ['m2', 'm^2', 'mq', 'mètre carré', 'metre carre', 'sqm']],
  ['m³', TOUTES, ['m3', 'm^3', 'mc', 'mètre cube', 'metre cube', 'cum']],
  ['kg', [], ['kilo', 'kilos', 'kilogramme', 'kgs']],
  ['t', [], ['tonne', 'tonnes', 'tn']],
  ['l', [], ['litre', 'litres', 'lit']],
  ['u', [], ['unité', 'unite', 'unités', 'unites', 'pce', 'pièce', 'piece', 'pcs', 'nb', 'nbre', 'no', 'nr', 'each', 'ea']],
  ['ens', [], ['ensemble', 'set']],
  ['ff', [], ['forfait', 'forf', 'fft', 'f', 'ft', 'ls', 'lump sum']],
  ['sac', [], ['sacs', 'bag', 'bags']],
  ['rlx', [], ['rl', 'rouleau', 'rouleaux', 'roll', 'rolls']],
  ['h', [], ['heure', 'heures', 'hr', 'hrs', 'hour']],
  ['j', [], ['jour', 'jours', 'jr', 'jrs', 'day']],
  ['mois', [], ['month', 'months']],
];

// Trimmed, lower-cased, one final point removed, white-space runs made one blank.
function cleDeRecherche(texte) {
  let s = texte.trim().toLowerCase();
  if (s.endsWith('.')) s = s.slice(0, -1);
  return s.split(/\s+/).filter((m) => m !== '').join(' ');
}

const INDEX = new Map();
for (const [code, dimensions, alias] of TABLE) {
  for (const texte of [code, ...alias]) INDEX.set(cleDeRecherche(texte), dimensions);
}

function dimensionsDeUnite(unite) {
  return INDEX.get(cleDeRecherche(unite)) ?? TOUTES;
}

function decimalStrict(texte) {
  const t = texte.trim();
  if (t === '') throw new CalcError('Valeur décimale vide');
  try {
    return new D(t);
  } catch {
    throw new CalcError(`Valeur décimale invalide : ${texte}`);
  }
}

const DECIMAL_SIMPLE = /^-?(?:\d+(?:\.\d*)?|\.\d+)$/;

function nombreSaisi(texte) {
  if (texte == null) return null;
  const t = texte.trim();
  if (t === '') return null;
  const s = t.replace(',', '.');
  if (!DECIMAL_SIMPLE.test(s)) throw new CalcError(`Nombre invalide : ${texte}`);
  return decimalStrict(s);
}

const OPERATEURS = { '+': '+', '-': '-', '*': '*', '/': '/', '(': '(', ')': ')', x: '*', X: '*', '×': '*', '÷': '/', '−': '-' };
const estChiffre = (c) => c >= '0' && c <= '9';
const ESPACE = /\s/;

function decouper(f) {
  const jetons = [];
  let pos = 0;
  while (pos < f.length) {
    const c = String.fromCodePoint(f.codePointAt(pos));
    if (ESPACE.test(c)) {
      pos += c.length;
      continue;
    }
    if (estChiffre(c) || ((c === '.' || c === ',') && estChiffre(f[pos + 1] ?? ''))) {
      const debut = pos;
      while (pos < f.length && (estChiffre(f[pos]) || f[pos] === '.' || f[pos] === ',')) pos++;
      const brut = f.slice(debut, pos);
      const normal = brut.replace(/,/g, '.');
      if (brut.length - brut.replace(/[.,]/g, '').length > 1) throw new CalcError(`Nombre invalide : ${brut}`);
      jetons.push({ nombre: new D(normal[0] === '.' ? `0${normal}` : normal), texte: brut });
      continue;
    }
    const op = OPERATEURS[c];
    if (op === undefined) throw new CalcError(`Caractère non autorisé : ${c}`);
    jetons.push({ op, texte: op });
    pos += c.length;
  }
  return jetons;
}

// Recursive descent: expression := term (("+"|"-") term)*, term := factor
// (("*"|"/") factor)*, factor := "-" factor | "+" factor | "(" expression ")" | number.
function evaluerFormule(formule) {
  let f = formule.trim();
  if (f.startsWith('=')) f = f.slice(1).trim();
  if (f === '') throw new CalcError('Formule vide');
  const jetons = decouper(f);
  let i = 0;
  const expression = () => {
    let v = terme();
    while (i < jetons.length && (jetons[i].op === '+' || jetons[i].op === '-')) {
      const op = jetons[i++].op;
      const droite = terme();
      v = op === '+' ? v.plus(droite) : v.minus(droite);
    }
    return v;
  };
  const terme = () => {
    let v = facteur();
    while (i < jetons.length && (jetons[i].op === '*' || jetons[i].op === '/')) {
      const op = jetons[i++].op;
      const droite = facteur();
      if (op === '*') v = v.times(droite);
      else if (droite.isZero()) throw new CalcError('Division par zéro');
      else v = v.div(droite);
    }
    return v;
  };
  const facteur = () => {
    if (i === jetons.length) throw new CalcError('Formule incomplète');
    const t = jetons[i++];
    if (t.nombre) return t.nombre;
    if (t.op === '-') return facteur().neg();
    if (t.op === '+') return facteur();
    if (t.op === '(') {
      const v = expression();
      if (i === jetons.length || jetons[i].op !== ')') throw new CalcError('Parenthèse fermante manquante');
      i++;
      return v;
    }
    throw new CalcError(`Symbole inattendu : ${t.texte}`);
  };
  const valeur = expression();
  if (i < jetons.length) throw new CalcError(`Symbole inattendu : ${jetons[i].texte}`);
  return valeur;
}

function quantiteLigne(ligne, unite) {
  try {
    let valeur;
    const formule = ligne.formule ?? '';
    if (formule.trim() !== '') {
      valeur = evaluerFormule(formule);
    } else {
      valeur = nombreSaisi(ligne.nombre ?? '') ?? UN;
      for (const d of dimensionsDeUnite(unite)) {
        const facteur = nombreSaisi(ligne[d] ?? '');
        if (facteur === null) return { ok: false, erreur: 'incomplet', dimension: d, message: `Dimension manquante : ${d}` };
        valeur = valeur.times(facteur);
      }
    }
    return { ok: true, quantite: ligne.deduction ? valeur.abs().neg() : valeur };
  } catch (e) {
    if (!(e instanceof CalcError)) throw e;
    return { ok: false, erreur: 'invalide', dimension: null, message: e.message };
  }
}

function agreger(poste, resultats) {
  if (resultats.length > 0) {
    let somme = ZERO;
    let lignesEnErreur = 0;
    for (const r of resultats) {
      if (r.ok) somme = somme.plus(r.quantite);
      else lignesEnErreur++;
    }
    return { quantite: somme, origine: 'calculee', lignesEnErreur };
  }
  const saisie = poste.quantiteSaisie ?? '';
  if (saisie.trim() === '') return { quantite: null, origine: null, lignesEnErreur: 0 };
  const origine = poste.origine || 'saisie';
  try {
    return { quantite: nombreSaisi(saisie), origine, lignesEnErreur: 0 };
  } catch (e) {
    if (!(e instanceof CalcError)) throw e;
    return { quantite: null, origine, lignesEnErreur: 0 };
  }
}

export function calculerMetre(metre) {
  const { noeuds, enfants } = metre;
  const lignes = new Map();
  const postes = new Map();
  for (const id in noeuds) {
    const poste = noeuds[id];
    if (poste.type !== 'poste') continue;
    const resultats = [];
    for (const enfant of enfants[id] ?? []) {
      const ligne = noeuds[enfant];
      if (!ligne || ligne.type !== 'ligne') continue;
      const r = quantiteLigne(ligne, poste.unite ?? '');
      lignes.set(enfant, r);
      resultats.push(r);
    }
    postes.set(id, agreger(poste, resultats));
  }
  return { lignes, postes };
}

// The same JSON form as the engine's: decimals as plain text, absent as null.
export function calculEnJson(calcul) {
  const lignes = {};
  for (const [id, r] of calcul.lignes) {
    lignes[id] = r.ok
      ? { ok: true, quantite: r.quantite.toFixed() }
      : { dimension: r.dimension, erreur: r.erreur, message: r.message, ok: false };
  }
  const postes = {};
  for (const [id, r] of calcul.postes) {
    postes[id] = { lignesEnErreur: r.lignesEnErreur, origine: r.origine, quantite: r.quantite ? r.quantite.toFixed() : null };
  }
  return { lignes, postes };
}
