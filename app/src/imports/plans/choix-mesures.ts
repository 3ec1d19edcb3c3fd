// The estimator's choices among plan measures, held by measure key so that a
// measure that disappears (another zone) comes back with its texts.
import type { MesurePlan } from '../../engine/plans';

export interface ChoixMesure {
  designation: string;
  hauteur: string;
  coefficient: string;
}

export interface Choix {
  choisies: Record<string, ChoixMesure & { active: boolean }>;
  /** Measures the user unticked: never ticked again by the suggestions. */
  decochees: Set<string>;
}

/** Every suggested measure not unticked and not yet chosen becomes chosen with its proposed designation. */
export function retenirSuggestions(choix: Choix, mesures: MesurePlan[], proposer: (m: MesurePlan) => string): Choix {
  let choisies = choix.choisies;
  for (const m of mesures) {
    if (!m.suggeree || choix.decochees.has(m.cle) || choisies[m.cle]?.active) continue;
    const avant = choisies[m.cle];
    choisies = {
      ...choisies,
      [m.cle]: avant ? { ...avant, active: true } : { designation: proposer(m), hauteur: '', coefficient: '', active: true },
    };
  }
  return choisies === choix.choisies ? choix : { ...choix, choisies };
}

export function cocher(choix: Choix, mesures: MesurePlan[], oui: boolean, proposer: (m: MesurePlan) => string): Choix {
  const choisies = { ...choix.choisies };
  const decochees = new Set(choix.decochees);
  for (const m of mesures) {
    const avant = choisies[m.cle];
    if (oui) {
      choisies[m.cle] = avant ? { ...avant, active: true } : { designation: proposer(m), hauteur: '', coefficient: '', active: true };
      decochees.delete(m.cle);
    } else if (avant) {
      choisies[m.cle] = { ...avant, active: false };
      decochees.add(m.cle);
    } else {
      decochees.add(m.cle);
    }
  }
  return { choisies, decochees };
}

/** The chosen measures that exist now, in table order. */
export function mesuresChoisies(choix: Choix, mesures: MesurePlan[]): (MesurePlan & ChoixMesure)[] {
  return mesures.filter((m) => choix.choisies[m.cle]?.active).map((m) => ({ ...m, ...choix.choisies[m.cle] }));
}
