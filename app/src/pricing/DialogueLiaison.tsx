// Automatic linking: the engine lists the postes still to price with the
// closest ouvrages; sure matches start ticked; "Lier" links every ticked
// poste in one step of the pricing history.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../cadre/contexte';
import { liaisonAutomatique } from '../engine/pricing';
import type { EditeurPrix } from './useEditeurPrix';

export function DialogueLiaison({ editeur, fermer }: { editeur: EditeurPrix; fermer: () => void }) {
  const { t } = useTranslation();
  const { espace } = useApplication();
  // Computed once when the dialog opens: the choices are the user's from then on.
  const proposition = useMemo(() => liaisonAutomatique(espace, editeur.affaireId), [espace, editeur.affaireId]);
  const [choix, setChoix] = useState<Record<string, string>>(() =>
    Object.fromEntries(proposition.postes.filter((p) => p.propose).map((p) => [p.poste, p.propose!])),
  );
  const [coches, setCoches] = useState<Set<string>>(() => new Set(proposition.postes.filter((p) => p.sur).map((p) => p.poste)));
  const dialogue = useRef<HTMLDivElement>(null);
  useEffect(() => dialogue.current?.focus(), []);

  const liens = proposition.postes
    .filter((p) => coches.has(p.poste) && choix[p.poste])
    .map((p) => ({ poste: p.poste, ouvrage: choix[p.poste] }));
  const lier = () => {
    if (liens.length > 0) editeur.appliquer({ operation: 'lierOuvrages', arguments: { liens } });
    fermer();
  };
  const n = proposition.postes.length;
  return (
    <div className="fond-modal" role="presentation" onMouseDown={(e) => e.target === e.currentTarget && fermer()}>
      <div
        ref={dialogue}
        className="dialogue dialogue-liaison"
        role="dialog"
        aria-modal="true"
        aria-label={t('prix.liaison.titre')}
        tabIndex={-1}
        onKeyDown={(e) => e.key === 'Escape' && fermer()}
      >
        <h2>{t('prix.liaison.titre')}</h2>
        <p>{n === 0 ? t('prix.liaison.rien') : t('prix.liaison.texte', { count: n, proposes: proposition.proches })}</p>
        {n > 0 && (
          <table className="table-liaison">
            <thead>
              <tr>
                <th aria-label={t('prix.liaison.cocher')} />
                <th>{t('prix.liaison.colonnes.poste')}</th>
                <th>{t('prix.liaison.colonnes.unite')}</th>
                <th>{t('prix.liaison.colonnes.ouvrage')}</th>
              </tr>
            </thead>
            <tbody>
              {proposition.postes.map((p) => (
                <tr key={p.poste} data-poste={p.poste}>
                  <td>
                    <input
                      type="checkbox"
                      aria-label={t('prix.liaison.cocher')}
                      checked={coches.has(p.poste) && !!choix[p.poste]}
                      disabled={!choix[p.poste]}
                      onChange={(e) =>
                        setCoches((c) => {
                          const s = new Set(c);
                          if (e.target.checked) s.add(p.poste);
                          else s.delete(p.poste);
                          return s;
                        })
                      }
                    />
                  </td>
                  <td>
                    <span className="code-poste" dir="ltr">
                      {p.code}
                    </span>{' '}
                    <span dir="auto">{p.designation || t('prix.sansNom')}</span>
                  </td>
                  <td dir="ltr">{p.unite}</td>
                  <td>
                    {p.candidats.length === 0 ? (
                      <span className="indication">{t('prix.liaison.aucun')}</span>
                    ) : (
                      <select
                        aria-label={t('prix.liaison.choix')}
                        value={choix[p.poste] ?? ''}
                        onChange={(e) => {
                          const v = e.target.value;
                          setChoix((c) => ({ ...c, [p.poste]: v }));
                          setCoches((c) => {
                            const s = new Set(c);
                            if (v) s.add(p.poste);
                            else s.delete(p.poste);
                            return s;
                          });
                        }}
                      >
                        <option value="">{t('prix.liaison.nePasLier')}</option>
                        {p.candidats.map((o) => (
                          <option key={o.id} value={o.id}>
                            {o.designation || o.code} · {o.unite} · {Math.round(o.score * 100)} %
                          </option>
                        ))}
                      </select>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
        <p className="aide">{t('prix.liaison.aide')}</p>
        <div className="boutons">
          <button type="button" onClick={fermer}>
            {t('prix.liaison.fermer')}
          </button>
          {n > 0 && (
            <button type="button" className="bouton-principal" disabled={liens.length === 0} onClick={lier}>
              {t('prix.liaison.lier', { count: liens.length })}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
