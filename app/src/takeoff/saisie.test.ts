import { beforeAll, describe, expect, it } from 'vitest';
import { chargerMoteurNode } from '../engine/charger-en-node';
import type { Moteur } from '../engine/moteur';
import type { Colonne } from './colonnes';
import { construireMetre, metreExemple, vueDeTest } from './fixture-de-test';
import { champsAEcrire, convertirSaisie } from './saisie';
import { appliquerMetre, normaliserUnite } from '../engine/takeoff';
import { documentAffaire } from '../engine/workspace';
import type { Metre, Poste } from '../engine/types';

let moteur: Moteur;
beforeAll(async () => {
  moteur = await chargerMoteurNode();
});
const convertir = (col: Colonne, texte: string) => convertirSaisie(moteur, (t) => normaliserUnite(moteur, t), col, texte);

describe('typed values', () => {
  it.each([
    ['longueur', '1,50', '1.5'],
    ['largeur', ' 2 ', '2'],
    ['hauteur', '-3,25', '-3.25'],
    ['nombre', '12.', '12'],
    ['quantite', '.5', '0.5'],
    ['nombre', '', ''],
    ['nombre', '   ', ''],
    ['unite', 'M2', 'm²'],
    ['unite', 'mètre cube', 'm³'],
    ['unite', 'ff.', 'ff'],
    ['unite', '  boite ', 'boite'],
    ['unite', ' ', ''],
    ['designation', '  Dalle  RDC ', 'Dalle  RDC'],
    ['formule', ' =2*(3,50+4,20) ', '=2*(3,50+4,20)'],
    ['code', ' 2.1 ', '2.1'],
  ] as [Colonne, string, string][])('%s: %j is stored as %j', (col, texte, valeur) => {
    expect(convertir(col, texte)).toEqual({ ok: true, valeur });
  });

  it.each(['1 000', '1.000,5', '+3', '1e3', 'abc', '2,5,1'])('refuses the number %j', (texte) => {
    expect(convertir('longueur', texte)).toEqual({ ok: false });
  });

  it('writes only what changed', () => {
    const m = metreExemple();
    expect(champsAEcrire(m.noeuds.L1, 'longueur', '2')).toBeNull();
    expect(champsAEcrire(m.noeuds.L1, 'longueur', '2.5')).toEqual({ longueur: '2.5' });
    expect(champsAEcrire(m.noeuds.P4, 'quantite', '13')).toEqual({ quantiteSaisie: '13' });
    expect(champsAEcrire(m.noeuds.P4, 'quantite', '12.5')).toBeNull();
    expect(champsAEcrire(m.noeuds.L1, 'quantite', '1')).toBeNull();
    expect(champsAEcrire(m.noeuds.GO, 'unite', 'm')).toBeNull();
  });

  it('a typed quantity written through the engine becomes the user’s own', async () => {
    const metre = construireMetre([{ poste: 'P', unite: 'u', quantiteSaisie: '4' }]);
    (metre.noeuds.P as Poste).origine = 'importee';
    const { espace, affaire } = await vueDeTest(metre);
    const poste = () => documentAffaire<Metre>(espace, 'metre', affaire).noeuds.P;
    const champs = champsAEcrire(poste(), 'quantite', '5')!;
    appliquerMetre(espace, affaire, { operation: 'modifierChamps', arguments: { changements: [{ id: 'P', champs }] } });
    expect(poste()).toMatchObject({ quantiteSaisie: '5', origine: 'saisie' });
  });
});
