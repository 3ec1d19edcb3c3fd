// The workspace: its stores, the affaires and their cycle, the company
// settings, the open tabs, and the country tables the forms offer.
import { appelerEspace } from './appel';
import type { EspaceDeTravail, NomMagasin } from './espace';
import type { SectionAffaire } from '../cadre/sections';

export interface Affaire {
  id: string;
  nom: string;
  client: string | null;
  statut: 'brouillon' | 'remise' | 'gagnee' | 'perdue' | 'execution' | 'terminee' | 'abandonnee';
  pays: string;
  devise: string;
  dateLimiteRemise: string | null;
  totalHt: string | null;
  modifieLe: string;
  historique?: { statut: string; date: string }[];
}

export interface EntreeListeAffaires {
  affaire: Affaire;
  groupe: 'etude' | 'attente' | 'obtenues' | 'closes';
  alerte: 'depassee' | 'proche' | null;
  jours: number | null;
  depuis: string | null;
  modifiable: boolean;
  /** Null for a study in progress unless the list was asked with its steps (they need the DQE figures). */
  etape: EtapeSuivante | null;
}

export type CodeEtape = 'commencer' | 'mesurer' | 'chiffrer' | 'remettre' | 'attendre' | 'executer' | 'close';

/** What to do next on an affaire, where, and how far its quote has come. */
export interface EtapeSuivante {
  code: CodeEtape;
  /** Number of postes the step is about (`mesurer`, `chiffrer`). */
  compte: number | null;
  section: SectionAffaire | null;
  /** Share of postes with an amount, in whole percent. */
  avancement: number;
}

export interface PaysListe {
  code: string;
  devise: string;
  pack: boolean;
}

export interface PackPays {
  code: string | null;
  devise: string;
  tva: string | null;
  document: string;
  identifiants: string[];
  source: string;
}

/** A store's whole state, cached until it changes. */
export function etatMagasin<T>(espace: EspaceDeTravail, magasin: NomMagasin): T {
  return espace.lire(magasin, 'etat', () => appelerEspace<T>(espace, 'etat', { magasin }));
}

/** One affaire's document of a per-affaire store, as the engine holds it. */
export function documentAffaire<T>(espace: EspaceDeTravail, magasin: 'metre' | 'prix', affaire: string): T {
  return espace.lire(magasin, `doc|${affaire}`, () => appelerEspace<T>(espace, 'document', { magasin, affaire }));
}

export function historique(espace: EspaceDeTravail, magasin: 'metre' | 'prix', affaire: string): { passe: number; futur: number } {
  return espace.lire(magasin, `hist|${affaire}`, () => appelerEspace(espace, 'historique', { magasin, affaire }));
}

/** The company resources' undo steps (one history for the whole company). */
export function historiqueMagasin(espace: EspaceDeTravail, magasin: 'ressources'): { passe: number; futur: number } {
  return espace.lire(magasin, 'hist', () => appelerEspace(espace, 'historique', { magasin, affaire: null }));
}

/** Applies the registry rules once after the stores are restored. */
export function purger(espace: EspaceDeTravail): void {
  appelerEspace(espace, 'purger');
}

/** Merges a state into a store as the sync would (test fixtures). */
export function fusionnerMagasin(espace: EspaceDeTravail, magasin: NomMagasin, etat: object): void {
  appelerEspace(espace, 'magasin.fusionner', { magasin, etat });
}

export function annuler(espace: EspaceDeTravail, magasin: 'metre' | 'prix' | 'ressources', affaire?: string): boolean {
  return appelerEspace(espace, 'annuler', { magasin, affaire: affaire ?? null });
}
export function retablir(espace: EspaceDeTravail, magasin: 'metre' | 'prix' | 'ressources', affaire?: string): boolean {
  return appelerEspace(espace, 'retablir', { magasin, affaire: affaire ?? null });
}

export function listeAffaires(espace: EspaceDeTravail, aujourdhui: string): EntreeListeAffaires[] {
  return espace.lire('affaires', `liste|${aujourdhui}`, () => appelerEspace(espace, 'affaires.liste', { aujourdhui }));
}

