// The review of the rules' proposal: totals found, the quantity column of
// each sheet (changing it reassembles), the elements to retain with their
// type and checks, the mode, and the merge.
import { texteDAnalyse } from './textes-analyse';
import { useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../cadre/contexte';
import {
  assemblerProposition,
  fusionnerProposition,
  type BordereauAnalyse,
  type ElementImport,
  type ModeImport,
  type Proposition,
} from '../engine/imports';
import { formaterDecimal } from '../format/nombres';
import { texteDErreur } from '../i18n/formuler';
import { ChoixMode } from './ChoixMode';
import { useChoixOuvrages } from './choix-ouvrages';

const HAUTEUR_RANGEE = 30;
const RANGEES_VISIBLES = 14;

function lettre(i: number): string {
  let s = '';
  for (let n = i + 1; n > 0; n = Math.floor((n - 1) / 26)) s = String.fromCharCode(65 + ((n - 1) % 26)) + s;
  return s;
}

export function RevueProposition(p: {
  affaireId: string;
  fichier: Uint8Array;
  analyse: BordereauAnalyse;
  metreNonVide: boolean;
  modeInitial: ModeImport;
  precedent: () => void;
  fermer: () => void;
  /** Called once the proposal is merged, before the dialog closes. */
  apresImport?: () => void;
}) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const langue = i18n.language;
  const [analyse, setAnalyse] = useState(p.analyse.analyse);
  const [proposition, setProposition] = useState<Proposition>(p.analyse.proposition);
  const [elements, setElements] = useState<ElementImport[]>(p.analyse.proposition.elements);
  const [retenus, setRetenus] = useState(() => new Set(p.analyse.proposition.elements.filter((e) => e.acceptable).map((e) => e.id)));
  const [seulementAVerifier, setSeulementAVerifier] = useState(false);
  const [mode, setMode] = useState<ModeImport>(p.modeInitial);
  const [erreur, setErreur] = useState<string | null>(null);
  const [defilement, setDefilement] = useState(0);
  const corps = useRef<HTMLDivElement>(null);
  const ouvrages = useChoixOuvrages(espace, proposition.elements);

  const fixer = (prop: Proposition) => {
    setProposition(prop);
    setElements(prop.elements);
    setRetenus(new Set(prop.elements.filter((e) => e.acceptable).map((e) => e.id)));
  };
  const changerQuantite = (feuille: number, quantite: string | null) => {
    const suivante = {
      ...analyse,
      document: { ...analyse.document, colonnes: analyse.document.colonnes.map((c) => (c.feuille === feuille ? { ...c, quantite } : c)) },
    };
    try {
      fixer(assemblerProposition(espace, p.fichier, suivante));
      setAnalyse(suivante);
    } catch (e) {
      setErreur(texteDErreur(t, e));
    }
  };
  const importer = () => {
    try {
      const r = fusionnerProposition(espace, p.affaireId, elements, [...retenus], p.metreNonVide ? mode : 'remplacer');
      if (r.applique) ouvrages.lier(p.affaireId, elements, r.postes);
      p.apresImport?.();
      p.fermer();
    } catch (e) {
      setErreur(texteDErreur(t, e));
    }
  };

  const visibles = useMemo(() => (seulementAVerifier ? elements.filter((e) => !e.acceptable) : elements), [elements, seulementAVerifier]);
  const surs = elements.filter((e) => e.acceptable).length;
  const nombre = (x: string | null) => (x === null ? '' : formaterDecimal(x, langue, 3));
  const td = proposition.totalDocument;
  const debut = Math.max(0, Math.floor(defilement / HAUTEUR_RANGEE) - 5);
  const fin = Math.min(visibles.length, debut + RANGEES_VISIBLES + 10);

  return (
    <div className="revue-import">
      <p className="resume-revue">
        <span>{t('imports.revue.analysePar', { modele: texteDAnalyse(t, proposition.modele) })}</span>
        <span className={`total-${td.statut}`}>
          {td.statut === 'ok'
            ? t('imports.revue.totalOk')
            : td.statut === 'ecart'
              ? t('imports.revue.totalEcart', { fichier: nombre(td.fichier), calcule: nombre(td.calcule) })
              : t('imports.revue.totalAbsent')}
        </span>
        <span>{t('imports.revue.elements', { count: elements.length })}</span>
        <span>{t('imports.revue.surs', { count: surs })}</span>
        <span>{t('imports.revue.aVerifier', { count: elements.length - surs })}</span>
        <span>{t('imports.revue.ecartees', { count: proposition.ecartees.length })}</span>
        {proposition.nonAnalysees.length > 0 && <span>{t('imports.revue.nonAnalysees', { count: proposition.nonAnalysees.length })}</span>}
      </p>
      {analyse.document.colonnes.map((c) => {
        const feuille = p.analyse.feuilles[c.feuille];
        // Without the file read here (a resumed analysis, a PDF) there are no columns to offer.
        if (!feuille) return null;
        return (
          <label key={c.feuille} className="choix-quantite">
            <span>{t('imports.revue.colonneQuantite', { feuille: feuille?.nom ?? c.feuille })}</span>
            <select value={c.quantite ?? ''} onChange={(e) => changerQuantite(c.feuille, e.target.value || null)}>
              <option value="">—</option>
              {Array.from({ length: feuille?.nbColonnes ?? 0 }, (_, i) => (
                <option key={i} value={lettre(i)}>
                  {lettre(i)}
                </option>
              ))}
            </select>
            <span className="indice">{t('imports.revue.choixAnalyse', { raison: texteDAnalyse(t, c.raisonQuantite) })}</span>
          </label>
        );
      })}
      <div className="actions-revue">
        <button type="button" onClick={() => setRetenus(new Set(elements.filter((e) => e.acceptable).map((e) => e.id)))}>
          {t('imports.revue.retenirSurs')}
        </button>
        <button type="button" onClick={() => setRetenus(new Set(elements.map((e) => e.id)))}>
          {t('imports.revue.toutRetenir')}
        </button>
        <button type="button" onClick={() => setRetenus(new Set())}>
          {t('imports.revue.toutDecocher')}
        </button>
        <label>
          <input type="checkbox" checked={seulementAVerifier} onChange={(e) => setSeulementAVerifier(e.target.checked)} />{' '}
          {t('imports.revue.seulementAVerifier')}
        </label>
      </div>
      <div
        className="table-revue"
        ref={corps}
        onScroll={(e) => setDefilement(e.currentTarget.scrollTop)}
        style={{ maxHeight: HAUTEUR_RANGEE * RANGEES_VISIBLES + 32 }}
      >
        <table aria-rowcount={visibles.length + 1}>
          <thead>
            <tr>
              {(
                [
                  'retenir',
                  'ligne',
                  'type',
                  'code',
                  'designation',
                  'unite',
                  'quantite',
                  'pu',
                  'montant',
                  'confiance',
                  'controles',
                  ...(ouvrages.offertes ? (['ouvrage'] as const) : []),
                ] as const
              ).map((c) => (
                <th key={c}>{t(`imports.revue.colonnes.${c}`)}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {debut > 0 && <tr style={{ height: debut * HAUTEUR_RANGEE }} aria-hidden />}
            {visibles.slice(debut, fin).map((e, i) => (
              <tr
                key={e.id}
                aria-rowindex={debut + i + 2}
                className={`${e.type === 'lot' ? 'rangee-lot' : ''} ${retenus.has(e.id) ? '' : 'non-retenue'}`}
                style={{ height: HAUTEUR_RANGEE }}
              >
                <td>
                  <input
                    type="checkbox"
                    aria-label={t('imports.revue.colonnes.retenir')}
                    checked={retenus.has(e.id)}
                    onChange={(ev) => {
                      const s = new Set(retenus);
                      if (ev.target.checked) s.add(e.id);
                      else s.delete(e.id);
                      setRetenus(s);
                    }}
                  />
                </td>
                <td>{e.ligne > 0 ? `L${e.ligne}` : ''}</td>
                <td>
                  <select
                    value={e.type}
                    aria-label={t('imports.revue.colonnes.type')}
                    onChange={(ev) =>
                      setElements(elements.map((x) => (x.id === e.id ? { ...x, type: ev.target.value as 'lot' | 'poste' } : x)))
                    }
                  >
                    <option value="lot">{t('imports.revue.types.lot')}</option>
                    <option value="poste">{t('imports.revue.types.poste')}</option>
                  </select>
                </td>
                <td>{e.code}</td>
                <td className="designation-revue" style={{ paddingInlineStart: `${0.4 + e.profondeur * 1.2}em` }} dir="auto">
                  {e.designation}
                  {e.totalLot && e.totalLot.statut !== 'absent' && (
                    <span
                      className={`badge-sous-total ${e.totalLot.statut}`}
                      data-infobulle={
                        e.totalLot.statut === 'ok'
                          ? t('imports.revue.sousTotalOk')
                          : t('imports.revue.sousTotalEcart', { fichier: nombre(e.totalLot.fichier), calcule: nombre(e.totalLot.calcule) })
                      }
                    >
                      Σ
                    </span>
                  )}
                </td>
                <td>{e.uniteLue}</td>
                <td className="nombre">{nombre(e.quantite)}</td>
                <td className="nombre">{nombre(e.pu)}</td>
                <td className="nombre">{nombre(e.montant)}</td>
                <td data-infobulle={e.remarque ? texteDAnalyse(t, e.remarque) : undefined}>
                  <span
                    className={`point-confiance ${e.confiance >= proposition.seuil ? 'haute' : e.confiance >= 0.6 ? 'moyenne' : 'basse'}`}
                  />{' '}
                  {formaterDecimal(String(Math.round(e.confiance * 100)), langue, 0)} %
                </td>
                <td>{e.alertes.map((a) => t(`imports.revue.alertes.${a}`)).join(' · ')}</td>
                {ouvrages.offertes && (
                  <td>
                    {e.type === 'poste' && (
                      <select
                        className="choix-ouvrage"
                        aria-label={`${t('imports.revue.colonnes.ouvrage')} : ${e.designation}`}
                        value={ouvrages.choisi(e.id)}
                        onChange={(ev) => ouvrages.choisir(e.id, ev.target.value)}
                      >
                        <option value="">{t('imports.revue.sansOuvrage')}</option>
                        {ouvrages.suggestionDe(e.id)?.choix.map((o) => (
                          <option key={o.id} value={o.id}>
                            {o.designation}
                          </option>
                        ))}
                      </select>
                    )}
                  </td>
                )}
              </tr>
            ))}
            {fin < visibles.length && <tr style={{ height: (visibles.length - fin) * HAUTEUR_RANGEE }} aria-hidden />}
          </tbody>
        </table>
      </div>
      <p className="indice">
        {t('imports.revue.retenus', { count: retenus.size })} {t('imports.revue.formules')}
      </p>
      {p.metreNonVide && <ChoixMode mode={mode} changer={setMode} />}
      {erreur && (
        <p className="erreur" role="alert">
          {erreur}
        </p>
      )}
      <div className="boutons">
        <button type="button" onClick={p.fermer}>
          {t('imports.annuler')}
        </button>
        <button type="button" onClick={p.precedent}>
          {t('imports.precedent')}
        </button>
        <button type="button" className="bouton-principal" disabled={retenus.size === 0} onClick={importer}>
          {t('imports.importer')}
        </button>
      </div>
    </div>
  );
}
