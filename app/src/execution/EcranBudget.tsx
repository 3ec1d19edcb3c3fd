// The affaire's execution budget (the `budget` section): the indicators with a
// small chart, the budget by root lot and nature against the real costs with
// a consumption bar, and the real costs with their entry form.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useConfirmation } from '../cadre/Confirmation';
import { useApplication } from '../cadre/contexte';
import type { ProprietesSection } from '../cadre/sections';
import {
  ajouterCout,
  CATEGORIES_COUT,
  coutsReels,
  SOURCES_EXECUTION,
  supprimerCout,
  vueBudget,
  type CoutReel,
  type FiguresBudget,
  type VueBudget,
} from '../engine/execution';
import { useMagasins } from '../engine/use-magasin';
import { dateMoyenne, formaterMontant } from '../format';
import { texteDErreur } from '../i18n/formuler';
import { GraphiqueIndicateurs } from './GraphiqueIndicateurs';
import '../documents/dqe.css';
import './execution.css';

/** What the "Ajouter" button needs: a label and an amount of digits with an optional decimal part. */
const MONTANT_SAISI = /^\d+([.,]\d+)?$/;

export function EcranBudget({ affaireId }: ProprietesSection) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const langue = i18n.language;
  const vue = useMagasins(espace, SOURCES_EXECUTION, (e) => vueBudget(e, affaireId));
  if (!vue.ouvert) {
    return (
      <div className="etat-vide">
        <p>{t('budget.ferme')}</p>
      </div>
    );
  }
  const montant = (x: string | null) =>
    x === null ? '—' : formaterMontant(x, { code: vue.devise, decimales: Math.min(vue.decimales, 2) }, langue);
  const nomLot = (id: string) => {
    if (id === 'racine') return t('budget.horsLot');
    const l = vue.lots.find((x) => x.id === id);
    return l ? [l.code, l.designation].filter(Boolean).join(' ') : id;
  };
  const x = vue.indicateurs;
  const indicateurs: [string, string | null, string?][] = [
    ['marche', x.marche],
    ['budget', x.budget],
    ['reel', x.reel],
    ['projete', x.projete],
    ['margePrevue', x.margePrevue],
    ['margeProjetee', x.margeProjetee, x.margeProjetee === null ? undefined : x.margeEnRetrait ? 'negatif' : 'positif'],
  ];
  return (
    <div className="ecran-budget">
      <div className="bande-totaux bande-budget" role="group" aria-label={t('affaire.sections.budget.titre')}>
        {indicateurs.map(([cle, valeur, ton]) => (
          <div key={cle} className="total">
            <span className="etiquette-total">{t(`budget.indicateurs.${cle}`)}</span>
            <strong className={`montant ${ton ? `montant-${ton}` : ''}`} data-testid={`indicateur-${cle}`}>
              {montant(valeur)}
            </strong>
          </div>
        ))}
        <GraphiqueIndicateurs vue={vue} />
      </div>
      <p className="aide">{t('budget.aide')}</p>
      <TableBudget vue={vue} montant={montant} nomLot={nomLot} />
      <CoutsReels vue={vue} affaireId={affaireId} montant={montant} nomLot={nomLot} />
    </div>
  );
}

function Figures({ f, montant, consommation }: { f: FiguresBudget; montant: (x: string) => string; consommation: boolean }) {
  const reelNul = f.reel === '0';
  return (
    <>
      <td className="col-nombre">{montant(f.budget)}</td>
      <td className="col-nombre">{reelNul ? '—' : montant(f.reel)}</td>
      <td className={`col-nombre ${f.depasse ? 'ecart-depasse' : ''}`}>{reelNul ? '' : montant(f.ecart)}</td>
      <td>
        {consommation && f.barre !== null && (
          <span className="consommation">
            <span className="barre" aria-hidden="true">
              <span className={`remplie ${f.depasse ? 'depasse' : ''}`} style={{ inlineSize: `${f.barre}%` }} />
            </span>
            <span dir="ltr">{f.consommation} %</span>
          </span>
        )}
      </td>
    </>
  );
}

function TableBudget({ vue, montant, nomLot }: { vue: VueBudget; montant: (x: string) => string; nomLot: (id: string) => string }) {
  const { t } = useTranslation();
  return (
    <div className="table-dqe-cadre">
      <table className="table-dqe table-budget" data-testid="table-budget">
        <thead>
          <tr>
            <th>{t('budget.colonnes.lot')}</th>
            <th className="col-nombre">{t('budget.colonnes.budget')}</th>
            <th className="col-nombre">{t('budget.colonnes.reel')}</th>
            <th className="col-nombre">{t('budget.colonnes.ecart')}</th>
            <th>{t('budget.colonnes.consomme')}</th>
          </tr>
        </thead>
        {vue.groupes.map((g) => (
          <tbody key={g.lot} data-lot={g.lot}>
            <tr className="ligne-lot">
              <th>{nomLot(g.lot)}</th>
              <Figures f={g} montant={montant} consommation={false} />
            </tr>
            {g.lignes.map((l) => (
              <tr key={l.categorie} data-categorie={l.categorie}>
                <td className="categorie">{t(`budget.categories.${l.categorie}`)}</td>
                <Figures f={l} montant={montant} consommation />
              </tr>
            ))}
          </tbody>
        ))}
      </table>
    </div>
  );
}

