// The affaire's first page: five cards gathering what other screens compute
// (the bid amount and next step, the affaire, the points to check, the
// status history, the submitted versions), each linking to where to act.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from '@tanstack/react-router';
import { etapeAffaire, pointsAVerifier, versionsAffaire } from '../engine/documents';
import { totauxDqe } from '../engine/pricing';
import { useMagasins } from '../engine/use-magasin';
import { etatMagasin, listeAffaires, type Affaire } from '../engine/workspace';
import { dateMoyenne, formaterMontant } from '../format';
import { formulerDiagnostic } from '../i18n/formuler';
import { useApplication, useSynchro } from '../cadre/contexte';
import type { ProprietesSection } from '../cadre/sections';
import { EtapeAffaire } from '../workspace/affaires/EtapeAffaire';
import { FormulaireAffaire } from '../workspace/affaires/FormulaireAffaire';
import { nomPays } from '../workspace/lieux';
import { BadgeStatut, SOURCES_CYCLE, useEtatCycle } from './cycle';
import './apercu.css';

export function EcranApercu({ affaireId }: ProprietesSection) {
  const { t, i18n } = useTranslation();
  const langue = i18n.language;
  const { espace } = useApplication();
  const { lectureSeule } = useSynchro();
  const [modifier, setModifier] = useState(false);
  const aujourdhui = new Date().toISOString().slice(0, 10);
  const affaire = useMagasins(
    espace,
    ['affaires'],
    (e) => etatMagasin<{ affaires: Record<string, Affaire> }>(e, 'affaires').affaires[affaireId],
  );
  const entree = useMagasins(espace, ['affaires'], (e) => listeAffaires(e, aujourdhui).find((x) => x.affaire.id === affaireId) ?? null);
  const totaux = useMagasins(espace, SOURCES_CYCLE, (e) => totauxDqe(e, affaireId));
  const etape = useMagasins(espace, SOURCES_CYCLE, (e) => etapeAffaire(e, affaireId));
  const points = useMagasins(espace, SOURCES_CYCLE, (e) => pointsAVerifier(e, affaireId, 12));
  const versions = useMagasins(espace, SOURCES_CYCLE, (e) => versionsAffaire(e, affaireId));
  const etat = useEtatCycle(affaireId);
  if (!affaire) return null;

  const dqe = totaux.postes > 0 && totaux.erreur === null;
  const montant = (x: string | null) =>
    !dqe || x === null ? '—' : formaterMontant(x, { code: totaux.devise, decimales: Math.min(totaux.decimales, 2) }, langue);
  // The deadline is highlighted only for a study, within 7 days or past (the engine's alert).
  const alerte = entree?.alerte ?? null;
  const jours = entree?.jours ?? null;
  const historique = [...(affaire.historique ?? [])].reverse();

  return (
    <div className="ecran-apercu">
      <section className="carte-apercu" aria-labelledby="apercu-montant" data-testid="carte-montant">
        <h2 id="apercu-montant">{t('apercu.montant.titre')}</h2>
        <dl>
          <dt>{t('apercu.montant.totalHt')}</dt>
          <dd className="montant" data-testid="apercu-total-ht">
            {montant(totaux.totalHt)}
          </dd>
          <dt>{t('apercu.montant.totalTtc')}</dt>
          <dd className="montant">{montant(totaux.totalTtc)}</dd>
        </dl>
        {totaux.postes > 0 && <p>{t('apercu.montant.postes', { count: totaux.postes })}</p>}
        <EtapeAffaire affaire={affaire} etape={etape} carte />
      </section>

      <section className="carte-apercu" aria-labelledby="apercu-affaire" data-testid="carte-affaire">
        <h2 id="apercu-affaire">{t('apercu.affaire.titre')}</h2>
        <dl>
          <dt>{t('apercu.affaire.client')}</dt>
          <dd dir="auto">{affaire.client ?? '—'}</dd>
          <dt>{t('apercu.affaire.pays')}</dt>
          <dd>
            {nomPays(affaire.pays, langue)} · {affaire.devise}
          </dd>
          <dt>{t('apercu.affaire.remise')}</dt>
          <dd className={alerte ? `alerte-${alerte}` : undefined} data-testid="apercu-echeance">
            {affaire.dateLimiteRemise ? dateMoyenne(affaire.dateLimiteRemise, langue) : '—'}
            {alerte && jours !== null && (
              <>
                {' '}
                (
                {alerte === 'proche'
                  ? t('apercu.affaire.dans', { count: jours })
                  : t('apercu.affaire.depassee', { count: Math.abs(jours) })}
                )
              </>
            )}
          </dd>
          <dt>{t('apercu.affaire.statut')}</dt>
          <dd>{etat && <BadgeStatut statut={etat.statut} depuis={etat.depuis} />}</dd>
        </dl>
        <button
          type="button"
          disabled={lectureSeule}
          data-infobulle={lectureSeule ? t('affaires.lectureSeule') : undefined}
          onClick={() => setModifier(true)}
        >
          {t('affaires.modifier')}
        </button>
      </section>

      <section className="carte-apercu" aria-labelledby="apercu-points" data-testid="carte-points">
        <h2 id="apercu-points">{t('apercu.points.titre')}</h2>
        {points.postes === 0 ? (
          <p>{t('apercu.points.rien')}</p>
        ) : (
          <ul className="points-apercu">
            {points.liste.map((p) => (
              <li key={p.poste}>
                <Link to="/affaires/$affaireId/$section" params={{ affaireId, section: p.section }}>
                  <span dir="auto">{[p.code, p.designation].filter((x) => x.trim() !== '').join(' ') || t('cycle.sansNom')}</span>
                  <small>{p.diagnostics.map((d) => formulerDiagnostic(t, d, langue)).join(' · ')}</small>
                </Link>
              </li>
            ))}
            {points.autres > 0 && <li className="autres">{t('cycle.etAutres', { count: points.autres })}</li>}
          </ul>
        )}
      </section>

      <section className="carte-apercu" aria-labelledby="apercu-historique" data-testid="carte-historique">
        <h2 id="apercu-historique">{t('apercu.historique.titre')}</h2>
        {historique.length === 0 ? (
          <p>{t('apercu.historique.vide')}</p>
        ) : (
          <ol className="historique-apercu">
            {historique.map((h, i) => (
              <li key={i}>
                <span className={`badge statut-${h.statut}`}>{t(`affaires.statuts.${h.statut}`)}</span> {dateMoyenne(h.date, langue)}
              </li>
            ))}
          </ol>
        )}
        <p className="note-apercu">{t('apercu.historique.modifiee', { date: dateMoyenne(affaire.modifieLe, langue) })}</p>
      </section>

      <section className="carte-apercu" aria-labelledby="apercu-versions" data-testid="carte-versions">
        <h2 id="apercu-versions">{t('apercu.versions.titre')}</h2>
        {versions.length === 0 ? (
          <p>{t('offre.versions.aucune')}</p>
        ) : (
          <ul className="versions-apercu">
            {[...versions].reverse().map((v) => (
              <li key={v.id}>
                <strong>{t('offre.versions.version', { n: v.numero })}</strong> {dateMoyenne(v.date, langue)}{' '}
                <span className="montant">
                  {formaterMontant(v.totalHt, { code: v.devise, decimales: Math.min(v.decimales, 2) }, langue)}
                </span>
              </li>
            ))}
          </ul>
        )}
        <Link to="/affaires/$affaireId/$section" params={{ affaireId, section: 'offre' }}>
          {t('apercu.versions.lien')}
        </Link>
      </section>
      {modifier && <FormulaireAffaire mode="modifier" affaire={affaire} fermer={() => setModifier(false)} />}
    </div>
  );
}
