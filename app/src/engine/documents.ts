// Documents: amounts and numbers written out in words.
import { appelerEspace, appelerMoteur } from './appel';
import type { EspaceDeTravail } from './espace';
import type { Moteur } from './moteur';
import type { DecimalTexte } from './types';

export function enLettres(moteur: Moteur, nombre: DecimalTexte, langue: string): string {
  return appelerMoteur(moteur, 'enLettres', { nombre, langue });
}

/** Null where the language has no wording for the currency. */
export function montantEnLettres(moteur: Moteur, montant: DecimalTexte, devise: string, decimales: number, langue: string): string | null {
  return appelerMoteur(moteur, 'montantEnLettres', { montant, devise, decimales, langue });
}

export interface Classeur {
  nom: string;
  type: string;
  octets: Uint8Array;
}

/**
 * The client's DQE workbook, written by the engine: its file name, MIME type and bytes.
 * `date` is today's date as the page words it. Raises the engine's error when the DQE is empty or unavailable.
 */
export function classeurDqe(espace: EspaceDeTravail, affaire: string, langue: string, date: string): Classeur {
  const r = appelerEspace<{ nom: string; type: string; octets: string }>(espace, 'documents.classeur', { affaire, langue, date });
  const brut = atob(r.octets);
  const octets = new Uint8Array(brut.length);
  for (let i = 0; i < brut.length; i++) octets[i] = brut.charCodeAt(i);
  return { nom: r.nom, type: r.type, octets };
}
