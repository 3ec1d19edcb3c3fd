import type { TFunction } from 'i18next';
import { beforeAll, expect, it } from 'vitest';
import { chargerMoteurNode } from '../engine/charger-en-node';
import type { Moteur } from '../engine/moteur';
import type { VueGrille } from './Cellule';
import { COLONNES_METRE, refusMetre } from './colonnesMetre';
import { construireMetre, vueDeTest } from './fixture-de-test';
import { lecteursUnites } from './lecteurs';
import { estEditable } from './regles';
import type { VueMetre } from './vue-metre';

let moteur: Moteur;
let vue: VueMetre;
beforeAll(async () => {
  moteur = await chargerMoteurNode();
  vue = (await vueDeTest(construireMetre([
    { poste: 'P', unite: 'm', enfants: [{ ligne: 'L', nombre: '2', longueur: '3' }, { ligne: 'F', formule: '2*3' }] },
    { poste: 'V', enfants: [{ ligne: 'W' }] },
  ]))).vue;
});
// The dictionary key itself, so that the test sees which text the grid would show.
const t = ((cle: string) => cle) as unknown as TFunction;
const contexte = (verrou: boolean): VueGrille => {
  const lecteurs = lecteursUnites(moteur);
  return { langue: 'fr', t, lecteurs, regles: { verrou, dimensionsDe: lecteurs.dimensionsDe }, replies: new Set(), basculerRepli: () => {}, unitesUtilisees: () => [] };
};
const rangee = (id: string) => vue.noeud([], id)!.rangee;

it.each([
  ['L', 'longueur', false, null],
  ['L', 'largeur', false, { cle: 'metre.sansObjet.unite', valeurs: { unite: 'm' } }],
  ['W', 'nombre', false, null],
  ['F', 'nombre', false, { cle: 'metre.sansObjet.formule' }],
  ['L', 'code', false, { cle: null }], // a ligne has no code: nothing to say
  ['P', 'quantite', false, { cle: null }], // computed from its lignes
  ['L', 'longueur', true, { cle: null }],
  // Locked, a cell that does not apply still says why.
  ['F', 'longueur', true, { cle: 'metre.sansObjet.formule' }],
  ['L', 'hauteur', true, { cle: 'metre.sansObjet.unite', valeurs: { unite: 'm' } }],
] as const)('%s.%s (locked: %s) is refused with %j', (id, col, verrou, attendu) => {
  expect(refusMetre(contexte(verrou), rangee(id), col)).toEqual(attendu);
});

it('refuses exactly the cells the rules do not let edit, column by column', () => {
  for (const verrou of [false, true]) {
    const ctx = contexte(verrou);
    for (const id of ['P', 'L', 'F', 'V', 'W']) {
      for (const col of COLONNES_METRE) expect(col.refus(ctx, rangee(id)) === null, `${id}.${col.cle}`).toBe(estEditable(ctx.regles, rangee(id), col.cle));
    }
  }
});
