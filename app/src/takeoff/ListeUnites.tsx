// The unit list box under a unit cell being edited.
import { useLayoutEffect, useState, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import type { Unite } from '../engine/types';
import type { GroupeUnites } from './unites';
import { cleUnite } from './unites';

export const ID_LISTE_UNITES = 'metre-liste-unites';

export function idOption(i: number) {
  return `metre-unite-${i}`;
}

export function ListeUnites({
  groupes,
  surbrillance,
  saisie,
  ancre,
  choisir,
}: {
  groupes: GroupeUnites[];
  surbrillance: number;
  saisie: string;
  ancre: RefObject<HTMLElement | null>;
  choisir: (u: Unite) => void;
}) {
  const { t, i18n } = useTranslation();
  const [position, setPosition] = useState<{ top: number; debut: number } | null>(null);
  const rtl = i18n.dir() === 'rtl';
  useLayoutEffect(() => {
    const r = ancre.current?.getBoundingClientRect();
    if (r) setPosition({ top: r.bottom + 2, debut: rtl ? window.innerWidth - r.right : r.left });
  }, [ancre, rtl]);

  const dimensions = (u: Unite) =>
    u.dimensions.length === 0 ? t('metre.colonnes.nombre') : u.dimensions.map((d) => t(`metre.colonnes.${d}`)).join(' × ');
  let rang = -1;
  const vide = groupes.every((g) => g.unites.length === 0);
  // In the page's body: the rows are moved by transforms, which would carry a fixed box along.
  return createPortal(
    <div
      id={ID_LISTE_UNITES}
      role="listbox"
      aria-label={t('metre.unites.titre')}
      className="liste-unites"
      style={{ top: position?.top ?? -9999, insetInlineStart: position?.debut ?? 0 }}
      onMouseDown={(e) => e.preventDefault()}
    >
      {vide && <div className="unite-inconnue-aide">{t('metre.unites.inconnue', { saisie: saisie.trim() })}</div>}
      {groupes.map((g) => (
        <div
          key={g.groupe ?? 'resultats'}
          role="group"
          aria-label={g.groupe ? t(g.groupe === 'utilisees' ? 'metre.unites.utilisees' : `metre.unites.groupes.${g.groupe}`) : undefined}
        >
          {g.groupe && (
            <div className="titre-groupe-unites">
              {t(g.groupe === 'utilisees' ? 'metre.unites.utilisees' : `metre.unites.groupes.${g.groupe}`)}
            </div>
          )}
          {g.unites.map((u) => {
            rang++;
            const i = rang;
            return (
              <div
                key={u.code}
                id={idOption(i)}
                role="option"
                aria-selected={i === surbrillance}
                className="option-unite"
                onClick={() => choisir(u)}
              >
                <span className="code-unite" dir="ltr">
                  {u.code}
                </span>
                <span className="libelle-unite">{t(`metre.unites.libelles.${cleUnite(u.code)}`)}</span>
                <span className="dimensions-unite">{dimensions(u)}</span>
              </div>
            );
          })}
        </div>
      ))}
    </div>,
    document.body,
  );
}
