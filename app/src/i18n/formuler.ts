// Words what the engine reports (an error, a failed take-off line, a pricing
// diagnostic) in the interface language from its code and parameters. An
// engine that sends no code, or one the page does not know yet, is shown by
// its own French text.
import type { TFunction } from 'i18next';
import { formaterDecimal } from '../format';
import { erreursFr } from './erreurs';

/** The engine's account of a failure; engine errors (engine/erreurs.ts) and failed take-off lines fit it. */
export interface ErreurAFormuler {
  code?: string | null;
  parametres?: Record<string, string> | null;
  message: string;
}

type Arbre = { [cle: string]: string | Arbre };

function feuilles(arbre: Arbre, prefixe = ''): [string, string][] {
  return Object.entries(arbre).flatMap(([cle, v]) =>
    typeof v === 'string' ? [[prefixe + cle, v] as [string, string]] : feuilles(v, `${prefixe}${cle}.`),
  );
}

/** The placeholders of a wording, in order: "{{a}} et {{b}}" → a, b. */
export function parametresDe(texte: string): string[] {
  return [...texte.matchAll(/\{\{\s*([^}\s]+)\s*\}\}/g)].map((m) => m[1]);
}

/** Each code the page words, with the parameters its wording needs. */
const modeles = new Map(feuilles(erreursFr.codes).map(([code, texte]) => [code, parametresDe(texte)]));

export function codesConnus(): string[] {
  return [...modeles.keys()];
}

/** A parameter naming a thing of the product (node type, dimension, K field) in the interface language. */
function valeurFormulee(t: TFunction, nom: string, valeur: string): string {
  const valeurs = (erreursFr.valeurs as Record<string, Record<string, string>>)[nom];
  return valeurs && Object.hasOwn(valeurs, valeur) ? t(`moteur.valeurs.${nom}.${valeur}`) : valeur;
}

/**
 * The engine's error in the interface language: the wording of its code with
 * its parameters, or the engine's `message` when the code is missing, unknown
 * to the page, or lacks a parameter its wording needs.
 */
export function formulerErreur(t: TFunction, erreur: ErreurAFormuler): string {
  const besoins = erreur.code ? modeles.get(erreur.code) : undefined;
  const parametres = erreur.parametres ?? {};
  if (!besoins || besoins.some((p) => typeof parametres[p] !== 'string')) return erreur.message;
  const remplacement = Object.fromEntries(besoins.map((p) => [p, valeurFormulee(t, p, parametres[p])]));
  return t(`moteur.codes.${erreur.code}`, { replace: remplacement, interpolation: { escapeValue: false } });
}

/** A pricing diagnostic: its `valeur` (decimal text) in the language's number format. */
export function formulerDiagnostic(
  t: TFunction,
  diagnostic: { code: string; valeur: string | null; message: string },
  langue: string,
): string {
  const parametres: Record<string, string> = diagnostic.valeur === null ? {} : { valeur: formaterDecimal(diagnostic.valeur, langue, 1) };
  return formulerErreur(t, { code: diagnostic.code, parametres, message: diagnostic.message });
}

/** Any caught error: an engine error is worded, anything else shows its own text. */
export function texteDErreur(t: TFunction, e: unknown): string {
  if (e instanceof Error) return formulerErreur(t, e as Error & ErreurAFormuler);
  return String(e);
}
