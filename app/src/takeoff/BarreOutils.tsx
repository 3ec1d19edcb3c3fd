// The toolbar: tree operations, undo and redo, the selection summary and
// the details toggle, each button an entry of the action table. A disabled
// button says why in its tooltip.
import { useTranslation } from 'react-i18next';
import { definition } from '../grille/actions';
import type { Action } from './actions';
import { Icone } from './Icones';
import type { Editeur } from './useEditeur';

const APPLE = typeof navigator !== 'undefined' && /Mac|iPhone|iPad/.test(navigator.platform || navigator.userAgent);

function BoutonAction({ editeur, action, texte }: { editeur: Editeur; action: Action; texte?: boolean }) {
  const { t } = useTranslation();
  const { table } = editeur.actions;
  const def = definition(table, action);
  const raison = editeur.actions.raison(action);
  const libelle = t(def.libelle);
  const affiche = def.raccourciAffiche;
  const raccourci = affiche ? (APPLE ? affiche.apple : t(affiche.cle)) : undefined;
  return (
    <button
      type="button"
      className={`action-metre action-${action} ${texte ? '' : 'bouton-icone'}`}
      aria-label={texte ? undefined : libelle}
      aria-disabled={raison !== null}
      aria-pressed={action === 'details' ? editeur.details : undefined}
      data-infobulle={t(def.aide)}
      data-infobulle-detail={raison ? t(table.cleRaison(raison)) : undefined}
      data-infobulle-raccourci={raccourci}
      onClick={() => void editeur.actions.executer(action)}
      onPointerEnter={() => editeur.actions.pointer(action)}
      onPointerLeave={() => editeur.actions.pointer(null)}
    >
      {texte ? libelle : <Icone action={action} />}
    </button>
  );
}

function Resume({ editeur }: { editeur: Editeur }) {
  const { t } = useTranslation();
  const n = editeur.noeudSelectionne;
  if (!n) return <span className="resume-selection indice">{t('metre.selection.aucune')}</span>;
  const c = editeur.infoSelection?.rangee.comptes;
  const suite =
    n.type === 'poste' && (c?.lignes ?? 0) > 0
      ? ` · ${t('metre.comptes.lignes', { count: c!.lignes })}`
      : n.type === 'lot'
        ? ` · ${t('metre.comptes.postes', { count: c?.postes ?? 0 })}`
        : '';
  return (
    <span className="resume-selection">
      <strong>{t(`metre.types.${n.type}`)}</strong>
      {n.type !== 'ligne' && n.code && <span className="code-resume">{n.code}</span>}
      <span className="nom-resume" dir="auto" data-infobulle-tronque="">
        {editeur.nomDe(n)}
      </span>
      {suite}
      <button
        type="button"
        className="bouton-lien"
        aria-disabled={editeur.verrou}
        data-infobulle={t('metre.selection.deselectionner')}
        data-infobulle-raccourci={t('metre.raccourcis.echap')}
        onClick={() => {
          if (editeur.verrou) return;
          editeur.selectionner(null);
          editeur.focaliserGrille();
        }}
      >
        {t('metre.selection.deselectionner')}
      </button>
    </span>
  );
}

export function BarreOutils({ editeur, ouvrirImport }: { editeur: Editeur; ouvrirImport?: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="barre-metre" role="toolbar" aria-label={t('affaire.sections.metre.titre')}>
      <span className="groupe-actions">
        <button
          type="button"
          className="action-metre action-importer"
          aria-disabled={!ouvrirImport}
          data-infobulle={t('imports.titre')}
          onClick={() => ouvrirImport?.()}
        >
          {t('imports.importer')}
        </button>
      </span>
      <span className="groupe-actions">
        {(['lot', 'poste', 'ligne', 'deduction'] as const).map((a) => (
          <BoutonAction key={a} editeur={editeur} action={a} texte />
        ))}
      </span>
      <span className="groupe-actions">
        {(['dupliquer', 'supprimer', 'monter', 'descendre', 'desindenter', 'indenter'] as const).map((a) => (
          <BoutonAction key={a} editeur={editeur} action={a} />
        ))}
      </span>
      <span className="groupe-actions">
        <BoutonAction editeur={editeur} action="annuler" />
        <BoutonAction editeur={editeur} action="retablir" />
      </span>
      <span className="fin-barre">
        <BoutonAction editeur={editeur} action="details" texte />
      </span>
      <Resume editeur={editeur} />
    </div>
  );
}
