// The side panel: the less frequent fields of the selected row. Each change
// is one step of the take-off store; texts are written when they lose the focus.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Ligne, Noeud, Poste } from '../engine/types';
import type { Editeur } from './useEditeur';
import { formulerErreur } from '../i18n/formuler';

function ChampTexte({
  editeur,
  noeud,
  champ,
  multiligne,
}: {
  editeur: Editeur;
  noeud: Poste | Ligne;
  champ: 'referencePlan' | 'note';
  multiligne?: boolean;
}) {
  const { t } = useTranslation();
  const [texte, setTexte] = useState(noeud[champ]);
  const ecrire = () => {
    if (texte !== noeud[champ]) editeur.modifier([{ id: noeud.id, champs: { [champ]: texte } }]);
  };
  const libelle = t(champ === 'note' ? 'metre.panneau.note' : 'metre.panneau.reference');
  return (
    <label>
      {libelle}
      {multiligne ? (
        <textarea rows={4} dir="auto" value={texte} disabled={editeur.verrou} onChange={(e) => setTexte(e.target.value)} onBlur={ecrire} />
      ) : (
        <input dir="auto" value={texte} disabled={editeur.verrou} onChange={(e) => setTexte(e.target.value)} onBlur={ecrire} />
      )}
    </label>
  );
}

function ChampsPoste({ editeur, poste }: { editeur: Editeur; poste: Poste }) {
  const { t } = useTranslation();
  const nature = poste.natureQuantite ?? 'presumee';
  const ecrire = (champs: Record<string, string>) => editeur.modifier([{ id: poste.id, champs }]);
  return (
    <>
      <label>
        {t('metre.panneau.prestation')}
        <select
          value={poste.prestation ?? 'fourni_pose'}
          disabled={editeur.verrou}
          onChange={(e) => ecrire({ prestation: e.target.value })}
        >
          {(['fourni_pose', 'fourniture', 'pose'] as const).map((p) => (
            <option key={p} value={p}>
              {t(`metre.panneau.prestations.${p}`)}
            </option>
          ))}
        </select>
      </label>
      <label>
        {t('metre.panneau.nature')}
        <select value={nature} disabled={editeur.verrou} onChange={(e) => ecrire({ natureQuantite: e.target.value })}>
          {(['presumee', 'forfaitaire'] as const).map((p) => (
            <option key={p} value={p}>
              {t(`metre.panneau.natures.${p}`)}
            </option>
          ))}
        </select>
        <small>{t(`metre.panneau.naturesAides.${nature}`)}</small>
      </label>
    </>
  );
}

function ChampsLigne({ editeur, ligne }: { editeur: Editeur; ligne: Ligne }) {
  const { t } = useTranslation();
  const r = editeur.resultatSelection;
  return (
    <>
      {r && !r.ok && (
        <p className="erreur" role="status">
          {t('metre.panneau.raison', {
            raison: t(r.erreur === 'incomplet' ? 'metre.panneau.incomplet' : 'metre.panneau.invalide'),
            message: formulerErreur(t, r),
          })}
        </p>
      )}
      <label className="choix">
        <input
          type="checkbox"
          checked={ligne.deduction}
          disabled={editeur.verrou}
          onChange={(e) => editeur.modifier([{ id: ligne.id, champs: { deduction: e.target.checked } }])}
        />
        {t('metre.panneau.deduction')}
      </label>
    </>
  );
}

export function PanneauDetails({ editeur }: { editeur: Editeur }) {
  const { t } = useTranslation();
  const n: Noeud | null = editeur.noeudSelectionne;
  return (
    <aside className="panneau-details" aria-label={t('metre.panneau.titre')}>
      <h2>{t('metre.panneau.titre')}</h2>
      {!n ? (
        <p className="indice">{t('metre.panneau.aucune')}</p>
      ) : (
        <>
          <p className="type-details">{t(`metre.types.${n.type}`)}</p>
          <p className="designation-details" dir="auto">
            {n.designation.trim() || t('metre.panneau.vide')}
          </p>
          {n.type === 'ligne' && <ChampsLigne editeur={editeur} ligne={n} />}
          {n.type === 'poste' && <ChampsPoste editeur={editeur} poste={n} />}
          {n.type !== 'lot' && (
            // Each field keyed by its stored text: an undo or a change from elsewhere shows at once,
            // and writing one field leaves the other (perhaps just focused) in place.
            <>
              <ChampTexte key={`${n.id}|r|${n.referencePlan}`} editeur={editeur} noeud={n} champ="referencePlan" />
              <ChampTexte key={`${n.id}|n|${n.note}`} editeur={editeur} noeud={n} champ="note" multiligne />
            </>
          )}
        </>
      )}
    </aside>
  );
}
