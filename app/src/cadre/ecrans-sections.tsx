// The screen of each affaire section, loaded when the section is first
// opened. A section without its screen yet shows its title and a plain
// "not available yet" line (see PageAffaire).
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { ProprietesSection, SectionAffaire } from './sections';

export const ecransDesSections: Partial<Record<SectionAffaire, LazyExoticComponent<ComponentType<ProprietesSection>>>> = {
  metre: lazy(() => import('../takeoff/EditeurMetre').then((m) => ({ default: m.EditeurMetre }))),
  apercu: lazy(() => import('../documents/EcranApercu').then((m) => ({ default: m.EcranApercu }))),
  offre: lazy(() => import('../documents/EcranOffre').then((m) => ({ default: m.EcranOffre }))),
  dqe: lazy(() => import('../documents/EcranDqe').then((m) => ({ default: m.EcranDqe }))),
  prix: lazy(() => import('../pricing/EditeurPrixSection').then((m) => ({ default: m.EditeurPrix }))),
  situations: lazy(() => import('../execution/EcranSituations').then((m) => ({ default: m.EcranSituations }))),
  budget: lazy(() => import('../execution/EcranBudget').then((m) => ({ default: m.EcranBudget }))),
  bibliotheque: lazy(() => import('../pricing/EditeurPrixSection').then((m) => ({ default: m.PrixDuProjet }))),
};
