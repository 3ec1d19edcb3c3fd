// The affaire's DQE: the totals band (HT, VAT rate, VAT, TTC, status, exports),
// then the priced bill, lot by lot with subtotals. Every figure is the engine's.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useNavigate } from '@tanstack/react-router';
import { classeurDqe, versionsAffaire } from '../engine/documents';
import { appliquerPrix, vueDqe, type LigneDqe, type VueDqeEcran } from '../engine/pricing';
import { useMagasins } from '../engine/use-magasin';
import { dateMoyenne, formaterDecimal, formaterMontant, formaterQuantite } from '../format';
import { texteDErreur, formulerErreur } from '../i18n/formuler';
import { useApplication } from '../cadre/contexte';
import type { ProprietesSection } from '../cadre/sections';
import { ChampTva } from './ChampTva';
import { SOURCES_CYCLE } from './cycle';
import { DialogueComparaison } from './DialogueComparaison';
import { mentionsDe, nomDuLot } from './lignes-dqe';
import { telechargerFichier } from './telecharger';
import './dqe.css';

const SOURCES = ['metre', 'prix', 'ressources', 'parametres', 'affaires'] as const;

export function EcranDqe({ affaireId }: ProprietesSection) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const naviguer = useNavigate();
  const langue = i18n.language;
  const vue = useMagasins(espace, SOURCES, (e) => vueDqe(e, affaireId, langue));
  const [erreurExport, setErreurExport] = useState<string | null>(null);
  const versions = useMagasins(espace, SOURCES_CYCLE, (e) => versionsAffaire(e, affaireId));
  const [comparer, setComparer] = useState(false);

  const montant = (texte: string | null) =>
    texte === null ? '—' : formaterMontant(texte, { code: vue.devise, decimales: Math.min(vue.decimales, 2) }, langue);

  if (vue.lignes.length === 0) {
    return (
      <div className="etat-vide dqe-vide">
        <h2>{t('dqe.vide.titre')}</h2>
        <p>{t('dqe.vide.texte')}</p>
        <div className="boutons">
          <Link className="bouton-principal" to="/affaires/$affaireId/$section" params={{ affaireId, section: 'metre' }}>
            {t('dqe.vide.action')}
          </Link>
        </div>
      </div>
    );
  }

  const disponible = vue.erreur === null;
  const indisponible = disponible
    ? null
    : t('dqe.indisponible', { message: formulerErreur(t, { code: vue.erreurCode, message: vue.erreur ?? '' }) });

  const exporter = () => {
    setErreurExport(null);
    try {
      const aujourdhui = new Date().toISOString().slice(0, 10);
      const c = classeurDqe(espace, affaireId, langue, dateMoyenne(aujourdhui, langue));
      telechargerFichier(c.nom, c.type, c.octets);
    } catch (e) {
      setErreurExport(t('dqe.exportEchec', { message: texteDErreur(t, e) }));
    }
  };
  const imprimer = () =>
    void naviguer({
      to: '/impression/$affaireId/dqe',
      params: { affaireId },
      search: { garde: false, lettres: langue === 'fr' || langue === 'en', signature: true },
    });

  return (
    <div className="ecran-dqe">
      <div className="bande-totaux" role="group" aria-label={t('affaire.sections.dqe.titre')}>
        <div className="total" data-infobulle={t('dqe.totalHtAide')}>
          <span className="etiquette-total">{t('dqe.totalHt')}</span>
          <strong className="montant" data-testid="dqe-total-ht">
            {montant(vue.totalHt)}
          </strong>
        </div>
        <ChampTva vue={vue} enregistrer={(valeur) => appliquerPrix(espace, affaireId, { operation: 'fixerTva', arguments: { valeur } })} />
        <div className="total">
          <span className="etiquette-total">{t('dqe.tva')}</span>
          <strong className="montant" data-testid="dqe-tva">
            {montant(vue.tva)}
          </strong>
        </div>
        <div className="total" data-infobulle={t('dqe.totalTtcAide')}>
          <span className="etiquette-total">{t('dqe.totalTtc')}</span>
          <strong className="montant" data-testid="dqe-total-ttc">
            {montant(vue.totalTtc)}
          </strong>
        </div>
        <Statut vue={vue} affaireId={affaireId} />
        <div className="boutons boutons-dqe">
          <button
            type="button"
            disabled={versions.length === 0}
            data-infobulle={versions.length === 0 ? t('dqe.comparerAide') : undefined}
            onClick={() => setComparer(true)}
          >
            {t('dqe.comparer')}
          </button>
          <button
            type="button"
            disabled={!disponible}
            data-infobulle={t('dqe.excelAide')}
            data-infobulle-detail={disponible ? undefined : t('dqe.indisponibleAide')}
            onClick={exporter}
          >
            {t('dqe.excel')}
          </button>
          <button
            type="button"
            className="bouton-principal"
            disabled={!disponible}
            data-infobulle={t('dqe.imprimerAide')}
            data-infobulle-detail={disponible ? undefined : t('dqe.indisponibleAide')}
            onClick={imprimer}
          >
            {t('dqe.imprimer')}
          </button>
        </div>
      </div>
      {indisponible && (
        <p className="erreur dqe-indisponible" role="alert">
          {indisponible}
        </p>
      )}
      {erreurExport && (
        <p className="erreur" role="alert">
          {erreurExport}
        </p>
      )}
      <div className="table-dqe-cadre">
        <table className="table-dqe">
          <thead>
            <tr>
              <th className="col-code">{t('dqe.colonnes.code')}</th>
              <th className="col-designation">{t('dqe.colonnes.designation')}</th>
              <th className="col-unite">{t('dqe.colonnes.unite')}</th>
              <th className="col-nombre">{t('dqe.colonnes.quantite')}</th>
              <th className="col-nombre">{t('dqe.colonnes.pu')}</th>
              <th className="col-nombre">{t('dqe.colonnes.montant')}</th>
            </tr>
          </thead>
          <tbody>
            {vue.lignes.map((l) => (
              <Ligne key={`${l.type}-${l.id}`} ligne={l} montant={montant} />
            ))}
          </tbody>
          <tfoot>
            <tr>
              <th colSpan={5}>{t('dqe.pied.totalHt')}</th>
              <td className="col-nombre">{montant(vue.totalHt)}</td>
            </tr>
            <tr>
              <th colSpan={5}>{t('dqe.pied.tva', { taux: formaterDecimal(vue.tauxTva || '0', langue, 4) })}</th>
              <td className="col-nombre">{montant(vue.tva)}</td>
            </tr>
            <tr className="total-ttc">
              <th colSpan={5}>{t('dqe.pied.totalTtc')}</th>
              <td className="col-nombre">{montant(vue.totalTtc)}</td>
            </tr>
            {vue.incomplets > 0 && (
              <tr className="pied-incomplet">
                <td colSpan={6}>{t('dqe.pied.incomplet', { count: vue.incomplets })}</td>
              </tr>
            )}
          </tfoot>
        </table>
      </div>
      {comparer && <DialogueComparaison affaireId={affaireId} fermer={() => setComparer(false)} />}
    </div>
  );
}

