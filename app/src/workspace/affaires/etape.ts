// The next step of an affaire, shown on the list: what to do next, where,
// and how far the quote has come, from its status and its DQE figures.
import type { Affaire } from '../../engine/workspace';
import type { SectionAffaire } from '../../cadre/sections';

export type CodeEtape = 'commencer' | 'mesurer' | 'chiffrer' | 'remettre' | 'attendre' | 'executer' | 'close';

/** Counts of the DQE: postes, postes without an amount, postes without a quantity. */
export interface ChiffresDqe {
  postes: number;
  incomplets: number;
  sansQuantite: number;
}

export interface EtapeSuivante {
  code: CodeEtape;
  /** Number of postes the step is about (`mesurer`, `chiffrer`). */
  compte: number | null;
  section: SectionAffaire | null;
  /** Share of postes with an amount, in whole percent. */
  avancement: number;
}

/** Percentage to the nearest integer, halves upwards, in integer arithmetic. */
function pourcentArrondi(partie: number, tout: number): number {
  return Math.floor((200 * partie + tout) / (2 * tout));
}

export function etapeSuivante(statut: Affaire['statut'], chiffres: ChiffresDqe | null): EtapeSuivante {
  const postes = chiffres?.postes ?? 0;
  const avancement = postes > 0 ? pourcentArrondi(postes - chiffres!.incomplets, postes) : 0;
  const etape = (code: CodeEtape, section: SectionAffaire | null, compte: number | null = null) => ({ code, compte, section, avancement });
  if (statut === 'remise') return etape('attendre', null);
  if (statut === 'gagnee' || statut === 'execution') return etape('executer', 'situations');
  if (statut !== 'brouillon') return etape('close', null);
  if (!chiffres || postes === 0) return { code: 'commencer', compte: null, section: 'metre', avancement: 0 };
  if (chiffres.sansQuantite > 0) return etape('mesurer', 'metre', chiffres.sansQuantite);
  if (chiffres.incomplets > 0) return etape('chiffrer', 'prix', chiffres.incomplets);
  return { code: 'remettre', compte: null, section: 'offre', avancement: 100 };
}
