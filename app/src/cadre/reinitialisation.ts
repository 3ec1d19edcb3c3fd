// "Reset the display" from the full-screen error page. The keys are removed
// at the next start, before the stores read them: removed at once, they could
// come back with a change still waiting to be written as the page is left.
import type { PortStockage } from '../engine/stockage-navigateur';

const CLE_DEMANDE = 'ovrelia.reinitialisationDemandee';
const CLES_AFFICHAGE = ['ovrelia.onglets', 'ovrelia.vueAffaires', 'ovrelia.metre.details'];

type Session = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

function sessionDuNavigateur(): Session | null {
  try {
    return globalThis.sessionStorage ?? null;
  } catch {
    return null;
  }
}

/** Asks the next start to reset the display; false when that cannot be remembered. */
export function demanderReinitialisation(session: Session | null = sessionDuNavigateur()): boolean {
  try {
    session?.setItem(CLE_DEMANDE, '1');
    return session !== null;
  } catch {
    return false;
  }
}

/** At start, before the stores are restored: removes the display keys when a reset was asked for. */
export function reinitialiserSiDemande(stockage: PortStockage, session: Session | null = sessionDuNavigateur()): void {
  let demandee: boolean;
  try {
    demandee = session?.getItem(CLE_DEMANDE) === '1';
    if (demandee) session?.removeItem(CLE_DEMANDE);
  } catch {
    return;
  }
  if (demandee) for (const cle of CLES_AFFICHAGE) stockage.effacer(cle);
}

/** The same at once, where a session storage cannot be used. */
export function reinitialiserMaintenant(): void {
  for (const cle of CLES_AFFICHAGE) {
    try {
      localStorage.removeItem(cle);
    } catch {
      /* ignored */
    }
  }
}
