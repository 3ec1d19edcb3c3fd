// Imports: the client's bill read and analysed by rules into a proposal, the
// manual assistant's sheets and rows, and both merges into the take-off (each
// one undo step). The file's bytes travel beside the arguments.
import { appelerEspace, appelerEspaceAvecCorps } from './appel';
import type { EspaceDeTravail } from './espace';
import type { DecimalTexte } from './types';

export type StatutTotal = 'ok' | 'ecart' | 'absent';
export interface ControleTotal {
  statut: StatutTotal;
  calcule: DecimalTexte;
  fichier: DecimalTexte | null;
}

export type AlerteImport =
  'unite_inconnue' | 'pour_memoire' | 'quantite_illisible' | 'sans_quantite' | 'ecart_montant' | 'code_double' | 'parent_invalide';

export interface ElementImport {
  id: string;
  feuille: number;
  ligne: number;
  type: 'lot' | 'poste';
  typeIA: string;
  parent: string | null;
  profondeur: number;
  code: string;
  designation: string;
  unite: string;
  uniteLue: string;
  quantite: DecimalTexte | null;
  pu: DecimalTexte | null;
  montant: DecimalTexte | null;
  formuleQuantite: string | null;
  confiance: number;
  remarque: string | null;
  alertes: AlerteImport[];
  acceptable: boolean;
  totalLot?: ControleTotal;
}

export interface ColonnesFeuille {
  feuille: number;
  ligneEntete: number | null;
  code: string | null;
  designation: string | null;
  unite: string | null;
  quantite: string | null;
  pu: string | null;
  montant: string | null;
  raisonQuantite: string;
}

export interface AnalyseBordereau {
  document: { feuilles: { index: number; role: string; importer: boolean; raison: string }[]; colonnes: ColonnesFeuille[] };
  lignes: unknown[];
  nonAnalysees: { feuille: number; ligne: number }[];
  modele: string;
}

export interface Proposition {
  document: AnalyseBordereau['document'];
  elements: ElementImport[];
  ecartees: { feuille: number; ligne: number; typeIA: string; designation: string }[];
  nonAnalysees: { feuille: number; ligne: number }[];
  totalDocument: ControleTotal;
  seuil: number;
  modele: string;
}

export interface BordereauAnalyse {
  format: string;
  feuilles: { nom: string; masquee: boolean; nbColonnes: number; nbLignes: number }[];
  analyse: AnalyseBordereau;
  proposition: Proposition;
}

export type ModeImport = 'ajouter' | 'remplacer';

/** The file read and analysed by rules. Raises the engine's error for a file that is not a readable bill. */
export function analyserBordereau(espace: EspaceDeTravail, fichier: Uint8Array): BordereauAnalyse {
  return appelerEspaceAvecCorps(espace, 'import.analyser', {}, fichier);
}

/** The proposal again from a changed analysis (another quantity column). */
export function assemblerProposition(espace: EspaceDeTravail, fichier: Uint8Array, analyse: AnalyseBordereau): Proposition {
  return appelerEspaceAvecCorps(espace, 'import.assembler', { analyse }, fichier);
}

/** The retained elements into the take-off; the new poste of each poste element. */
export function fusionnerProposition(
  espace: EspaceDeTravail,
  affaire: string,
  elements: ElementImport[],
  retenus: string[],
  mode: ModeImport,
): { applique: boolean; postes: Record<string, string> } {
  return appelerEspace(espace, 'import.fusionner', { affaire, elements, retenus, mode });
}

/** The review's ouvrage choices of a poste element: the best pre-chosen when close enough, five at most. */
export interface SuggestionOuvrages {
  element: string;
  choisi: string | null;
  choix: { id: string; designation: string; score: number }[];
}

export function suggestionsOuvragesImport(
  espace: EspaceDeTravail,
  postes: { id: string; designation: string; unite: string }[],
): SuggestionOuvrages[] {
  return appelerEspace(espace, 'import.suggestionsOuvrages', { postes });
}

export interface Correspondance {
  ligne: number;
  colonnes: { code: number | null; designation: number | null; unite: number | null; quantite: number | null };
}
export interface FeuilleAssistant {
  nom: string;
  lignes: { cellules: string[]; gras: boolean }[];
  correspondance: Correspondance;
}
export interface RangeeAssistant {
  source: number;
  code: string;
  designation: string;
  unite: string;
  type: 'lot' | 'poste' | 'ignore';
  quantite: DecimalTexte | null;
  alerte?: 'quantite_illisible' | 'sans_unite';
}

export function lireClasseurAssistant(espace: EspaceDeTravail, fichier: Uint8Array): FeuilleAssistant[] {
  return appelerEspaceAvecCorps(espace, 'import.manuel.lire', {}, fichier);
}

export function classerRangees(
  espace: EspaceDeTravail,
  fichier: Uint8Array,
  feuille: number,
  correspondance: Correspondance,
): { rangees: RangeeAssistant[]; resume: { lots: number; postes: number; ignores: number; alertes: number } } {
  return appelerEspaceAvecCorps(espace, 'import.manuel.classer', { feuille, correspondance }, fichier);
}

export function fusionnerRangees(
  espace: EspaceDeTravail,
  affaire: string,
  rangees: RangeeAssistant[],
  mode: ModeImport,
): { applique: boolean } {
  return appelerEspace(espace, 'import.manuel.fusionner', { affaire, rangees, mode });
}

export type StatutTarif = 'nouvelle' | 'sans_prix' | 'hausse' | 'baisse' | 'inchange';
export interface LigneTarif {
  source: number;
  code: string;
  designation: string;
  unite: string;
  prix: DecimalTexte;
}
export interface LigneComparee {
  ligne: LigneTarif;
  ressourceId: string | null;
  par: 'code' | 'identique' | 'designation' | null;
  statut: StatutTarif;
  ancien: DecimalTexte | null;
  ecart: DecimalTexte | null;
  alerte: boolean;
  /** Ticked at first: not unchanged, no alert, not matched from the designation alone. */
  retenue: boolean;
}
export interface ColonnesTarif {
  code: number | null;
  designation: number | null;
  unite: number | null;
  prix: number | null;
}
export interface ComparaisonTarif {
  bibliotheque: { id: string; nom: string };
  feuilles: { nom: string; nbColonnes: number }[];
  feuille: number;
  entete: { ligne: number; colonnes: ColonnesTarif };
  entetes: string[];
  /** The lines read, in file order. */
  lignes: LigneTarif[];
  comparaison: LigneComparee[];
}

/** A supplier price list read and compared with a library; the sheet and columns default to those detected. */
export function comparerTarif(
  espace: EspaceDeTravail,
  fichier: Uint8Array,
  cible: { bibliotheque: string } | { affaire: string },
  choix: { feuille?: number; colonnes?: ColonnesTarif } = {},
): ComparaisonTarif {
  return appelerEspaceAvecCorps(espace, 'tarif.comparer', { ...cible, ...choix }, fichier);
}

/** The ticked rows into the library, in one undo step of the resources. */
export function appliquerTarif(
  espace: EspaceDeTravail,
  bibliotheque: string,
  retenues: LigneComparee[],
  nature: string,
): { applique: boolean } {
  return appelerEspace(espace, 'tarif.appliquer', { bibliotheque, retenues, nature });
}
