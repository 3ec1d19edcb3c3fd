import { describe, expect, it } from 'vitest';
import { formaterDecimal, texteAEditer } from './nombres';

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

  it('offers stored numbers for editing with the language decimal separator', () => {
    expect(texteAEditer('1.5', 'fr')).toBe('1,5');
    expect(texteAEditer('1.5', 'en')).toBe('1.5');
    expect(texteAEditer('', 'fr')).toBe('');
  });
});
