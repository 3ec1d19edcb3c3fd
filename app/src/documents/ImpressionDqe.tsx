// The printed DQE: a bar for the screen (never printed) with the options and
// the print button, then the A4 document the print dialog turns into paper or
// PDF. Every text is rendered as text; every figure is the engine's.
import { useTranslation } from 'react-i18next';
import { Link, useNavigate } from '@tanstack/react-router';
import { montantEnLettres } from '../engine/documents';
import { CalcError } from '../engine/erreurs';
import { vueDqe, type LigneDqe, type VueDqeEcran } from '../engine/pricing';
import { useMagasins } from '../engine/use-magasin';
import { dateMoyenne, formaterDecimal, formaterMontantImprime, formaterQuantite } from '../format';
import { formulerErreur } from '../i18n/formuler';
import { useApplication } from '../cadre/contexte';
import { mentionsDe, nomDuLot } from './lignes-dqe';
import type { OptionsImpression } from './options-impression';
import './impression.css';

const SOURCES = ['metre', 'prix', 'ressources', 'parametres', 'affaires'] as const;

export function ImpressionDqe({ affaireId, options }: { affaireId: string; options: OptionsImpression }) {
  const { t, i18n } = useTranslation();
  const { espace, moteur } = useApplication();
  const naviguer = useNavigate();
  const langue = i18n.language;
  const vue = useMagasins(espace, SOURCES, (e) => vueDqe(e, affaireId, langue));
  const lettresPossibles = langue === 'fr' || langue === 'en';
  const lettres = options.lettres && lettresPossibles;
  const disponible = vue.erreur === null && vue.lignes.length > 0;

  const changer = (nom: keyof OptionsImpression, valeur: boolean) =>
    void naviguer({ to: '/impression/$affaireId/dqe', params: { affaireId }, search: { ...options, [nom]: valeur }, replace: true });

  let phrase: string | null = null;
  let erreurLettres: string | null = null;
  if (disponible && lettres && vue.totalTtc !== null) {
    try {
      phrase = montantEnLettres(moteur, vue.totalTtc, vue.devise, vue.decimales, langue);
    } catch (e) {
      if (!(e instanceof CalcError)) throw e;
      erreurLettres = formulerErreur(t, e);
    }
  }

  return (
    <div className="page-impression">
      <div className="barre-impression" role="toolbar" aria-label={t('impression.imprimer')}>
        <Link to="/affaires/$affaireId/$section" params={{ affaireId, section: 'dqe' }}>
          {t('impression.retour')}
        </Link>
        <label>
          <input type="checkbox" checked={options.garde} onChange={(e) => changer('garde', e.target.checked)} />
          {t('impression.garde')}
        </label>
        <label data-infobulle={lettresPossibles ? undefined : t('impression.lettresIndisponible')}>
          <input type="checkbox" checked={lettres} disabled={!lettresPossibles} onChange={(e) => changer('lettres', e.target.checked)} />
          {t('impression.lettres')}
        </label>
        <label>
          <input type="checkbox" checked={options.signature} onChange={(e) => changer('signature', e.target.checked)} />
          {t('impression.signature')}
        </label>
        <button type="button" className="bouton-principal" disabled={!disponible} onClick={() => window.print()}>
          {t('impression.imprimer')}
        </button>
        <p className="aide-impression">{t('impression.aide')}</p>
        {!lettresPossibles && <p className="aide-impression">{t('impression.lettresIndisponible')}</p>}
        {disponible && vue.incomplets > 0 && (
          <p className="avertissement-impression" role="status">
            {t('impression.incomplet', { count: vue.incomplets })}
          </p>
        )}
        {!disponible && <p className="avertissement-impression">{t('impression.sansDqe')}</p>}
        {erreurLettres && <p className="avertissement-impression">{erreurLettres}</p>}
      </div>
      {disponible && <Document vue={vue} options={options} phrase={phrase} />}
    </div>
  );
}

