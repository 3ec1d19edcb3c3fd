// The price grid: the kit's grid over the engine's lots and postes.
import { useTranslation } from 'react-i18next';
import { Grille } from '../grille/Grille';
import { ACTIONS_PRIX, type ActionPrix } from './actionsPrix';
import { COLONNES_PRIX, HAUTEUR_LIGNE_PRIX, RENDU_PRIX } from './colonnesPrix';
import type { EditeurPrix } from './useEditeurPrix';

export function GrillePrix({ editeur, executer }: { editeur: EditeurPrix; executer: (a: ActionPrix) => void }) {
  const { t } = useTranslation();
  const { vue, grille, contexte, lectureSeule } = editeur;
  return (
    <Grille
      refGrille={grille.grilleRef}
      classe="grille-prix"
      role="treegrid"
      libelle={t('prix.grille')}
      colonnes={COLONNES_PRIX}
      contexte={contexte}
      rendu={RENDU_PRIX}
      hauteurLigne={HAUTEUR_LIGNE_PRIX}
      total={vue.lignes.length}
      rangees={(debut, fin) => vue.lignes.slice(debut, fin)}
      lectureSeule={lectureSeule}
      pilote={grille.pilote}
      indexSelection={grille.indexSelection}
      edition={grille.edition}
      rangeeEdition={grille.rangeeEdition}
      actions={{ table: ACTIONS_PRIX, executer }}
    />
  );
}
