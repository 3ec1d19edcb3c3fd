// The price editor's operations on the demonstration affaire, through the
// facade and the WebAssembly engine: what the screens call, in the order a
// user would.
import { beforeAll, describe, expect, it } from 'vitest';
import { chargerMoteurNode } from '../engine/charger-en-node';
import { nombreSaisi } from '../engine/core';
import { CalcError } from '../engine/erreurs';
import { creerEspace, type EspaceDeTravail } from '../engine/espace';
import type { Moteur } from '../engine/moteur';
import {
  appliquerPrix,
  detailPoste,
  figerPrix,
  listeOuvrages,
  genererDemonstration,
  liaisonAutomatique,
  ouvrageEvalue,
  panneauK,
  vuePrix,
  type LigneVuePrix,
} from '../engine/pricing';
import { annuler, changerStatut, historique, modifierParametres } from '../engine/workspace';
import { StockageDeTest } from '../engine/stockage-de-test';
import { operationDeCellule } from './useEditeurPrix';

let moteur: Moteur;
beforeAll(async () => {
  moteur = await chargerMoteurNode();
});

function demo(): { espace: EspaceDeTravail; affaire: string; postes: Extract<LigneVuePrix, { type: 'poste' }>[] } {
  let n = 0;
  const espace = creerEspace(moteur, {
    stockage: new StockageDeTest(),
    maintenant: () => '2026-12-13T09:00:00.000Z',
    nouvelId: () => `id-${++n}`,
    journal: () => {},
  });
  const { affaire } = genererDemonstration(espace);
  const postes = vuePrix(espace, affaire).lignes.filter((l): l is Extract<LigneVuePrix, { type: 'poste' }> => l.type === 'poste');
  return { espace, affaire, postes };
}

const poste = (espace: EspaceDeTravail, affaire: string, id: string) =>
  vuePrix(espace, affaire).lignes.find((l) => l.id === id) as Extract<LigneVuePrix, { type: 'poste' }>;

describe('price editor on the demonstration affaire', () => {
  it('links a poste left without dry cost back to its ouvrage in one undoable step', () => {
    const { espace, affaire, postes } = demo();
    const p = postes.find((x) => x.source === 'ouvrage' && x.etatLien === 'lie')!;
    const ouvrage = p.ouvrageId!;
    expect(appliquerPrix(espace, affaire, operationDeCellule(p, 'source', 'direct')!)).toBe(true);
    expect(poste(espace, affaire, p.id).calcul.prix).toBeNull();

    const l = liaisonAutomatique(espace, affaire);
    const propose = l.postes.find((x) => x.poste === p.id)!;
    // The demonstration's postes carry their ouvrage's designation and unit: a sure match.
    expect(propose).toMatchObject({ propose: ouvrage, sur: true });
    expect(l.postes.every((x) => x.candidats.every((c) => c.score >= 0.15))).toBe(true);

    const avant = historique(espace, 'prix', affaire).passe;
    appliquerPrix(espace, affaire, { operation: 'lierOuvrages', arguments: { liens: [{ poste: p.id, ouvrage }] } });
    expect(historique(espace, 'prix', affaire).passe).toBe(avant + 1);
    expect(poste(espace, affaire, p.id)).toMatchObject({ source: 'ouvrage', chiffre: true });
    annuler(espace, 'prix', affaire);
    expect(poste(espace, affaire, p.id).source).toBe('direct');
    espace.detruire();
  });

  it('edits a poste’s own copy of the composition, never the library ouvrage', () => {
    const { espace, affaire, postes } = demo();
    const p = postes.find((x) => x.etatLien === 'lie')!;
    const bibliotheque = ouvrageEvalue(espace, p.ouvrageId!)!;
    const d = detailPoste(espace, affaire, p.id)!;
    const ligne = d.composition[0].ligne;
    appliquerPrix(espace, affaire, {
      operation: 'modifierComposition',
      arguments: { poste: p.id, action: 'modifier', ligne: ligne.id, champs: { quantite: '99' } },
    });
    const apres = detailPoste(espace, affaire, p.id)!;
    expect(apres.etatLien).toBe('modifie');
    expect(apres.composition[0].ligne.quantite).toBe('99');
    expect(apres.total).not.toBe(d.total);
    expect(ouvrageEvalue(espace, p.ouvrageId!)).toEqual(bibliotheque);
    espace.detruire();
  });

  it('prices a poste linked to an ouvrage of another unit, and says the units differ', () => {
    const { espace, affaire, postes } = demo();
    const p = postes.find((x) => x.unite === 'm³')!;
    const ouvrage = listeOuvrages(espace).find((o) => o.unite === 'm²')!;
    appliquerPrix(espace, affaire, operationDeCellule(p, 'ouvrage', ouvrage.id)!);
    expect(poste(espace, affaire, p.id)).toMatchObject({ chiffre: true, ouvrage: { unite: 'm²', uniteDifferente: true } });
    espace.detruire();
  });

  it('never prices a poste whose own profit makes K impossible, and the K panel says why', () => {
    const { espace, affaire, postes } = demo();
    const p = postes[0];
    const totaux = vuePrix(espace, affaire).totaux;
    appliquerPrix(espace, affaire, operationDeCellule(p, 'benefice', '90')!);
    const v = vuePrix(espace, affaire);
    expect(poste(espace, affaire, p.id)).toMatchObject({ chiffre: false, termes: null, calcul: { kImpossible: true, prix: null } });
    expect(v.totaux.chiffres).toBe(totaux.chiffres - 1);
    expect(v.totaux.postes).toBe(totaux.postes);

    appliquerPrix(espace, affaire, { operation: 'fixerK', arguments: { champ: 'benefice', valeur: '85' } });
    expect(panneauK(espace, affaire)).toMatchObject({
      ecarts: 1,
      calcul: { erreur: 'FG + FA + A + B doit rester strictement inférieur à 100 % du prix de vente' },
    });
    espace.detruire();
  });

  it('locks the prices once the bid is handed in, and shows the frozen values', () => {
    const { espace, affaire, postes } = demo();
    changerStatut(espace, affaire, 'remise');
    const v = vuePrix(espace, affaire);
    expect(v.modifiable).toBe(false);
    expect(appliquerPrix(espace, affaire, operationDeCellule(postes[1], 'debourse', '5')!)).toBe(false);
    expect(appliquerPrix(espace, affaire, { operation: 'fixerK', arguments: { champ: 'benefice', valeur: '20' } })).toBe(false);
    expect(vuePrix(espace, affaire)).toBe(v);

    // Frozen with the bid: the panel shows the values of that moment, whatever the company's become.
    figerPrix(espace, affaire);
    modifierParametres(espace, { k: { fraisChantier: '10', fraisGeneraux: '12', fraisAdministratifs: '0', aleas: '3', benefice: '30' } });
    expect(panneauK(espace, affaire)).toMatchObject({ gele: true, calcul: { k: '1.466666666666666666666666666666666666667' } });
    expect(vuePrix(espace, affaire).gele).toBe(true);
    espace.detruire();
  });

  it('reads a typed dry cost with the engine: a decimal comma, never a grouped number', () => {
    expect(nombreSaisi(moteur, '12,5')).toBe('12.5');
    expect(() => nombreSaisi(moteur, '1 500')).toThrow(CalcError);
  });
});
