import { expect, it } from 'vitest';
import { formaterMontant } from './MontantAffaire';

it('formats the exact decimal text in the currency style of the language, or number and code', () => {
  const espaces = (s: string) => s.replace(/[\u00a0\u202f]/g, ' ');
  expect(espaces(formaterMontant('12345678901234567.89', 'EUR', 'fr'))).toBe('12 345 678 901 234 567,89 €');
  expect(espaces(formaterMontant('1181', 'USD', 'en'))).toBe('US$1,181.00');
  expect(espaces(formaterMontant('1234.5', 'ZZZ1', 'fr'))).toBe('1 234,5 ZZZ1');
});
