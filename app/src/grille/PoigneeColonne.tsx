// The handle at a column header's end: dragged (or moved with the arrow keys)
// it sets the column's width; a double click gives the column its own back.
// The widths are a matter of sight, so the handle is left out of the tab order.
import { useRef, type PointerEvent } from 'react';
import { LARGEUR_MINIMALE } from './colonnes';

export function PoigneeColonne({
  libelle,
  largeur,
  changer,
  retablir,
}: {
  libelle: string;
  /** The column's width now, in pixels. */
  largeur: () => number;
  changer: (px: number) => void;
  retablir: () => void;
}) {
  const depart = useRef<{ x: number; largeur: number; sens: number } | null>(null);
  const saisir = (e: PointerEvent<HTMLSpanElement>) => {
    e.preventDefault();
    e.stopPropagation();
    e.currentTarget.setPointerCapture(e.pointerId);
    const sens = getComputedStyle(e.currentTarget).direction === 'rtl' ? -1 : 1;
    depart.current = { x: e.clientX, largeur: largeur(), sens };
  };
  const glisser = (e: PointerEvent<HTMLSpanElement>) => {
    const d = depart.current;
    if (d) changer(Math.max(LARGEUR_MINIMALE, d.largeur + (e.clientX - d.x) * d.sens));
  };
  return (
    <span
      className="poignee-colonne"
      role="separator"
      aria-orientation="vertical"
      aria-label={libelle}
      onPointerDown={saisir}
      onPointerMove={glisser}
      onPointerUp={() => (depart.current = null)}
      onPointerCancel={() => (depart.current = null)}
      onDoubleClick={(e) => {
        e.stopPropagation();
        retablir();
      }}
      onClick={(e) => e.stopPropagation()}
    />
  );
}
