// The take-off section of an affaire: toolbar, grid, details panel, legend.
import { lazy, Suspense, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSynchro } from '../cadre/contexte';
import type { ProprietesSection } from '../cadre/sections';
import { BarreOutils } from './BarreOutils';
import { GrilleMetre } from './GrilleMetre';
import { MetreVide } from './MetreVide';
import { PanneauDetails } from './PanneauDetails';
import { PiedMetre } from './PiedMetre';
import { useEditeur } from './useEditeur';
import { importDemande, oublierDemandeImport } from '../imports/demande';
import './metre.css';

const DialogueImport = lazy(() => import('../imports/DialogueImport').then((m) => ({ default: m.DialogueImport })));

export function EditeurMetre({ affaireId }: ProprietesSection) {
  const { t } = useTranslation();
  const editeur = useEditeur(affaireId);
  const { lectureSeule } = useSynchro();
  const vide = editeur.total === 0;
  const [importOuvert, setImportOuvert] = useState(() => importDemande(affaireId));
  const ouvrirImport = editeur.verrou ? undefined : () => setImportOuvert(true);
  return (
    <section className="editeur-metre" aria-label={t('affaire.sections.metre.titre')}>
      <BarreOutils editeur={editeur} ouvrirImport={ouvrirImport} />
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
        {vide ? <MetreVide editeur={editeur} ouvrirImport={ouvrirImport} /> : <GrilleMetre editeur={editeur} />}
        {editeur.details && <PanneauDetails editeur={editeur} />}
      </div>
      <PiedMetre />
      {importOuvert && (
        <Suspense fallback={null}>
          <DialogueImport
            affaireId={affaireId}
            metreNonVide={!vide}
            fermer={() => {
              oublierDemandeImport();
              setImportOuvert(false);
            }}
          />
        </Suspense>
      )}
    </section>
  );
}
