// Execution through the workspace engine: the progress statements of a won
// affaire (their view and the named operations on them) and its budget with
// the real costs. Every figure is the engine's decimal text.
import { appelerEspace } from './appel';
import type { EspaceDeTravail, NomMagasin } from './espace';
import type { DecimalTexte } from './types';

export const SOURCES_EXECUTION = [
  'metre',
  'prix',
  'ressources',
  'parametres',
  'affaires',
  'situations',
  'couts',
] as const satisfies readonly NomMagasin[];

export type StatutSituation = 'brouillon' | 'soumise' | 'validee' | 'payee';
export type ModeCumul = 'quantite' | 'pourcent';
export type EtatRevision = 'manuel' | 'formule' | 'formule_invalide' | 'indices_manquants';
export type ChampReglage = 'avance' | 'tauxRemboursement' | 'tauxRetenue';

export interface TermeFormule {
  code: string;
  coefficient: string;
  base: string;
}
export interface FormuleRevision {
  fixe: string;
  termes: TermeFormule[];
}

export interface OngletSituation {
  id: string;
  numero: number;
  date: string;
  statut: StatutSituation;
  coefficientRevision: string;
  indices: Record<string, string>;
  etatRevision: EtatRevision;
  coefficient: DecimalTexte;
  peutRepasser: boolean;
  peutSupprimer: boolean;
}

export type LigneSituation =
  | { type: 'lot'; id: string; profondeur: number; code: string; designation: string }
  | {
      type: 'poste';
      id: string;
      profondeur: number;
      code: string;
      designation: string;
      localisation: string;
      unite: string;
      quantite: DecimalTexte | null;
      pu: DecimalTexte | null;
    };

export interface PosteCalcule {
  cumul: DecimalTexte;
  periode: DecimalTexte;
  montantCumul: DecimalTexte;
  montantPeriode: DecimalTexte;
  alertes: ('depassement_quantite' | 'recul')[];
}

export interface ResultatSituation {
  montantCumul: DecimalTexte;
  montantPrecedent: DecimalTexte;
  montantPeriode: DecimalTexte;
  plafonnee: boolean;
  etatRevision: EtatRevision;
  coefficient: DecimalTexte;
  revision: DecimalTexte;
  remboursementAvance: DecimalTexte;
  retenue: DecimalTexte;
  baseTva: DecimalTexte;
  tva: DecimalTexte;
  netAPayer: DecimalTexte;
  postes: Record<string, PosteCalcule>;
}

export interface ErreurCalcul {
  code: string;
  parametres: Record<string, string>;
  message: string;
}

export interface VueSituations {
  ouverte: boolean;
  modifiable: boolean;
  marche: DecimalTexte | null;
  devise: string;
  decimales: number;
  tauxTva: string;
  reglages: Record<ChampReglage, string>;
  formule: FormuleRevision | null;
  verification: { erreurs: string[]; somme: DecimalTexte | null } | null;
  /** A situation has left `brouillon`: the settings and the formula are kept as billed. */
  verrouillee: boolean;
  peutCreer: boolean;
  situations: OngletSituation[];
  choisie: string | null;
  /** The selected situation's entries, by poste. */
  saisies: Record<string, { mode: ModeCumul; valeur: string }>;
  /** Cumulative quantities the selected situation starts from, by poste. */
  precedents: Record<string, DecimalTexte>;
  resultat: ResultatSituation | null;
  avance: DecimalTexte | null;
  erreur: ErreurCalcul | null;
}

const caches = new WeakMap<EspaceDeTravail, Map<string, { revisions: string; valeur: unknown }>>();

function lireVue<T>(espace: EspaceDeTravail, cle: string, lecture: () => T): T {
  let cache = caches.get(espace);
  if (!cache) caches.set(espace, (cache = new Map()));
  const revisions = SOURCES_EXECUTION.map((m) => espace.revision(m)).join('|');
  const entree = cache.get(cle);
  if (entree && entree.revisions === revisions) return entree.valeur as T;
  const valeur = lecture();
  cache.set(cle, { revisions, valeur });
  return valeur;
}

export function vueSituations(espace: EspaceDeTravail, affaire: string, situation: string | null): VueSituations {
  return lireVue(espace, `situations|${affaire}|${situation ?? ''}`, () =>
    appelerEspace<VueSituations>(espace, 'situations.vue', situation ? { affaire, situation } : { affaire }),
  );
}

const SOURCES_LIGNES = ['metre', 'prix', 'ressources', 'parametres', 'affaires'] as const satisfies readonly NomMagasin[];
const lignesLues = new WeakMap<EspaceDeTravail, Map<string, { revisions: string; valeur: LigneSituation[] }>>();

