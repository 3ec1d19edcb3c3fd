// The price editor's toolbar: undo and redo, the priced badge, the totals,
// the assistants, the library the prices come from, the K panel and the
// details toggle. A disabled button says why in its tooltip.
import { nomDeBibliotheque } from './nom-bibliotheque';
import { useTranslation } from 'react-i18next';
import { definition } from '../grille/actions';
import { formaterArgent, formaterDecimal } from '../format';
import { ACTIONS_PRIX, type ActionPrix, type RaisonPrix } from './actionsPrix';
import type { EditeurPrix } from './useEditeurPrix';

const APPLE = typeof navigator !== 'undefined' && /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent);

function Bouton({
  action,
  raison,
  executer,
  presse,
  icone,
}: {
  action: ActionPrix;
  raison: (a: ActionPrix) => RaisonPrix | null;
  executer: (a: ActionPrix) => void;
  presse?: boolean;
  icone?: string;
}) {
  const { t } = useTranslation();
  const def = definition(ACTIONS_PRIX, action);
  const r = raison(action);
  const affiche = def.raccourciAffiche;
  return (
    <button
      type="button"
      className={`action-prix action-${action}${icone ? ' bouton-icone' : ''}`}
      aria-label={icone ? t(def.libelle) : undefined}
      aria-disabled={r !== null}
      aria-pressed={presse}
      data-infobulle={t(def.aide)}
      data-infobulle-detail={r ? t(ACTIONS_PRIX.cleRaison(r)) : undefined}
      data-infobulle-raccourci={affiche ? (APPLE ? affiche.apple : t(affiche.cle)) : undefined}
      onClick={() => executer(action)}
    >
      {icone ? (
        <span className="icone-action" aria-hidden="true">
          {icone}
        </span>
      ) : (
        t(def.libelle)
      )}
    </button>
  );
}

export function BarrePrix({
  editeur,
  raison,
  executer,
}: {
  editeur: EditeurPrix;
  raison: (a: ActionPrix) => RaisonPrix | null;
  executer: (a: ActionPrix) => void;
}) {
  const { t, i18n } = useTranslation();
  const { vue, lectureSeule } = editeur;
  const { totaux, devise } = vue;
  const incomplet = totaux.chiffres < totaux.postes;
  const argent = (x: string) => formaterArgent(x, devise, i18n.language);
  return (
    <div className="barre-prix" role="toolbar" aria-label={t('affaire.sections.prix.titre')}>
      <span className="groupe-actions">
        <Bouton action="annuler" raison={raison} executer={executer} icone="↶" />
        <Bouton action="retablir" raison={raison} executer={executer} icone="↷" />
      </span>
      <span className={`badge-chiffres${incomplet ? ' incomplet' : ''}`} data-testid="badge-chiffres">
        {t('prix.barre.chiffres', { chiffres: totaux.chiffres, count: totaux.postes })}
      </span>
      <span className="totaux-prix">
        <span data-infobulle={t('prix.barre.debourseAide')}>
          {t('prix.barre.debourse')} <strong dir="ltr">{argent(totaux.debourse)}</strong>
        </span>
        <span data-infobulle={t('prix.barre.venteAide')}>
          {t('prix.barre.vente')}{' '}
          <strong dir="ltr" data-testid="total-vente">
            {argent(totaux.vente)}
          </strong>
        </span>
        {totaux.marge !== null && (
          <span data-infobulle={t('prix.barre.margeAide')}>
            {t('prix.barre.marge')} <strong dir="ltr">{formaterDecimal(totaux.marge, i18n.language, 1)}&nbsp;%</strong>
          </span>
        )}
      </span>
      {!lectureSeule && (
        <span className="groupe-actions">
          <Bouton action="lier" raison={raison} executer={executer} />
        </span>
      )}
      <span className="fin-barre">
        <span className="prix-de" data-infobulle={t('prix.barre.prixDeAide')}>
          {t('prix.barre.prixDe')} :{' '}
          <span dir="auto">
            {vue.bibliotheque === null || vue.bibliotheque === undefined
              ? t('prix.barre.aucuneBibliotheque')
              : nomDeBibliotheque(vue.bibliotheque, t)}
          </span>
        </span>
        <Bouton action="k" raison={raison} executer={executer} />
        <Bouton action="details" raison={raison} executer={executer} presse={editeur.details} />
      </span>
    </div>
  );
}
