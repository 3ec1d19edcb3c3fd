import { describe, expect, it } from 'vitest';
import type { ResultatPoste } from '../engine/types';
import { metreExemple, vueDeTest } from './fixture-de-test';
import { appliquerMetre } from '../engine/takeoff';
import { annuler } from '../engine/workspace';

const ids = (rangees: { id: string }[]) => rangees.map((r) => r.id);

describe('take-off view read by the grid', () => {
  it('gives the rows of a range, clipped to the rows shown with the collapsed set', async () => {
    const { vue } = await vueDeTest(metreExemple());
    expect(vue.nombreDeRangees([])).toBe(12);
    expect(ids(vue.rangees([], 0, 4))).toEqual(['GO', 'P1', 'L1', 'L2']);
    expect(ids(vue.rangees([], 10, 40))).toEqual(['P4', 'P5']);
    expect(ids(vue.rangees([], -5, 1))).toEqual(['GO']);
    expect(vue.rangees([], 12, 20)).toEqual([]);
    expect(vue.nombreDeRangees(['P1', 'SL'])).toBe(5);
    expect(ids(vue.rangees(['P1', 'SL'], 0, 5))).toEqual(['GO', 'P1', 'SL', 'P4', 'P5']);
    expect(vue.noeud(['SL'], 'L3')).toMatchObject({ index: null, ancetres: ['P2', 'SL', 'GO'] });
    expect(vue.noeud([], 'L3')).toMatchObject({ index: 6, fin: 7 });
  });

  it('follows each change of the store, keeping the objects of the rows that did not change', async () => {
    const { vue, espace, affaire } = await vueDeTest(metreExemple());
    const avant = vue.rangees([], 0, 12);
    appliquerMetre(espace, affaire, { operation: 'modifierChamps', arguments: { changements: [{ id: 'L4', champs: { longueur: '3' } }] } });
    const apres = vue.rangees([], 0, 12);
    const changees = apres.filter((r, i) => r !== avant[i]).map((r) => r.id);
    // The ligne and its poste's quantity; the lot counts nothing that changed.
    expect(changees).toEqual(['P2', 'L4']);
    expect((apres[5].resultat as ResultatPoste).quantite).toBe('-3');

    const ajout = appliquerMetre(espace, affaire, { operation: 'ajouterLigne', arguments: { selection: 'L4' } });
    expect(vue.nombreDeRangees([])).toBe(13);
    expect(ids(vue.rangees([], 7, 10))).toEqual(['L4', ajout.id, 'P3']);
    expect(vue.noeud([], 'GO')?.rangee.comptes).toEqual({ sousLots: 1, postes: 4, lignes: 6 });

    appliquerMetre(espace, affaire, { operation: 'supprimer', arguments: { id: 'SL' } });
    expect(vue.noeud([], 'L3')).toBeNull();
    expect(ids(vue.rangees([], 0, 20))).toEqual(['GO', 'P1', 'L1', 'L2', 'P4', 'P5']);
    annuler(espace, 'metre', affaire);
    expect(vue.nombreDeRangees([])).toBe(13);
  });
});
