// The drawing's preview: pan, wheel zoom around the pointer, the zone framed
// with the mouse. Only the objects whose box meets the view are drawn, and only
// when the view, the zone or the highlighted layers change.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Boite, GeometriePlan, ResumePlan } from '../../engine/plans';

const HAUTEUR = 420;
const NATURE_BLOC = 3;

interface Vue {
  s: number;
  tx: number;
  ty: number;
}

export interface ProprietesApercu {
  resume: ResumePlan;
  geometrie: GeometriePlan;
  /** Layer indices drawn in the accent colour. */
  surlignes: Set<number>;
  /** In drawing coordinates, or none. */
  zone: Boite | null;
  changerZone: (zone: Boite | null) => void;
}

export function ApercuDxf({ resume, geometrie, surlignes, zone, changerZone }: ProprietesApercu) {
  const { t } = useTranslation();
  const cadre = useRef<HTMLDivElement>(null);
  const toile = useRef<HTMLCanvasElement>(null);
  const [largeur, setLargeur] = useState(600);
  const [outil, setOutil] = useState<'encadrer' | 'deplacer'>('encadrer');
  const [vue, setVue] = useState<Vue | null>(null);
  const [trace, setTrace] = useState<{ x0: number; y0: number; x1: number; y1: number } | null>(null);
  const [ox, oy] = resume.origine;

  useEffect(() => {
    const el = cadre.current;
    if (!el) return;
    const o = new ResizeObserver(() => setLargeur(Math.max(200, Math.floor(el.clientWidth))));
    o.observe(el);
    return () => o.disconnect();
  }, []);

  const ajuster = useCallback((): Vue => {
    const [x0, y0, x1, y1] = resume.cadre;
    const l = Math.max(x1 - x0, 1e-9);
    const h = Math.max(y1 - y0, 1e-9);
    const s = 0.92 * Math.min(largeur / l, HAUTEUR / h);
    const cx = (x0 + x1) / 2 - ox;
    const cy = (y0 + y1) / 2 - oy;
    return { s, tx: largeur / 2 - cx * s, ty: HAUTEUR / 2 + cy * s };
  }, [resume.cadre, largeur, ox, oy]);

  const v = vue ?? ajuster();

  // Drawing.
  useEffect(() => {
    const c = toile.current;
    const ctx = c?.getContext('2d');
    if (!c || !ctx) return;
    const dpr = globalThis.devicePixelRatio || 1;
    c.width = largeur * dpr;
    c.height = HAUTEUR * dpr;
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.fillStyle = '#fbfbfd';
    ctx.fillRect(0, 0, largeur, HAUTEUR);
    const { objets, traces, points } = geometrie;
    // The view in drawing coordinates (relative to the origin).
    const vx0 = -v.tx / v.s;
    const vx1 = (largeur - v.tx) / v.s;
    const vy0 = (v.ty - HAUTEUR) / v.s;
    const vy1 = v.ty / v.s;
    const dessiner = (surligne: boolean) => {
      ctx.beginPath();
      for (let i = 0; i < objets.length; i += 8) {
        if (surlignes.has(objets[i]) !== surligne) continue;
        if (objets[i + 4] < vx0 || objets[i + 2] > vx1 || objets[i + 5] < vy0 || objets[i + 3] > vy1) continue;
        if (surligne && objets[i + 1] === NATURE_BLOC) {
          const x = ((objets[i + 2] + objets[i + 4]) / 2) * v.s + v.tx;
          const y = v.ty - ((objets[i + 3] + objets[i + 5]) / 2) * v.s;
          ctx.moveTo(x + 5, y);
          ctx.arc(x, y, 5, 0, 2 * Math.PI);
        }
        const fin = objets[i + 6] + objets[i + 7];
        for (let k = objets[i + 6]; k < fin; k++) {
          const debut = traces[2 * k];
          const n = traces[2 * k + 1];
          for (let p = 0; p < n; p++) {
            const x = points[2 * (debut + p)] * v.s + v.tx;
            const y = v.ty - points[2 * (debut + p) + 1] * v.s;
            if (p === 0) ctx.moveTo(x, y);
            else ctx.lineTo(x, y);
          }
        }
      }
      ctx.stroke();
    };
    ctx.lineWidth = 1;
    ctx.strokeStyle = surlignes.size ? '#b8bcc8' : '#4a5060';
    dessiner(false);
    if (surlignes.size) {
      ctx.lineWidth = 1.6;
      ctx.strokeStyle = '#d9480f';
      dessiner(true);
    }
    const rect = (x0: number, y0: number, x1: number, y1: number) => {
      ctx.save();
      ctx.setLineDash([6, 4]);
      ctx.strokeStyle = '#1864ab';
      ctx.fillStyle = 'rgba(24, 100, 171, 0.08)';
      ctx.fillRect(Math.min(x0, x1), Math.min(y0, y1), Math.abs(x1 - x0), Math.abs(y1 - y0));
      ctx.strokeRect(Math.min(x0, x1), Math.min(y0, y1), Math.abs(x1 - x0), Math.abs(y1 - y0));
      ctx.restore();
    };
    if (zone) rect((zone[0] - ox) * v.s + v.tx, v.ty - (zone[1] - oy) * v.s, (zone[2] - ox) * v.s + v.tx, v.ty - (zone[3] - oy) * v.s);
    if (trace) rect(trace.x0, trace.y0, trace.x1, trace.y1);
  }, [geometrie, surlignes, zone, trace, v, largeur, ox, oy]);

  const position = (e: { clientX: number; clientY: number }) => {
    const r = toile.current!.getBoundingClientRect();
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };

  const appui = (e: React.PointerEvent<HTMLCanvasElement>) => {
    const p = position(e);
    e.currentTarget.setPointerCapture?.(e.pointerId);
    const depart = v;
    const deplacer = (m: PointerEvent) => {
      const q = position(m);
      if (outil === 'deplacer') setVue({ ...depart, tx: depart.tx + q.x - p.x, ty: depart.ty + q.y - p.y });
      else setTrace({ x0: p.x, y0: p.y, x1: q.x, y1: q.y });
    };
    const relacher = (m: PointerEvent) => {
      window.removeEventListener('pointermove', deplacer);
      window.removeEventListener('pointerup', relacher);
      setTrace(null);
      if (outil !== 'encadrer') return;
      const q = position(m);
      if (Math.abs(q.x - p.x) <= 8 || Math.abs(q.y - p.y) <= 8) return;
      const versDessin = (x: number, y: number): [number, number] => [(x - v.tx) / v.s + ox, (v.ty - y) / v.s + oy];
      const [ax, ay] = versDessin(Math.min(p.x, q.x), Math.max(p.y, q.y));
      const [bx, by] = versDessin(Math.max(p.x, q.x), Math.min(p.y, q.y));
      changerZone([ax, ay, bx, by]);
    };
    window.addEventListener('pointermove', deplacer);
    window.addEventListener('pointerup', relacher);
  };

  const molette = (e: React.WheelEvent<HTMLCanvasElement>) => {
    const p = position(e);
    const f = e.deltaY < 0 ? 1.2 : 1 / 1.2;
    setVue({ s: v.s * f, tx: p.x - (p.x - v.tx) * f, ty: p.y - (p.y - v.ty) * f });
  };

  return (
    <div className="apercu-plan" ref={cadre}>
      <div className="outils-plan" role="toolbar">
        {(['encadrer', 'deplacer'] as const).map((o) => (
          <button key={o} type="button" aria-pressed={outil === o} onClick={() => setOutil(o)}>
            {t(`plans.dxf.${o}`)}
          </button>
        ))}
        <button type="button" onClick={() => setVue(null)}>
          {t('plans.dxf.toutVoir')}
        </button>
        <button type="button" disabled={!zone} onClick={() => changerZone(null)}>
          {t('plans.dxf.toutMesurer')}
        </button>
        <span className="indice">{t(zone ? 'plans.dxf.statutZone' : 'plans.dxf.statutLibre')}</span>
      </div>
      <canvas
        ref={toile}
        role="img"
        aria-label={t('plans.dxf.apercu')}
        style={{ width: largeur, height: HAUTEUR, cursor: outil === 'deplacer' ? 'grab' : 'crosshair', touchAction: 'none' }}
        onPointerDown={appui}
        onWheel={molette}
      />
    </div>
  );
}
