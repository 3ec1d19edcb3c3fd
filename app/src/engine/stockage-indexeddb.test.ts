import { IDBFactory } from 'fake-indexeddb';
import { beforeAll, describe, expect, it } from 'vitest';
import { chargerMoteurNode } from './charger-en-node';
import { creerEspace } from './espace';
import type { Moteur } from './moteur';
import { StockageDeTest } from './stockage-de-test';
import { ouvrirStockageIndexedDb, type StockageIndexedDb } from './stockage-indexeddb';
import { enTexte } from './stockage-navigateur';
import { creerAffaire, listeAffaires } from './workspace';
import { appliquerMetre, documentMetre } from './takeoff';

const silence = () => {};

function ouvrir(fabrique: IDBFactory, local = new StockageDeTest()) {
  return ouvrirStockageIndexedDb(fabrique as unknown as globalThis.IDBFactory, { local, journal: silence });
}

const enveloppe = (state: object) => JSON.stringify({ state, version: 0 });

let moteur: Moteur;
beforeAll(async () => {
  moteur = await chargerMoteurNode();
});

describe('IndexedDB medium', () => {
  it('keeps each engine key in localStorage while it fits, in the base once it does not, never in both', async () => {
    const fabrique = new IDBFactory();
    const local = new StockageDeTest();
    const registre = enveloppe({ affaires: { a: { id: 'a', nom: 'Marché de Bouaké', statut: 'brouillon' } }, ordre: ['a'] });
    local.setItem('ovrelia.affaires.prototype', registre);
    local.setItem('ovrelia.langue', 'ar');

    const medium = (await ouvrir(fabrique, local))!;
    expect(medium.lire('ovrelia.affaires.prototype')).toBe(registre);
    expect(medium.lire('ovrelia.langue')).toBe('ar');

    // localStorage full: the take-off goes to the base, written once its transaction is complete.
    medium.ecrire('ovrelia.metre.prototype', enveloppe({ metres: { a: 'ancien' } }));
    local.plein = true;
    medium.ecrire('ovrelia.metre.prototype', enveloppe({ metres: { a: 'grand' } }));
    expect(local.getItem('ovrelia.metre.prototype')).toBe(enveloppe({ metres: { a: 'ancien' } }));
    expect(await medium.enregistrer()).toBe(true);
    expect(local.getItem('ovrelia.metre.prototype')).toBeNull();

    let relu = (await ouvrir(fabrique, local))!;
    expect(relu.lire('ovrelia.metre.prototype')).toBe(enveloppe({ metres: { a: 'grand' } }));
    expect(relu.lire('ovrelia.affaires.prototype')).toBe(registre);

    // Room again: back to localStorage, and the base's copy goes.
    local.plein = false;
    relu.ecrire('ovrelia.metre.prototype', enveloppe({ metres: { a: 'petit' } }));
    expect(local.getItem('ovrelia.metre.prototype')).toBe(enveloppe({ metres: { a: 'petit' } }));
    expect(await relu.enregistrer()).toBe(true);
    local.removeItem('ovrelia.metre.prototype');
    relu = (await ouvrir(fabrique, local))!;
    expect(relu.lire('ovrelia.metre.prototype')).toBeNull();
  });

  it('keeps bytes, texts and removals across a restart, latest value winning', async () => {
    const fabrique = new IDBFactory();
    const local = new StockageDeTest();
    const medium = (await ouvrir(fabrique, local))!;
    const octets = new TextEncoder().encode(enveloppe({ onglets: [{ id: 'x', titre: 'Gros œuvre – R+1 ✓' }] }));
    medium.ecrire('ovrelia.onglets', new TextEncoder().encode('{"ancien":1}'));
    medium.ecrire('ovrelia.onglets', octets);
    medium.ecrire('ovrelia.synchro.connus', '[]');
    medium.ecrire('ovrelia.purge.remplissage-1', '2026-12-13T10:00:00.000Z');
    medium.effacer('ovrelia.purge.remplissage-1');
    local.plein = true;
    medium.ecrire('ovrelia.sauvegarde.2026-12-13T10:00:00.000Z', octets);
    expect(await medium.enregistrer()).toBe(true);

    const relu = (await ouvrir(fabrique, local))!;
    expect(enTexte(relu.lire('ovrelia.onglets')!)).toBe(enTexte(octets));
    expect(relu.lire('ovrelia.synchro.connus')).toBe('[]');
    expect(relu.lire('ovrelia.purge.remplissage-1')).toBeNull();
    expect(enTexte(relu.lire('ovrelia.sauvegarde.2026-12-13T10:00:00.000Z')!)).toBe(enTexte(octets));
  });

  it('keeps a write the base refused and writes it with the next one', async () => {
    const fabrique = new IDBFactory();
    const local = new StockageDeTest();
    const medium = (await ouvrir(fabrique, local))!;
    local.plein = true;
    const base = (medium as unknown as { base: IDBDatabase }).base;
    const transaction = base.transaction.bind(base);
    let refuser = true;
    base.transaction = ((...a: Parameters<IDBDatabase['transaction']>) => {
      const tx = transaction(...a);
      // Like a full disk: the transaction aborts after its requests were queued.
      if (refuser) queueMicrotask(() => tx.abort());
      return tx;
    }) as IDBDatabase['transaction'];

    medium.ecrire('ovrelia.metre.prototype', enveloppe({ metres: { a: 1 } }));
    expect(await medium.enregistrer()).toBe(false);
    expect(medium.lire('ovrelia.metre.prototype')).toBe(enveloppe({ metres: { a: 1 } }));
    expect((await ouvrir(fabrique, local))!.lire('ovrelia.metre.prototype')).toBeNull();

    refuser = false;
    medium.ecrire('ovrelia.onglets', enveloppe({ onglets: [] }));
    expect(await medium.enregistrer()).toBe(true);
    const relu = (await ouvrir(fabrique, local))!;
    expect(relu.lire('ovrelia.metre.prototype')).toBe(enveloppe({ metres: { a: 1 } }));
    expect(relu.lire('ovrelia.onglets')).toBe(enveloppe({ onglets: [] }));
  });

  it.each([
    ['no IndexedDB', () => undefined],
    [
      'open throws',
      () => ({
        open: () => {
          throw new DOMException('refusé', 'SecurityError');
        },
      }),
    ],
    ['open never answers', () => ({ open: () => ({}) })],
    [
      'open fails',
      () => ({
        open: () => {
          const r: Record<string, unknown> = { error: new DOMException('x', 'InvalidStateError') };
          setTimeout(() => (r.onerror as () => void)());
          return r;
        },
      }),
    ],
  ])('gives way to localStorage when %s', async (_cas, fabrique) => {
    const local = new StockageDeTest();
    local.setItem('ovrelia.onglets', enveloppe({ onglets: [] }));
    const medium = await ouvrirStockageIndexedDb(fabrique() as unknown as globalThis.IDBFactory, {
      local,
      journal: silence,
      delaiOuvertureMs: 50,
    });
    expect(medium).toBeNull();
    expect(local.getItem('ovrelia.onglets')).toBe(enveloppe({ onglets: [] }));
  });

  it('restores a workspace written with deferred writes by a previous instance', async () => {
    const fabrique = new IDBFactory();
    const local = new StockageDeTest();
    let medium: StockageIndexedDb = (await ouvrir(fabrique, local))!;
    const espace = creerEspace(moteur, { stockage: medium, differer: true, journal: silence });
    const a = creerAffaire(espace, { nom: 'Château d’eau de Ségou' });
    const { id: lot } = appliquerMetre(espace, a, { operation: 'ajouterLot', arguments: { selection: null } });
    for (const designation of ['Fondations', 'Fût', 'Cuve « 500 m³ »']) {
      appliquerMetre(espace, a, { operation: 'modifierChamps', arguments: { changements: [{ id: lot!, champs: { designation } }] } });
    }
    expect(medium.lire('ovrelia.metre.prototype')).toBeNull();
    expect(await espace.enregistrer()).toBe(true);
    const attendu = documentMetre(espace, a);
    espace.detruire();

    medium = (await ouvrir(fabrique, local))!;
    expect(medium.lire('ovrelia.metre.prototype')).not.toBeNull();
    const suite = creerEspace(moteur, { stockage: medium, differer: true, journal: silence });
    expect(documentMetre(suite, a)).toEqual(attendu);
    expect(documentMetre(suite, a).noeuds[lot!]).toMatchObject({ designation: 'Cuve « 500 m³ »' });
    expect(listeAffaires(suite, '2026-12-13').map((e) => e.affaire.nom)).toEqual(['Château d’eau de Ségou']);
    suite.detruire();
  });
});
