// Documents: amounts and numbers written out in words, the workbook, the
// affaire cycle with its bid, and the submitted versions.
import { appelerEspace, appelerMoteur } from './appel';
import type { EspaceDeTravail, NomMagasin } from './espace';
import type { Moteur } from './moteur';
import type { Diagnostic } from './pricing';
import type { DecimalTexte } from './types';
import type { Affaire, EtapeSuivante } from './workspace';

export function enLettres(moteur: Moteur, nombre: DecimalTexte, langue: string): string {
  return appelerMoteur(moteur, 'enLettres', { nombre, langue });
}

/** Null where the language has no wording for the currency. `piece`: the sentence of a quote or of a progress statement. */
export function montantEnLettres(
  moteur: Moteur,
  montant: DecimalTexte,
  devise: string,
  decimales: number,
  langue: string,
  piece: 'devis' | 'decompte' = 'devis',
): string | null {
  return appelerMoteur(moteur, 'montantEnLettres', { montant, devise, decimales, langue, piece });
}

export interface Classeur {
  nom: string;
  type: string;
  octets: Uint8Array;
}

/**
 * The client's DQE workbook, written by the engine: its file name, MIME type and bytes.
 * `date` is today's date as the page words it. Raises the engine's error when the DQE is empty or unavailable.
 */
export function classeurDqe(espace: EspaceDeTravail, affaire: string, langue: string, date: string): Classeur {
  const r = appelerEspace<{ nom: string; type: string; octets: string }>(espace, 'documents.classeur', { affaire, langue, date });
  const brut = atob(r.octets);
  const octets = new Uint8Array(brut.length);
  for (let i = 0; i < brut.length; i++) octets[i] = brut.charCodeAt(i);
  return { nom: r.nom, type: r.type, octets };
}

// --- The affaire cycle and the bid ------------------------------------------

export type ActionCycle = 'remettre' | 'abandonner' | 'gagner' | 'perdre' | 'reprendre' | 'demarrer' | 'receptionner' | 'rouvrir';

export interface ActionOfferte {
  action: ActionCycle;
  cible: Affaire['statut'];
  principale: boolean;
  /** What the action does to the frozen prices. */
  prix: 'figer' | 'liberer' | 'aucun';
}

export interface EtatCycle {
  statut: Affaire['statut'];
  /** Timestamp of entering the current status, when the history has it. */
  depuis: string | null;
  actions: ActionOfferte[];
  /** The action back to the study (`reprendre`, `rouvrir`), when the status offers one. */
  retour: ActionOfferte | null;
  modifiable: boolean;
  lectureSeule: boolean;
}

export interface PosteAVerifier {
  poste: string;
  code: string;
  designation: string;
  section: 'metre' | 'prix';
  diagnostics: Diagnostic[];
}

export interface PointsAVerifier {
  /** Postes with at least one diagnostic. */
  postes: number;
  liste: PosteAVerifier[];
  /** Postes beyond the list. */
  autres: number;
}

export interface ConfirmationRemise {
  /** `absent`: no poste; `incalculable`: the DQE cannot be computed. */
  dqe: 'absent' | 'incalculable' | 'calcule';
  totalHt: DecimalTexte | null;
  devise: string;
  decimales: number;
  incomplets: number;
  installationVide: boolean;
  prixAnciens: number;
  points: PointsAVerifier;
}

export interface LigneInstantane {
  id: string;
  code: string;
  designation: string;
  unite: string;
  quantite: DecimalTexte | null;
  pu: DecimalTexte | null;
  montant: DecimalTexte | null;
}

export interface Version {
  id: string;
  date: string;
  numero: number;
  devise: string;
  /** Decimals of the version's currency (read with the list, not stored). */
  decimales: number;
  totalHt: DecimalTexte;
  lignes: LigneInstantane[];
}

export type ChiffresCote = Pick<LigneInstantane, 'quantite' | 'pu' | 'montant'>;