function CoutsReels({
  vue,
  affaireId,
  montant,
  nomLot,
}: {
  vue: VueBudget;
  affaireId: string;
  montant: (x: string) => string;
  nomLot: (id: string) => string;
}) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const confirmer = useConfirmation();
  const couts = useMagasins(espace, SOURCES_EXECUTION, (e) => coutsReels(e, affaireId));
  const [date, setDate] = useState(() => new Date().toISOString().slice(0, 10));
  const [libelle, setLibelle] = useState('');
  const [reference, setReference] = useState('');
  const [lot, setLot] = useState(vue.lots[0]?.id ?? 'racine');
  const [categorie, setCategorie] = useState<CoutReel['categorie']>('materiau');
  const [montantSaisi, setMontant] = useState('');
  const [erreur, setErreur] = useState<string | null>(null);
  const pret = libelle.trim() !== '' && MONTANT_SAISI.test(montantSaisi.replace(/\s/g, ''));
  const ajouter = () => {
    try {
      ajouterCout(espace, affaireId, { date, libelle, reference, montant: montantSaisi, categorie, lotId: lot });
      setLibelle('');
      setReference('');
      setMontant('');
      setErreur(null);
    } catch (e) {
      setErreur(texteDErreur(t, e));
    }
  };
  const supprimer = async (c: CoutReel) => {
    const ok = await confirmer({
      titre: t('budget.couts.supprimerTitre'),
      message: t('budget.couts.supprimerMessage', { libelle: c.libelle }),
      confirmer: t('budget.couts.supprimer'),
      ton: 'danger',
    });
    if (ok) supprimerCout(espace, affaireId, c.id);
  };
  return (
    <section className="couts-reels" aria-labelledby="titre-couts">
      <h2 id="titre-couts">{t('budget.couts.titre')}</h2>
      <form
        className="formulaire-cout"
        onSubmit={(e) => {
          e.preventDefault();
          if (pret) ajouter();
        }}
      >
        <label>
          {t('budget.couts.date')}
          <input type="date" value={date} onChange={(e) => setDate(e.target.value)} disabled={!vue.modifiable} />
        </label>
        <label className="champ-large">
          {t('budget.couts.libelle')}
          <input value={libelle} onChange={(e) => setLibelle(e.target.value)} disabled={!vue.modifiable} />
        </label>
        <label>
          {t('budget.couts.reference')}
          <input value={reference} onChange={(e) => setReference(e.target.value)} disabled={!vue.modifiable} />
        </label>
        <label>
          {t('budget.couts.lot')}
          <select value={lot} onChange={(e) => setLot(e.target.value)} disabled={!vue.modifiable}>
            {vue.lots.map((l) => (
              <option key={l.id} value={l.id}>
                {nomLot(l.id)}
              </option>
            ))}
            <option value="racine">{t('budget.horsLot')}</option>
          </select>
        </label>
        <label>
          {t('budget.couts.nature')}
          <select value={categorie} onChange={(e) => setCategorie(e.target.value as CoutReel['categorie'])} disabled={!vue.modifiable}>
            {CATEGORIES_COUT.map((c) => (
              <option key={c} value={c}>
                {t(`budget.categories.${c}`)}
              </option>
            ))}
          </select>
        </label>
        <label>
          {t('budget.couts.montant')}
          <input
            dir="ltr"
            inputMode="decimal"
            value={montantSaisi}
            onChange={(e) => setMontant(e.target.value)}
            disabled={!vue.modifiable}
          />
        </label>
        <button
          type="submit"
          className="bouton-principal"
          disabled={!pret || !vue.modifiable}
          data-infobulle={pret ? undefined : t('budget.couts.ajouterAide')}
        >
          {t('budget.couts.ajouter')}
        </button>
      </form>
      {erreur && (
        <p className="erreur" role="alert">
          {erreur}
        </p>
      )}
      {couts.length === 0 ? (
        <p className="indication">{t('budget.couts.aucun')}</p>
      ) : (
        <table className="table-dqe table-couts" data-testid="table-couts">
          <tbody>
            {couts.map((c) => (
              <tr key={c.id}>
                <td>{dateMoyenne(c.date, i18n.language)}</td>
                <td>{c.reference ? `${c.libelle} · ${c.reference}` : c.libelle}</td>
                <td>{nomLot(c.lotId)}</td>
                <td>{t(`budget.categories.${c.categorie}`)}</td>
                <td className="col-nombre">{montant(c.montant)}</td>
                <td>
                  <button type="button" className="bouton-danger" disabled={!vue.modifiable} onClick={() => void supprimer(c)}>
                    {t('budget.couts.supprimer')}
                  </button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </section>
  );
}
