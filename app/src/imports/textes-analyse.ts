// What an analyser says of its choices: the rules analyser gives codes
// ("quantite.formule:F"), worded here in the user's language; an AI model
// writes its own sentence, shown as it stands.
import type { TFunction } from 'i18next';

const CODE = /^([a-z]+(?:\.[a-zA-Z]+)?)(?::(.*))?$/;

export function texteDAnalyse(t: TFunction, texte: string | null | undefined): string {
  if (!texte) return '';
  const m = CODE.exec(texte);
  if (!m) return texte;
  const cle = `imports.analyse.${m[1]}`;
  const mot: unknown = t(cle, { returnObjects: true, valeur: m[2] ?? '' });
  return typeof mot === 'string' && mot !== cle ? mot : texte;
}
