// The amount of an affaire in the list: the DQE total before tax, computed live.
import { useTranslation } from 'react-i18next';
import { totauxDqe } from '../../engine/pricing';
import { useMagasin } from '../../engine/use-magasin';
import { localeIntl } from '../../i18n';
import { useApplication } from '../contexte';

/** Currency style of the interface language, at most 2 decimals, from the exact decimal text. */
export function formaterMontant(texte: string, devise: string, langue: string): string {
  try {
    const f = new Intl.NumberFormat(localeIntl(langue), { style: 'currency', currency: devise, maximumFractionDigits: 2 });
    // Intl reads a decimal string exactly: no binary floating point on the way.
    return f.format(texte as unknown as number);
  } catch {
    const nombre = new Intl.NumberFormat(localeIntl(langue), { maximumFractionDigits: 2 }).format(texte as unknown as number);
    return `${nombre} ${devise}`;
  }
}

/** `differe`: the total is not computed yet (see apres-peinture.ts). */
export function MontantAffaire({ affaireId, devise, sansMetre, differe = false }: { affaireId: string; devise: string; sansMetre: boolean; differe?: boolean }) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const totaux = useMagasin(espace, 'prix', (e) => (sansMetre || differe ? null : totauxDqe(e, affaireId)));
  if (sansMetre) return <>{t('affaires.montantSansMetre')}</>;
  if (differe) return <span aria-busy="true">…</span>;
  if (!totaux || totaux.totalHt === null || totaux.postes === 0 || totaux.incomplets === totaux.postes) return <>{t('affaires.montantSansPrix')}</>;
  const montant = formaterMontant(totaux.totalHt, devise, i18n.language);
  if (totaux.incomplets > 0) {
    return (
      <span data-infobulle={t('affaires.montantIncomplet', { count: totaux.incomplets, total: totaux.postes })}>
        {montant} <span className="alerte-proche" aria-hidden>⚠</span>
      </span>
    );
  }
  return <span data-infobulle={t('affaires.montantAide')}>{montant}</span>;
}
