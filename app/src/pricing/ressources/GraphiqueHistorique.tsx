// A small line chart of a price's series: oldest on the left, the vertical
// scale from the lowest to the highest point, a dot on the last one. Its
// colour tells the last move: up red, down green, unchanged grey.
import type { PointSerie } from '../../engine/pricing';

const LARGEUR = 56;
const HAUTEUR = 16;
const MARGE = 2;

export type Tendance = 'hausse' | 'baisse' | 'stable';

/** The last move of the series (the decimal texts compared as numbers: only a colour depends on it). */
export function tendance(serie: readonly PointSerie[]): Tendance {
  if (serie.length < 2) return 'stable';
  const dernier = Number(serie[serie.length - 1].valeur);
  const precedent = Number(serie[serie.length - 2].valeur);
  return dernier > precedent ? 'hausse' : dernier < precedent ? 'baisse' : 'stable';
}

/** The points of the polyline in the chart's box; a flat line at mid-height when all values are equal. */
export function pointsDuGraphique(serie: readonly PointSerie[]): { x: number; y: number }[] {
  const valeurs = serie.map((p) => Number(p.valeur));
  const bas = Math.min(...valeurs);
  const haut = Math.max(...valeurs);
  const pasX = serie.length > 1 ? (LARGEUR - 2 * MARGE) / (serie.length - 1) : 0;
  return valeurs.map((v, i) => ({
    x: MARGE + i * pasX,
    y: haut === bas ? HAUTEUR / 2 : MARGE + ((haut - v) / (haut - bas)) * (HAUTEUR - 2 * MARGE),
  }));
}

export function GraphiqueHistorique({ serie, titre, detail }: { serie: readonly PointSerie[]; titre: string; detail: string }) {
  const points = pointsDuGraphique(serie);
  const dernier = points[points.length - 1];
  return (
    <span className={`graphique-historique ${tendance(serie)}`} data-infobulle={titre} data-infobulle-detail={detail}>
      <svg width={LARGEUR} height={HAUTEUR} viewBox={`0 0 ${LARGEUR} ${HAUTEUR}`} role="img" aria-label={titre}>
        <polyline points={points.map((p) => `${p.x.toFixed(1)},${p.y.toFixed(1)}`).join(' ')} fill="none" />
        <circle cx={dernier.x} cy={dernier.y} r={2} />
      </svg>
    </span>
  );
}
