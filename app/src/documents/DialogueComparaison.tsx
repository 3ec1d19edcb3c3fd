// Two versions of the priced bill side by side, poste by poste: the engine
// matches and subtracts, the dialog chooses the sides and shows the gaps.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { comparerVersions, versionsAffaire, type LigneComparaison } from '../engine/documents';
import { totauxDqe } from '../engine/pricing';
import { useMagasins } from '../engine/use-magasin';
import { dateMoyenne, formaterDecimal, formaterMontant, formaterQuantite } from '../format';
import { useApplication } from '../cadre/contexte';
import { SOURCES_CYCLE } from './cycle';
import './offre.css';

// The sides of the lists: a version number, or "" for the study in progress.
const ETUDE = '';
const cote = (v: string) => (v === ETUDE ? null : Number(v));

/** `brut` is the engine's decimal text, `forme` its formatted text: a positive gap carries a "+". */
function signe(brut: string, forme: string): string {
  return brut.startsWith('-') || brut === '0' ? forme : `+${forme}`;
}

export function DialogueComparaison({ affaireId, fermer }: { affaireId: string; fermer: () => void }) {
  const { t, i18n } = useTranslation();
  const langue = i18n.language;
  const { espace } = useApplication();
  const versions = useMagasins(espace, SOURCES_CYCLE, (e) => versionsAffaire(e, affaireId));
  const [reference, setReference] = useState(versions.length > 0 ? String(versions[0].numero) : ETUDE);
  const [comparee, setComparee] = useState(ETUDE);
  const [ecartsSeulement, setEcartsSeulement] = useState(true);
  const c = useMagasins(espace, SOURCES_CYCLE, (e) => comparerVersions(e, affaireId, cote(reference), cote(comparee), ecartsSeulement));
  const totaux = useMagasins(espace, SOURCES_CYCLE, (e) => totauxDqe(e, affaireId));
  const fermerRef = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    fermerRef.current?.focus();
    const clavier = (e: KeyboardEvent) => {
      if (e.key === 'Escape') fermer();
    };
    document.addEventListener('keydown', clavier);
    return () => document.removeEventListener('keydown', clavier);
  }, [fermer]);

  // The compared snapshot's currency, else the reference's, else the DQE's.
  const devise = c.deviseB || c.deviseA || totaux.devise;
  const decimales = Math.min(c.deviseB ? c.decimalesB : c.deviseA ? c.decimalesA : totaux.decimales, 2);
  const montant = (x: string | null) => (x === null ? '—' : formaterMontant(x, { code: devise, decimales }, langue));
  const quantite = (x: string | null) => (x === null ? '—' : formaterQuantite(x, langue));
  const lignes = c.lignes.filter((l) => !ecartsSeulement || l.statut !== 'identique');
  const options = (
    <>
      {versions.map((v) => (
        <option key={v.numero} value={String(v.numero)}>
          {t('versions.option', { numero: v.numero, date: dateMoyenne(v.date, langue) })}
        </option>
      ))}
      <option value={ETUDE}>{t('versions.etude')}</option>
    </>
  );
  const pourcent = c.pourcent === null ? '—' : signe(c.pourcent, formaterDecimal(c.pourcent, langue, 1));

  return (
    <div className="fond-modal" onClick={fermer}>
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="comparaison-titre"
        className="dialogue dialogue-comparaison"
        onClick={(e) => e.stopPropagation()}
      >
        <h2 id="comparaison-titre">{t('versions.titre')}</h2>
        <div className="choix-versions">
          <label>
            {t('versions.reference')}
            <select value={reference} onChange={(e) => setReference(e.target.value)} data-testid="version-reference">
              {options}
            </select>
          </label>
          <label>
            {t('versions.comparee')}
            <select value={comparee} onChange={(e) => setComparee(e.target.value)} data-testid="version-comparee">
              {options}
            </select>
          </label>
          <label className="choix">
            <input type="checkbox" checked={ecartsSeulement} onChange={(e) => setEcartsSeulement(e.target.checked)} />
            {t('versions.ecartsSeulement')}
          </label>
        </div>
        {!c.memeDevise && (
          <p className="erreur" role="alert">
            {t('versions.devisesDifferentes', { reference: c.deviseA, comparee: c.deviseB })}
          </p>
        )}
        {lignes.length === 0 ? (
          <p className="aucun-ecart">{t('versions.aucunEcart')}</p>
        ) : (
          <div className="table-comparaison-cadre">
            <table className="table-comparaison" data-testid="table-comparaison">
              <thead>
                <tr>
                  <th>{t('versions.colonnes.numero')}</th>
                  <th>{t('versions.colonnes.designation')}</th>
                  <th className="col-nombre">{t('versions.colonnes.qteRef')}</th>
                  <th className="col-nombre">{t('versions.colonnes.qteComparee')}</th>
                  <th className="col-nombre">{t('versions.colonnes.puRef')}</th>
                  <th className="col-nombre">{t('versions.colonnes.puCompare')}</th>
                  <th className="col-nombre">{t('versions.colonnes.ecart')}</th>
                </tr>
              </thead>
              <tbody>
                {lignes.map((l) => (
                  <Ligne key={l.id} l={l} montant={montant} quantite={quantite} />
                ))}
              </tbody>
            </table>
          </div>
        )}
        <div className="pied-comparaison" data-testid="pied-comparaison">
          <span>
            {t('versions.piedReference', {
              montant: formaterMontant(c.totalA, { code: c.deviseA || devise, decimales: Math.min(c.decimalesA, 2) }, langue),
            })}
          </span>
          <span>
            {t('versions.piedComparee', {
              montant: formaterMontant(c.totalB, { code: c.deviseB || devise, decimales: Math.min(c.decimalesB, 2) }, langue),
            })}
          </span>
          {c.ecart !== null && (
            <strong data-testid="ecart-total">{t('versions.piedEcart', { montant: signe(c.ecart, montant(c.ecart)), pourcent })}</strong>
          )}
        </div>
        <div className="boutons">
          <button ref={fermerRef} type="button" onClick={fermer}>
            {t('versions.fermer')}
          </button>
        </div>
      </div>
    </div>
  );
}

