// The service's AI composition of an ouvrage: the request as the service
// bounds it, and the reply's checked lines.
import type { Nature } from '../../engine/pricing';
import { ErreurService, type ClientService } from '../../synchro/service';

export type AlerteComposition = 'ressource_inconnue' | 'nouvelle_incomplete' | 'quantite_invalide' | 'perte_invalide';

export interface LigneProposee {
  ressourceId: string | null;
  nouvelle: { designation: string; nature: Nature; unite: string } | null;
  quantite: string;
  perte: string;
  justification: string;
  alertes: AlerteComposition[];
}

export interface CompositionProposee {
  modele: string;
  hypotheses: string[];
  lignes: LigneProposee[];
}

export interface DemandeComposition {
  designation: string;
  unite: string;
  precisions: string;
  langue: 'fr' | 'en' | 'ar';
  ressources: { id: string; code: string; designation: string; nature: string; unite: string }[];
}

export function langueDemande(langue: string): DemandeComposition['langue'] {
  return (['fr', 'en', 'ar'] as const).find((l) => langue.startsWith(l)) ?? 'fr';
}

/** Raises ErreurService with the service's code (`ia_indisponible`, `demande_invalide`, `ia_refus`…). */
export function proposerComposition(service: ClientService, demande: DemandeComposition): Promise<CompositionProposee> {
  return service.json<CompositionProposee>('POST', '/ouvrages/composer', demande);
}

const NOMBRE = /^[0-9]+(\.[0-9]+)?$/;

/** A typed quantity or loss as the service reads it: trimmed, a comma read as a point. */
export function nombreSaisi(t: string): string {
  return t.trim().replace(/,/g, '.');
}

/** Retained, with a resource or a new one, a quantity and a loss (empty as 0) of digits with an optional point. */
export function ligneApplicable(l: LigneProposee, retenue: boolean): boolean {
  const perte = nombreSaisi(l.perte) || '0';
  return retenue && (l.ressourceId !== null || l.nouvelle !== null) && NOMBRE.test(nombreSaisi(l.quantite)) && NOMBRE.test(perte);
}

export { ErreurService };
