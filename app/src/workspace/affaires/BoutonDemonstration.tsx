// "Projet de démonstration": asks, generates a complete priced affaire and opens its DQE.
import { useNavigate } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { genererDemonstration } from '../../engine/pricing';
import { useConfirmation } from '../../cadre/Confirmation';
import { useApplication } from '../../cadre/contexte';

export function BoutonDemonstration() {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const confirmer = useConfirmation();
  const naviguer = useNavigate();
  const generer = async () => {
    const oui = await confirmer({ titre: t('demo.titre'), message: t('demo.message'), note: t('demo.note'), confirmer: t('demo.generer'), ton: 'normal' });
    if (!oui) return;
    const { affaire } = genererDemonstration(espace, t('demo.nom'));
    void naviguer({ to: '/affaires/$affaireId/$section', params: { affaireId: affaire, section: 'dqe' } });
  };
  return (
    <button type="button" data-infobulle={t('demo.aide')} onClick={() => void generer()}>
      {t('demo.bouton')}
    </button>
  );
}