function Ligne({
  l,
  montant,
  quantite,
}: {
  l: LigneComparaison;
  montant: (x: string | null) => string;
  quantite: (x: string | null) => string;
}) {
  const { t } = useTranslation();
  const ecart = l.ecartMontant;
  const nonNul = (x: string | null): x is string => x !== null && x !== '0';
  return (
    <tr className={`ligne-${l.statut}`} data-poste={l.id} data-statut={l.statut}>
      <td dir="ltr">{l.code}</td>
      <td>
        <span dir="auto">{l.designation}</span>
        {l.statut === 'ajoute' && <em className="mention-ecart"> {t('versions.ajoute')}</em>}
        {l.statut === 'retire' && <em className="mention-ecart"> {t('versions.retire')}</em>}
      </td>
      <td className="col-nombre">{quantite(l.a?.quantite ?? null)}</td>
      <td className="col-nombre">
        {quantite(l.b?.quantite ?? null)}
        {nonNul(l.ecartQuantite) && (
          <small className="sous-ecart" dir="ltr">
            {signe(l.ecartQuantite, quantite(l.ecartQuantite))}
          </small>
        )}
      </td>
      <td className="col-nombre">{montant(l.a?.pu ?? null)}</td>
      <td className="col-nombre">
        {montant(l.b?.pu ?? null)}
        {nonNul(l.ecartPu) && (
          <small className="sous-ecart" dir="ltr">
            {signe(l.ecartPu, montant(l.ecartPu))}
          </small>
        )}
      </td>
      <td className={`col-nombre ${ecart?.startsWith('-') ? 'negatif' : nonNul(ecart) ? 'positif' : ''}`}>
        {nonNul(ecart) && <span dir="ltr">{signe(ecart, montant(ecart))}</span>}
      </td>
    </tr>
  );
}
