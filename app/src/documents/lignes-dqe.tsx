// Words shared by the DQE screen and its printed document: a poste's
// designation with its mentions, a lot's name in its subtotal.
import type { TFunction } from 'i18next';
import type { LigneDqe } from '../engine/pricing';

type Poste = Extract<LigneDqe, { type: 'poste' }>;

/** "fourniture seule · forfaitaire (qf)", or empty. */
export function mentionsDe(t: TFunction, p: Poste): string {
  const m: string[] = [];
  if (p.prestation) m.push(t(`dqe.mentions.${p.prestation}`));
  if (p.natureQuantite === 'forfaitaire') m.push(t('dqe.mentions.forfaitaire'));
  return m.join(' · ');
}

/** The lot as its subtotal names it: code and designation, trimmed. */
export function nomDuLot(l: { code: string; designation: string }): string {
  return `${l.code} ${l.designation}`.trim();
}
