// "Impact d'une hausse de prix": rise rules typed by nature, word and percent;
// the engine recomputes every running affaire as they change. Nothing is written.
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import { simulationHausse, type LigneSimulation, type RegleHausse } from '../../engine/pricing';
import { useMagasins } from '../../engine/use-magasin';
import { formaterArgent, formaterPourcentage } from '../../format';
import { NATURES } from './colonnesCatalogue';
import './ressources.css';

/** What a percent field keeps of a typed text: commas become points, anything but digits, "." and "-" is dropped. */
export function filtrerPourcent(texte: string): string {
  return texte.replace(/,/g, '.').replace(/[^0-9.+-]/g, '');
}

/** Whether a rule's percent counts (the engine's reading: a sign alone or "1.2.3" is blank); the table shows only then. */
export function pourcentLisible(texte: string): boolean {
  return /^\s*[+-]?\d+(\.\d+)?\s*$/.test(texte.replace(/,/g, '.'));
}

let compteur = 0;
const nouvelleRegle = (): RegleHausse => ({ id: `regle-${++compteur}`, nature: 'materiau', mot: '', pourcent: '' });

function Effet({ l }: { l: LigneSimulation }) {
  const { t, i18n } = useTranslation();
  const argent = (v: string) => formaterArgent(v, l.devise, i18n.language, 0);
  if (l.groupe === 'fige') {
    if (l.part === null) return <>—</>;
    const part = formaterPourcentage(l.part, i18n.language, 1);
    return <span className={l.surcout === '0' ? '' : 'marge-perdue'}>{t('ressources.simulation.margePerdue', { part })}</span>;
  }
  if (l.totalApres === null || l.ecart === null) return <>—</>;
  return (
    <>
      {t('ressources.simulation.nouveauMontant', { montant: argent(l.totalApres) })}
      <br />
      <span className="aide" dir="ltr">
        {(l.ecart.startsWith('-') ? '' : '+') + argent(l.ecart)}
      </span>
    </>
  );
}

export function DialogueSimulation({ fermer }: { fermer: () => void }) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const [regles, setRegles] = useState<RegleHausse[]>(() => [nouvelleRegle()]);
  const revision = useMagasins(espace, ['affaires', 'metre', 'prix', 'ressources', 'parametres'], (e) =>
    ['affaires', 'metre', 'prix', 'ressources', 'parametres'].map((m) => e.revision(m as 'affaires')).join('|'),
  );
  const lignes = useMemo(() => simulationHausse(espace, regles), [espace, regles, revision]); // eslint-disable-line react-hooks/exhaustive-deps
  const actives = regles.some((r) => pourcentLisible(r.pourcent));
  const changer = (id: string, champs: Partial<RegleHausse>) => setRegles((rs) => rs.map((r) => (r.id === id ? { ...r, ...champs } : r)));
  const argent = (v: string, devise: string) => formaterArgent(v, devise, i18n.language, 0);
  return (
    <div className="fond-modal" role="presentation" onMouseDown={(e) => e.target === e.currentTarget && fermer()}>
      <div
        className="dialogue dialogue-simulation"
        role="dialog"
        aria-modal="true"
        aria-label={t('ressources.simulation.titre')}
        onKeyDown={(e) => e.key === 'Escape' && fermer()}
      >
        <h2>{t('ressources.simulation.titre')}</h2>
        <p className="aide">{t('ressources.simulation.aide')}</p>
        {regles.map((r) => (
          <div key={r.id} className="regle-hausse" data-regle={r.id}>
            <select
              aria-label={t('ressources.simulation.nature')}
              value={r.nature}
              onChange={(e) => changer(r.id, { nature: e.target.value as RegleHausse['nature'] })}
            >
              <option value="toutes">{t('ressources.simulation.toutesNatures')}</option>
              {NATURES.map((n) => (
                <option key={n} value={n}>
                  {t(`ressources.natures.${n}`)}
                </option>
              ))}
            </select>
            <input
              aria-label={t('ressources.simulation.mot')}
              placeholder={t('ressources.simulation.mot')}
              dir="auto"
              value={r.mot}
              onChange={(e) => changer(r.id, { mot: e.target.value })}
            />
            <input
              aria-label={t('ressources.simulation.pourcent')}
              placeholder="15"
              dir="ltr"
              inputMode="decimal"
              size={6}
              value={r.pourcent}
              onChange={(e) => changer(r.id, { pourcent: filtrerPourcent(e.target.value) })}
            />
            <span>%</span>
            {regles.length > 1 && (
              <button type="button" onClick={() => setRegles((rs) => rs.filter((x) => x.id !== r.id))}>
                {t('ressources.simulation.retirer')}
              </button>
            )}
          </div>
        ))}
        <button type="button" onClick={() => setRegles((rs) => [...rs, nouvelleRegle()])}>
          {t('ressources.simulation.ajouter')}
        </button>
        {actives &&
          (lignes.length === 0 ? (
            <p>{t('ressources.simulation.aucune')}</p>
          ) : (
            <table className="table-simulation">
              <thead>
                <tr>
                  <th>{t('ressources.simulation.colonnes.affaire')}</th>
                  <th>{t('ressources.simulation.colonnes.statut')}</th>
                  <th className="numerique">{t('ressources.simulation.colonnes.montant')}</th>
                  <th className="numerique">{t('ressources.simulation.colonnes.surcout')}</th>
                  <th>{t('ressources.simulation.colonnes.effet')}</th>
                </tr>
              </thead>
              <tbody>
                {lignes.map((l) => (
                  <tr key={l.affaire} data-affaire={l.affaire}>
                    <td>
                      <span dir="auto">{l.nom}</span>
                      {l.postesHorsCalcul > 0 && (
                        <>
                          <br />
                          <span className="aide">{t('ressources.simulation.horsCalcul', { count: l.postesHorsCalcul })}</span>
                        </>
                      )}
                    </td>
                    <td>{t(`affaires.statuts.${l.statut}`)}</td>
                    <td className="numerique">{l.totalAvant !== null ? argent(l.totalAvant, l.devise) : '—'}</td>
                    <td className="numerique surcout">{argent(l.surcout, l.devise)}</td>
                    <td>
                      <Effet l={l} />
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          ))}
        <p className="aide">{t('ressources.simulation.note')}</p>
        <div className="boutons">
          <button type="button" onClick={fermer}>
            {t('ressources.simulation.fermer')}
          </button>
        </div>
      </div>
    </div>
  );
}
