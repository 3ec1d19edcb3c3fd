// The PDF plan screen: pages rendered once and then moved and scaled on
// screen, a calibration per page (a written scale or an étalon), the length,
// area and count tools, the measures table and the merge (one undo step).
import type { PDFDocumentProxy } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useApplication } from '../../cadre/contexte';
import type { ModeImport } from '../../engine/imports';
import {
  echellesDePage,
  fusionnerMesuresPlan,
  valeursPdf,
  type CalibrationPage,
  type MesurePdf,
  type TypeMesurePdf,
} from '../../engine/plans';
import { formaterDecimal } from '../../format';
import { texteDErreur } from '../../i18n/formuler';
import { ChoixMode } from '../ChoixMode';
import { uniteResultante } from './LigneMesure';
import type { ProprietesEcranPlan } from './lecteurs-plans';
import { ouvrirPdf, rendrePage, type PageRendue } from './pdf';

const HAUTEUR = 520;
type Outil = 'deplacer' | 'etalon' | TypeMesurePdf;
const OUTILS: Outil[] = ['deplacer', 'etalon', 'longueur', 'surface', 'comptage'];
interface Vue {
  echelle: number;
  x: number;
  y: number;
}
interface Mesure extends MesurePdf {
  designation: string;
  hauteur: string;
  coefficient: string;
}

