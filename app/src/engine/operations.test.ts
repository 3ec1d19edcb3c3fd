// The facade's table of operation names against the engine: a name the engine
// no longer accepts (renamed, removed) fails here instead of in a screen. Each
// is called with almost empty arguments on a fresh workspace; the engine
// answers an unknown name with "opération inconnue", and anything else (a
// missing argument, a result) means it knows the name. The take-off views
// read their affaire before their name, hence the one argument given.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appelerEspace, appelerMoteur } from './appel';
import { chargerMoteurNode } from './charger-en-node';
import { creerEspace, type EspaceDeTravail } from './espace';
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