function Document({ vue, options, phrase }: { vue: VueDqeEcran; options: OptionsImpression; phrase: string | null }) {
  const { t, i18n } = useTranslation();
  const langue = i18n.language;
  const montant = (texte: string | null) => (texte === null ? '' : formaterMontantImprime(texte, vue.decimales, langue));
  const devise = vue.devise;
  const titre = t(`impression.titres.${vue.document}`);
  const date = dateMoyenne(new Date().toISOString().slice(0, 10), langue);
  const taux = formaterDecimal(vue.tauxTva || '0', langue, 4);
  const lotsRacine = lotsRacineAvecSousTotal(vue.lignes);

  return (
    <article className="document-dqe" lang={langue}>
      {options.garde && (
        <section className="page-garde">
          <header>
            <strong>{vue.entreprise}</strong>
            <div>{vue.contact}</div>
          </header>
          <div className="centre-garde">
            <h1>{vue.affaireNom}</h1>
            {vue.client && (
              <p>
                {t('impression.client')} : {vue.client}
              </p>
            )}
            <p className="titre-famille">{titre}</p>
            <p>
              {t('impression.montantTtc')} : <span dir="ltr">{montant(vue.totalTtc)}</span> {devise}
            </p>
          </div>
          <footer>{date}</footer>
        </section>
      )}
      <table className="table-impression">
        <colgroup>
          <col className="col-code" />
          <col />
          <col className="col-unite" />
          <col className="col-qte" />
          <col className="col-pu" />
          <col className="col-montant" />
        </colgroup>
        <thead>
          <tr className="entete-document">
            <th colSpan={6}>
              <div className="entete-haut">
                <div>
                  <strong>{vue.entreprise}</strong>
                  <div>{vue.contact}</div>
                </div>
                <div className="entete-affaire">
                  <strong>{vue.affaireNom}</strong>
                  {vue.client && <div>{vue.client}</div>}
                </div>
              </div>
              <div className="entete-titre">{titre}</div>
            </th>
          </tr>
          <tr className="entete-colonnes">
            <th className="col-code">{t('impression.colonnes.code')}</th>
            <th>{t('impression.colonnes.designation')}</th>
            <th className="col-unite">{t('impression.colonnes.unite')}</th>
            <th className="col-nombre col-qte">{t('impression.colonnes.quantite')}</th>
            <th className="col-nombre col-pu">{t('impression.colonnes.pu', { devise })}</th>
            <th className="col-nombre col-montant">{t('impression.colonnes.montant', { devise })}</th>
          </tr>
        </thead>
        {groupes(vue.lignes).map((g, i) => (
          <tbody key={i} className={g.length > 1 ? 'groupe-lot' : undefined}>
            {g.map((l) => (
              <LigneImprimee key={`${l.type}-${l.id}`} ligne={l} montant={montant} />
            ))}
          </tbody>
        ))}
      </table>
      <section className="recapitulatif">
        <h2>{t('impression.recapitulatif')}</h2>
        <table>
          <tbody>
            {lotsRacine.map((l) => (
              <tr key={l.id}>
                <td dir="ltr">{l.code}</td>
                <td>{l.designation}</td>
                <td className="col-nombre">{montant(l.montant)}</td>
              </tr>
            ))}
            <tr className="total-recap">
              <th colSpan={2}>{t('impression.totalHt', { devise })}</th>
              <td className="col-nombre">{montant(vue.totalHt)}</td>
            </tr>
            <tr className="total-recap">
              <th colSpan={2}>{t('impression.tva', { taux, devise })}</th>
              <td className="col-nombre">{montant(vue.tva)}</td>
            </tr>
            <tr className="total-recap">
              <th colSpan={2}>{t('impression.totalTtc', { devise })}</th>
              <td className="col-nombre">{montant(vue.totalTtc)}</td>
            </tr>
          </tbody>
        </table>
        {phrase && <p className="en-lettres">{phrase}</p>}
      </section>
      {options.signature && (
        <section className="bloc-signature">
          <p>{t('impression.faitA')}</p>
          <div className="cadre-signature">
            <p>{t('impression.cachet')}</p>
          </div>
        </section>
      )}
    </article>
  );
}

/** Rows grouped so that a lot row stays with the row after it (a chain of lots with the first that is not one). */
function groupes(lignes: LigneDqe[]): LigneDqe[][] {
  const r: LigneDqe[][] = [];
  let courant: LigneDqe[] = [];
  for (const l of lignes) {
    courant.push(l);
    if (l.type !== 'lot') {
      r.push(courant);
      courant = [];
    }
  }
  if (courant.length) r.push(courant);
  return r;
}

/** Root lots with their subtotal, in order, for the recapitulation. */
function lotsRacineAvecSousTotal(lignes: LigneDqe[]) {
  return lignes.filter((l): l is Extract<LigneDqe, { type: 'sousTotal' }> => l.type === 'sousTotal' && l.profondeur === 0);
}

function LigneImprimee({ ligne: l, montant }: { ligne: LigneDqe; montant: (t: string | null) => string }) {
  const { t, i18n } = useTranslation();
  const retrait = { paddingInlineStart: `${1 + l.profondeur * 3}mm` };
  if (l.type === 'lot') {
    return (
      <tr className={`imp-lot ${l.profondeur === 0 ? 'imp-lot-racine' : 'imp-sous-lot'}`}>
        <td className="col-code">{l.code}</td>
        <td colSpan={5} style={retrait}>
          {l.designation}
        </td>
      </tr>
    );
  }
  if (l.type === 'sousTotal') {
    return (
      <tr className="imp-sous-total">
        <td colSpan={5}>{t('impression.sousTotal', { lot: nomDuLot(l) })}</td>
        <td className="col-nombre">{montant(l.montant)}</td>
      </tr>
    );
  }
  const mentions = mentionsDe(t, l);
  return (
    <tr className="imp-poste">
      <td className="col-code">{l.code}</td>
      <td style={retrait}>
        {l.designation}
        {mentions && <em className="imp-mentions"> ({mentions})</em>}
      </td>
      <td className="col-unite">{l.unite}</td>
      <td className="col-nombre">{l.quantite === null ? '' : formaterQuantite(l.quantite, i18n.language)}</td>
      <td className="col-nombre">{montant(l.prixUnitaire)}</td>
      <td className="col-nombre">{montant(l.montant)}</td>
    </tr>
  );
}
