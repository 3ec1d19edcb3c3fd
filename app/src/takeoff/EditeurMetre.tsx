// The take-off section of an affaire: toolbar, grid, details panel, legend.
import { useTranslation } from 'react-i18next';
import { useSynchro } from '../cadre/contexte';
import type { ProprietesSection } from '../cadre/sections';
import { BarreOutils } from './BarreOutils';
import { GrilleMetre } from './GrilleMetre';
import { MetreVide } from './MetreVide';
import { PanneauDetails } from './PanneauDetails';
import { PiedMetre } from './PiedMetre';
import { useEditeur } from './useEditeur';
import './metre.css';

export function EditeurMetre({ affaireId }: ProprietesSection) {
  const { t } = useTranslation();
  const editeur = useEditeur(affaireId);
  const { lectureSeule } = useSynchro();
  const vide = editeur.total === 0;
  return (
    <section className="editeur-metre" aria-label={t('affaire.sections.metre.titre')}>
      <BarreOutils editeur={editeur} />
      {editeur.verrou && (
        <p className="bandeau-lecture" role="status">
          {t(lectureSeule ? 'metre.raisons.role' : 'metre.raisons.verrou')}
        </p>
      )}
      {editeur.valeursNonLues > 0 && (
        <p className="bandeau-lecture avis-collage" role="status">
          {t('metre.collage.nonLues', { count: editeur.valeursNonLues })}{' '}
          <button type="button" className="bouton-lien" onClick={editeur.effacerAvisCollage}>
            {t('metre.collage.fermer')}
          </button>
        </p>
      )}
      <div className="corps-metre">
        {vide ? <MetreVide editeur={editeur} /> : <GrilleMetre editeur={editeur} />}
        {editeur.details && <PanneauDetails editeur={editeur} />}
      </div>
      <PiedMetre />
    </section>
  );
}
