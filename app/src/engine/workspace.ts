// The workspace: its stores, the affaires and their cycle, the company
// settings, the open tabs, and the country tables the forms offer.
import { appelerEspace } from './appel';
import type { EspaceDeTravail, NomMagasin } from './espace';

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

export type ChampsAffaire = Partial<Pick<Affaire, 'nom' | 'client' | 'pays' | 'devise' | 'dateLimiteRemise'>>;

export function creerAffaire(espace: EspaceDeTravail, champs: ChampsAffaire): string {
  return appelerEspace(espace, 'affaires.creer', { champs });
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
