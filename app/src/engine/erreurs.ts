// The engine's answer envelope and the errors it carries, raised as classes
// the screens can tell apart.

/** The calculation core's error; its message is the French text shown to users. */
export class CalcError extends Error {
  override name = 'CalcError';
}

/** A call the engine could not understand (a programming error on our side). */
export class ErreurMoteur extends Error {
  override name = 'ErreurMoteur';
}

/** A structural take-off operation the engine refused ("Un lot ne peut pas être placé ici"). */
export class ErreurMetre extends Error {
  override name = 'ErreurMetre';
}

type Reponse<T> = { ok: true; resultat: T } | { ok: false; erreur: { type: string; message: string } };

/** Decodes the engine's answer envelope, raising its error as the matching class. */
export function lireReponse<T>(texte: string): T {
  const reponse = JSON.parse(texte) as Reponse<T>;
  if (reponse.ok) return reponse.resultat;
  if (reponse.erreur.type === 'CalcError') throw new CalcError(reponse.erreur.message);
  if (reponse.erreur.type === 'ErreurMetre') throw new ErreurMetre(reponse.erreur.message);
  throw new ErreurMoteur(reponse.erreur.message);
}
