// Every French key has its English and Arabic text; counted texts carry the
// plural categories of each language.
import { expect, it } from 'vitest';
import { ar } from './ar';
import { en } from './en';
import { fr } from './fr';

function cles(objet: object, prefixe = ''): string[] {
  return Object.entries(objet).flatMap(([k, v]) => (typeof v === 'object' && v !== null ? cles(v, `${prefixe}${k}.`) : [`${prefixe}${k}`]));
}
function valeurs(objet: object, prefixe = ''): Record<string, unknown> {
  return Object.fromEntries(
    Object.entries(objet).flatMap(([k, v]) =>
      typeof v === 'object' && v !== null ? Object.entries(valeurs(v, `${prefixe}${k}.`)) : [[`${prefixe}${k}`, v]],
    ),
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
  // A count is worded with the language's plural forms, never as "étape(s)".
  for (const dico of [fr, en, ar]) expect(Object.values(valeurs(dico)).filter((v) => /\w\((s|x|es)\)/.test(String(v)))).toEqual([]);
  // Every text is written: only the idle sync state is empty on purpose.
  for (const [langue, dico] of [
    ['en', en],
    ['ar', ar],
  ] as const) {
    const vides = Object.entries(valeurs(dico)).filter(([cle, v]) => v === '' && !cle.endsWith('.inactif'));
    expect(vides, langue).toEqual([]);
  }
});
