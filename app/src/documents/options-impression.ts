// The print options carried by the print page's address.
export interface OptionsImpression {
  garde: boolean;
  lettres: boolean;
  signature: boolean;
}

/** Each option is true when given as the boolean true or the text "true". */
export function lireOptionsImpression(search: Record<string, unknown>): OptionsImpression {
  const vrai = (v: unknown) => v === true || v === 'true';
  return { garde: vrai(search.garde), lettres: vrai(search.lettres), signature: vrai(search.signature) };
}
