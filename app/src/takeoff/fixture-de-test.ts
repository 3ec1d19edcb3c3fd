// A small take-off written by hand for the tests: nested lots, postes with
// lignes, so that every structural case has one row to stand on; and the
// engine's view of it, as the grid reads it.
import { chargerMoteurNode } from '../engine/charger-en-node';
import { creerEspace, type EspaceDeTravail } from '../engine/espace';
import type { Moteur } from '../engine/moteur';
import { StockageDeTest } from '../engine/stockage-de-test';
import type { Ligne, Lot, Metre, Noeud, Poste } from '../engine/types';
import { VueMetre } from './vue-metre';
import { creerAffaire, fusionnerMagasin } from '../engine/workspace';

type Elément =
  | { lot: string; code?: string; designation?: string; enfants?: Elément[] }
  | { poste: string; code?: string; designation?: string; unite?: string; quantiteSaisie?: string; enfants?: Elément[] }
  | ({ ligne: string } & Partial<Omit<Ligne, 'id' | 'parent' | 'type'>>);

export function construireMetre(elements: Elément[]): Metre {
  const metre: Metre = { noeuds: {}, enfants: { racine: [] } };
  const ajouter = (parent: string, e: Elément) => {
    let n: Noeud;
    if ('lot' in e) {
      n = { id: e.lot, parent, type: 'lot', code: e.code ?? '', designation: e.designation ?? '' } satisfies Lot;
    } else if ('poste' in e) {
      n = {
        id: e.poste,
        parent,
        type: 'poste',
        code: e.code ?? '',
        designation: e.designation ?? '',
        unite: e.unite ?? '',
        quantiteSaisie: e.quantiteSaisie ?? '',
        origine: 'saisie',
        referencePlan: '',
        note: '',
      } satisfies Poste;
    } else {
      const { ligne, ...champs } = e;
      n = {
        id: ligne,
        parent,
        type: 'ligne',
        designation: '',
        deduction: false,
        nombre: '',
        longueur: '',
        largeur: '',
        hauteur: '',
        formule: '',
        referencePlan: '',
        note: '',
        ...champs,
      } satisfies Ligne;
    }
    metre.noeuds[n.id] = n;
    metre.enfants[parent].push(n.id);
    if (n.type !== 'ligne') {
      metre.enfants[n.id] = [];
      for (const enfant of ('enfants' in e ? e.enfants : undefined) ?? []) ajouter(n.id, enfant);
    }
  };
  for (const e of elements) ajouter('racine', e);
  return metre;
}

/** Gros œuvre: one sub-lot, three postes, five lignes; then a root poste. */
export const metreExemple = () =>
  construireMetre([
    {
      lot: 'GO',
      code: '2',
      designation: 'Gros œuvre',
      enfants: [
        {
          poste: 'P1',
          code: '2.1',
          designation: 'Béton de propreté',
          unite: 'm³',
          enfants: [
            { ligne: 'L1', longueur: '2', largeur: '3', hauteur: '0.05' },
            { ligne: 'L2', formule: '2*3' },
          ],
        },
        {
          lot: 'SL',
          code: '2.2',
          designation: 'Élévations',
          enfants: [
            {
              poste: 'P2',
              code: '2.2.1',
              unite: 'm²',
              enfants: [
                { ligne: 'L3', nombre: '2', longueur: '3' },
                { ligne: 'L4', deduction: true, longueur: '1', largeur: '1' },
              ],
            },
            { poste: 'P3', code: '2.2.2', unite: 'boite', enfants: [{ ligne: 'L5' }] },
          ],
        },
        { poste: 'P4', code: '2.3', unite: 'u', quantiteSaisie: '12.5' },
      ],
    },
    { poste: 'P5', code: '3', unite: 'ml' },
  ]);

/** The take-off held by a workspace of the engine under Node, and the view the grid reads it through. */
export async function vueDeTest(metre: Metre): Promise<{ vue: VueMetre; espace: EspaceDeTravail; affaire: string }> {
  moteurDeTest ??= chargerMoteurNode();
  const espace = creerEspace(await moteurDeTest, { stockage: new StockageDeTest(), journal: () => {} });
  const affaire = creerAffaire(espace, { nom: 'Essai' });
  fusionnerMagasin(espace, 'metre', { metres: { [affaire]: metre } });
  return { vue: new VueMetre(espace, affaire), espace, affaire };
}
let moteurDeTest: Promise<Moteur> | undefined;
