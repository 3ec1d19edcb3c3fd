// The sync state as words: the short status and the tooltip that says where the data are.
import type { TFunction } from 'i18next';
import type { EtatSynchro } from '../engine/synchro';

const AIDES_ETAT = {
  hors_ligne: 'horsLigne',
  erreur: 'erreur',
  lecture_seule: 'lectureSeule',
  enregistrement: 'enregistrement',
  chargement: 'chargement',
} as const;

export function texteEtatSynchro(t: TFunction, s: EtatSynchro): string {
  if (s.etat === 'refuse') return t(s.refus === 'quota_depasse' ? 'compte.synchro.quota' : 'compte.synchro.refuse');
  return t(`compte.synchro.${s.etat}`);
}

export function aideEtatSynchro(t: TFunction, s: EtatSynchro): string {
  if (s.conflits > 0) return t('compte.menu.conflits', { count: s.conflits });
  if (s.etat === 'refuse')
    return s.refus === 'quota_depasse' ? t('compte.menu.aides.quota') : t('compte.menu.aides.refuse', { code: s.refus ?? '' });
  if (s.etat in AIDES_ETAT) return t(`compte.menu.aides.${AIDES_ETAT[s.etat as keyof typeof AIDES_ETAT]}`);
  return t('compte.menu.enLigne');
}
