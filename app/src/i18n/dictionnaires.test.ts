// Every French key has its English and Arabic text; counted texts carry the
// plural categories of each language.
import { expect, it } from 'vitest';
import { ar } from './ar';
import { en } from './en';
import { fr } from './fr';

function cles(objet: object, prefixe = ''): string[] {
  return Object.entries(objet).flatMap(([k, v]) =>
    typeof v === 'object' && v !== null ? cles(v, `${prefixe}${k}.`) : [`${prefixe}${k}`],
  );
}
const racine = (cle: string) => cle.replace(/_(zero|one|two|few|many|other)$/, '');

it('has the same keys in the three languages, with the plural forms of each', () => {
  const francais = new Set(cles(fr).map(racine));
  expect(new Set(cles(en).map(racine))).toEqual(francais);
  expect(new Set(cles(ar).map(racine))).toEqual(francais);
  for (const cle of cles(fr).filter((c) => c.endsWith('_other'))) {
    const base = racine(cle);
    for (const suffixe of ['zero', 'one', 'two', 'few', 'many', 'other']) expect(cles(ar)).toContain(`${base}_${suffixe}`);
    expect(cles(en)).toContain(`${base}_one`);
  }
  for (const texte of cles(ar)) expect(texte).not.toMatch(/TODO|FIXME/);
});
