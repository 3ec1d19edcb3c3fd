// Times the WebAssembly engine the way the page uses it: a workspace restored
// from the stored keys, then
//   - "complet": the take-off and the resources replaced by freshly read
//     documents (as a sync does), then the DQE totals (`prix.totaux`): every
//     quantity, dry cost, selling price and amount is computed again; the
//     release of the replaced documents and the writing of the changed stores,
//     which the page leaves to an idle moment and to a timer after the last
//     change, are timed apart ("liberation", "ecriture");
//   - "uneLigne": one ligne edited through the take-off store, then the DQE
//     totals: only that poste is computed again (caching by identity);
//   - "uneLigneDqe": the same, answered with the whole DQE view (`prix.dqe`).
// Only the pricing call is timed. Store writes are deferred, as the page has
// them (`differer`): a change marks its store, written after the call.
//   node bench/prix/courir-wasm.mjs [ESPACE.json] [--resultat FICHIER] [--tours N] [--wasm DOSSIER]
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { racineDuDepot, statistiques } from '../metre/commun.mjs';
import { AFFAIRE, espaceParDefaut } from './generer.mjs';

const args = process.argv.slice(2);
const option = (nom, defaut) => (args.includes(nom) ? args[args.indexOf(nom) + 1] : defaut);
const fichier = args.find((a, i) => !a.startsWith('--') && !args[i - 1]?.startsWith('--')) ?? espaceParDefaut;
const tours = Number(option('--tours', 30));
const dossier = option('--wasm', join(racineDuDepot, 'build', 'wasm', 'bin'));
const { default: createOvreliaEngine } = await import(pathToFileURL(join(dossier, 'ovrelia-engine.mjs')).href);
const moteur = await createOvreliaEngine({ wasmBinary: readFileSync(join(dossier, 'ovrelia-engine.wasm')) });

const stocke = JSON.parse(readFileSync(fichier, 'utf8'));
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
const appeler = (operation, argumentsJson) => {
  const r = JSON.parse(espace.appeler(operation, JSON.stringify(argumentsJson)));
  if (!r.ok) throw new Error(`${operation}: ${r.erreur.message}`);
  return r.resultat;
};

try {
  const dqe = appeler('prix.dqe', { affaire: AFFAIRE });
  if (dqe.erreur) throw new Error(dqe.erreur);
  const resultat = option('--resultat', null);
  if (resultat) {
    const postes = {};
    const sousTotaux = {};
    for (const l of dqe.lignes) {
      if (l.type === 'poste') postes[l.id] = [l.quantite, l.prixUnitaire, l.montant];
      if (l.type === 'sousTotal') sousTotaux[l.id] = l.montant;
    }
    writeFileSync(resultat, JSON.stringify({ postes, sousTotaux, totalHt: dqe.totalHt, tva: dqe.tva, totalTtc: dqe.totalTtc }));
  }

  // Fresh documents before each timed call (untimed): nothing can be reused.
  const metres = JSON.parse(stocke['ovrelia.metre.prototype']).state;
  const ressources = JSON.parse(stocke['ovrelia.ressources.prototype']).state;
  const remplacer = () => {
    appeler('magasin.fusionner', { magasin: 'metre', etat: metres });
    appeler('magasin.fusionner', { magasin: 'ressources', etat: ressources });
  };
  // After each call, the documents it replaced are released as the page does
  // when idle (`libererAnciens`), and the changed stores written as the page
  // does a moment after the last change (`ecrireEnAttente`), each timed apart.
  const liberations = [];
  const ecritures = [];
  const chronometrer = (avant, appel) => {
    const temps = [];
    for (let i = 0; i < 3 + tours; i++) {
      avant(i);
      const t0 = performance.now();
      appel();
      const t1 = performance.now();
      espace.libererAnciens();
      const t2 = performance.now();
      if (!espace.ecrireEnAttente()) throw new Error('a store could not be written');
      if (i >= 3) temps.push(t1 - t0);
      if (i >= 3) liberations.push(t2 - t1);
      if (i >= 3) ecritures.push(performance.now() - t2);
    }
    return temps;
  };
  const complet = statistiques(chronometrer(remplacer, () => appeler('prix.totaux', { affaire: AFFAIRE })));
  const liberation = statistiques(liberations.splice(0));
  const ecriture = statistiques(ecritures.splice(0));

  const metre = metres.metres[AFFAIRE];
  const ligne = Object.keys(metre.noeuds).find((id) => metre.noeuds[id].type === 'ligne' && !metre.noeuds[id].formule && metre.noeuds[id].longueur);
  const editer = (i) =>
    appeler('metre.appliquer', {
      affaire: AFFAIRE,
      operation: 'modifierChamps',
      arguments: { changements: [{ id: ligne, champs: { longueur: String(2 + (i % 7)) } }] },
    });
  const uneLigne = statistiques(chronometrer(editer, () => appeler('prix.totaux', { affaire: AFFAIRE })));
  const uneLigneDqe = statistiques(chronometrer(editer, () => appeler('prix.dqe', { affaire: AFFAIRE })));
  console.log(JSON.stringify({ coureur: 'wasm', mesures: { complet, liberation, ecriture, uneLigne, uneLigneDqe } }));
} finally {
  espace.delete();
}
