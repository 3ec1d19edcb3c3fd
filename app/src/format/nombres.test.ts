import { describe, expect, it } from 'vitest';
import { localeIntl } from '../i18n';
import { dateMoyenne } from './dates';
import { formaterDecimal, formaterMontant, formaterMontantImprime, formaterPourcentage, formaterQuantite, texteAEditer } from './nombres';

const groupe = (locale: string) => new Intl.NumberFormat(locale).formatToParts(1234567).find((p) => p.type === 'group')!.value;

describe('decimal display', () => {
  it.each([
    ['1.5', 'fr', '1,5'],
    ['1.5', 'en', '1.5'],
    ['28', 'fr', '28'],
    ['1234567.8915', 'fr', `1${groupe('fr-FR')}234${groupe('fr-FR')}567,892`],
    ['1234567.8915', 'en', '1,234,567.892'],
    // Beyond what a binary double holds: every digit kept.
    ['12345678901234567890123.4564', 'en', '12,345,678,901,234,567,890,123.456'],
    ['0.3333333333333333333333333333333333333333', 'en', '0.333'],
    ['9.9995', 'en', '10'],
    ['-2.0005', 'en', '-2.001'],
    ['-0.0004', 'en', '0'],
    ['0.0005', 'en', '0.001'],
    ['12.', 'en', '12'],
    ['.5', 'fr', '0,5'],
    ['007.50', 'en', '7.5'],
    ['1 000', 'fr', '1 000'],
    ['3,5', 'fr', '3,5'],
    ['', 'fr', ''],
  ])('%s in %s shows %s', (texte, langue, attendu) => {
    expect(formaterDecimal(texte, langue)).toBe(attendu);
  });

  it('shows negatives and digits as the Arabic locale writes them', () => {
    const f = new Intl.NumberFormat('ar', { maximumFractionDigits: 3 });
    expect(formaterDecimal('-1234.5', 'ar')).toBe(f.format(-1234.5));
    expect(formaterDecimal('0.125', 'ar')).toBe(f.format(0.125));
  });

  it('shows a take-off quantity with at most three decimals', () => {
    expect(formaterQuantite('27.66666666666666666666666666666666666667', 'fr')).toBe('27,667');
  });

  it('offers stored numbers for editing with the language decimal separator', () => {
    expect(texteAEditer('1.5', 'fr')).toBe('1,5');
    expect(texteAEditer('1.5', 'en')).toBe('1.5');
    expect(texteAEditer('', 'fr')).toBe('');
  });
});

// Intl as the oracle where the value fits a binary double exactly; literal texts where it does not.
const oracle = (valeur: string, langue: string, options: Intl.NumberFormatOptions) =>
  new Intl.NumberFormat(localeIntl(langue), options).format(Number(valeur));
const espaces = (s: string) => s.replace(/[\u00a0\u202f]/g, ' ');
const EUR = { code: 'EUR', decimales: 2 };
const XOF = { code: 'XOF', decimales: 0 };

describe('amounts', () => {
  it.each([
    ['1234.5', EUR, '1234.5'],
    ['-1234.5', EUR, '-1234.5'],
    ['1181', XOF, '1181'],
    ['1180.5', XOF, '1181'],
    ['-1180.49', XOF, '-1180'],
    ['0.125', EUR, '0.13'],
    ['-0.004', EUR, '0'],
  ] as const)('%s %o in the three languages', (texte, devise, attendu) => {
    const options = {
      style: 'currency',
      currency: devise.code,
      minimumFractionDigits: devise.decimales,
      maximumFractionDigits: devise.decimales,
    } as const;
    for (const langue of ['fr', 'en', 'ar']) expect(formaterMontant(texte, devise, langue), langue).toBe(oracle(attendu, langue, options));
  });

  it.each([
    ['12345678901234567.895', EUR, 'fr', '12 345 678 901 234 567,90 €'],
    ['-99999999999999999999.5', XOF, 'fr', '-100 000 000 000 000 000 000 F CFA'],
    ['0.3333333333333333333333333333333333333333', EUR, 'en', '€0.33'],
    ['1181', { code: 'USD', decimales: 2 }, 'en', 'US$1,181.00'],
    // The decimals are the engine's, whatever Intl's table says for the code.
    ['1234.5', { code: 'XOF', decimales: 2 }, 'fr', '1 234,50 F CFA'],
    ['1234.5', { code: 'ZZZ1', decimales: 2 }, 'fr', '1 234,50 ZZZ1'],
    ['n/a', EUR, 'fr', 'n/a'],
  ] as const)('%s %o in %s shows %s, every digit kept', (texte, devise, langue, attendu) => {
    expect(espaces(formaterMontant(texte, devise, langue))).toBe(attendu);
  });
});

describe('percentages and dates', () => {
  it.each([
    ['12.345', 'fr', '12,35 %'],
    ['-3.5', 'en', '-3.5 %'],
    ['100', 'en', '100 %'],
    ['0.0000000000000000000001', 'fr', '0 %'],
  ])('%s in %s shows %s', (texte, langue, attendu) => {
    expect(espaces(formaterPourcentage(texte, langue))).toBe(attendu);
  });

  it('writes Arabic percentages with the locale digits and the sign after them', () => {
    expect(formaterPourcentage('-3.5', 'ar')).toBe(`${oracle('-3.5', 'ar', { maximumFractionDigits: 2 })}\u00a0%`);
  });

  it.each(['fr', 'en', 'ar'])('shows a calendar date on its own day in %s', (langue) => {
    const attendu = new Intl.DateTimeFormat(localeIntl(langue), { dateStyle: 'medium', timeZone: 'UTC' }).format(Date.UTC(2026, 11, 31));
    expect(dateMoyenne('2026-12-31', langue)).toBe(attendu);
    expect(dateMoyenne('bientôt', langue)).toBe('bientôt');
  });
});

describe('printed amounts', () => {
  it.each([
    ['12505.5', 2, 'en', '12,505.50'],
    ['12506', 0, 'en', '12,506'],
    ['1234.5', 2, 'fr', `1${groupe('fr-FR')}234,50`],
    ['0', 2, 'en', '0'],
    ['0.004', 2, 'fr', '0'],
    ['-5000', 0, 'en', '-5,000'],
  ])('%s with %i decimals in %s prints %s', (texte, decimales, langue, attendu) => {
    expect(formaterMontantImprime(texte, decimales, langue)).toBe(attendu);
  });
});
