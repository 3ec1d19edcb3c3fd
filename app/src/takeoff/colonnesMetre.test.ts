import type { TFunction } from 'i18next';
import { beforeAll, expect, it } from 'vitest';
import { chargerMoteurNode } from '../engine/charger-en-node';
import type { Moteur } from '../engine/moteur';
import type { VueGrille } from './Cellule';
import { COLONNES_METRE, refusMetre } from './colonnesMetre';
import { construireMetre, vueDeTest } from './fixture-de-test';
import { lecteursUnites } from './lecteurs';
import { estEditable, type VueMetre } from './vue-metre';
import type { EspaceDeTravail } from '../engine/espace';
import { changerStatut } from '../engine/workspace';

let moteur: Moteur;
let vue: VueMetre;
let espace: EspaceDeTravail;
let affaire: string;
beforeAll(async () => {
  moteur = await chargerMoteurNode();
  ({ vue, espace, affaire } = await vueDeTest(
    construireMetre([
      {
        poste: 'P',
        unite: 'm',
        enfants: [
          { ligne: 'L', nombre: '2', longueur: '3' },
          { ligne: 'F', formule: '2*3' },
        ],
      },
      { poste: 'V', enfants: [{ ligne: 'W' }] },
    ]),
  ));
});
/** The affaire's status locks its take-off: the view must notice a change of the affaires store alone. */
const verrouiller = (verrou: boolean) => {
  changerStatut(espace, affaire, verrou ? 'remise' : 'brouillon');
  expect(vue.verrou([])).toBe(verrou);
};
// The dictionary key itself, so that the test sees which text the grid would show.
const t = ((cle: string) => cle) as unknown as TFunction;
const contexte = (verrou: boolean): VueGrille => {
  const lecteurs = lecteursUnites(moteur);
  verrouiller(verrou);
  return { langue: 'fr', t, lecteurs, verrou, replies: new Set(), basculerRepli: () => {}, unitesUtilisees: () => [] };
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

it('a status change alone locks every editable cell, and unlocking gives them back', () => {
  const editables = () =>
    Object.fromEntries(
      ['P', 'L', 'F', 'V', 'W'].map((id) => [
        id,
        COLONNES_METRE.filter((c) => c.refus(contexte(false), rangee(id)) === null).map((c) => c.cle),
      ]),
    );
  verrouiller(false);
  const libres = editables();
  expect(libres.L).toEqual(['designation', 'nombre', 'longueur', 'formule']);
  verrouiller(true);
  for (const id of Object.keys(libres)) {
    for (const col of libres[id]) {
      expect(rangee(id).edition[col], `${id}.${col}`).toBe('verrou');
      expect(estEditable(rangee(id), col)).toBe(false);
    }
  }
  verrouiller(false);
  expect(editables()).toEqual(libres);
});
