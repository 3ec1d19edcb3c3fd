// The amount of an affaire in the list: the DQE total before tax, computed live.
import { useTranslation } from 'react-i18next';
import { totauxDqe } from '../../engine/pricing';
import { useMagasin } from '../../engine/use-magasin';
import { formaterMontant } from '../../format';
import { useApplication } from '../../cadre/contexte';

/** `differe`: the total is not computed yet (see apres-peinture.ts). */
export function MontantAffaire({
  affaireId,
  devise,
  sansMetre,
  differe = false,
}: {
  affaireId: string;
  devise: string;
  sansMetre: boolean;
  differe?: boolean;
}) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const totaux = useMagasin(espace, 'prix', (e) => (sansMetre || differe ? null : totauxDqe(e, affaireId)));
  if (sansMetre) return <>{t('affaires.montantSansMetre')}</>;
  if (differe) return <span aria-busy="true">…</span>;
  if (!totaux || totaux.totalHt === null || totaux.postes === 0 || totaux.incomplets === totaux.postes)
    return <>{t('affaires.montantSansPrix')}</>;
  // The currency's decimals are the engine's (those its DQE rounds to).
  const montant = formaterMontant(totaux.totalHt, { code: totaux.devise || devise, decimales: totaux.decimales }, i18n.language);
  if (totaux.incomplets > 0) {
    return (
      <span data-infobulle={t('affaires.montantIncomplet', { count: totaux.incomplets, total: totaux.postes })}>
        {montant}{' '}
        <span className="alerte-proche" aria-hidden>
          ⚠
        </span>
      </span>
    );
  }
  return <span data-infobulle={t('affaires.montantAide')}>{montant}</span>;
}