function Statut({ vue, affaireId }: { vue: VueDqeEcran; affaireId: string }) {
  const { t } = useTranslation();
  if (vue.incomplets === 0) {
    const texte =
      vue.quantitesNulles === 0 ? t('dqe.badge.tous', { count: vue.postes }) : t('dqe.badge.nuls', { count: vue.quantitesNulles });
    return (
      <div className="statut-dqe">
        <span className={`badge ${vue.quantitesNulles === 0 ? 'badge-ok' : 'badge-alerte'}`} data-testid="dqe-statut">
          {texte}
        </span>
      </div>
    );
  }
  const sansPrix = vue.aChiffrer;
  const raisons = [
    sansPrix > 0 ? t('dqe.badge.sansPrix', { count: sansPrix }) : null,
    vue.sansQuantite > 0 ? t('dqe.badge.sansQuantite', { count: vue.sansQuantite }) : null,
  ].filter((r): r is string => r !== null);
  return (
    <div className="statut-dqe">
      <span className="badge badge-alerte" data-testid="dqe-statut">
        {t('dqe.badge.sansMontant', { count: vue.incomplets, total: vue.postes })}
      </span>
      {raisons.length > 0 && <small>{raisons.join(' · ')}</small>}
      {sansPrix > 0 && (
        <Link className="bouton-lien" to="/affaires/$affaireId/$section" params={{ affaireId, section: 'prix' }}>
          {t('dqe.chiffrer')}
        </Link>
      )}
    </div>
  );
}

function Alerte({ texte }: { texte: string }) {
  return (
    <span className="alerte-dqe" data-infobulle={texte} aria-label={texte} role="img">
      ⚠
    </span>
  );
}

function Ligne({ ligne: l, montant }: { ligne: LigneDqe; montant: (t: string | null) => string }) {
  const { t, i18n } = useTranslation();
  const retrait = { paddingInlineStart: `${0.5 + l.profondeur * 1.2}rem` };
  if (l.type === 'lot') {
    return (
      <tr className={`ligne-lot ${l.profondeur === 0 ? 'lot-racine' : 'sous-lot'}`}>
        <td className="col-code" dir="ltr">
          {l.code}
        </td>
        <td colSpan={5} style={retrait}>
          <span dir="auto">{l.designation || t('dqe.sansNom')}</span>
        </td>
      </tr>
    );
  }
  if (l.type === 'sousTotal') {
    return (
      <tr className="ligne-sous-total">
        <td colSpan={5}>
          <span dir="auto">{t('dqe.sousTotal', { lot: nomDuLot(l) })}</span>
        </td>
        <td className="col-nombre">
          {l.incomplets > 0 && <Alerte texte={t('dqe.sousTotalIncomplet', { count: l.incomplets })} />}
          {montant(l.montant)}
        </td>
      </tr>
    );
  }
  const mentions = mentionsDe(t, l);
  // Quantities are canonical decimal text: zero is "0".
  const nulle = l.quantite === '0';
  return (
    <tr className={`ligne-poste ${l.montant === null ? 'poste-incomplet' : ''}`} data-poste={l.id}>
      <td className="col-code" dir="ltr">
        {l.code}
      </td>
      <td style={retrait}>
        <span dir="auto">{l.designation || t('dqe.sansNom')}</span>
        {mentions && <em className="mentions"> ({mentions})</em>}
      </td>
      <td className="col-unite" dir="ltr">
        {l.unite}
      </td>
      <td className="col-nombre">
        {l.quantite === null ? (
          '—'
        ) : nulle ? (
          <>
            <Alerte texte={t('dqe.quantiteNulle')} />
            {formaterQuantite('0', i18n.language)}
          </>
        ) : (
          formaterQuantite(l.quantite, i18n.language)
        )}
      </td>
      <td className="col-nombre">
        {l.prixUnitaire === null ? <span className="a-chiffrer">{t('dqe.aChiffrer')}</span> : montant(l.prixUnitaire)}
      </td>
      <td className="col-nombre">
        {l.montant === null ? l.raison ? <Alerte texte={t(`dqe.raisons.${l.raison}`)} /> : '—' : montant(l.montant)}
      </td>
    </tr>
  );
}
