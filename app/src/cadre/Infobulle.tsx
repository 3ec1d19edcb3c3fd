// One tooltip layer for the whole page. Any element carries a tooltip with
// data attributes: data-infobulle (text), data-infobulle-detail,
// data-infobulle-raccourci, data-infobulle-tronque (only when truncated).
import { useEffect, useRef, useState } from 'react';

const DELAI = 450;
const ENCHAINEMENT = 400;
const ECART = 6;
const MARGE = 8;

interface Bulle {
  cible: HTMLElement;
  texte: string;
  detail?: string;
  raccourci?: string;
}

function bulleDe(el: HTMLElement): Bulle | null {
  const porteur = el.closest<HTMLElement>('[data-infobulle],[data-infobulle-tronque]');
  if (!porteur) return null;
  const tronque = porteur.hasAttribute('data-infobulle-tronque');
  if (tronque && porteur.scrollWidth <= porteur.clientWidth + 1) return null;
  const texte = porteur.dataset.infobulle || (tronque ? (porteur.textContent ?? '') : '');
  if (!texte) return null;
  return { cible: porteur, texte, detail: porteur.dataset.infobulleDetail, raccourci: porteur.dataset.infobulleRaccourci };
}

export function CoucheInfobulles() {
  const [bulle, setBulle] = useState<Bulle | null>(null);
  const [position, setPosition] = useState<{ x: number; y: number } | null>(null);
  const ref = useRef<HTMLDivElement>(null);
  const minuterie = useRef<number | undefined>(undefined);
  const masqueeA = useRef(0);
  const visible = useRef(false);

  useEffect(() => {
    const montrer = (b: Bulle) => {
      window.clearTimeout(minuterie.current);
      const tout = visible.current || performance.now() - masqueeA.current < ENCHAINEMENT;
      const afficher = () => {
        visible.current = true;
        setBulle(b);
      };
      if (tout) afficher();
      else minuterie.current = window.setTimeout(afficher, DELAI);
    };
    const cacher = () => {
      window.clearTimeout(minuterie.current);
      if (visible.current) masqueeA.current = performance.now();
      visible.current = false;
      setBulle(null);
      setPosition(null);
    };
    const survol = (e: PointerEvent) => {
      if (e.pointerType === 'touch') return;
      const b = bulleDe(e.target as HTMLElement);
      if (b) montrer(b);
    };
    const sortie = (e: PointerEvent) => {
      const vers = e.relatedTarget as Node | null;
      const porteur = (e.target as HTMLElement).closest('[data-infobulle],[data-infobulle-tronque]');
      if (porteur && vers && porteur.contains(vers)) return;
      cacher();
    };
    const focus = (e: FocusEvent) => {
      const el = e.target as HTMLElement;
      if (!el.matches?.(':focus-visible')) return;
      const b = bulleDe(el);
      if (b) montrer(b);
    };
    document.addEventListener('pointerover', survol);
    document.addEventListener('pointerout', sortie);
    document.addEventListener('focusin', focus);
    document.addEventListener('focusout', cacher);
    document.addEventListener('pointerdown', cacher, true);
    document.addEventListener('keydown', cacher, true);
    document.addEventListener('scroll', cacher, true);
    window.addEventListener('blur', cacher);
    return () => {
      document.removeEventListener('pointerover', survol);
      document.removeEventListener('pointerout', sortie);
      document.removeEventListener('focusin', focus);
      document.removeEventListener('focusout', cacher);
      document.removeEventListener('pointerdown', cacher, true);
      document.removeEventListener('keydown', cacher, true);
      document.removeEventListener('scroll', cacher, true);
      window.removeEventListener('blur', cacher);
    };
  }, []);

  // Placement once the bubble has a size: above, or below near the top; kept inside the window.
  useEffect(() => {
    if (!bulle || !ref.current) return;
    const r = bulle.cible.getBoundingClientRect();
    const b = ref.current.getBoundingClientRect();
    let y = r.top - ECART - b.height;
    if (y < MARGE) y = r.bottom + ECART;
    let x = r.left + r.width / 2 - b.width / 2;
    x = Math.max(MARGE, Math.min(x, window.innerWidth - MARGE - b.width));
    setPosition({ x, y });
    bulle.cible.setAttribute('aria-describedby', 'ovrelia-infobulle');
    return () => bulle.cible.removeAttribute('aria-describedby');
  }, [bulle]);

  if (!bulle) return null;
  return (
    <div
      ref={ref}
      id="ovrelia-infobulle"
      role="tooltip"
      className="infobulle"
      style={{ left: position?.x ?? -9999, top: position?.y ?? -9999 }}
    >
      <span>{bulle.texte}</span>
      {bulle.raccourci && (
        <kbd dir="ltr" className="infobulle-raccourci">
          {bulle.raccourci}
        </kbd>
      )}
      {bulle.detail && <div className="infobulle-detail">{bulle.detail}</div>}
    </div>
  );
}
