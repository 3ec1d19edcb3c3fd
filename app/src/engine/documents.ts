// Documents: amounts and numbers written out in words.
import { appelerMoteur } from './appel';
import type { Moteur } from './moteur';
import type { DecimalTexte } from './types';

export function enLettres(moteur: Moteur, nombre: DecimalTexte, langue: string): string {
  return appelerMoteur(moteur, 'enLettres', { nombre, langue });
}

/** Null where the language has no wording for the currency. */
export function montantEnLettres(moteur: Moteur, montant: DecimalTexte, devise: string, decimales: number, langue: string): string | null {
  return appelerMoteur(moteur, 'montantEnLettres', { montant, devise, decimales, langue });
}
