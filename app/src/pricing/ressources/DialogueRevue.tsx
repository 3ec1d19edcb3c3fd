// "Rattachements proposés": the best base item for each resource not yet
// attached (by similarity, or chosen by the AI when the service has one),
// ticked when sure enough; the ticked ones are attached in turn.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { LigneCatalogue } from '../../engine/pricing';
import { ErreurService } from '../../synchro/service';
import { facteurValide, type PropositionRattachement } from '../../synchro/referentiel';
import { useRattachements } from './rattachements';

const SEUIL_COCHE = 0.6;

export function DialogueRevue({ lignes, fermer }: { lignes: readonly LigneCatalogue[]; fermer: () => void }) {
  const { t } = useTranslation();
  const { magasin } = useRattachements();
  const [propositions, setPropositions] = useState<PropositionRattachement[] | null>(null);
  const [erreurIa, setErreurIa] = useState(false);
  const [erreur, setErreur] = useState<string | null>(null);
  const [coches, setCoches] = useState<Set<string>>(new Set());

  useEffect(() => {
    void (async () => {
      try {
        const r = await magasin.referentiel.propositions(await magasin.referentiel.iaDisponible());
        setPropositions(r.propositions);
        setErreurIa(r.erreurIa);
        setCoches(
          new Set(
            r.propositions
              .filter((p) => p.source === 'similarite' && p.candidat.facteur && (p.candidat.score ?? 0) >= SEUIL_COCHE)
              .map((p) => p.ressourceId),
          ),
        );
      } catch (e) {
        setErreur(e instanceof ErreurService ? e.code : 'interne');
      }
    })();
  }, [magasin]);

  const valider = async () => {
    for (const p of propositions ?? []) {
      if (!coches.has(p.ressourceId) || !p.candidat.facteur) continue;
      await magasin.referentiel.rattacher(p.ressourceId, p.candidat.ressourceRefId, p.candidat.facteur).catch(() => undefined);
    }
    await magasin.recharger();
    fermer();
  };
  const parId = new Map(lignes.map((l) => [l.id, l]));
  return (
    <div className="fond-modal" role="presentation" onMouseDown={(e) => e.target === e.currentTarget && fermer()}>
      <div
        className="dialogue dialogue-simulation"
        role="dialog"
        aria-modal="true"
        aria-label={t('referentiel.revue.titre')}
        onKeyDown={(e) => e.key === 'Escape' && fermer()}
      >
        <h2>{t('referentiel.revue.titre')}</h2>
        <p className="aide">{t('referentiel.revue.texte')}</p>
        {erreur ? (
          <p className="erreur" role="alert">
            {t(`referentiel.erreurs.${erreur}`, { defaultValue: t('referentiel.erreurs.interne') })}
          </p>
        ) : propositions === null ? (
          <p className="indication">{t('referentiel.revue.attente')}</p>
        ) : propositions.length === 0 ? (
          <p>{t('referentiel.revue.aucune')}</p>
        ) : (
          <table className="table-simulation">
            <thead>
              <tr>
                <th />
                <th>{t('referentiel.revue.colonnes.ressource')}</th>
                <th>{t('referentiel.revue.colonnes.base')}</th>
                <th className="numerique">{t('referentiel.revue.colonnes.proximite')}</th>
                <th>{t('referentiel.revue.colonnes.facteur')}</th>
              </tr>
            </thead>
            <tbody>
              {propositions.map((p) => {
                const r = parId.get(p.ressourceId);
                const c = p.candidat;
                return (
                  <tr key={p.ressourceId} data-id={p.ressourceId}>
                    <td>
                      <input
                        type="checkbox"
                        aria-label={r?.designation ?? p.ressourceId}
                        disabled={!c.facteur || !facteurValide(c.facteur)}
                        checked={coches.has(p.ressourceId)}
                        onChange={(e) =>
                          setCoches((s) => {
                            const n = new Set(s);
                            if (e.target.checked) n.add(p.ressourceId);
                            else n.delete(p.ressourceId);
                            return n;
                          })
                        }
                      />
                    </td>
                    <td dir="auto">
                      {r?.designation} · {r?.unite}
                    </td>
                    <td dir="auto">
                      {p.source === 'ia' && <span className="etiquette">{t('referentiel.revue.ia')}</span>} {c.designation} · {c.code} ·{' '}
                      {c.unite}
                      {p.justification && <div className="aide">{p.justification}</div>}
                    </td>
                    <td className="numerique">{Math.round((c.score ?? 0) * 100)} %</td>
                    <td dir="ltr">{c.facteur ?? t('referentiel.revue.aSaisir')}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
        <p className="aide">{erreurIa ? t('referentiel.revue.erreurIa') : t('referentiel.revue.note')}</p>
        <div className="boutons">
          <button type="button" onClick={fermer}>
            {t('referentiel.dialogue.fermer')}
          </button>
          <button type="button" className="bouton-principal" disabled={coches.size === 0} onClick={() => void valider()}>
            {t('referentiel.revue.valider', { count: coches.size })}
          </button>
        </div>
      </div>
    </div>
  );
}
