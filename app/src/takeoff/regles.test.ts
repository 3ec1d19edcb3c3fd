import { beforeAll, describe, expect, it } from 'vitest';
import { chargerMoteurNode } from '../engine/charger-en-node';
import type { Moteur } from '../engine/moteur';
import { COLONNES, type Colonne } from './colonnes';
import { construireMetre, metreExemple, vueDeTest } from './fixture-de-test';
import { estEditable, sansObjet, type ContexteRegles } from './regles';
import type { VueMetre } from './vue-metre';
import { appliquerMetre, dimensionsDeUnite } from '../engine/takeoff';

let moteur: Moteur;
let exemple: VueMetre;
beforeAll(async () => {
  moteur = await chargerMoteurNode();
  exemple = (await vueDeTest(metreExemple())).vue;
});
const contexte = (verrou = false): ContexteRegles => ({ verrou, dimensionsDe: (u) => dimensionsDeUnite(moteur, u) });
const rangee = (vue: VueMetre, id: string) => vue.noeud([], id)!.rangee;
const editables = (ctx: ContexteRegles, id: string, vue = exemple) => COLONNES.filter((c) => estEditable(ctx, rangee(vue, id), c));

describe('cell rules', () => {
  it.each([
    ['GO', ['code', 'designation']],
    ['P1', ['code', 'designation', 'unite']], // has lignes: its quantity is computed
    ['P4', ['code', 'designation', 'unite', 'quantite']],
    ['L1', ['designation', 'nombre', 'longueur', 'largeur', 'hauteur', 'formule']], // m³
    ['L2', ['designation', 'formule']], // a formula replaces the rest
    ['L3', ['designation', 'nombre', 'longueur', 'largeur', 'formule']], // m²: no height
    ['L5', ['designation', 'nombre', 'longueur', 'largeur', 'hauteur', 'formule']], // unknown unit: three dimensions
  ])('%s edits %j', (id, attendu) => {
    expect(editables(contexte(), id)).toEqual(attendu);
  });

  it('makes nothing editable while locked', () => {
    const ctx = contexte(true);
    for (const id of ['GO', 'P4', 'L1']) expect(editables(ctx, id)).toEqual([]);
  });

  it('gives the reason of cells that do not apply', async () => {
    const { vue } = await vueDeTest(construireMetre([
      { poste: 'P', unite: 'u', enfants: [{ ligne: 'sans', nombre: '3', longueur: '2' }, { ligne: 'formule', formule: ' 2*3 ' }, { ligne: 'blanche', formule: '   ' }] },
      { poste: 'V', enfants: [{ ligne: 'vide' }] },
    ]));
    const ctx = contexte();
    const raisons = (id: string) => Object.fromEntries((['nombre', 'longueur', 'largeur', 'hauteur', 'formule'] as Colonne[]).map((c) => [c, sansObjet(ctx, rangee(vue, id), c)]));
    expect(raisons('sans')).toEqual({ nombre: null, longueur: 'unite', largeur: 'unite', hauteur: 'unite', formule: null });
    expect(raisons('formule')).toEqual({ nombre: 'formule', longueur: 'formule', largeur: 'formule', hauteur: 'formule', formule: null });
    expect(raisons('blanche')).toEqual(raisons('sans'));
    expect(raisons('vide')).toEqual({ nombre: null, longueur: null, largeur: null, hauteur: null, formule: null });
    expect(sansObjet(ctx, rangee(vue, 'P'), 'longueur')).toBeNull();
  });

  it('lets the typed quantity be edited again once the last ligne is gone', async () => {
    const { vue, espace, affaire } = await vueDeTest(construireMetre([{ poste: 'P', unite: 'm²', quantiteSaisie: '12', enfants: [{ ligne: 'L' }] }]));
    expect(estEditable(contexte(), rangee(vue, 'P'), 'quantite')).toBe(false);
    appliquerMetre(espace, affaire, { operation: 'supprimer', arguments: { id: 'L' } });
    expect(estEditable(contexte(), rangee(vue, 'P'), 'quantite')).toBe(true);
  });
});
