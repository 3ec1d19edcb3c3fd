// The take-off: units and quantities (stateless), an affaire's take-off and
// its undoable operations, the grid's view of it, and the take-off templates.
import { appelerEspace, appelerMoteur } from './appel';
import type { EspaceDeTravail } from './espace';
import type { Moteur } from './moteur';
import type { CalculMetre, Dimension, Ligne, Metre, Poste, ResultatLigne, ResultatPoste, Unite } from './types';

export function normaliserUnite(moteur: Moteur, texte: string): { code: string; connue: boolean } {
  return appelerMoteur(moteur, 'normaliserUnite', { texte });
}
export function dimensionsDeUnite(moteur: Moteur, texte: string | null | undefined): Dimension[] {
  return appelerMoteur(moteur, 'dimensionsDeUnite', { texte: texte ?? null });
}
export function tableDesUnites(moteur: Moteur): Unite[] {
  return appelerMoteur(moteur, 'tableDesUnites');
}
export function quantiteLigne(moteur: Moteur, ligne: Ligne, unite: string): ResultatLigne {
  return appelerMoteur(moteur, 'quantiteLigne', { ligne, unite });
}
export function quantitePoste(moteur: Moteur, poste: Pick<Poste, 'unite' | 'quantiteSaisie' | 'origine'>, lignes: Ligne[]): ResultatPoste {
  return appelerMoteur(moteur, 'quantitePoste', { poste: { type: 'poste', ...poste }, lignes });
}
export function calculerMetre(moteur: Moteur, metre: Metre): CalculMetre {
  return appelerMoteur(moteur, 'calculerMetre', { metre });
}
export function dimensionsDeLigne(moteur: Moteur, metre: Metre, ligne: string): Dimension[] | null {
  return appelerMoteur(moteur, 'dimensionsDeLigne', { metre, ligne });
}

export type OperationMetre =
  | { operation: 'ajouterLot' | 'ajouterPoste'; arguments: { selection: string | null } }
  | { operation: 'ajouterLigne'; arguments: { selection: string | null; deduction?: boolean } }
  | { operation: 'supprimer' | 'dupliquer' | 'indenter' | 'desindenter'; arguments: { id: string } }
  | { operation: 'deplacer'; arguments: { id: string; pas: -1 | 1 } }
  | { operation: 'modifierChamps'; arguments: { changements: { id: string; champs: Record<string, unknown> }[] } }
  | { operation: 'inserer'; arguments: { noeud: Record<string, unknown>; index: number } }
  | {
      operation: 'coller';
      arguments: {
        poste: string;
        changements: { id: string; champs: Record<string, unknown> }[];
        nouvelles: Record<string, unknown>[];
      };
    };

/** An affaire's take-off as stored, cached until the take-off store changes. */
export function documentMetre(espace: EspaceDeTravail, affaire: string): Metre {
  return espace.lire('metre', `doc|${affaire}`, () => appelerEspace<Metre>(espace, 'document', { magasin: 'metre', affaire }));
}
export function calculMetre(espace: EspaceDeTravail, affaire: string): CalculMetre {
  return espace.lire('metre', `calcul|${affaire}`, () => appelerEspace<CalculMetre>(espace, 'metre.calcul', { affaire }));
}
/** Number of top-level nodes of each take-off held, by affaire (not the take-offs themselves). */
export function racinesDesMetres(espace: EspaceDeTravail): Record<string, number> {
  return espace.lire('metre', 'racines', () => appelerEspace(espace, 'metres.racines'));
}
export function nombreDePostes(espace: EspaceDeTravail, affaire: string): number {
  return appelerEspace(espace, 'metre.nombreDePostes', { affaire });
}
/** One undoable step of the take-off; `id` is the node created, if any. */
export function appliquerMetre(espace: EspaceDeTravail, affaire: string, op: OperationMetre): { applique: boolean; id: string | null } {
  return appelerEspace(espace, 'metre.appliquer', { affaire, ...op });
}
/** A new affaire's take-off from a built-in template; lot names from `traductions` where given. */
export function initialiserModele(
  espace: EspaceDeTravail,
  affaire: string,
  modele: string,
  corps: string[] = [],
  traductions: Record<string, string> = {},
): boolean {
  return appelerEspace(espace, 'metre.initialiserModele', { affaire, modele, corps, traductions });
}

// The grid's view: the engine keeps display order and counts; rows are typed by the grid.
export function vueMetreEtat(
  espace: EspaceDeTravail,
  affaire: string,
  replies: readonly string[],
): { revision: number; verrou: boolean; total: number } {
  return appelerEspace(espace, 'metre.vue.etat', { affaire, replies });
}
export function vueMetreRangees<R>(
  espace: EspaceDeTravail,
  affaire: string,
  replies: readonly string[],
  debut: number,
  fin: number,
): { verrou: boolean; debut: number; rangees: R[] } {
  return appelerEspace(espace, 'metre.vue.rangees', { affaire, replies, debut, fin });
}
export function vueMetreNoeud<N>(
  espace: EspaceDeTravail,
  affaire: string,
  replies: readonly string[],
  id: string,
): (N & { revision: number; verrou: boolean }) | null {
  return appelerEspace(espace, 'metre.vue.noeud', { affaire, replies, id });
}
/** Codes of the known units of the take-off's postes, most used first. */
export function vueMetreUnites(espace: EspaceDeTravail, affaire: string): string[] {
  return appelerEspace(espace, 'metre.vue.unites', { affaire });
}

export interface ModeleCatalogue {
  cle: string;
  nom: string;
  aide: string;
  principal: boolean;
  corps: string[];
}

/** The built-in take-off templates offered for a new affaire. */
export function modelesDuCatalogue(espace: EspaceDeTravail): ModeleCatalogue[] {
  return appelerEspace(espace, 'catalogue.modeles');
}
/** Saves an affaire's take-off structure as a company template. */
export function enregistrerModele(espace: EspaceDeTravail, affaire: string, nom: string, inclurePostes: boolean): void {
  appelerEspace(espace, 'modeles.enregistrer', { affaire, nom, inclurePostes });
}
export function supprimerModele(espace: EspaceDeTravail, id: string): void {
  appelerEspace(espace, 'modeles.supprimer', { id });
}
export function compterModele(espace: EspaceDeTravail, racines: unknown): { lots: number; postes: number } {
  return appelerEspace(espace, 'modeles.compter', { racines });
}
