// The selected statement's side panel: its status, end of period, revision
// (typed coefficient, or the month's indices of the formula), the
// recapitulation down to the net to pay, and the status actions.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { OngletSituation, StatutSituation, VueSituations } from '../engine/execution';
import { dateMoyenne, formaterDecimal, formaterMontant } from '../format';
import { formulerErreur, texteDErreur } from '../i18n/formuler';

const SUIVANT: Partial<Record<StatutSituation, StatutSituation>> = { brouillon: 'soumise', soumise: 'validee', validee: 'payee' };

function Champ(p: { libelle: string; valeur: string; type?: string; desactive: boolean; aide?: string; ecrire: (v: string) => void }) {
  const [texte, setTexte] = useState(p.valeur);
  useEffect(() => setTexte(p.valeur), [p.valeur]);
  const valider = () => texte !== p.valeur && p.ecrire(texte);
  return (
    <label className="champ-panneau" data-infobulle={p.aide}>
      {p.libelle}
      <input
        type={p.type ?? 'text'}
        dir="ltr"
        value={texte}
        disabled={p.desactive}
        onChange={(e) => setTexte(e.target.value)}
        onBlur={valider}
        onKeyDown={(e) => e.key === 'Enter' && valider()}
      />
    </label>
  );
}

export function PanneauSituation(p: {
  vue: VueSituations;
  situation: OngletSituation;
  modifier: (champs: { date?: string; coefficientRevision?: string; indices?: Record<string, string> }) => void;
  changerStatut: (statut: StatutSituation) => void;
  supprimer: () => void;
  imprimer: () => void;
}) {
  const { t, i18n } = useTranslation();
  const langue = i18n.language;
  const { vue, situation: s } = p;
  const [erreur, setErreur] = useState<string | null>(null);
  const brouillon = s.statut === 'brouillon' && vue.modifiable;
  const r = vue.resultat;
  const montant = (x: string) => formaterMontant(x, { code: vue.devise, decimales: Math.min(vue.decimales, 2) }, langue);
  const negatif = (x: string) => (x === '0' ? montant(x) : montant(`-${x}`));
  const ecrire = (champs: Parameters<typeof p.modifier>[0]) => {
    try {
      p.modifier(champs);
      setErreur(null);
    } catch (e) {
      setErreur(texteDErreur(t, e));
    }
  };
  const suivant = SUIVANT[s.statut];
  const formule = vue.formule;
  return (
    <aside className="panneau-situation" aria-label={t('situations.onglet', { numero: s.numero })} data-testid="panneau-situation">
      <h3>
        {t('situations.onglet', { numero: s.numero })}{' '}
        <span className={`badge statut-${s.statut}`}>{t(`situations.statuts.${s.statut}`)}</span>
      </h3>
      <Champ libelle={t('situations.finPeriode')} type="date" valeur={s.date} desactive={!brouillon} ecrire={(date) => ecrire({ date })} />
      {s.etatRevision === 'manuel' ? (
        <Champ
          libelle={t('situations.coefficientRevision')}
          valeur={s.coefficientRevision}
          aide={t('situations.coefficientAide')}
          desactive={!brouillon}
          ecrire={(coefficientRevision) => ecrire({ coefficientRevision })}
        />
      ) : (
        <div className="indices-du-mois">
          <strong>{t('situations.indicesDuMois')}</strong>
          {formule?.termes.map((terme) => (
            <Champ
              key={terme.code}
              libelle={`${terme.code} (${t('situations.baseIndice', { base: terme.base })})`}
              valeur={s.indices[terme.code] ?? ''}
              desactive={!brouillon}
              ecrire={(v) => ecrire({ indices: { ...s.indices, [terme.code]: v } })}
            />
          ))}
          <p data-testid="coefficient-revision">
            {t('situations.coefficientCalcule', { coefficient: formaterDecimal(s.coefficient, langue, 4) })}
          </p>
          {s.etatRevision === 'indices_manquants' && <p className="avertissement">{t('situations.indicesIncomplets')}</p>}
          {s.etatRevision === 'formule_invalide' && <p className="avertissement">{t('situations.formuleACorriger')}</p>}
        </div>
      )}
      {r ? (
        <table className="recap-situation" data-testid="recap-situation">
          <tbody>
            <tr>
              <th>{t('situations.recap.cumul')}</th>
              <td>{montant(r.montantCumul)}</td>
            </tr>
            <tr>
              <th>{t('situations.recap.precedent')}</th>
              <td>{montant(r.montantPrecedent)}</td>
            </tr>
            <tr className="recap-periode">
              <th>{t('situations.recap.periode')}</th>
              <td data-testid="montant-periode">{montant(r.montantPeriode)}</td>
            </tr>
            <tr>
              <th>{t('situations.recap.revision')}</th>
              <td data-testid="revision">{montant(r.revision)}</td>
            </tr>
            <tr>
              <th>{t('situations.recap.remboursement')}</th>
              <td>{negatif(r.remboursementAvance)}</td>
            </tr>
            <tr>
              <th>{t('situations.recap.retenue')}</th>
              <td>{negatif(r.retenue)}</td>
            </tr>
            <tr>
              <th>{t('situations.recap.tva', { taux: formaterDecimal(vue.tauxTva || '0', langue, 4) })}</th>
              <td>{montant(r.tva)}</td>
            </tr>
            <tr className="recap-net">
              <th>{t('situations.recap.net')}</th>
              <td data-testid="net-a-payer">{montant(r.netAPayer)}</td>
            </tr>
          </tbody>
        </table>
      ) : (
        <p className="erreur" role="alert" data-testid="calcul-impossible">
          {t('situations.calculImpossible')}
          {vue.erreur && <small> {formulerErreur(t, vue.erreur)}</small>}
        </p>
      )}
      {r?.plafonnee && <p className="avertissement">{t('situations.plafonnee')}</p>}
      <div className="boutons">
        {suivant && (
          <button type="button" className="bouton-principal" disabled={!vue.modifiable} onClick={() => p.changerStatut(suivant)}>
            {t(`situations.actions.${suivant}`)}
          </button>
        )}
        {s.peutRepasser && (
          <button type="button" disabled={!vue.modifiable} onClick={() => p.changerStatut('brouillon')}>
            {t('situations.repasser')}
          </button>
        )}
        {s.peutSupprimer && (
          <button type="button" className="bouton-danger" disabled={!vue.modifiable} onClick={p.supprimer}>
            {t('situations.supprimer')}
          </button>
        )}
        <button type="button" disabled={!r} data-infobulle={t('situations.imprimerAide')} onClick={p.imprimer}>
          {t('situations.imprimer')}
        </button>
      </div>
      {erreur && (
        <p className="erreur" role="alert">
          {erreur}
        </p>
      )}
      <p className="arretee">{t('situations.arretee', { date: dateMoyenne(s.date, langue) })}</p>
    </aside>
  );
}
