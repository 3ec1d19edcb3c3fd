// Display preferences kept in local storage, read and written inside guards.
export function lirePreference(cle: string): string | null {
  try {
    return localStorage.getItem(cle);
  } catch {
    return null;
  }
}

export function ecrirePreference(cle: string, valeur: string) {
  try {
    localStorage.setItem(cle, valeur);
  } catch {
    /* the preference holds for this run only */
  }
}

export function effacerPreference(cle: string) {
  try {
    localStorage.removeItem(cle);
  } catch {
    /* nothing kept to remove */
  }
}
