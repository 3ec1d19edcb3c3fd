// The facade's hand-kept tables against the engine's own lists: an operation
// or a store the engine renamed or removed fails here instead of in a screen.
// Each operation is also called with almost empty arguments on the handle the
// facade uses (module or workspace); the engine answers an unknown name with
// "opération inconnue", and anything else (a missing argument, a result) means
// it knows the name there. The take-off views read their affaire before their
// name, hence the one argument given.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appelerEspace, appelerMoteur } from './appel';
import { chargerMoteurNode } from './charger-en-node';
import { creerEspace, NOMS_MAGASINS, type EspaceDeTravail } from './espace';
import { CLES_DU_MOTEUR } from './stockage-indexeddb';
import { MAGASINS_SYNCHRONISES } from '../synchro/synchro';
import type { Moteur } from './moteur';
import { OPERATIONS, type OperationEspace, type OperationMoteur } from './operations';
import { StockageDeTest } from './stockage-de-test';

const INCONNUE = /^opération inconnue/;
const SONDE = { affaire: 'sonde' };

/** The engine's error message for the call, or null when it answered. */
function refus(appel: () => unknown): string | null {
  try {
    appel();
    return null;
  } catch (e) {
    return (e as Error).message;
  }
}

let moteur: Moteur;
let espace: EspaceDeTravail;
beforeAll(async () => {
  moteur = await chargerMoteurNode();
  espace = creerEspace(moteur, { stockage: new StockageDeTest(), journal: () => {} });
});
afterAll(() => espace.detruire());

describe('operation names of the facade', () => {
  it('are told apart from unknown ones by both the module and a workspace', () => {
    // Without this the checks below could not fail: the engine must still refuse a name it does not know.
    expect(refus(() => appelerMoteur(moteur, 'nulle.part' as OperationMoteur))).toMatch(INCONNUE);
    expect(refus(() => appelerEspace(espace, 'nulle.part' as OperationEspace, SONDE))).toMatch(INCONNUE);
    expect(refus(() => appelerEspace(espace, 'metre.vue.nullePart' as OperationEspace, SONDE))).toMatch(INCONNUE);
  });

  it('are each one of the engine’s operations', () => {
    const liste = appelerMoteur<string[]>(moteur, 'operations.liste' as OperationMoteur);
    expect(liste).toEqual([...liste].sort());
    expect(liste).toContain('metre.vue.rangees');
    const facade = new Set<string>([...OPERATIONS.moteur, ...OPERATIONS.espace]);
    expect([...facade].filter((n) => !liste.includes(n))).toEqual([]);
    // Not a fault: the engine may offer more than the page uses yet.
    const nonUtilisees = liste.filter((n) => !facade.has(n));
    if (nonUtilisees.length > 0) console.info(`Engine operations the facade does not use: ${nonUtilisees.join(', ')}`);
  });

  it('are each listed once', () => {
    const tous = [...OPERATIONS.moteur, ...OPERATIONS.espace];
    expect(tous.filter((n, i) => tous.indexOf(n) !== i)).toEqual([]);
  });

  it.each(OPERATIONS.moteur)('module operation %s is known to the engine', (nom) => {
    expect(refus(() => appelerMoteur(moteur, nom)) ?? '').not.toMatch(INCONNUE);
  });

  it.each(OPERATIONS.espace)('workspace operation %s is known to the engine', (nom) => {
    expect(refus(() => appelerEspace(espace, nom, SONDE)) ?? '').not.toMatch(INCONNUE);
  });
});

describe('store names of the page', () => {
  interface Magasin {
    nom: string;
    cle: string;
    partage: 'registre' | 'affaire' | 'entreprise' | 'aucun';
    types: string[];
  }
  const magasins = () => appelerMoteur<Magasin[]>(moteur, 'magasins.liste' as OperationMoteur);

  it('are the engine’s stores, with their storage keys kept in the base and the shared ones synchronised', () => {
    const liste = magasins();
    expect(liste.map((m) => m.nom).sort()).toEqual([...NOMS_MAGASINS].sort());
    expect(liste.map((m) => m.cle).filter((c) => !CLES_DU_MOTEUR.has(c))).toEqual([]);
    // A store key the base keeps for nothing: its store was renamed or removed.
    const cles = new Set(liste.map((m) => m.cle));
    expect([...CLES_DU_MOTEUR].filter((c) => c.endsWith('.prototype') && !cles.has(c))).toEqual([]);
    expect([...MAGASINS_SYNCHRONISES].sort()).toEqual(
      liste
        .filter((m) => m.partage !== 'aucun')
        .map((m) => m.nom)
        .sort(),
    );
    // A shared store carries document types; one that is not shared has none to send.
    for (const m of liste) expect(m.types.length > 0, m.nom).toBe(m.partage !== 'aucun');
  });

  it('are the same for a workspace', () => {
    expect(appelerEspace(espace, 'magasins.liste' as OperationEspace, {})).toEqual(magasins());
  });
});

describe('the raw call', () => {
  const racine = join(__dirname, '..');
  const fichiers = (dossier: string): string[] =>
    readdirSync(dossier).flatMap((n) => {
      const chemin = join(dossier, n);
      return statSync(chemin).isDirectory() ? fichiers(chemin) : /\.tsx?$/.test(n) ? [chemin] : [];
    });

  it('is reached from no file outside the facade', () => {
    const ecarts = fichiers(racine)
      .filter((f) => !f.startsWith(__dirname))
      .filter((f) => /engine\/(appel|generated\/)|\.appeler(AvecCorps)?\(/.test(readFileSync(f, 'utf8')))
      .map((f) => relative(racine, f));
    expect(ecarts).toEqual([]);
  });

  it('is carried by no handle a screen holds', () => {
    expect('appeler' in espace).toBe(false);
    expect(Object.values(moteur as object)).toEqual([]);
  });
});
