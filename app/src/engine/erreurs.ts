// The engine's answer envelope and the errors it carries, raised as classes
// the screens can tell apart. Each keeps the engine's code and parameters so
// that the page words it in the user's language (i18n/erreurs.ts); `message`
// stays the engine's French text, shown when the page has no wording for it.

export type ParametresErreur = Record<string, string>;

/** What the engine says about a failure: a stable code, its parameters, its French text. */
export interface DescriptionErreur {
  code?: string;
  parametres?: ParametresErreur;
  message: string;
}

abstract class ErreurDuMoteur extends Error {
  readonly code: string | undefined;
  readonly parametres: ParametresErreur;
  constructor(erreur: DescriptionErreur | string) {
    if (typeof erreur === 'string') erreur = { message: erreur };
    super(erreur.message);
    this.code = erreur.code;
    this.parametres = erreur.parametres ?? {};
  }
}

/** The calculation core's error (a formula, a number, a pricing rule). */
export class CalcError extends ErreurDuMoteur {
  override name = 'CalcError';
}

/** A call the engine could not understand (a programming error on our side). */
export class ErreurMoteur extends ErreurDuMoteur {
  override name = 'ErreurMoteur';
}

/** A structural take-off operation the engine refused ("Un lot ne peut pas être placé ici"). */
export class ErreurMetre extends ErreurDuMoteur {
  override name = 'ErreurMetre';
}

/** Any error raised from an engine answer. */
export function estErreurDuMoteur(e: unknown): e is CalcError | ErreurMoteur | ErreurMetre {
  return e instanceof ErreurDuMoteur;
}

type Reponse<T> = { ok: true; resultat: T } | { ok: false; erreur: DescriptionErreur & { type: string } };

/** Decodes the engine's answer envelope, raising its error as the matching class. */
export function lireReponse<T>(texte: string): T {
  const reponse = JSON.parse(texte) as Reponse<T>;
  if (reponse.ok) return reponse.resultat;
  const { type, ...erreur } = reponse.erreur;
  if (type === 'CalcError') throw new CalcError(erreur);
  if (type === 'ErreurMetre') throw new ErreurMetre(erreur);
  throw new ErreurMoteur(erreur);
}
