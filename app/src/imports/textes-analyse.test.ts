import { beforeAll, expect, it } from 'vitest';
import type { i18n } from 'i18next';
import { initialiserLangues } from '../i18n';
import { texteDAnalyse } from './textes-analyse';

let i18: i18n;
beforeAll(async () => {
  i18 = await initialiserLangues('en');
});

it.each([
  ['regles', 'rules (no AI)'],
  ['quantite.formule:F', 'column used by the amount formula (F)'],
  ['feuille.masquee', 'hidden sheet'],
  // An AI model's own sentence, or a code this version does not know, is shown as it stands.
  ['La colonne E porte les quantités', 'La colonne E porte les quantités'],
  ['feuille.inconnue', 'feuille.inconnue'],
  ['quantite', 'quantite'],
])('%s reads "%s"', (texte, attendu) => {
  expect(texteDAnalyse(i18.t, texte)).toBe(attendu);
});
