import { beforeAll, describe, expect, it } from 'vitest';
import { chargerMoteurNode } from '../../engine/charger-en-node';
import { creerEspace, type EspaceDeTravail } from '../../engine/espace';
import type { Moteur } from '../../engine/moteur';
import { appliquerRessources } from '../../engine/pricing';
import { StockageDeTest } from '../../engine/stockage-de-test';
import { bibliothequesProposees, creerAffaireReglee, type ChampsAffaire } from './creation';
import { annuler, documentAffaire, etatMagasin, modifierParametres, purger } from '../../engine/workspace';

let moteur: Moteur;
beforeAll(async () => {
  moteur = await chargerMoteurNode();
});

function espaceNeuf(): EspaceDeTravail {
  const espace = creerEspace(moteur, { stockage: new StockageDeTest(), journal: () => {}, nomBibliotheque: 'Bibliothèque principale' });
  purger(espace);
  return espace;
}

const champs = (pays: string, devise: string): ChampsAffaire => ({ nom: 'Lycée', client: null, pays, devise, dateLimiteRemise: null });
const affectations = (e: EspaceDeTravail) => etatMagasin<{ etat: { affectations: Record<string, string | null> } }>(e, 'ressources').etat.affectations;
const tvaPropre = (e: EspaceDeTravail, id: string) => documentAffaire<{ tva?: string }>(e, 'prix', id).tva;

describe('libraries offered to a new affaire', () => {
  it('presets the default library only once it holds a price, and gives each its coverage and type', () => {
    // A first start holds one empty library, named in the interface language.
    const espace = espaceNeuf();
    const principale = bibliothequesProposees(espace);
    expect(principale.preselection).toBeNull();
    const defaut = principale.choix[0]!;
    expect(principale.choix).toHaveLength(1);
    expect(defaut).toMatchObject({ nom: 'Bibliothèque principale', devise: 'XOF', type: 'entreprise', renseignes: 0, total: 0 });

    const importee = appliquerRessources(espace, {
      operation: 'creerBibliotheque',
      arguments: { champs: { nom: 'Tarifs 2027', devise: 'EUR', origine: { type: 'importee', fichier: 'tarifs.xlsx', le: '2027-01-02T00:00:00.000Z' } } },
    }).id!;
    const r1 = appliquerRessources(espace, { operation: 'ajouterRessource', arguments: {} }).id!;
    appliquerRessources(espace, { operation: 'ajouterRessource', arguments: {} });
    // A price in the second library only: the default stays empty, nothing is preset.
    appliquerRessources(espace, { operation: 'fixerPrix', arguments: { bibliotheque: importee, ressource: r1, valeur: '95000' } });
    let offre = bibliothequesProposees(espace);
    expect(offre.preselection).toBeNull();
    expect(offre.choix.map((b) => [b.id, b.type, b.devise, b.renseignes, b.total])).toEqual([
      [defaut.id, 'entreprise', 'XOF', 0, 2],
      [importee, 'importee', 'EUR', 1, 2],
    ]);

    appliquerRessources(espace, { operation: 'fixerPrix', arguments: { bibliotheque: defaut.id, ressource: r1, valeur: '1200' } });
    offre = bibliothequesProposees(espace);
    expect(offre.preselection).toBe(defaut.id);
    // Read again without a change: the same value, so React sees no new snapshot.
    expect(bibliothequesProposees(espace)).toBe(offre);
    espace.detruire();
  });
});

describe('creating an affaire', () => {
  it.each([
    // country, currency, company VAT, expected own VAT
    ['CM', 'XAF', '18', '19.25'],
    ['FR', 'EUR', '18', '20'],
    ['CI', 'XOF', '18', undefined],
    ['SN', 'XOF', '18', undefined],
    ['GH', 'GHS', '18', undefined],
    ['CI', 'XOF', '20', '18'],
    ['CI', 'XOF', '', '18'],
  ])('in %s (%s) with a company VAT of "%s" gets its own VAT %s', (pays, devise, tvaEntreprise, attendue) => {
    const espace = espaceNeuf();
    modifierParametres(espace, { tva: tvaEntreprise });
    const id = creerAffaireReglee(espace, champs(pays, devise), null);
    expect(tvaPropre(espace, id)).toBe(attendue);
    expect(etatMagasin<{ affaires: Record<string, { pays: string; devise: string }> }>(espace, 'affaires').affaires[id]).toMatchObject({ pays, devise });
    espace.detruire();
  });

  it('writes the chosen library, or none, as the affaire’s own entry', () => {
    const espace = espaceNeuf();
    const defaut = appliquerRessources(espace, { operation: 'creerBibliotheque', arguments: { champs: { nom: 'Principale' } } }).id!;
    const autre = appliquerRessources(espace, { operation: 'creerBibliotheque', arguments: { champs: { nom: 'Chantier nord' } } }).id!;
    const sansBibliotheque = creerAffaireReglee(espace, champs('CI', 'XOF'), null);
    const avecAutre = creerAffaireReglee(espace, champs('CI', 'XOF'), autre);
    const avecDefaut = creerAffaireReglee(espace, champs('CI', 'XOF'), defaut);
    expect(affectations(espace)).toEqual({ [sansBibliotheque]: null, [avecAutre]: autre, [avecDefaut]: defaut });
    // Written directly: no undo step in the company record.
    expect(annuler(espace, 'ressources')).toBe(true);
    expect(annuler(espace, 'ressources')).toBe(true);
    expect(annuler(espace, 'ressources')).toBe(false);
    espace.detruire();
  });
});