/** The rows of the statements' table: they follow the pricing only, not the entries. */
export function lignesSituations(espace: EspaceDeTravail, affaire: string): LigneSituation[] {
  let cache = lignesLues.get(espace);
  if (!cache) lignesLues.set(espace, (cache = new Map()));
  const revisions = SOURCES_LIGNES.map((m) => espace.revision(m)).join('|');
  const entree = cache.get(affaire);
  if (entree && entree.revisions === revisions) return entree.valeur;
  const valeur = appelerEspace<LigneSituation[]>(espace, 'situations.lignes', { affaire });
  cache.set(affaire, { revisions, valeur });
  return valeur;
}

/** The new situation's id, or null when one cannot be created (a draft is open, no contract amount). */
export function nouvelleSituation(espace: EspaceDeTravail, affaire: string, date: string): string | null {
  return appelerEspace<string | null>(espace, 'situations.nouvelle', { affaire, date });
}

export function modifierSituation(
  espace: EspaceDeTravail,
  affaire: string,
  situation: string,
  champs: { date?: string; coefficientRevision?: string; indices?: Record<string, string> },
): void {
  appelerEspace(espace, 'situations.modifier', { affaire, situation, champs });
}

/** A blank value removes the poste's entry. */
export function saisirCumul(
  espace: EspaceDeTravail,
  affaire: string,
  situation: string,
  poste: string,
  mode: ModeCumul,
  valeur: string,
): void {
  appelerEspace(espace, 'situations.saisir', { affaire, situation, poste, mode, valeur });
}

export function changerStatutSituation(espace: EspaceDeTravail, affaire: string, situation: string, statut: StatutSituation): boolean {
  return appelerEspace<boolean>(espace, 'situations.statut', { affaire, situation, statut });
}

export function supprimerDerniereSituation(espace: EspaceDeTravail, affaire: string): boolean {
  return appelerEspace<boolean>(espace, 'situations.supprimer', { affaire });
}

/** Raises the engine's error ("Nombre positif attendu", locked settings). */
export function modifierReglage(espace: EspaceDeTravail, affaire: string, champ: ChampReglage, valeur: string): void {
  appelerEspace(espace, 'situations.reglage', { affaire, champ, valeur });
}

/** Null removes the formula. */
export function fixerFormule(espace: EspaceDeTravail, affaire: string, formule: FormuleRevision | null): void {
  appelerEspace(espace, 'situations.formule', { affaire, formule });
}

// --- Budget -----------------------------------------------------------------

export type CategorieBudget = 'materiau' | 'main_oeuvre' | 'materiel' | 'sous_traitance' | 'frais_chantier' | 'non_ventile';
export const CATEGORIES_COUT: readonly Exclude<CategorieBudget, 'non_ventile'>[] = [
  'materiau',
  'main_oeuvre',
  'materiel',
  'sous_traitance',
  'frais_chantier',
];

export interface FiguresBudget {
  budget: DecimalTexte;
  reel: DecimalTexte;
  ecart: DecimalTexte;
  depasse: boolean;
  /** Real / budget x 100 as a whole number; null when the budget is zero. */
  consommation: DecimalTexte | null;
  /** The consumption bar's length in percent, at most 100. */
  barre: DecimalTexte | null;
}

export interface GroupeBudget extends FiguresBudget {
  lot: string;
  lignes: (FiguresBudget & { categorie: CategorieBudget })[];
}

export interface CoutReel {
  id: string;
  date: string;
  libelle: string;
  reference: string;
  montant: DecimalTexte;
  categorie: Exclude<CategorieBudget, 'non_ventile'>;
  lotId: string;
}

export interface VueBudget {
  ouvert: boolean;
  modifiable: boolean;
  devise: string;
  decimales: number;
  lots: { id: string; code: string; designation: string }[];
  groupes: GroupeBudget[];
  indicateurs: {
    marche: DecimalTexte | null;
    budget: DecimalTexte;
    reel: DecimalTexte;
    projete: DecimalTexte;
    margePrevue: DecimalTexte | null;
    margeProjetee: DecimalTexte | null;
    /** The projected margin is below the planned one. */
    margeEnRetrait: boolean;
  };
}

export function vueBudget(espace: EspaceDeTravail, affaire: string): VueBudget {
  return lireVue(espace, `budget|${affaire}`, () => appelerEspace<VueBudget>(espace, 'budget.vue', { affaire }));
}

/** The real costs, newest first. */
export function coutsReels(espace: EspaceDeTravail, affaire: string): CoutReel[] {
  return lireVue(espace, `couts|${affaire}`, () => appelerEspace<CoutReel[]>(espace, 'couts.liste', { affaire }));
}

/** The new cost's id; raises the engine's error for a blank label or an unreadable amount. */
export function ajouterCout(espace: EspaceDeTravail, affaire: string, cout: Omit<CoutReel, 'id'>): string {
  return appelerEspace<string>(espace, 'couts.ajouter', { affaire, cout });
}

export function supprimerCout(espace: EspaceDeTravail, affaire: string, id: string): boolean {
  return appelerEspace<boolean>(espace, 'couts.supprimer', { affaire, id });
}
