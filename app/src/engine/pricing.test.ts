import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { chargerMoteurNode, outilNatif } from './charger-en-node';
import { creerEspace } from './espace';
import type { Moteur } from './moteur';
import { appliquerPrix, genererDemonstration, totauxDqe, vueDiagnostics, vueDqe, vuePrix } from './pricing';
import { StockageDeTest } from './stockage-de-test';

let moteur: Moteur;
beforeAll(async () => {
  moteur = await chargerMoteurNode();
});

describe('pricing in WebAssembly', () => {
  it('computes the same DQE as the native tool on the same workspace', () => {
    const stockage = new StockageDeTest();
    let n = 0;
    const espace = creerEspace(moteur, {
      stockage,
      maintenant: () => '2026-12-13T09:00:00.000Z',
      nouvelId: () => `id-${++n}`,
      journal: () => {},
    });
    const { affaire, postes } = genererDemonstration(espace);
    expect(postes).toBe(12);
    const dqe = vueDqe(espace, affaire);
    expect(dqe.incomplets).toBe(0);
    expect(dqe.devise).toBe('XOF');
    // The view is kept while no store changes.
    expect(vueDqe(espace, affaire)).toBe(dqe);
    expect(totauxDqe(espace, affaire).totalHt).toBe(dqe.totalHt);
    // The list shows this total with the currency's decimals, as the engine gives them.
    expect(totauxDqe(espace, affaire)).toMatchObject({ devise: 'XOF', decimales: 0 });
    expect(vuePrix(espace, affaire).totaux.chiffres).toBe(12);
    expect(vueDiagnostics(espace, affaire, '2026-12-13T09:00:00.000Z').preparation.etapes.offre).toBe(true);

    // The page's storage is a workspace file for the native tool: same rows, same totals, same text.
    const dossier = mkdtempSync(join(tmpdir(), 'ovrelia-prix-'));
    const fichier = join(dossier, 'espace.json');
    writeFileSync(fichier, JSON.stringify(Object.fromEntries(stockage.valeurs)));
    const natif = JSON.parse(execFileSync(outilNatif, ['dqe', '--espace', fichier, '--affaire', affaire], { encoding: 'utf8' }));
    expect(natif).toEqual(dqe);

    // The affaire's own VAT goes through the pricing store and changes the view.
    expect(appliquerPrix(espace, affaire, { operation: 'fixerTva', arguments: { valeur: '20' } })).toBe(true);
    const apres = vueDqe(espace, affaire);
    expect(apres).not.toBe(dqe);
    expect(apres.tauxTva).toBe('20');
    expect(apres.totalHt).toBe(dqe.totalHt);
    espace.detruire();
  });
});