export function EcranPdf({ affaireId, fichier, metreNonVide, modeInitial, precedent, fermer }: ProprietesEcranPlan) {
  const { t, i18n } = useTranslation();
  const { espace, moteur } = useApplication();
  const [doc, setDoc] = useState<PDFDocumentProxy | null>(null);
  const [echec, setEchec] = useState(false);
  const [numero, setNumero] = useState(1);
  const [rendue, setRendue] = useState<PageRendue | null>(null);
  const [echellesLues, setEchellesLues] = useState<Record<number, number[]>>({});
  const [calibrations, setCalibrations] = useState<Record<number, CalibrationPage | null>>({});
  const [outil, setOutil] = useState<Outil>('longueur');
  const [points, setPoints] = useState<number[]>([]);
  const [mesures, setMesures] = useState<Mesure[]>([]);
  const [vue, setVue] = useState<Vue>({ echelle: 1, x: 0, y: 0 });
  const [largeur, setLargeur] = useState(600);
  const [longueurReelle, setLongueurReelle] = useState('');
  const [mode, setMode] = useState<ModeImport>(modeInitial);
  const [erreur, setErreur] = useState<string | null>(null);
  const compteur = useRef(1);
  const cadre = useRef<HTMLDivElement>(null);
  const toile = useRef<HTMLCanvasElement>(null);

  useEffect(() => {
    let actuel = true;
    let ouvert: PDFDocumentProxy | null = null;
    ouvrirPdf(fichier.octets.slice())
      .then((d) => {
        ouvert = d;
        if (actuel) setDoc(d);
        else void d.destroy();
      })
      .catch(() => actuel && setEchec(true));
    return () => {
      actuel = false;
      void ouvert?.destroy();
    };
  }, [fichier]);

  useEffect(() => {
    const el = cadre.current;
    if (!el) return;
    const o = new ResizeObserver(() => setLargeur(Math.max(200, Math.floor(el.clientWidth))));
    o.observe(el);
    return () => o.disconnect();
  }, [doc]);

  const ajuster = useCallback(
    (p: PageRendue) => {
      const echelle = 0.96 * Math.min(largeur / p.largeur, HAUTEUR / p.hauteur);
      return { echelle, x: p.largeur / 2 - largeur / 2 / echelle, y: p.hauteur / 2 - HAUTEUR / 2 / echelle };
    },
    [largeur],
  );

  // A page shown: rendered once, its scales read, its calibration set on first display.
  useEffect(() => {
    if (!doc) return;
    let actuel = true;
    setRendue(null);
    rendrePage(doc, numero)
      .then((p) => {
        if (!actuel) return;
        const lues = echellesDePage(moteur, p.textes);
        setEchellesLues((e) => ({ ...e, [numero]: lues.echelles.slice(0, 4).map((x) => x.denominateur) }));
        setCalibrations((c) => (numero in c ? c : { ...c, [numero]: lues.calibration }));
        setRendue(p);
      })
      .catch(() => actuel && setEchec(true));
    return () => {
      actuel = false;
    };
  }, [doc, numero, moteur]);

  // The view fits a newly shown page, and again when the view's width changes.
  useEffect(() => {
    if (rendue) setVue(ajuster(rendue));
  }, [rendue, ajuster]);

  const calibrationsValides = useMemo(() => {
    const c: Record<number, CalibrationPage> = {};
    for (const [p, v] of Object.entries(calibrations)) if (v) c[Number(p)] = v;
    return c;
  }, [calibrations]);
  const valeurs = useMemo(() => valeursPdf(moteur, calibrationsValides, mesures), [moteur, calibrationsValides, mesures]);
  const valeurDe = (id: number) => valeurs.mesures.find((m) => m.id === id);
  const facteurPage = valeurs.facteurs[String(numero)] ?? null;

  // The étalon the two points would make, and whether it is valid.
  const etalon = useMemo<CalibrationPage | null>(
    () =>
      outil === 'etalon' && points.length === 4
        ? { type: 'etalon', points: Math.hypot(points[2] - points[0], points[3] - points[1]), metres: longueurReelle }
        : null,
    [outil, points, longueurReelle],
  );
  const etalonValide = useMemo(() => (etalon ? valeursPdf(moteur, { 1: etalon }, []).facteurs['1'] !== null : false), [moteur, etalon]);

  const terminer = useCallback(() => {
    const n = points.length / 2;
    if (!((outil === 'longueur' && n >= 2) || (outil === 'surface' && n >= 3) || (outil === 'comptage' && n >= 1))) return;
    const id = compteur.current++;
    setMesures((m) => [...m, { id, page: numero, type: outil, points, designation: '', hauteur: '', coefficient: '' }]);
    setPoints([]);
  }, [outil, points, numero]);

  useEffect(() => {
    const touche = (e: KeyboardEvent) => {
      const cible = e.target as HTMLElement | null;
      if (cible && (cible.tagName === 'INPUT' || cible.tagName === 'SELECT' || cible.tagName === 'TEXTAREA')) return;
      if (e.key === 'Enter') terminer();
      else if (e.key === 'Escape' && points.length) {
        e.stopPropagation();
        setPoints([]);
      } else if (e.key === 'Backspace') setPoints((p) => p.slice(0, -2));
    };
    window.addEventListener('keydown', touche, true);
    return () => window.removeEventListener('keydown', touche, true);
  }, [terminer, points.length]);

  // Drawing: the image moved and scaled, the measures of the page, the pending points.
  useEffect(() => {
    const c = toile.current;
    const ctx = c?.getContext('2d');
    if (!c || !ctx) return;
    const dpr = globalThis.devicePixelRatio || 1;
    c.width = largeur * dpr;
    c.height = HAUTEUR * dpr;
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.fillStyle = '#eef0f4';
    ctx.fillRect(0, 0, largeur, HAUTEUR);
    if (!rendue) return;
    const sx = (x: number) => (x - vue.x) * vue.echelle;
    const sy = (y: number) => (y - vue.y) * vue.echelle;
    ctx.imageSmoothingEnabled = true;
    ctx.drawImage(rendue.image, sx(0), sy(0), rendue.largeur * vue.echelle, rendue.hauteur * vue.echelle);
    const forme = (pts: number[], type: Outil, couleur: string, etiquette?: string) => {
      ctx.strokeStyle = couleur;
      ctx.fillStyle = couleur;
      ctx.lineWidth = 2;
      if (type === 'comptage') {
        for (let i = 0; i < pts.length; i += 2) {
          ctx.beginPath();
          ctx.arc(sx(pts[i]), sy(pts[i + 1]), 5, 0, 2 * Math.PI);
          ctx.fill();
        }
      } else {
        ctx.beginPath();
        for (let i = 0; i < pts.length; i += 2) (i ? ctx.lineTo : ctx.moveTo).call(ctx, sx(pts[i]), sy(pts[i + 1]));
        if (type === 'surface' && pts.length >= 6) {
          ctx.closePath();
          ctx.globalAlpha = 0.15;
          ctx.fill();
          ctx.globalAlpha = 1;
        }
        ctx.stroke();
        for (let i = 0; i < pts.length; i += 2) ctx.fillRect(sx(pts[i]) - 3, sy(pts[i + 1]) - 3, 6, 6);
      }
      if (etiquette && pts.length >= 2) {
        ctx.font = 'bold 13px sans-serif';
        ctx.fillText(etiquette, sx(pts[0]) + 6, sy(pts[1]) - 6);
      }
    };
    mesures.forEach((m, i) => m.page === numero && forme(m.points, m.type, '#d9480f', String(i + 1)));
    if (points.length) forme(points, outil, '#f08c00');
  }, [rendue, vue, mesures, points, outil, numero, largeur]);

  const position = (e: { clientX: number; clientY: number }) => {
    const r = toile.current!.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };
  const versPage = (p: { x: number; y: number }) => [p.x / vue.echelle + vue.x, p.y / vue.echelle + vue.y];

  const clic = (ecran: { x: number; y: number }) => {
    if (outil === 'deplacer') return;
    const [x, y] = versPage(ecran);
    if (outil === 'etalon') {
      setPoints((p) => (p.length >= 4 ? [x, y] : [...p, x, y]));
      return;
    }
    if (outil !== 'comptage' && points.length >= 2) {
      const dx = (points[points.length - 2] - x) * vue.echelle;
      const dy = (points[points.length - 1] - y) * vue.echelle;
      if (Math.hypot(dx, dy) <= 4) return;
    }
    setPoints((p) => [...p, x, y]);
  };

  const appui = (e: React.PointerEvent<HTMLCanvasElement>) => {
    const depart = position(e);
    const vueDepart = vue;
    let glisse = false;
    const deplacer = (m: PointerEvent) => {
      const q = position(m);
      if (!glisse && Math.hypot(q.x - depart.x, q.y - depart.y) > 4) glisse = true;
      if (glisse)
        setVue({
          ...vueDepart,
          x: vueDepart.x - (q.x - depart.x) / vueDepart.echelle,
          y: vueDepart.y - (q.y - depart.y) / vueDepart.echelle,
        });
    };
    const relacher = () => {
      window.removeEventListener('pointermove', deplacer);
      window.removeEventListener('pointerup', relacher);
      if (!glisse) clic(depart);
    };
    window.addEventListener('pointermove', deplacer);
    window.addEventListener('pointerup', relacher);
  };

  const molette = (e: React.WheelEvent<HTMLCanvasElement>) => {
    const p = position(e);
    const [px, py] = versPage(p);
    const echelle = Math.min(40, Math.max(0.05, e.deltaY < 0 ? vue.echelle * 1.25 : vue.echelle / 1.25));
    setVue({ echelle, x: px - p.x / echelle, y: py - p.y / echelle });
  };

  const calibration = calibrations[numero] ?? null;
  const choisirOutil = (o: Outil) => {
    setOutil(o);
    setPoints([]);
  };
  const changerPage = (n: number) => {
    setNumero(n);
    setPoints([]);
  };
  const libelleEchelle = (page: number) => {
    const c = calibrations[page];
    return c?.type === 'plan' ? `1:${c.denominateur}` : t('plans.pdf.etalonnee');
  };

  const avecValeur = mesures.filter((m) => valeurDe(m.id)?.valeur != null);
  const importable = mesures.length > 0 && avecValeur.length === mesures.length && mesures.every((m) => m.designation.trim() !== '');

  const importer = () => {
    setErreur(null);
    try {
      fusionnerMesuresPlan(
        espace,
        affaireId,
        avecValeur.map((m) => {
          const v = valeurDe(m.id)!;
          return {
            cle: v.cle!,
            nature: v.nature!,
            valeur: v.valeur!,
            designation: m.designation,
            hauteur: m.type === 'longueur' ? m.hauteur : '',
            coefficient: m.coefficient,
            reference: t('plans.pdf.reference', {
              page: t('plans.pdf.pageN', { n: m.page }),
              n: v.objets,
              echelle: libelleEchelle(m.page),
            }),
          };
        }),
        metreNonVide ? mode : 'remplacer',
        t('plans.lot', { fichier: fichier.nom }),
      );
      fermer();
    } catch (e) {
      setErreur(texteDErreur(t, e));
    }
  };

  const changerMesure = (id: number, champ: 'designation' | 'hauteur' | 'coefficient', v: string) =>
    setMesures((ms) => ms.map((m) => (m.id === id ? { ...m, [champ]: v } : m)));

  if (echec)
    return (
      <div className="ecran-plan">
        <p className="erreur" role="alert">
          {t('plans.pdf.illisible')}
        </p>
        <div className="boutons">
          <button type="button" onClick={precedent}>
            {t('plans.precedent')}
          </button>
        </div>
      </div>
    );
  if (!doc)
    return (
      <div className="ecran-plan" aria-busy="true">
        <p>{t('plans.pdf.ouverture')}</p>
        <p className="nom-fichier">{fichier.nom}</p>
        <progress />
      </div>
    );

  const langue = i18n.language;
  const unitesMesure = { longueur: ' m', surface: ' m²', comptage: '' };
  return (
    <div className="ecran-plan">
      <p className="aide-plan">{t('plans.pdf.aide')}</p>
      <div className="reglages-plan">
        {doc.numPages > 1 && (
          <label>
            {t('plans.pdf.page')}{' '}
            <select value={numero} onChange={(e) => changerPage(Number(e.target.value))}>
              {Array.from({ length: doc.numPages }, (_, i) => (
                <option key={i + 1} value={i + 1}>
                  {i + 1} / {doc.numPages}
                </option>
              ))}
            </select>
          </label>
        )}
        <label>
          {t('plans.pdf.echelle')} <bdi>1:</bdi>
          <input
            className="court"
            inputMode="decimal"
            placeholder={calibration?.type === 'etalon' ? t('plans.pdf.etalonnee') : t('plans.pdf.indiceEchelle')}
            value={calibration?.type === 'plan' ? calibration.denominateur : ''}
            onChange={(e) =>
              setCalibrations((c) => ({
                ...c,
                [numero]: e.target.value.trim() ? { type: 'plan', denominateur: e.target.value } : null,
              }))
            }
          />
        </label>
        {(echellesLues[numero]?.length ?? 0) > 0 && (
          <span className="echelles-lues">
            {t('plans.pdf.surLePlan')}{' '}
            {echellesLues[numero].map((n) => (
              <button
                key={n}
                type="button"
                onClick={() => setCalibrations((c) => ({ ...c, [numero]: { type: 'plan', denominateur: String(n) } }))}
              >
                <bdi>1:{n}</bdi>
              </button>
            ))}
          </span>
        )}
        {rendue && facteurPage === null && (
          <span className="avertissement" role="status">
            {t('plans.pdf.sansEchelle')}
          </span>
        )}
      </div>
      <div className="outils-plan" role="toolbar">
        {OUTILS.map((o) => (
          <button key={o} type="button" aria-pressed={outil === o} onClick={() => choisirOutil(o)}>
            {t(`plans.pdf.outils.${o}`)}
          </button>
        ))}
        <button type="button" onClick={() => rendue && setVue(ajuster(rendue))}>
          {t('plans.pdf.toutVoir')}
        </button>
        {outil !== 'deplacer' && outil !== 'etalon' && points.length > 0 && (
          <button type="button" className="principal" onClick={terminer}>
            {t('plans.pdf.terminer')}
          </button>
        )}
        {etalon && (
          <span className="etalonnage">
            <label>
              {t('plans.pdf.longueurReelle')}{' '}
              <input
                className="court"
                inputMode="decimal"
                placeholder={t('plans.pdf.indiceLongueur')}
                value={longueurReelle}
                onChange={(e) => setLongueurReelle(e.target.value)}
              />
            </label>
            <button
              type="button"
              disabled={!etalonValide}
              onClick={() => {
                setCalibrations((c) => ({ ...c, [numero]: etalon }));
                setPoints([]);
                setLongueurReelle('');
                setOutil('longueur');
              }}
            >
              {t('plans.pdf.appliquer')}
            </button>
          </span>
        )}
      </div>
      <p className="indice">{t(`plans.pdf.consignes.${outil}`)}</p>
      <div className="vue-page" ref={cadre}>
        {!rendue && <p className="indice">{t('plans.pdf.affichage')}</p>}
        <canvas
          ref={toile}
          role="img"
          aria-label={t('plans.pdf.vue')}
          style={{ width: largeur, height: HAUTEUR, cursor: outil === 'deplacer' ? 'grab' : 'crosshair', touchAction: 'none' }}
          onPointerDown={appui}
          onDoubleClick={() => outil !== 'comptage' && terminer()}
          onWheel={molette}
        />
      </div>
      {mesures.length > 0 && (
        <table className="table-mesures">
          <thead>
            <tr>
              <th scope="col">{t('plans.pdf.colonnes.numero')}</th>
              <th scope="col">{t('plans.pdf.colonnes.mesure')}</th>
              <th scope="col">{t('plans.colonnes.valeur')}</th>
              <th scope="col">{t('plans.colonnes.designation')}</th>
              <th scope="col">{t('plans.colonnes.hauteur')}</th>
              <th scope="col">{t('plans.colonnes.coefficient')}</th>
              <th scope="col">{t('plans.colonnes.unite')}</th>
              <th scope="col" />
            </tr>
          </thead>
          <tbody>
            {mesures.map((m, i) => {
              const v = valeurDe(m.id)?.valeur ?? null;
              return (
                <tr key={m.id} className={m.page === numero ? undefined : 'autre-page'}>
                  <td>{i + 1}</td>
                  <td>
                    <button type="button" className="lien" onClick={() => changerPage(m.page)}>
                      {t(`plans.pdf.types.${m.type}`)} · {t('plans.pdf.pageN', { n: m.page })}
                    </button>
                  </td>
                  <td className="nombre">
                    <bdi>{v === null ? '—' : `${formaterDecimal(v, langue)}${unitesMesure[m.type]}`}</bdi>
                  </td>
                  <td>
                    <input
                      aria-label={t('plans.colonnes.designation')}
                      placeholder={t('plans.indices.designation')}
                      value={m.designation}
                      onChange={(e) => changerMesure(m.id, 'designation', e.target.value)}
                    />
                  </td>
                  <td>
                    {m.type === 'longueur' && (
                      <input
                        className="court"
                        aria-label={t('plans.colonnes.hauteur')}
                        placeholder={t('plans.indices.hauteur')}
                        value={m.hauteur}
                        onChange={(e) => changerMesure(m.id, 'hauteur', e.target.value)}
                      />
                    )}
                  </td>
                  <td>
                    <input
                      className="court"
                      aria-label={t('plans.colonnes.coefficient')}
                      placeholder={t('plans.indices.coefficient')}
                      value={m.coefficient}
                      onChange={(e) => changerMesure(m.id, 'coefficient', e.target.value)}
                    />
                  </td>
                  <td>
                    <bdi>
                      {uniteResultante(
                        m.type === 'longueur' ? 'longueur' : m.type === 'surface' ? 'contours' : 'blocs',
                        m.type === 'longueur' ? m.hauteur : '',
                      )}
                    </bdi>
                  </td>
                  <td>
                    <button
                      type="button"
                      aria-label={t('plans.pdf.supprimer')}
                      title={t('plans.pdf.supprimer')}
                      onClick={() => setMesures((ms) => ms.filter((x) => x.id !== m.id))}
                    >
                      ×
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      {metreNonVide && mesures.length > 0 && <ChoixMode mode={mode} changer={setMode} />}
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
