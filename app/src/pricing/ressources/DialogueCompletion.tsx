// Completing an affaire's missing prices: a proposal per resource (another
// library's newest price, else the market median), ticked and editable, saved
// in the affaire's editable library or for the project alone.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { nombreSaisi } from '../../engine/core';
import { appliquerRessources, propositionsCompletion, type PropositionCompletion, type VueRessourcesProjet } from '../../engine/pricing';
import { dateMoyenne, formaterArgent } from '../../format';
import { useRattachements } from './rattachements';

export function DialogueCompletion({ affaireId, vue, fermer }: { affaireId: string; vue: VueRessourcesProjet; fermer: () => void }) {
  const { t, i18n } = useTranslation();
  const { espace, moteur } = useApplication();
  const { etat, magasin } = useRattachements();
  const [charge, setCharge] = useState(false);
  const [propositions, setPropositions] = useState<PropositionCompletion[]>([]);
  const [valeurs, setValeurs] = useState<Record<string, string>>({});
  const [coches, setCoches] = useState<Set<string>>(new Set());
  const bibliothequeEditable = vue.bibliotheque?.modifiable ? vue.bibliotheque : null;
  const [cible, setCible] = useState<'bibliotheque' | 'projet'>(bibliothequeEditable ? 'bibliotheque' : 'projet');

  // The attachments are reloaded on opening; the proposals follow.
  useEffect(() => {
    void magasin.recharger().then(() => setCharge(true));
  }, [magasin]);
  useEffect(() => {
    if (!charge) return;
    const p = propositionsCompletion(espace, affaireId, etat.liste);
    setPropositions(p);
    setValeurs(Object.fromEntries(p.map((x) => [x.ressourceId, x.proposition?.valeur ?? ''])));
    setCoches(new Set(p.filter((x) => x.proposition).map((x) => x.ressourceId)));
  }, [charge]); // eslint-disable-line react-hooks/exhaustive-deps

  const lire = (texte: string): string | null => {
    try {
      const v = nombreSaisi(moteur, texte);
      return v !== null && !v.startsWith('-') && /[1-9]/.test(v) ? v : null;
    } catch {
      return null;
    }
  };
  const retenus = propositions.filter((p) => coches.has(p.ressourceId) && lire(valeurs[p.ressourceId] ?? '') !== null);
  const argent = (v: string, d = 2) => formaterArgent(v, vue.devise, i18n.language, d);
  const enregistrer = () => {
    const items = retenus.map((p) => {
      const valeur = lire(valeurs[p.ressourceId])!;
      const source = p.proposition && valeur === p.proposition.valeur ? p.proposition.source : 'saisie';
      return { ressourceId: p.ressourceId, valeur, source };
    });
    appliquerRessources(espace, { operation: 'appliquerPropositions', arguments: { affaire: affaireId, cible, items } });
    fermer();
  };
  const aucune = charge && propositions.every((p) => !p.proposition);
  return (
    <div className="fond-modal" role="presentation" onMouseDown={(e) => e.target === e.currentTarget && fermer()}>
      <div
        className="dialogue dialogue-simulation"
        role="dialog"
        aria-modal="true"
        aria-label={t('ressources.completion.titre', { count: vue.manquants })}
        onKeyDown={(e) => e.key === 'Escape' && fermer()}
      >
        <h2>{t('ressources.completion.titre', { count: vue.manquants })}</h2>
        <p className="aide">{t('ressources.completion.texte')}</p>
        {!charge ? (
          <p className="indication">{t('ressources.completion.chargement')}</p>
        ) : (
          <>
            {aucune && (
              <div className="aide">
                <strong>{t('ressources.completion.aucunePropositionTitre')}</strong>
                <p>{t('ressources.completion.aucunePropositionTexte')}</p>
              </div>
            )}
            <table className="table-simulation">
              <thead>
                <tr>
                  <th />
                  <th>{t('ressources.completion.colonnes.ressource')}</th>
                  <th>{t('ressources.completion.colonnes.proposition')}</th>
                  <th>{t('ressources.completion.colonnes.retenu')}</th>
                </tr>
              </thead>
              <tbody>
                {propositions.map((p) => {
                  const coche = coches.has(p.ressourceId);
                  const texte = valeurs[p.ressourceId] ?? '';
                  const pr = p.proposition;
                  return (
                    <tr key={p.ressourceId} data-id={p.ressourceId}>
                      <td>
                        <input
                          type="checkbox"
                          checked={coche}
                          aria-label={p.designation}
                          onChange={(e) =>
                            setCoches((c) => {
                              const s = new Set(c);
                              if (e.target.checked) s.add(p.ressourceId);
                              else s.delete(p.ressourceId);
                              return s;
                            })
                          }
                        />
                      </td>
                      <td dir="auto">
                        {p.designation} <span className="aide">{p.unite}</span>
                      </td>
                      <td>
                        {!pr
                          ? t('ressources.completion.pasDeReference')
                          : pr.source === 'reference'
                            ? `${argent(pr.valeur)} (${pr.p25 ? argent(pr.p25, 0) : '—'} – ${pr.p75 ? argent(pr.p75, 0) : '—'})`
                            : `${argent(pr.valeur)} (${pr.bibliotheque ?? ''} · ${pr.date ? dateMoyenne(pr.date, i18n.language) : ''})`}
                      </td>
                      <td>
                        <input
                          dir="ltr"
                          inputMode="decimal"
                          className={coche && lire(texte) === null ? 'invalide' : ''}
                          aria-label={t('ressources.completion.colonnes.retenu')}
                          value={texte}
                          onChange={(e) => {
                            const v = e.target.value;
                            setValeurs((x) => ({ ...x, [p.ressourceId]: v }));
                            setCoches((c) => new Set(c).add(p.ressourceId));
                          }}
                        />
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
            <fieldset>
              <legend>{t('ressources.completion.ou')}</legend>
              {bibliothequeEditable && (
                <label>
                  <input type="radio" checked={cible === 'bibliotheque'} onChange={() => setCible('bibliotheque')} />{' '}
                  {t('ressources.completion.dansBibliotheque', { bibliotheque: bibliothequeEditable.nom })}
                </label>
              )}
              <label>
                <input type="radio" checked={cible === 'projet'} onChange={() => setCible('projet')} />{' '}
                {t('ressources.completion.projetSeulement')}
              </label>
            </fieldset>
          </>
        )}
        <div className="boutons">
          <button type="button" onClick={fermer}>
            {t('ressources.completion.annuler')}
          </button>
          <button type="button" className="bouton-principal" disabled={retenus.length === 0} onClick={enregistrer}>
            {t('ressources.completion.enregistrer', { count: retenus.length })}
          </button>
        </div>
      </div>
    </div>
  );
}
