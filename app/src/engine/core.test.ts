import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { CalcError, ErreurMoteur } from './erreurs';
import type { Moteur } from './moteur';
import { chargerMoteurNode, corpus, outilNatif } from './charger-en-node';
import type { Metre } from './types';
import { arrondirAuPas, evaluerFormule, nombreSaisi, vecteurDecimal } from './core';
import { calculerMetre, normaliserUnite } from './takeoff';
import { enLettres, montantEnLettres } from './documents';
import { appelerMoteur } from './appel';
import { type OperationMoteur } from './operations';

let moteur: Moteur;
beforeAll(async () => {
  moteur = await chargerMoteurNode();
});

describe('facade', () => {
  it('returns decimal text and raises CalcError with the French message', () => {
    expect(evaluerFormule(moteur, '=2*(3,50+4,20)*2,80')).toBe('43.12');
    expect(() => evaluerFormule(moteur, '2(3)')).toThrowError(
      new CalcError({ code: 'formule.symboleInattendu', parametres: { symbole: '(' }, message: 'Symbole inattendu : (' }),
    );
    expect(nombreSaisi(moteur, '  ')).toBeNull();
    expect(() => nombreSaisi(moteur, '1 000')).toThrowError(CalcError);
    expect(arrondirAuPas(moteur, '1234.5', { pas: '5', sens: 'proche' })).toBe('1235');
    expect(normaliserUnite(moteur, 'M2')).toEqual({ code: 'm²', connue: true });
    expect(enLettres(moteur, '280000000', 'fr')).toBe('deux cent quatre-vingts millions');
    expect(montantEnLettres(moteur, '1181', 'XOF', 0, 'ar')).toBeNull();
    expect(() => appelerMoteur(moteur, 'inexistante' as OperationMoteur)).toThrowError(ErreurMoteur);
  });

  it('computes a take-off the same way as the native tool', () => {
    const metre: Metre = {
      noeuds: {
        P: {
          id: 'P',
          parent: 'racine',
          type: 'poste',
          code: '1',
          designation: 'Dalle',
          unite: 'm²',
          quantiteSaisie: '',
          origine: 'saisie',
          referencePlan: '',
          note: '',
        },
        a: {
          id: 'a',
          parent: 'P',
          type: 'ligne',
          designation: '',
          deduction: false,
          nombre: '2',
          longueur: '3,5',
          largeur: '4',
          hauteur: '',
          formule: '',
          referencePlan: '',
          note: '',
        },
        b: {
          id: 'b',
          parent: 'P',
          type: 'ligne',
          designation: '',
          deduction: true,
          nombre: '',
          longueur: '',
          largeur: '',
          hauteur: '',
          formule: '1/3',
          referencePlan: '',
          note: '',
        },
        c: {
          id: 'c',
          parent: 'P',
          type: 'ligne',
          designation: '',
          deduction: false,
          nombre: 'x',
          longueur: '',
          largeur: '',
          hauteur: '',
          formule: '',
          referencePlan: '',
          note: '',
        },
      },
      enfants: { racine: ['P'], P: ['a', 'b', 'c'] },
    };
    const calcul = calculerMetre(moteur, metre);
    expect(calcul.postes.P).toEqual({ quantite: '27.66666666666666666666666666666666666667', origine: 'calculee', lignesEnErreur: 1 });
    expect(calcul.lignes.c).toEqual({ ok: false, erreur: 'invalide', dimension: null, message: 'Nombre invalide : x' });

    const dossier = mkdtempSync(join(tmpdir(), 'ovrelia-'));
    writeFileSync(join(dossier, 'metre.json'), JSON.stringify(metre));
    const natif = JSON.parse(execFileSync(outilNatif, ['metre', join(dossier, 'metre.json')], { encoding: 'utf8' }));
    expect(natif).toEqual(calcul);
  });
});

describe('WebAssembly and native builds', () => {
  it('give byte-identical results on the public decimal vectors', () => {
    const fichier = join(corpus, 'decimal', 'decimaljs_vectors.tsv');
    if (!existsSync(fichier)) return;
    const natif = execFileSync(outilNatif, ['vecteurs', fichier], { encoding: 'utf8', maxBuffer: 1 << 26 });
    const lignes = readFileSync(fichier, 'utf8')
      .split('\n')
      .slice(1)
      .filter((l) => l.length > 0);
    const wasm = lignes
      .map((l) => {
        const [op, a, b, digits, rounding] = l.split('\t');
        return vecteurDecimal(moteur, { op, a, b, digits, rounding }) + '\n';
      })
      .join('');
    expect(lignes.length).toBeGreaterThan(3000);
    expect(wasm).toBe(natif);
  });
});
