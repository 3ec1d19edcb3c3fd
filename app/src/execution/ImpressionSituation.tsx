// A printed progress statement: the DQE's A4 layout (the company and the
// affaire repeated on each page, no row split), the postes with their
// previous, period and cumulative quantities, the statement of account and
// the net to pay in words. Every figure is the engine's.
import { useTranslation } from 'react-i18next';
import { Link } from '@tanstack/react-router';
import { useApplication } from '../cadre/contexte';
import { montantEnLettres } from '../engine/documents';
import { CalcError } from '../engine/erreurs';
import { lignesSituations, SOURCES_EXECUTION, vueSituations } from '../engine/execution';
import { vueDqe } from '../engine/pricing';
import { useMagasins } from '../engine/use-magasin';
import { dateMoyenne, formaterDecimal, formaterMontantImprime, formaterQuantite } from '../format';
import '../documents/impression.css';
import './execution.css';

export function ImpressionSituation({ affaireId, situationId }: { affaireId: string; situationId: string }) {
  const { t, i18n } = useTranslation();
  const { espace, moteur } = useApplication();
  const langue = i18n.language;
  const vue = useMagasins(espace, SOURCES_EXECUTION, (e) => vueSituations(e, affaireId, situationId));
  const lignes = useMagasins(espace, SOURCES_EXECUTION, (e) => lignesSituations(e, affaireId));
  const entete = useMagasins(espace, SOURCES_EXECUTION, (e) => vueDqe(e, affaireId, langue));
  const s = vue.situations.find((x) => x.id === situationId && x.id === vue.choisie);
  const r = vue.resultat;
  const disponible = !!s && !!r;
  const montant = (x: string) => formaterMontantImprime(x, vue.decimales, langue);
  const quantite = (x: string | undefined) => (x === undefined || x === '0' ? '' : formaterQuantite(x, langue));
  let phrase: string | null = null;
  if (disponible && (langue === 'fr' || langue === 'en')) {
    try {
      phrase = montantEnLettres(moteur, r.netAPayer, vue.devise, vue.decimales, langue, 'decompte');
    } catch (e) {
      if (!(e instanceof CalcError)) throw e;
    }
  }
  const devise = vue.devise;
  return (
    <div className="page-impression">
      <div className="barre-impression" role="toolbar" aria-label={t('impression.imprimer')}>
        <Link to="/affaires/$affaireId/$section" params={{ affaireId, section: 'situations' }}>
          {t('situations.impression.retour')}
        </Link>
        <button type="button" className="bouton-principal" disabled={!disponible} onClick={() => window.print()}>
          {t('impression.imprimer')}
        </button>
        <p className="aide-impression">{t('impression.aide')}</p>
        {!disponible && <p className="avertissement-impression">{t('situations.impression.introuvable')}</p>}
      </div>
      {disponible && (
        <article className="document-dqe document-situation" lang={langue}>
          <table className="table-impression table-situation">
            <colgroup>
              <col className="col-code" />
              <col />
              <col className="col-unite" />
              <col className="col-pu" />
              <col className="col-qte" />
              <col className="col-qte" />
              <col className="col-qte" />
              <col className="col-montant" />
            </colgroup>
            <thead>
              <tr className="entete-document">
                <th colSpan={8}>
                  <div className="entete-haut">
                    <div>
                      <strong>{entete.entreprise}</strong>
                      <div>{entete.contact}</div>
                    </div>
                    <div className="entete-affaire">
                      <strong>{entete.affaireNom}</strong>
                      {entete.client && <div>{entete.client}</div>}
                    </div>
                  </div>
                  <div className="entete-titre">{t('situations.impression.titre', { numero: s.numero })}</div>
                  <div className="entete-periode">
                    {t('situations.impression.periode', { date: dateMoyenne(s.date, langue) })} ·{' '}
                    {t('situations.impression.statut', { statut: t(`situations.statuts.${s.statut}`) })}
                  </div>
                </th>
              </tr>
              <tr className="entete-colonnes">
                <th className="col-code">{t('impression.colonnes.code')}</th>
                <th>{t('impression.colonnes.designation')}</th>
                <th className="col-unite">{t('impression.colonnes.unite')}</th>
                <th className="col-nombre">{t('impression.colonnes.pu', { devise })}</th>
                <th className="col-nombre">{t('situations.impression.precedent')}</th>
                <th className="col-nombre">{t('situations.impression.periodeCol')}</th>
                <th className="col-nombre">{t('situations.impression.cumul')}</th>
                <th className="col-nombre">{t('impression.colonnes.montant', { devise })}</th>
              </tr>
            </thead>
            <tbody>
              {lignes.map((l) =>
                l.type === 'lot' ? (
                  <tr key={l.id} className={`imp-lot ${l.profondeur === 0 ? 'imp-lot-racine' : 'imp-sous-lot'}`}>
                    <td className="col-code">{l.code}</td>
                    <td colSpan={7} style={{ paddingInlineStart: `${1 + l.profondeur * 3}mm` }}>
                      {l.designation}
                    </td>
                  </tr>
                ) : (
                  <tr key={l.id} className="imp-poste" data-poste={l.id}>
                    <td className="col-code">{l.code}</td>
                    <td style={{ paddingInlineStart: `${1 + l.profondeur * 3}mm` }}>{l.designation}</td>
                    <td className="col-unite">{l.unite}</td>
                    <td className="col-nombre">{l.pu === null ? '' : montant(l.pu)}</td>
                    <td className="col-nombre">{quantite(vue.precedents[l.id])}</td>
                    <td className="col-nombre">{quantite(r.postes[l.id]?.periode)}</td>
                    <td className="col-nombre">{quantite(r.postes[l.id]?.cumul)}</td>
                    <td className="col-nombre">
                      {r.postes[l.id]?.montantPeriode === '0' ? '' : montant(r.postes[l.id]?.montantPeriode ?? '0')}
                    </td>
                  </tr>
                ),
              )}
            </tbody>
          </table>
          <section className="recapitulatif">
            <h2>{t('situations.impression.decompte')}</h2>
            <table>
              <tbody>
                {(
                  [
                    ['situations.recap.cumul', r.montantCumul],
                    ['situations.recap.precedent', r.montantPrecedent],
                    ['situations.recap.periode', r.montantPeriode],
                    ['situations.recap.revision', r.revision],
                    ['situations.recap.remboursement', r.remboursementAvance === '0' ? '0' : `-${r.remboursementAvance}`],
                    ['situations.recap.retenue', r.retenue === '0' ? '0' : `-${r.retenue}`],
                    ['situations.recap.tva', r.tva],
                  ] as const
                ).map(([cle, valeur]) => (
                  <tr key={cle}>
                    <th colSpan={2}>
                      {t(cle, { taux: formaterDecimal(vue.tauxTva || '0', langue, 4) })} ({devise})
                    </th>
                    <td className="col-nombre">{montant(valeur)}</td>
                  </tr>
                ))}
                <tr className="total-recap">
                  <th colSpan={2}>
                    {t('situations.recap.net')} ({devise})
                  </th>
                  <td className="col-nombre" data-testid="net-imprime">
                    {montant(r.netAPayer)}
                  </td>
                </tr>
              </tbody>
            </table>
            {phrase && <p className="en-lettres">{phrase}</p>}
          </section>
        </article>
      )}
    </div>
  );
}