export interface LigneComparaison {
  id: string;
  code: string;
  designation: string;
  unite: string;
  /** The reference side's figures, null when the poste is not in it. */
  a: ChiffresCote | null;
  /** The compared side's figures, null when the poste is not in it. */
  b: ChiffresCote | null;
  ecartQuantite: DecimalTexte | null;
  ecartPu: DecimalTexte | null;
  ecartMontant: DecimalTexte | null;
  statut: 'ajoute' | 'retire' | 'modifie' | 'identique';
}

export interface Comparaison {
  lignes: LigneComparaison[];
  /** How many lines are identical (left out of `lignes` when only the gaps were asked for). */
  identiques: number;
  totalA: DecimalTexte;
  totalB: DecimalTexte;
  /** Null when the two sides are in different currencies. */
  ecart: DecimalTexte | null;
  /** Difference over the reference total, in percent to one decimal; null when the reference is zero. */
  pourcent: DecimalTexte | null;
  deviseA: string;
  deviseB: string;
  decimalesA: number;
  decimalesB: number;
  memeDevise: boolean;
}

// Read after every change of the stores they come from; kept while none of them changed.
const SOURCES_OFFRE: NomMagasin[] = ['metre', 'prix', 'ressources', 'parametres', 'affaires', 'versions'];
const caches = new WeakMap<EspaceDeTravail, Map<string, { revisions: string; valeur: unknown }>>();

function lire<T>(espace: EspaceDeTravail, cle: string, lecture: () => T): T {
  let cache = caches.get(espace);
  if (!cache) caches.set(espace, (cache = new Map()));
  const revisions = SOURCES_OFFRE.map((m) => espace.revision(m)).join('|');
  const entree = cache.get(cle);
  if (entree && entree.revisions === revisions) return entree.valeur as T;
  const valeur = lecture();
  cache.set(cle, { revisions, valeur });
  return valeur;
}

/** The status, the actions it offers and whether the study may change; null for an unknown affaire. */
export function etatCycle(espace: EspaceDeTravail, affaire: string): EtatCycle | null {
  return lire(espace, `cycle|${affaire}`, () => appelerEspace<EtatCycle | null>(espace, 'cycle.etat', { affaire }));
}

/** Performs an action without asking: false when the status does not offer it. */
export function executerAction(espace: EspaceDeTravail, affaire: string, action: ActionCycle): boolean {
  return appelerEspace<boolean>(espace, 'cycle.executer', { affaire, action });
}

/** What the submission's confirmation says: total, warnings, points to check. */
export function confirmationRemise(espace: EspaceDeTravail, affaire: string, maintenant: string): ConfirmationRemise {
  return appelerEspace<ConfirmationRemise>(espace, 'cycle.confirmation', { affaire, maintenant });
}

export function pointsAVerifier(espace: EspaceDeTravail, affaire: string, maximum: number): PointsAVerifier {
  return lire(espace, `points|${affaire}|${maximum}`, () => appelerEspace<PointsAVerifier>(espace, 'cycle.points', { affaire, maximum }));
}

/** The next step of one affaire (the list computes them all at once). */
export function etapeAffaire(espace: EspaceDeTravail, affaire: string): EtapeSuivante | null {
  return lire(espace, `etape|${affaire}`, () => appelerEspace<EtapeSuivante | null>(espace, 'cycle.etape', { affaire }));
}

/** The affaire's submitted versions, oldest first. */
export function versionsAffaire(espace: EspaceDeTravail, affaire: string): Version[] {
  return lire(espace, `versions|${affaire}`, () => appelerEspace<Version[]>(espace, 'versions.liste', { affaire }));
}

/**
 * Two versions side by side; null stands for the study in progress. With
 * `seulementEcarts` the identical lines are only counted, as the screen hides them.
 */
export function comparerVersions(
  espace: EspaceDeTravail,
  affaire: string,
  reference: number | null,
  comparee: number | null,
  seulementEcarts = false,
): Comparaison {
  return lire(espace, `comparer|${affaire}|${reference}|${comparee}|${seulementEcarts}`, () =>
    appelerEspace<Comparaison>(espace, 'versions.comparer', { affaire, reference, comparee, seulementEcarts }),
  );
}
