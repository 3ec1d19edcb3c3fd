// "Projet de démonstration": asks, generates a complete priced affaire and opens its DQE.
import { useNavigate } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { estErreurDuMoteur } from '../../engine/erreurs';
import { genererDemonstration } from '../../engine/pricing';
import { formulerErreur } from '../../i18n/formuler';
import { useConfirmation } from '../../cadre/Confirmation';
import { useApplication, useSynchro } from '../../cadre/contexte';

export function BoutonDemonstration() {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const { lectureSeule } = useSynchro();
  const confirmer = useConfirmation();
  const naviguer = useNavigate();
  const [erreur, setErreur] = useState<string | null>(null);
  const generer = async () => {
    const oui = await confirmer({
      titre: t('demo.titre'),
      message: t('demo.message'),
      note: t('demo.note'),
      confirmer: t('demo.generer'),
      ton: 'normal',
    });
    if (!oui) return;
    setErreur(null);
    let affaire: string;
    try {
      affaire = genererDemonstration(espace, t('demo.nom')).affaire;
    } catch (e) {
      // The engine refused (a setting it cannot price with): say why beside the button.
      if (!estErreurDuMoteur(e)) throw e;
      setErreur(formulerErreur(t, e));
      return;
    }
    void naviguer({ to: '/affaires/$affaireId/$section', params: { affaireId: affaire, section: 'dqe' } });
  };
  return (
    <>
      <button
        type="button"
        disabled={lectureSeule}
        data-infobulle={lectureSeule ? t('affaires.lectureSeule') : t('demo.aide')}
        onClick={() => void generer()}
      >
        {t('demo.bouton')}
      </button>
      {erreur && (
        <small className="erreur" role="alert">
          {erreur}
        </small>
      )}
    </>
  );
}
