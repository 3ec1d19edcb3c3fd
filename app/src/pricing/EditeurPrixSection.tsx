// The affaire's "Prix" section and its "Prix du projet" twin: one screen
// with two tabs, the take-off lines to price and the project's resources.
import { useNavigate } from '@tanstack/react-router';
import { useState, useCallback, useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import type { ProprietesSection } from '../cadre/sections';
import { executerAction, actionDeTouche, definition } from '../grille/actions';
import { ACTIONS_PRIX, type ActionPrix, type ContexteActionsPrix } from './actionsPrix';
import { BarrePrix } from './BarrePrix';
import { ImportTarif } from './imports-prix/ImportTarif';
import { DialogueLiaison } from './DialogueLiaison';
import { GrillePrix } from './GrillePrix';
import { PanneauDetailPrix } from './PanneauDetailPrix';
import { PanneauK } from './PanneauK';
import { RessourcesProjet } from './ressources/RessourcesProjet';
import { useEditeurPrix } from './useEditeurPrix';
import './prix.css';

type Onglet = 'lignes' | 'ressources';

function EcranPrix({ affaireId, onglet }: ProprietesSection & { onglet: Onglet }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const editeur = useEditeurPrix(affaireId);
  const [liaison, setLiaison] = useState(false);
  const [k, setK] = useState(false);
  const { vue, historique, raisonLecture, grille } = editeur;

  const ctx: ContexteActionsPrix = {
    raisonLecture,
    passe: historique.passe,
    futur: historique.futur,
    validerEdition: grille.validerEdition,
    annuler: editeur.annuler,
    retablir: editeur.retablir,
    ouvrirLiaison: () => setLiaison(true),
    ouvrirK: () => setK(true),
    basculerDetails: editeur.basculerDetails,
  };
  const dernier = useRef(ctx);
  dernier.current = ctx;
  const executer = useCallback((a: ActionPrix) => void executerAction(ACTIONS_PRIX, a, dernier.current), []);
  const raison = (a: ActionPrix) => definition(ACTIONS_PRIX, a).raison(ctx);

  // Undo and redo from anywhere on the screen, except while typing in a field.
  useEffect(() => {
    const clavier = (e: KeyboardEvent) => {
      const cible = e.target as HTMLElement | null;
      if (cible && cible.closest('input, textarea, select') && !cible.classList.contains('capteur-saisie')) return;
      if (cible?.closest('.grille')) return; // the grid runs its own shortcuts
      const a = actionDeTouche(ACTIONS_PRIX, e);
      if (a === 'annuler' || a === 'retablir') {
        e.preventDefault();
        executer(a);
      }
    };
    window.addEventListener('keydown', clavier);
    return () => window.removeEventListener('keydown', clavier);
  }, [executer]);

  const aller = (section: 'prix' | 'bibliotheque' | 'metre') =>
    void navigate({ to: '/affaires/$affaireId/$section', params: { affaireId, section } });

  const chiffres = vue.totaux.chiffres;
  const postes = vue.totaux.postes;
  return (
    <section className="editeur-prix" aria-label={t('affaire.sections.prix.titre')}>
      <div role="tablist" aria-label={t('prix.onglets.liste')} className="onglets-prix">
        <button type="button" role="tab" aria-selected={onglet === 'lignes'} onClick={() => aller('prix')}>
          {t('prix.onglets.lignes')} <span className="compteur">{t('prix.onglets.compteur', { chiffres, postes })}</span>
        </button>
        <button type="button" role="tab" aria-selected={onglet === 'ressources'} onClick={() => aller('bibliotheque')}>
          {t('prix.onglets.ressources')}{' '}
          {vue.ressourcesSansPrix > 0 && <span className="compteur">{t('prix.onglets.sansPrix', { count: vue.ressourcesSansPrix })}</span>}
        </button>
      </div>
      {onglet === 'ressources' ? (
        <div role="tabpanel" className="panneau-ressources-projet">
          <div className="barre-import-tarif">
            <ImportTarif affaireId={affaireId} desactive={vue.bibliotheque === null} />
          </div>
          <RessourcesProjet affaireId={affaireId} allerPrix={() => aller('prix')} />
        </div>
      ) : (
        <div role="tabpanel" className={`panneau-lignes-prix${editeur.details ? ' avec-details' : ''}`}>
          <BarrePrix editeur={editeur} raison={raison} executer={executer} />
          {raisonLecture && (
            <p className="bandeau-lecture" role="status">
              {t(`prix.raisons.${raisonLecture}`)}
            </p>
          )}
          {vue.lignes.length === 0 ? (
            <div className="etat-vide">
              <h2>{t('prix.vide.titre')}</h2>
              <p>{t('prix.vide.texte')}</p>
              <div className="boutons">
                <button type="button" className="bouton-principal" onClick={() => aller('metre')}>
                  {t('prix.vide.action')}
                </button>
              </div>
            </div>
          ) : (
            <>
              <GrillePrix editeur={editeur} executer={executer} />
              {editeur.details && <PanneauDetailPrix editeur={editeur} />}
            </>
          )}
        </div>
      )}
      {liaison && <DialogueLiaison editeur={editeur} fermer={() => setLiaison(false)} />}
      {k && <PanneauK editeur={editeur} fermer={() => setK(false)} />}
    </section>
  );
}

export function EditeurPrix(p: ProprietesSection) {
  return <EcranPrix {...p} onglet="lignes" />;
}

export function PrixDuProjet(p: ProprietesSection) {
  return <EcranPrix {...p} onglet="ressources" />;
}
