// The empty take-off: an invitation to import or to start typing.
import { useTranslation } from 'react-i18next';
import type { Editeur } from './useEditeur';

export function MetreVide({ editeur, ouvrirImport }: { editeur: Editeur; ouvrirImport?: () => void }) {
  const { t } = useTranslation();
  const raison = editeur.actions.raison('lot');
  return (
    <div className="etat-vide metre-vide">
      <h2>{t('metre.vide.titre')}</h2>
      <p>{t('metre.vide.texte')}</p>
      <div className="boutons">
        <button type="button" aria-disabled={!ouvrirImport} onClick={() => ouvrirImport?.()}>
          {t('imports.importer')}
        </button>
        <button
          type="button"
          className="bouton-principal"
          aria-disabled={raison !== null}
          data-infobulle-detail={raison ? t(`metre.raisons.${raison}`) : undefined}
          data-infobulle={raison ? t(`metre.raisons.${raison}`) : undefined}
          onClick={() => void editeur.actions.executer('lot')}
        >
          {t('metre.vide.commencer')}
        </button>
      </div>
    </div>
  );
}
