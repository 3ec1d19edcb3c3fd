// The grid kit every editable table of the page is built on. A screen gives:
// - a column table (DefinitionColonne[]): key, header key, width, type,
//   per-row refusal with its reason, display, stored text, suggestions;
// - a row rendering (RenduLignes): the row's id, class, attributes, extras;
// - a context (ContexteGrille and what its columns read), kept across renders;
// - a pilot (PiloteGrille): its selection and edit state and gestures;
// - an action table (TableActions): name, labels, shortcuts, reason, effect,
//   read by its toolbar, the grid's keyboard and any menu.
export { Grille, type EditionEnCours, type PiloteGrille, type ProprietesGrille, type SelectionCellule } from './Grille';
export type { EditionCellule, GestesLigne, RenduLignes } from './Ligne';
export type { GestesEdition, TexteEdition } from './ChampEdition';
export {
  alignementDe,
  colonneVoisine,
  directionSaisie,
  estNumerique,
  pistesDeColonnes,
  texteAEditerDe,
  type Affichage,
  type ContexteGrille,
  type DefinitionColonne,
  type OptionColonne,
  type Propositions,
  type Refus,
  type TypeColonne,
} from './colonnes';
export {
  actionDeTouche,
  correspond,
  definition,
  executerAction,
  type DefinitionAction,
  type Raccourci,
  type TableActions,
  type TableRaccourcis,
} from './actions';
export { commandeDeTouche, type Commande, type Touche } from './clavier';
export { changementsDuCollage, lireCollage, type Changement } from './collage';
export { clesDesPlaces, defilementPourVoir, MARGE_DE_LIGNES, plageVisible } from './virtualisation';
export { traductionsRetenues } from './traductions-retenues';
export { filtrerOptions, optionDeTexte, sansAccentsMinuscules } from './recherche';
export { convertirSaisieGrille, type ConversionGrille } from './saisie';
export { usePiloteListe, type PiloteListe } from './usePiloteListe';
