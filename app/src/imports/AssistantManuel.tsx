// The manual assistant's column and preview steps: the sheet, the header row
// and the four columns chosen by hand over the detected ones, then the rows
// as the engine classifies them, and the merge.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../cadre/contexte';
import {
  classerRangees,
  fusionnerRangees,
  type Correspondance,
  type FeuilleAssistant,
  type ModeImport,
  type RangeeAssistant,
} from '../engine/imports';
import { formaterDecimal } from '../format/nombres';
import { texteDErreur } from '../i18n/formuler';
import { ChoixMode } from './ChoixMode';

const CHAMPS = ['code', 'designation', 'unite', 'quantite'] as const;
const APERCU_MAX = 500;

function lettre(i: number): string {
  let s = '';
  for (let n = i + 1; n > 0; n = Math.floor((n - 1) / 26)) s = String.fromCharCode(65 + ((n - 1) % 26)) + s;
  return s;
}

export function AssistantManuel(p: {
  affaireId: string;
  fichier: Uint8Array;
  feuilles: FeuilleAssistant[];
  metreNonVide: boolean;
  modeInitial: ModeImport;
  etape: number;
  changerEtape: (e: number) => void;
  precedent: () => void;
  fermer: () => void;
}) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const premiere = Math.max(
    0,
    p.feuilles.findIndex((f) => f.correspondance.ligne >= 0),
  );
  const [feuille, setFeuille] = useState(premiere);
  const [c, setC] = useState<Correspondance>(p.feuilles[premiere].correspondance);
  const [classees, setClassees] = useState<{ rangees: RangeeAssistant[]; resume: Record<string, number> } | null>(null);
  const [mode, setMode] = useState<ModeImport>(p.modeInitial);
  const [erreur, setErreur] = useState<string | null>(null);
  const lignes = p.feuilles[feuille].lignes;
  const largeur = Math.max(0, ...lignes.map((l) => l.cellules.length));
  const entete = c.ligne >= 0 ? lignes[c.ligne] : undefined;

  const suivant = () => {
    try {
      setClassees(classerRangees(espace, p.fichier, feuille, c));
      p.changerEtape(2);
    } catch (e) {
      setErreur(texteDErreur(t, e));
    }
  };
  const importer = () => {
    if (!classees) return;
    try {
      fusionnerRangees(espace, p.affaireId, classees.rangees, p.metreNonVide ? mode : 'remplacer');
      p.fermer();
    } catch (e) {
      setErreur(texteDErreur(t, e));
    }
  };

  if (p.etape === 2 && classees) {
    const r = classees.resume;
    return (
      <div className="assistant-manuel">
        <p>{t('imports.manuel.resume', { lots: r.lots, postes: r.postes, ignores: r.ignores, alertes: r.alertes })}</p>
        <div className="table-revue">
          <table>
            <thead>
              <tr>
                {(['type', 'code', 'designation', 'unite', 'quantite', 'alerte'] as const).map((k) => (
                  <th key={k}>{t(`imports.manuel.colonnes.${k}`)}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {classees.rangees.slice(0, APERCU_MAX).map((x) => (
                <tr key={x.source} className={`${x.type === 'lot' ? 'rangee-lot' : ''} ${x.type === 'ignore' ? 'rangee-ignoree' : ''}`}>
                  <td>{t(`imports.manuel.types.${x.type}`)}</td>
                  <td>{x.code}</td>
                  <td dir="auto">{x.designation}</td>
                  <td>{x.unite}</td>
                  <td className="nombre">{x.quantite === null ? '' : formaterDecimal(x.quantite, i18n.language, 3)}</td>
                  <td>{x.alerte ? t(`imports.manuel.alertes.${x.alerte}`) : ''}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        {classees.rangees.length > APERCU_MAX && <p className="indice">{t('imports.manuel.limite', { max: APERCU_MAX })}</p>}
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
          <button type="button" onClick={() => p.changerEtape(1)}>
            {t('imports.precedent')}
          </button>
          <button
            type="button"
            className="bouton-principal"
            disabled={!classees.rangees.some((x) => x.type !== 'ignore')}
            onClick={importer}
          >
            {t('imports.importer')}
          </button>
        </div>
      </div>
    );
  }

  const apercuDebut = Math.max(0, c.ligne);
  return (
    <div className="assistant-manuel">
      <div className="choix-colonnes">
        {p.feuilles.length > 1 && (
          <label>
            <span>{t('imports.manuel.feuille')}</span>
            <select
              value={feuille}
              onChange={(e) => {
                const f = Number(e.target.value);
                setFeuille(f);
                setC(p.feuilles[f].correspondance);
              }}
            >
              {p.feuilles.map((f, i) => (
                <option key={i} value={i}>
                  {f.nom}
                </option>
              ))}
            </select>
          </label>
        )}
        <label>
          <span>{t('imports.manuel.ligneEntete')}</span>
          <input
            type="number"
            min={1}
            value={c.ligne + 1}
            onChange={(e) => setC({ ...c, ligne: Math.max(0, (Number(e.target.value) || 1) - 1) })}
          />
        </label>
        {CHAMPS.map((champ) => (
          <label key={champ}>
            <span>{t(`imports.manuel.champs.${champ}`)}</span>
            <select
              value={c.colonnes[champ] ?? ''}
              onChange={(e) => setC({ ...c, colonnes: { ...c.colonnes, [champ]: e.target.value === '' ? null : Number(e.target.value) } })}
            >
              <option value="">{t('imports.manuel.aucune')}</option>
              {Array.from({ length: largeur }, (_, i) => (
                <option key={i} value={i}>
                  {lettre(i)}
                  {entete?.cellules[i] ? ` · ${entete.cellules[i]}` : ''}
                </option>
              ))}
            </select>
          </label>
        ))}
      </div>
      {c.colonnes.designation === null && (
        <p className="erreur" role="alert">
          {t('imports.manuel.designationRequise')}
        </p>
      )}
      <div className="table-revue">
        <table>
          <thead>
            <tr>
              {Array.from({ length: largeur }, (_, i) => {
                const champ = CHAMPS.find((k) => c.colonnes[k] === i);
                return (
                  <th key={i} className={champ ? 'colonne-choisie' : undefined}>
                    {lettre(i)}
                    {champ ? ` · ${t(`imports.manuel.champs.${champ}`)}` : ''}
                  </th>
                );
              })}
            </tr>
          </thead>
          <tbody>
            {lignes.slice(apercuDebut, apercuDebut + 12).map((l, i) => (
              <tr key={apercuDebut + i} className={`${i === 0 && c.ligne >= 0 ? 'rangee-entete' : ''} ${l.gras ? 'rangee-lot' : ''}`}>
                {Array.from({ length: largeur }, (_, k) => (
                  <td key={k} dir="auto">
                    {l.cellules[k] ?? ''}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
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
        <button type="button" className="bouton-principal" disabled={c.colonnes.designation === null} onClick={suivant}>
          {t('imports.suivant')}
        </button>
      </div>
    </div>
  );
}
