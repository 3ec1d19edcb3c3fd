// "Importer un tarif fournisseur" for the library an affaire's prices come
// from: the dialog, then the applied import offered for undoing in one step.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { annuler } from '../../engine/workspace';
import { DialogueTarif } from './DialogueTarif';

export function ImportTarif({ affaireId, desactive }: { affaireId: string; desactive: boolean }) {
  const { t } = useTranslation();
  const { espace } = useApplication();
  const [ouvert, setOuvert] = useState(false);
  const [applique, setApplique] = useState(false);
  return (
    <div className="import-tarif">
      <button type="button" disabled={desactive} onClick={() => setOuvert(true)}>
        {t('ressources.tarif.ouvrir')}
      </button>
      {applique && (
        <p role="status" className="tarif-applique">
          {t('ressources.tarif.applique')}{' '}
          <button
            type="button"
            onClick={() => {
              annuler(espace, 'ressources');
              setApplique(false);
            }}
          >
            {t('ressources.tarif.defaire')}
          </button>
        </p>
      )}
      {ouvert && (
        <DialogueTarif
          cible={{ affaire: affaireId }}
          fermer={(a) => {
            setOuvert(false);
            if (a) setApplique(true);
          }}
        />
      )}
    </div>
  );
}
