// The text field of the cell being edited, with the unit list for a
// poste's unit. Enter and Tab commit and move; Escape abandons; leaving the
// field commits, and an unreadable number keeps the field open.
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { Unite } from '../engine/types';
import type { LecteursUnites } from './lecteurs';
import { ID_LISTE_UNITES, idOption, ListeUnites } from './ListeUnites';
import { optionsUnites } from './unites';
import type { Edition } from './useEditeur';

export interface GestesEdition {
  changerTexte: (texte: string) => void;
  validerEtDeplacer: (lignes: number, colonnes: number) => void;
  validerAuDepart: () => boolean;
  abandonner: () => void;
  /** Units of the take-off's postes, most used first. */
  unitesUtilisees: () => string[];
}

export function ChampEdition({ edition, lecteurs, gestes, numerique }: { edition: Edition; lecteurs: LecteursUnites; gestes: GestesEdition; numerique: boolean }) {
  const { t } = useTranslation();
  const ref = useRef<HTMLInputElement>(null);
  const avecUnites = edition.col === 'unite';
  // Read once when the edit opens: the take-off does not change while its unit is typed.
  const utilisees = useMemo(() => (avecUnites ? gestes.unitesUtilisees() : []), [avecUnites, gestes]);
  const groupes = useMemo(() => (avecUnites ? optionsUnites(edition.texte, lecteurs.table, utilisees) : []), [avecUnites, edition.texte, lecteurs, utilisees]);
  const options = useMemo(() => groupes.flatMap((g) => g.unites), [groupes]);
  const [surbrillance, setSurbrillance] = useState(-1);

  // Before paint, so that the keys typed right after the first one land in the field.
  useLayoutEffect(() => {
    const champ = ref.current;
    if (!champ) return;
    champ.focus({ preventScroll: true });
    champ.setSelectionRange(champ.value.length, champ.value.length);
  }, []);
  // Typed text with at least one match highlights the first one.
  useEffect(() => {
    setSurbrillance(edition.texte.trim() !== '' && options.length > 0 ? 0 : -1);
  }, [edition.texte, options.length]);

  const prendre = (u: Unite | undefined) => {
    if (u) gestes.changerTexte(u.code);
  };
  const clavier = (e: KeyboardEvent<HTMLInputElement>) => {
    e.stopPropagation();
    if (e.key === 'Escape') {
      e.preventDefault();
      gestes.abandonner();
    } else if (e.key === 'Enter' || e.key === 'Tab') {
      e.preventDefault();
      if (avecUnites && surbrillance >= 0) prendre(options[surbrillance]);
      gestes.validerEtDeplacer(e.key === 'Enter' ? 1 : 0, e.key === 'Tab' ? (e.shiftKey ? -1 : 1) : 0);
    } else if (avecUnites && (e.key === 'ArrowDown' || e.key === 'ArrowUp')) {
      e.preventDefault();
      setSurbrillance((s) => (e.key === 'ArrowDown' ? Math.min(options.length - 1, s + 1) : Math.max(-1, s - 1)));
    }
  };
  const quitter = () => {
    // A failed commit keeps the edit: the field takes the focus back.
    if (!gestes.validerAuDepart()) requestAnimationFrame(() => ref.current?.focus({ preventScroll: true }));
  };

  return (
    <>
      <input
        ref={ref}
        className="champ-cellule"
        value={edition.texte}
        dir={numerique || edition.col === 'formule' ? 'ltr' : 'auto'}
        aria-invalid={edition.invalide}
        aria-label={t(`metre.titresColonnes.${edition.col}`)}
        role={avecUnites ? 'combobox' : undefined}
        aria-expanded={avecUnites ? true : undefined}
        aria-controls={avecUnites ? ID_LISTE_UNITES : undefined}
        aria-activedescendant={avecUnites && surbrillance >= 0 ? idOption(surbrillance) : undefined}
        onChange={(e) => gestes.changerTexte(e.target.value)}
        onKeyDown={clavier}
        onBlur={quitter}
        onMouseDown={(e) => e.stopPropagation()}
        onClick={(e) => e.stopPropagation()}
        onDoubleClick={(e) => e.stopPropagation()}
      />
      {edition.invalide && <span className="message-invalide" role="alert">{t('metre.nombreInvalide')}</span>}
      {avecUnites && (
        <ListeUnites
          groupes={groupes}
          surbrillance={surbrillance}
          saisie={edition.texte}
          ancre={ref}
          choisir={(u) => {
            prendre(u);
            gestes.validerEtDeplacer(0, 0);
          }}
        />
      )}
    </>
  );
}
