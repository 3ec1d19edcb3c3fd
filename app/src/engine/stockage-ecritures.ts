// When the page writes the workspace: shortly after the last change of a burst
// (a typed value is one change per key, and each write serialises the whole
// store), never later than a bound while changes keep coming, and at once when
// the page is hidden or left, since it may never run again.
export interface EspaceAEcrire {
  abonnerTout(ecouteur: () => void): () => void;
  enregistrer(): Promise<boolean>;
}

interface CibleEvenements {
  addEventListener(type: string, ecouteur: () => void): void;
  removeEventListener(type: string, ecouteur: () => void): void;
}

export interface OptionsEcritures {
  fenetre?: CibleEvenements;
  document?: CibleEvenements & { visibilityState?: string };
  /** Quiet time after the last change. */
  delaiMs?: number;
  /** Longest wait after the first unwritten change. */
  delaiMaxMs?: number;
}

export interface Ecritures {
  /** Writes now what waits; resolves to false when some write failed (it waits for the next call). */
  vider(): Promise<boolean>;
  arreter(): void;
}

export function ecrireApresChangements(
  espace: EspaceAEcrire,
  { fenetre, document, delaiMs = 250, delaiMaxMs = 2000 }: OptionsEcritures = {},
): Ecritures {
  let minuteur: ReturnType<typeof setTimeout> | undefined;
  let premierChangement: number | null = null;

  const vider = () => {
    clearTimeout(minuteur);
    minuteur = undefined;
    premierChangement = null;
    return espace.enregistrer();
  };
  const planifier = () => {
    const maintenant = Date.now();
    premierChangement ??= maintenant;
    clearTimeout(minuteur);
    const attente = Math.min(delaiMs, premierChangement + delaiMaxMs - maintenant);
    minuteur = setTimeout(() => void vider(), Math.max(0, attente));
  };
  const quitter = () => void vider();
  const cacher = () => {
    if (document?.visibilityState === 'hidden') void vider();
  };

  const desabonner = espace.abonnerTout(planifier);
  fenetre?.addEventListener('pagehide', quitter);
  document?.addEventListener('visibilitychange', cacher);
  return {
    vider,
    arreter() {
      desabonner();
      clearTimeout(minuteur);
      fenetre?.removeEventListener('pagehide', quitter);
      document?.removeEventListener('visibilitychange', cacher);
    },
  };
}