/** The stores a study's next step reads: its take-off and pricing, and what they depend on. */
export const SOURCES_ETAPES: readonly NomMagasin[] = ['affaires', 'metre', 'prix', 'ressources', 'parametres'];
const listesAvecEtapes = new WeakMap<EspaceDeTravail, { cle: string; valeur: EntreeListeAffaires[] }>();

/** The list with every affaire's next step, kept until one of its source stores changes. */
export function listeAffairesAvecEtapes(espace: EspaceDeTravail, aujourdhui: string): EntreeListeAffaires[] {
  const cle = `${aujourdhui}|${SOURCES_ETAPES.map((m) => espace.revision(m)).join('|')}`;
  const deja = listesAvecEtapes.get(espace);
  if (deja && deja.cle === cle) return deja.valeur;
  const valeur = appelerEspace<EntreeListeAffaires[]>(espace, 'affaires.liste', { aujourdhui, etapes: true });
  listesAvecEtapes.set(espace, { cle, valeur });
  return valeur;
}

export type ChampsAffaire = Partial<Pick<Affaire, 'nom' | 'client' | 'pays' | 'devise' | 'dateLimiteRemise'>>;

export function creerAffaire(espace: EspaceDeTravail, champs: ChampsAffaire): string {
  return appelerEspace(espace, 'affaires.creer', { champs });
}
/** Why the engine refused to create an affaire: nothing was written. */
export interface RefusCreation {
  code: 'champInvalide' | 'paysInconnu' | 'bibliothequeInconnue' | 'modeleInconnu' | 'corpsRequis';
  champ: string;
}

/** A new affaire's first take-off: a built-in template (lot names from `traductions` where given) or a company one. */
export type ModeleCreation = null | { cle: string; corps?: string[]; traductions?: Record<string, string> } | { entreprise: string };

/**
 * Creates an affaire with everything it receives at birth (its country's VAT,
 * its library, null for project prices only, and its first take-off), or
 * nothing and the refusal.
 */
export function creerAffaireReglee(
  espace: EspaceDeTravail,
  champs: ChampsAffaire,
  bibliotheque: string | null,
  modele: ModeleCreation = null,
): { id: string; refus: null } | { id: null; refus: RefusCreation } {
  return appelerEspace(espace, 'affaires.creerReglee', { champs, bibliotheque, modele });
}

/** The first invalid field of a new affaire, or null. */
export function verifierAffaire(espace: EspaceDeTravail, champs: ChampsAffaire): string | null {
  return appelerEspace(espace, 'affaires.verifier', { champs });
}
export function modifierAffaire(espace: EspaceDeTravail, id: string, champs: Partial<Affaire>): void {
  appelerEspace(espace, 'affaires.modifier', { id, champs });
}
export function changerStatut(espace: EspaceDeTravail, id: string, statut: Affaire['statut']): void {
  appelerEspace(espace, 'affaires.changerStatut', { id, statut });
}
export function supprimerAffaire(espace: EspaceDeTravail, id: string): void {
  appelerEspace(espace, 'affaires.supprimer', { id });
}

/** Company settings: the given fields replace the stored ones. */
export function modifierParametres(espace: EspaceDeTravail, champs: object): void {
  appelerEspace(espace, 'parametres.modifier', { champs });
}
/** The company's country, with what it brings (currency, VAT, identifiers). */
export function changerPays(espace: EspaceDeTravail, pays: string): void {
  appelerEspace(espace, 'parametres.changerPays', { pays });
}

export function remplacerOnglets(espace: EspaceDeTravail, onglets: unknown[]): void {
  appelerEspace(espace, 'onglets.remplacer', { onglets });
}

export function listePays(espace: EspaceDeTravail): PaysListe[] {
  return appelerEspace(espace, 'pays.liste');
}
export function packPays(espace: EspaceDeTravail, pays: string, devise: string): PackPays {
  return appelerEspace(espace, 'pays.pack', { pays, devise });
}
