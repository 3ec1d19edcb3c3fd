// The take-off grid: the kit's grid over the engine's view of the take-off,
// as a tree of lots, postes and lignes.
import { useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Grille } from '../grille/Grille';
import { traductionsRetenues } from '../grille/traductions-retenues';
import { useLargeurs } from '../grille/useLargeurs';
import type { VueGrille } from './Cellule';
import { COLONNES_METRE, HAUTEUR_LIGNE, RENDU_METRE } from './colonnesMetre';
import type { Editeur } from './useEditeur';

export function GrilleMetre({ editeur }: { editeur: Editeur }) {
  const { t, i18n } = useTranslation();
  const {
    vue: vueMetre,
    repliesListe,
    total,
    infoSelection,
    edition,
    infoEdition,
    grilleRef,
    verrou,
    lecteurs,
    replies,
    plageApercu,
    apercu,
    basculerRepli,
    unitesUtilisees,
  } = editeur;
  const tRetenue = useMemo(() => traductionsRetenues(t), [t, i18n.language]); // eslint-disable-line react-hooks/exhaustive-deps
  // The fold button acts on the latest state: a new handler at each selection would render every row again.
  const dernier = useRef(basculerRepli);
  dernier.current = basculerRepli;
  const contexte: VueGrille = useMemo(
    () => ({
      verrou,
      lecteurs,
      langue: i18n.language,
      t: tRetenue,
      replies,
      basculerRepli: (id: string) => dernier.current(id),
      unitesUtilisees,
    }),
    [verrou, lecteurs, i18n.language, tRetenue, replies, unitesUtilisees],
  );
  const indexEdition = infoEdition?.index;
  const { largeurs, redimensionner } = useLargeurs('ovrelia.metre.largeurs');
  return (
    <Grille
      refGrille={grilleRef}
      classe="grille-metre"
      role="treegrid"
      libelle={t('metre.grille')}
      colonnes={COLONNES_METRE}
      contexte={contexte}
      rendu={RENDU_METRE}
      hauteurLigne={HAUTEUR_LIGNE}
      total={total}
      rangees={(debut, fin) => vueMetre.rangees(repliesListe, debut, fin)}
      lectureSeule={verrou}
      pilote={editeur.pilote}
      indexSelection={infoSelection?.index ?? undefined}
      edition={edition}
      rangeeEdition={
        edition && infoEdition && indexEdition !== null && indexEdition !== undefined
          ? { rangee: infoEdition.rangee, index: indexEdition }
          : null
      }
      teinte={plageApercu && apercu ? { ...plageApercu, nom: apercu } : null}
      largeurs={largeurs}
      redimensionner={redimensionner}
      actions={{ table: editeur.actions.table, executer: (nom) => void editeur.actions.executer(nom) }}
    />
  );
}
