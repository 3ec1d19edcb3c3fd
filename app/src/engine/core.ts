// The calculation core: typed numbers, rounding and formulas, on decimal text.
import { appelerMoteur } from './appel';
import type { Moteur } from './moteur';
import type { DecimalTexte } from './types';

export function decimalStrict(moteur: Moteur, texte: string): DecimalTexte {
  return appelerMoteur(moteur, 'decimalStrict', { texte });
}
export function nombreSaisi(moteur: Moteur, texte: string | null | undefined): DecimalTexte | null {
  return appelerMoteur(moteur, 'nombreSaisi', { texte: texte ?? null });
}
export function arrondirDecimales(moteur: Moteur, valeur: DecimalTexte, decimales: number): DecimalTexte {
  return appelerMoteur(moteur, 'arrondirDecimales', { valeur, decimales });
}
export function arrondirAuPas(
  moteur: Moteur,
  valeur: DecimalTexte,
  reglage: { pas: DecimalTexte; sens: 'proche' | 'superieur' },
): DecimalTexte {
  return appelerMoteur(moteur, 'arrondirAuPas', { valeur, ...reglage });
}
export function pourcentage(moteur: Moteur, texte: string | null | undefined): DecimalTexte | null {
  return appelerMoteur(moteur, 'pourcentage', { texte: texte ?? null });
}
export function ecartPourcent(
  moteur: Moteur,
  nouveau: string | null | undefined,
  reference: string | null | undefined,
): DecimalTexte | null {
  return appelerMoteur(moteur, 'ecartPourcent', { nouveau: nouveau ?? null, reference: reference ?? null });
}
export function evaluerFormule(moteur: Moteur, formule: string): DecimalTexte {
  return appelerMoteur(moteur, 'evaluerFormule', { formule });
}

/** One line of the public decimal vectors, worked by the engine's arithmetic (cross-build checks). */
export function vecteurDecimal(moteur: Moteur, v: { op: string; a: string; b?: string; digits?: string; rounding: string }): string {
  return appelerMoteur(moteur, 'vecteurDecimal', v);
}

/** The engine's error and diagnostic codes, each with its French wording ({nom} for each parameter). */
export function tableDesMessages(moteur: Moteur): { code: string; francais: string }[] {
  return appelerMoteur(moteur, 'messages.liste', {});
}
