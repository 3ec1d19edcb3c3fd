// The question asked before removing a lot or poste that has content.
import type { TFunction } from 'i18next';
import type { Noeud } from '../engine/types';
import type { Comptes } from './vue-metre';

export function nomAffiche(n: Noeud, t: TFunction): string {
  return n.designation.trim() || t('metre.sansNom');
}

/** Title and message of the confirmation, or null when the node goes without asking. */
export function demandeDeSuppression(n: Noeud, comptes: Comptes | undefined, t: TFunction): { titre: string; message: string } | null {
  if (n.type === 'ligne' || !comptes || comptes.sousLots + comptes.postes + comptes.lignes === 0) return null;
  const contenu = (['sousLots', 'postes', 'lignes'] as const)
    .filter((k) => comptes[k] > 0)
    .map((k) => t(`metre.comptes.${k}`, { count: comptes[k] }))
    .join(', ');
  return {
    titre: t(n.type === 'lot' ? 'metre.suppression.titreLot' : 'metre.suppression.titrePoste'),
    message: t('metre.suppression.message', { nom: nomAffiche(n, t), contenu }),
  };
}
