// The DXF screen: the drawing read in its worker, the preview with its zone,
// the measures per layer with their choices, and the merge as one undo step.
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import type { ModeImport } from '../../engine/imports';
import {
  fusionnerMesuresPlan,
  LecteurDxf,
  type Boite,
  type GeometriePlan,
  type MesurePlan,
  type MesuresPlan,
  type ResumePlan,
} from '../../engine/plans';
import { formaterDecimal } from '../../format';
import { texteDErreur } from '../../i18n/formuler';
import { ChoixMode } from '../ChoixMode';
import { ApercuDxf } from './ApercuDxf';
import { cocher, mesuresChoisies, retenirSuggestions, type Choix } from './choix-mesures';
import { LigneMesure } from './LigneMesure';
import type { ProprietesEcranPlan } from './lecteurs-plans';

const UNITES = [4, 5, 6, 1, 2];

type Etat =
  | { etape: 'lecture' }
  | { etape: 'erreur'; code: 'binaire' | 'illisible' | 'vide' }
  | { etape: 'revue'; resume: ResumePlan; geometrie: GeometriePlan };

export function EcranDxf({ affaireId, fichier, metreNonVide, modeInitial, precedent, fermer }: ProprietesEcranPlan) {
  const { t, i18n } = useTranslation();
  const { espace } = useApplication();
  const lecteur = useRef<LecteurDxf | null>(null);
  const [etat, setEtat] = useState<Etat>({ etape: 'lecture' });
  const [mesures, setMesures] = useState<MesuresPlan | null>(null);
  const [zone, setZone] = useState<Boite | null>(null);
  const [unite, setUnite] = useState<number | null>(null);
  const [choix, setChoix] = useState<Choix>({ choisies: {}, decochees: new Set() });
  const [habillageVisible, setHabillageVisible] = useState(false);
  const [survol, setSurvol] = useState<string | null>(null);
  const [mode, setMode] = useState<ModeImport>(modeInitial);
  const [erreur, setErreur] = useState<string | null>(null);

  const libelle = (m: MesurePlan) =>
    m.nature === 'blocs'
      ? t('plans.natures.blocs', { bloc: m.bloc === '*' ? t('plans.natures.blocsAnonymes') : m.bloc })
      : t(`plans.natures.${m.nature}`);
  const proposer = (m: MesurePlan) => (m.famille ? t(`plans.familles.${m.famille}`) : `${m.calque} – ${libelle(m)}`);

  // One worker for this file, ended when the screen closes.
  useEffect(() => {
    const l = new LecteurDxf();
    lecteur.current = l;
    void l.lire(fichier.octets.slice()).then((r) => {
      if (r.type === 'erreur') setEtat({ etape: 'erreur', code: r.code });
      else if (r.type === 'resultat') {
        setEtat({ etape: 'revue', resume: r.resume, geometrie: r.geometrie });
        setUnite(r.resume.unite);
      }
    });
    return () => {
      l.terminer();
      lecteur.current = null;
    };
  }, [fichier]);

  // The totals again for each zone and unit; the suggestions ticked anew.
  useEffect(() => {
    if (etat.etape !== 'revue' || unite === null || !lecteur.current) return;
    let actuel = true;
    void lecteur.current.mesurer(zone, unite).then((r) => {
      if (!actuel) return;
      if (r.type === 'mesures') {
        setMesures(r.mesures);
        setChoix((c) => retenirSuggestions(c, r.mesures.mesures, proposer));
      } else if (r.type === 'erreur') setEtat({ etape: 'erreur', code: r.code });
    });
    return () => {
      actuel = false;
    };
    // proposer only words texts: the measures decide.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [etat, zone, unite]);

  const liste = useMemo(() => mesures?.mesures ?? [], [mesures]);
  const groupes = useMemo(() => {
    const parCalque = new Map<string, MesurePlan[]>();
    for (const m of liste) parCalque.set(m.calque, [...(parCalque.get(m.calque) ?? []), m]);
    const tous = [...parCalque.entries()].map(([calque, ms]) => ({ calque, mesures: ms, habillage: ms[0].habillage }));
    return { utiles: tous.filter((g) => !g.habillage), habillage: tous.filter((g) => g.habillage) };
  }, [liste]);
  const choisies = mesuresChoisies(choix, liste);
  const importable = choisies.length > 0 && choisies.every((m) => m.designation.trim() !== '');

  const surlignes = useMemo(() => {
    if (etat.etape !== 'revue') return new Set<number>();
    const noms = new Set(choisies.map((m) => m.calque));
    if (survol) noms.add(survol);
    const s = new Set<number>();
    etat.resume.calques.forEach((c, i) => noms.has(c) && s.add(i));
    return s;
  }, [etat, choisies, survol]);

  const importer = () => {
    setErreur(null);
    try {
      fusionnerMesuresPlan(
        espace,
        affaireId,
        choisies.map((m) => ({
          cle: m.cle,
          nature: m.nature,
          valeur: m.valeur,
          designation: m.designation,
          hauteur: m.nature === 'longueur' ? m.hauteur : '',
          coefficient: m.coefficient,
          reference: t(zone ? 'plans.dxf.referenceZone' : 'plans.dxf.reference', { calque: m.calque }),
        })),
        metreNonVide ? mode : 'remplacer',
        t('plans.lot', { fichier: fichier.nom }),
      );
      fermer();
    } catch (e) {
      setErreur(texteDErreur(t, e));
    }
  };

  if (etat.etape === 'lecture')
    return (
      <div className="ecran-plan" aria-busy="true">
        <p>{t('plans.dxf.lecture')}</p>
        <p className="nom-fichier">{fichier.nom}</p>
        <progress />
      </div>
    );
  if (etat.etape === 'erreur')
    return (
      <div className="ecran-plan">
        <p className="erreur" role="alert">
          {t(`plans.dxf.erreurs.${etat.code}`)}
        </p>
        <div className="boutons">
          <button type="button" onClick={precedent}>
            {t('plans.precedent')}
          </button>
        </div>
      </div>
    );

  const { resume } = etat;
  const uniteCourante = unite ?? resume.unite;
  const langue = i18n.language;
  const ligneCalque = (g: { calque: string; mesures: MesurePlan[] }) => {
    const nb = g.mesures.filter((m) => choix.choisies[m.cle]?.active).length;
    return (
      <tbody key={g.calque} onMouseEnter={() => setSurvol(g.calque)} onMouseLeave={() => setSurvol(null)}>
        <tr className="ligne-calque">
          <th colSpan={7} scope="rowgroup">
            <label>
              <input
                type="checkbox"
                checked={nb === g.mesures.length}
                ref={(el) => {
                  if (el) el.indeterminate = nb > 0 && nb < g.mesures.length;
                }}
                onChange={(e) => setChoix((c) => cocher(c, g.mesures, e.target.checked, proposer))}
              />{' '}
              <bdi>{g.calque}</bdi>
            </label>
          </th>
        </tr>
        {g.mesures.map((m) => (
          <LigneMesure
            key={m.cle}
            libelle={`${libelle(m)} · ${t('plans.objets', { count: m.objets })}`}
            valeur={`${formaterDecimal(m.valeur, langue)}${m.nature === 'blocs' ? '' : m.nature === 'longueur' ? ' m' : ' m²'}`}
            nature={m.nature}
            choix={choix.choisies[m.cle]?.active ? choix.choisies[m.cle] : null}
            basculer={(oui) => setChoix((c) => cocher(c, [m], oui, proposer))}
            changer={(champ, v) => setChoix((c) => ({ ...c, choisies: { ...c.choisies, [m.cle]: { ...c.choisies[m.cle], [champ]: v } } }))}
          />
        ))}
      </tbody>
    );
  };

  return (
    <div className="ecran-plan">
      <p className="aide-plan">{t('plans.dxf.aide')}</p>
      <ApercuDxf resume={resume} geometrie={etat.geometrie} surlignes={surlignes} zone={zone} changerZone={setZone} />
      <div className="reglages-plan">
        <label>
          {t('plans.dxf.unite')}{' '}
          <select value={uniteCourante} onChange={(e) => setUnite(Number(e.target.value))}>
            {/* A drawing in decimetres keeps its unit among the choices. */}
            {(resume.unites === 14 ? [...UNITES, 14] : UNITES).map((u) => (
              <option key={u} value={u}>
                {t(`plans.dxf.unites.${u}`)}
              </option>
            ))}
          </select>
        </label>
        {uniteCourante !== resume.unites && (
          <span className="avertissement" role="status">
            {t('plans.dxf.uniteDeduite')}
          </span>
        )}
        {resume.objetsEspacePapier > 0 && (
          <span className="indice">{t('plans.dxf.espacePapier', { count: resume.objetsEspacePapier })}</span>
        )}
        {resume.blocsImbriques.length > 0 && (
          <span className="avertissement">{t('plans.dxf.imbriques', { blocs: resume.blocsImbriques.join(', ') })}</span>
        )}
      </div>
      <div className="barre-choix">
        <strong>{t('plans.dxf.retenues', { count: choisies.length })}</strong>
        <button type="button" onClick={() => setChoix((c) => retenirSuggestions({ ...c, decochees: new Set() }, liste, proposer))}>
          {t('plans.dxf.cocherSuggestions')}
        </button>
        <button
          type="button"
          onClick={() =>
            setChoix((c) =>
              cocher(
                c,
                liste.filter((m) => !m.habillage),
                true,
                proposer,
              ),
            )
          }
        >
          {t('plans.dxf.toutCocher')}
        </button>
        <button type="button" onClick={() => setChoix((c) => cocher(c, liste, false, proposer))}>
          {t('plans.dxf.toutDecocher')}
        </button>
      </div>
      {liste.length === 0 ? (
        <p className="indice">{t('plans.dxf.aucuneMesure')}</p>
      ) : (
        <table className="table-mesures">
          <thead>
            <tr>
              <th scope="col" />
              <th scope="col">{t('plans.pdf.colonnes.mesure')}</th>
              <th scope="col">{t('plans.colonnes.valeur')}</th>
              <th scope="col">{t('plans.colonnes.designation')}</th>
              <th scope="col">{t('plans.colonnes.hauteur')}</th>
              <th scope="col">{t('plans.colonnes.coefficient')}</th>
              <th scope="col">{t('plans.colonnes.unite')}</th>
            </tr>
          </thead>
          {groupes.utiles.map(ligneCalque)}
          {groupes.habillage.length > 0 && habillageVisible && (
            <>
              <tbody>
                <tr>
                  <th colSpan={7} className="entete-habillage">
                    {t('plans.dxf.enteteHabillage')}
                  </th>
                </tr>
              </tbody>
              {groupes.habillage.map(ligneCalque)}
            </>
          )}
        </table>
      )}
      {groupes.habillage.length > 0 && (
        <p className="habillage">
          <button type="button" className="lien" onClick={() => setHabillageVisible((v) => !v)}>
            {habillageVisible ? t('plans.dxf.masquerHabillage') : t('plans.dxf.afficherHabillage', { count: groupes.habillage.length })}
          </button>
          {!habillageVisible && <span className="indice"> {groupes.habillage.map((g) => g.calque).join(' · ')}</span>}
        </p>
      )}
      <p className="indice">{t('plans.dxf.conseil')}</p>
      {metreNonVide && <ChoixMode mode={mode} changer={setMode} />}
      {erreur && (
        <p className="erreur" role="alert">
          {erreur}
        </p>
      )}
      <div className="boutons">
        <button type="button" onClick={precedent}>
          {t('plans.precedent')}
        </button>
        <button type="button" className="principal" disabled={!importable} onClick={importer}>
          {t('plans.importer')}
        </button>
      </div>
    </div>
  );
}
