// What a typed text becomes in the record: numbers read as typed numbers
// (decimal comma accepted) and stored as plain decimal text, units as their
// canonical code, everything else trimmed.
import { CalcError } from '../engine/erreurs';
import type { Moteur } from '../engine/moteur';
import type { Noeud } from '../engine/types';
import { champDe, estNumerique, texteStocke, type Colonne } from './colonnes';
import { nombreSaisi } from '../engine/core';

export type Conversion = { ok: true; valeur: string } | { ok: false };

export function convertirSaisie(moteur: Moteur, normaliser: (t: string) => { code: string }, colonne: Colonne, texte: string): Conversion {
  if (estNumerique(colonne)) {
    try {
      return { ok: true, valeur: nombreSaisi(moteur, texte) ?? '' };
    } catch (e) {
      if (e instanceof CalcError) return { ok: false };
      throw e;
    }
  }
  const net = texte.trim();
  if (colonne === 'unite') return { ok: true, valeur: net === '' ? '' : normaliser(net).code };
  return { ok: true, valeur: net };
}

/** The fields to write for a new cell value, or null when the stored text is already that value. */
export function champsAEcrire(noeud: Noeud, colonne: Colonne, valeur: string): Record<string, unknown> | null {
  const champ = champDe(noeud, colonne);
  if (!champ || texteStocke(noeud, colonne) === valeur) return null;
  // The engine marks a typed quantity as the user's own.
  return { [champ]: valeur };
}
