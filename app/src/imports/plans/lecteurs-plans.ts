// The plan readers of the import dialog, by file type: each entry says which
// files it takes and loads its screen only when such a file is chosen.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { ModeImport } from '../../engine/imports';

export interface ProprietesEcranPlan {
  affaireId: string;
  fichier: { nom: string; octets: Uint8Array };
  metreNonVide: boolean;
  modeInitial: ModeImport;
  precedent: () => void;
  fermer: () => void;
}

export interface LecteurPlan {
  /** Lower-case extensions, with their dot. */
  extensions: string[];
  ecran: LazyExoticComponent<ComponentType<ProprietesEcranPlan>>;
}

export const LECTEURS_PLANS: LecteurPlan[] = [
  { extensions: ['.dxf'], ecran: lazy(() => import('./EcranDxf').then((m) => ({ default: m.EcranDxf }))) },
  { extensions: ['.pdf'], ecran: lazy(() => import('./EcranPdf').then((m) => ({ default: m.EcranPdf }))) },
  { extensions: ['.ifc'], ecran: lazy(() => import('../ifc/EcranIfc').then((m) => ({ default: m.EcranIfc }))) },
];

/** The reader for a file name, or none. */
export function lecteurPour(nom: string): LecteurPlan | undefined {
  const n = nom.toLowerCase();
  return LECTEURS_PLANS.find((l) => l.extensions.some((e) => n.endsWith(e)));
}

/** What the file input offers. */
export const EXTENSIONS_PLANS = LECTEURS_PLANS.flatMap((l) => l.extensions).join(',');
