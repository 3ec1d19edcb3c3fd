// The typed facade of the WebAssembly engine. Screens use this, never the raw
// module: each method is one coarse call with JSON in and JSON out.
import createOvreliaEngine, { type EngineModule } from './generated/ovrelia-engine.mjs';
import type { CalculMetre, DecimalTexte, Dimension, Ligne, Metre, Poste, ResultatLigne, ResultatPoste, Unite } from './types';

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

export class Moteur {
  constructor(readonly module: EngineModule) {}

  appeler<T>(operation: string, args: object = {}): T {
    return lireReponse<T>(this.module.appeler(operation, JSON.stringify(args)));
  }

  decimalStrict(texte: string): DecimalTexte {
    return this.appeler('decimalStrict', { texte });
  }
  nombreSaisi(texte: string | null | undefined): DecimalTexte | null {
    return this.appeler('nombreSaisi', { texte: texte ?? null });
  }
  arrondirDecimales(valeur: DecimalTexte, decimales: number): DecimalTexte {
    return this.appeler('arrondirDecimales', { valeur, decimales });
  }
  arrondirAuPas(valeur: DecimalTexte, reglage: { pas: DecimalTexte; sens: 'proche' | 'superieur' }): DecimalTexte {
    return this.appeler('arrondirAuPas', { valeur, ...reglage });
  }
  pourcentage(texte: string | null | undefined): DecimalTexte | null {
    return this.appeler('pourcentage', { texte: texte ?? null });
  }
  ecartPourcent(nouveau: string | null | undefined, reference: string | null | undefined): DecimalTexte | null {
    return this.appeler('ecartPourcent', { nouveau: nouveau ?? null, reference: reference ?? null });
  }
  evaluerFormule(formule: string): DecimalTexte {
    return this.appeler('evaluerFormule', { formule });
  }
  normaliserUnite(texte: string): { code: string; connue: boolean } {
    return this.appeler('normaliserUnite', { texte });
  }
  dimensionsDeUnite(texte: string | null | undefined): Dimension[] {
    return this.appeler('dimensionsDeUnite', { texte: texte ?? null });
  }
  tableDesUnites(): Unite[] {
    return this.appeler('tableDesUnites');
  }
  quantiteLigne(ligne: Ligne, unite: string): ResultatLigne {
    return this.appeler('quantiteLigne', { ligne, unite });
  }
  quantitePoste(poste: Pick<Poste, 'unite' | 'quantiteSaisie' | 'origine'>, lignes: Ligne[]): ResultatPoste {
    return this.appeler('quantitePoste', { poste: { type: 'poste', ...poste }, lignes });
  }
  calculerMetre(metre: Metre): CalculMetre {
    return this.appeler('calculerMetre', { metre });
  }
  dimensionsDeLigne(metre: Metre, ligne: string): Dimension[] | null {
    return this.appeler('dimensionsDeLigne', { metre, ligne });
  }
  enLettres(nombre: DecimalTexte, langue: string): string {
    return this.appeler('enLettres', { nombre, langue });
  }
  montantEnLettres(montant: DecimalTexte, devise: string, decimales: number, langue: string): string | null {
    return this.appeler('montantEnLettres', { montant, devise, decimales, langue });
  }
}

/** Loads the engine. Under Node, pass the .wasm bytes (the runtime cannot fetch a file path). */
export async function chargerMoteur(options: { wasmBinary?: Uint8Array } = {}): Promise<Moteur> {
  return new Moteur(await createOvreliaEngine(options));
}
