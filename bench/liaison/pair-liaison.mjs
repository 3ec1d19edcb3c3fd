// The automatic linking written in JavaScript, as a peer of the engine's:
// the same words (accents removed, "œ" as "oe", stop words, at least 3
// letters), the same stemming, the mean of Jaccard and overlap halved when
// both texts hold numbers and share none, x0.4 for different units, the
// first three scoring at least 0.15, proposed at 0.3, sure at 0.6 with a
// compatible unit. Units are compared as their codes: the benchmark's data
// writes every unit as its code, so no unit table is needed here.
const MOTS_VIDES = new Set(
  'de du des en pour la le les et sur sous avec dans y compris un une au aux a par toute toutes tous sujetion sujetions fourniture pose mise oeuvre'.split(
    ' ',
  ),
);

function mots(texte) {
  const s = texte
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replaceAll('œ', 'oe');
  const ensemble = new Set();
  for (const m of s.split(/[^a-z0-9]+/)) {
    if (m.length < 3 || MOTS_VIDES.has(m)) continue;
    let r = m;
    if (r.length > 3 && (r.endsWith('s') || r.endsWith('x'))) r = r.slice(0, -1);
    while (r.length > 3 && r.endsWith('e')) r = r.slice(0, -1);
    ensemble.add(r);
  }
  return ensemble;
}

function nombres(texte) {
  return new Set((texte.match(/\d+(?:[.,]\d+)?/g) ?? []).map((n) => n.replace(',', '.')));
}

function communs(a, b) {
  let n = 0;
  for (const x of a) if (b.has(x)) n++;
  return n;
}

function score(p, o) {
  if (p.mots.size === 0 || o.mots.size === 0) return 0;
  const c = communs(p.mots, o.mots);
  let s = (c / (p.mots.size + o.mots.size - c) + c / Math.min(p.mots.size, o.mots.size)) / 2;
  if (p.nombres.size > 0 && o.nombres.size > 0 && communs(p.nombres, o.nombres) === 0) s /= 2;
  if (p.unite && o.unite && p.unite !== o.unite) s *= 0.4;
  return s;
}

const prepare = (x) => ({
  id: x.id,
  mots: mots(x.designation),
  nombres: nombres(x.designation),
  unite: x.unite.trim(),
});

/** postes and ouvrages: { id, designation, unite }, in order. */
export function lierAutomatiquement(postes, ouvrages) {
  const catalogue = ouvrages.map(prepare);
  return postes.map((poste) => {
    const p = prepare(poste);
    const scores = [];
    for (const o of catalogue) {
      const s = score(p, o);
      if (s > 0) scores.push({ id: o.id, score: s, unite: o.unite });
    }
    // Stable: equal scores keep the catalogue's order.
    scores.sort((a, b) => b.score - a.score);
    const candidats = scores.slice(0, 3).filter((s) => s.score >= 0.15);
    const meilleur = candidats[0];
    const propose = meilleur && meilleur.score >= 0.3 ? meilleur.id : null;
    const sur = !!propose && meilleur.score >= 0.6 && (!p.unite || !meilleur.unite || meilleur.unite === p.unite);
    return {
      poste: poste.id,
      candidats: candidats.map((c) => c.id),
      propose,
      sur,
    };
  });
}
