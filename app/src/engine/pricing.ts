// Pricing through the workspace engine: the priced take-off, the diagnostics
// and the DQE of an affaire (views computed by the engine), and the named
// operations on the resources and project-prices stores. Every number is
// decimal text; the page never computes one.
import { appelerEspace } from './appel';
import type { EspaceDeTravail, NomMagasin } from './espace';
import type { DecimalTexte } from './types';

export type ChampK = 'fraisChantier' | 'fraisGeneraux' | 'fraisAdministratifs' | 'aleas' | 'benefice';
export type PourcentsK = Record<ChampK, string>;
export type Nature = 'materiau' | 'main_oeuvre' | 'materiel' | 'sous_traitance';
export type SourceTarification = 'ouvrage' | 'direct' | 'sous_traitance';
export type EtatLien = 'modifie' | 'lie' | 'ouvrage_supprime' | 'sans_ouvrage';

export interface KEffectif {
  pourcents: PourcentsK;
  origineBenefice: 'poste' | 'lot' | 'projet' | 'entreprise';
  lotSource?: string;
}

export interface ResultatPrix {
  k: DecimalTexte;
  numerateur: DecimalTexte;
  denominateur: DecimalTexte;
  puExact: DecimalTexte;
  pu: DecimalTexte;
  marge: DecimalTexte;
}

export interface CalculPoste {
  debourse: DecimalTexte | null;
  lignesEnErreur: number;
  k: KEffectif;
  prix: ResultatPrix | null;
  kImpossible: boolean;
  beneficeNegatif: boolean;
}

/** The profit a row follows when it has none of its own, with its origin (and the lot's code for `lot`). */
export interface BeneficeHerite {
  valeur: string;
  origine: KEffectif['origineBenefice'];
  lot?: string;
}

export interface OrigineFichier {
  fichier: string;
  le: string;
  prix: string;
  type: 'vente' | 'debourse';
}

export type LigneVuePrix =
  | {
      type: 'lot';
      id: string;
      profondeur: number;
      code: string;
      designation: string;
      beneficeLot: string | null;
      beneficeHerite: BeneficeHerite;
    }
  | {
      type: 'poste';
      id: string;
      profondeur: number;
      code: string;
      designation: string;
      unite: string;
      quantite: DecimalTexte | null;
      origineQuantite: 'calculee' | 'saisie' | 'importee' | null;
      source: SourceTarification;
      ouvrageId: string | null;
      etatLien: EtatLien;
      nouvelleVersion: boolean;
      calcul: CalculPoste;
      chiffre: boolean;
      /** The code of the lot that gives the profit, for origin `lot`. */
      lotSourceCode: string | null;
      /** The exact fraction of the poste's K; null when its fields cannot make one. */
      termes: { k: DecimalTexte; numerateur: DecimalTexte; denominateur: DecimalTexte } | null;
      debourseSaisi: string;
      benefice: string | null;
      beneficeHerite: BeneficeHerite;
      ouvrage: { code: string; designation: string; unite: string; uniteDifferente: boolean } | null;
      origine: OrigineFichier | null;
    };

export interface VuePrix {
  lignes: LigneVuePrix[];
  totaux: { postes: number; chiffres: number; debourse: DecimalTexte; vente: DecimalTexte; marge: DecimalTexte | null };
  kProjet: PourcentsK;
  gele: boolean;
  /** False when the affaire's status locks its prices. */
  modifiable: boolean;
  /** The name of the library the resource prices come from; null for none. */
  bibliotheque: string | null;
  /** Resources the affaire's compositions use with neither an own price nor one in its library. */
  ressourcesSansPrix: number;
  tva: string;
  devise: string;
}

export type CodeDiagnostic =
  'quantite_nulle' | 'quantite_negative' | 'dimension_inutile' | 'sans_prix' | 'main_oeuvre_elevee' | 'marge_negative' | 'marge_faible';

export interface Diagnostic {
  code: CodeDiagnostic;
  posteId: string;
  valeur: string | null;
  section: 'metre' | 'prix';
  message: string;
}

export interface VueDiagnostics {
  liste: Diagnostic[];
  parPoste: Record<string, Diagnostic[]>;
  preparation: {
    postes: number;
    mesures: number;
    chiffres: number;
    kImpossibles: number;
    installationVide: boolean;
    prixAnciens: number;
    etapes: { metre: boolean; chiffrage: boolean; coefficients: boolean; offre: boolean };
  };
  alertes: { metre: number; prix: number };
}

export type LigneDqe =
  | { type: 'lot'; id: string; profondeur: number; code: string; designation: string }
  | {
      type: 'poste';
      id: string;
      profondeur: number;
      code: string;
      designation: string;
      unite: string;
      quantite: DecimalTexte | null;
      prixUnitaire: DecimalTexte | null;
      montant: DecimalTexte | null;
      raison: 'sansQuantite' | 'sansPrix' | 'kImpossible' | null;
      prestation?: 'fourniture' | 'pose';
      natureQuantite?: 'forfaitaire';
    }
  | {
      type: 'sousTotal';
      id: string;
      profondeur: number;
      code: string;
      designation: string;
      montant: DecimalTexte | null;
      incomplets: number;
    };

export interface VueDqe {
  lignes: LigneDqe[];
  totalHt: DecimalTexte | null;
  tauxTva: string;
  tva: DecimalTexte | null;
  totalTtc: DecimalTexte | null;
  devise: string;
  decimales: number;
  document: 'dqe' | 'dpgf';
  /** Why the DQE is unavailable (a negative quantity, an unreadable value); null when it is. */
  erreur: string | null;
  postes: number;
  incomplets: number;
  sansQuantite: number;
  sansPrix: number;
  kImpossibles: number;
  /** Postes without a selling price, K impossible included. */
  aChiffrer: number;
  quantitesNulles: number;
}

/** The DQE screen's view: the rows and totals, and what its VAT field and exports need. */
export interface VueDqeEcran extends VueDqe {
  /** The affaire's own rate, null when it follows the company's. */
  tvaPropre: string | null;
  tvaEntreprise: string;
  /** The code of `erreur`, for the page to word it. */
  erreurCode: string | null;
  gele: boolean;
  /** The affaire is not `brouillon`: its pricing record refuses changes. */
  verrouille: boolean;
  /** The workbook's file name in the language asked. */
  nomFichier: string;
  entreprise: string;
  /** Address, telephone, e-mail and legal identifiers of the company, as one line. */
  contact: string;
  affaireNom: string;
  client: string;
}

export interface Applique {
  applique: boolean;
  id: string | null;
  compte?: { ressources: number; ouvrages: number; prix: number };
}

// Views change only when one of these stores does; the engine also caches them by document identity.
const SOURCES: NomMagasin[] = ['metre', 'prix', 'ressources', 'parametres', 'affaires'];
const caches = new WeakMap<EspaceDeTravail, Map<string, { revisions: string; valeur: unknown }>>();

function lireVue<T>(espace: EspaceDeTravail, cle: string, lecture: () => T): T {
  let cache = caches.get(espace);
  if (!cache) caches.set(espace, (cache = new Map()));
  const revisions = SOURCES.map((m) => espace.revision(m)).join('|');
  const entree = cache.get(cle);
  if (entree && entree.revisions === revisions) return entree.valeur as T;
  const valeur = lecture();
  cache.set(cle, { revisions, valeur });
  return valeur;
}

/** The priced take-off: quantities, dry costs, K and selling prices per poste, and the totals. */
export function vuePrix(espace: EspaceDeTravail, affaire: string): VuePrix {
  return lireVue(espace, `prix|${affaire}`, () => appelerEspace<VuePrix>(espace, 'prix.vue', { affaire }));
}

/** The DQE: rows in display order, amounts rounded to the currency, totals, VAT once on the total. */
export function vueDqe(espace: EspaceDeTravail, affaire: string, langue = 'fr'): VueDqeEcran {
  return lireVue(espace, `dqe|${affaire}|${langue}`, () => appelerEspace<VueDqeEcran>(espace, 'prix.dqe', { affaire, langue }));
}

/** Diagnostics and readiness; `maintenant` (ISO-8601) dates the old-price check. */
export function vueDiagnostics(espace: EspaceDeTravail, affaire: string, maintenant: string): VueDiagnostics {
  return lireVue(espace, `diagnostics|${affaire}|${maintenant}`, () =>
    appelerEspace<VueDiagnostics>(espace, 'prix.diagnostics', { affaire, maintenant }),
  );
}

export type ErreurLigne = 'quantite_invalide' | 'perte_invalide' | 'prix_manquant' | 'ressource_manquante';

export interface LigneComposition {
  id: string;
  ressourceId: string | null;
  quantite: string;
  perte: string;
  equipe?: boolean;
  origine?: 'ia';
}

export interface LigneEvaluee {
  ligne: LigneComposition;
  ressource: { code: string; designation: string; unite: string; nature: Nature } | null;
  /** The price is the affaire's own (else the project library's). */
  prixPropre: boolean;
  prix: DecimalTexte | null;
  montant: DecimalTexte | null;
  erreur: ErreurLigne | null;
}

export interface Difference {
  type: 'retiree' | 'modifiee' | 'ajoutee';
  cle: string;
  avant: LigneComposition | null;
  apres: LigneComposition | null;
}

export interface DetailPoste {
  tarification: { source: SourceTarification; ouvrageId: string | null; debourse: string; benefice: string; composition: unknown[] | null };
  ouvrage: { id: string; code: string; designation: string; unite: string } | null;
  /** The material surcharge in force, percent text; null when it adds nothing. */
  majoration: string | null;
  arrondi: { pas: string; sens: 'proche' | 'superieur' };
  etatLien: EtatLien;
  nouvelleVersion: boolean;
  composition: LigneEvaluee[];
  total: DecimalTexte;
  lignesEnErreur: number;
  comparaison: Difference[];
  calcul: CalculPoste;
}

/** One poste's composition evaluated line by line, its link state and the comparison with its ouvrage; null for an unknown poste. */
export function detailPoste(espace: EspaceDeTravail, affaire: string, poste: string): DetailPoste | null {
  return lireVue(espace, `poste|${affaire}|${poste}`, () => appelerEspace<DetailPoste | null>(espace, 'prix.poste', { affaire, poste }));
}

export interface OuvrageScore {
  id: string;
  code: string;
  designation: string;
  unite: string;
  score: number;
}

/** The ouvrages offered under a poste without one: the three closest by designation and unit, scoring at least 0.2. */
export function suggestionsOuvrages(espace: EspaceDeTravail, designation: string, unite: string): OuvrageScore[] {
  return lireVue(espace, `suggestions|${designation}|${unite}`, () =>
    appelerEspace<OuvrageScore[]>(espace, 'prix.suggestionsOuvrages', { designation, unite }),
  );
}

export interface LiaisonProposee {
  poste: string;
  code: string;
  designation: string;
  unite: string;
  /** At most three, best first, each scoring at least 0.15. */
  candidats: OuvrageScore[];
  /** The best candidate when it scores at least 0.3. */
  propose: string | null;
  /** Proposed, scoring at least 0.6, with a compatible unit: ticked from the start. */
  sur: boolean;
}

/** The postes still to price, in tree order, with the ouvrages closest to each. */
export function liaisonAutomatique(espace: EspaceDeTravail, affaire: string): { postes: LiaisonProposee[]; proches: number } {
  return appelerEspace(espace, 'prix.liaisonAutomatique', { affaire });
}

export type AffichageK =
  | {
      k: DecimalTexte;
      numerateur: DecimalTexte;
      denominateur: DecimalTexte;
      /** Percent, to the step 0.1. */
      marge: DecimalTexte;
      fc: DecimalTexte;
      s: DecimalTexte;
      beneficeNegatif: boolean;
      erreur?: undefined;
    }
  | { erreur: string };

export interface PanneauK {
  champs: { champ: ChampK; propre: string | null; entreprise: string; effectif: string }[];
  ecarts: number;
  calcul: AffichageK;
  gele: boolean;
  dateGel: string | null;
}

/** The affaire's K panel: each field against the company's, the K, frozen values once frozen. */
export function panneauK(espace: EspaceDeTravail, affaire: string): PanneauK {
  return lireVue(espace, `panneauK|${affaire}`, () => appelerEspace<PanneauK>(espace, 'prix.panneauK', { affaire }));
}

export interface ApercuChiffrage {
  calcul: AffichageK;
  apercu: { debourse: DecimalTexte; pu: DecimalTexte } | null;
  exemple: { valeur: DecimalTexte; arrondi: DecimalTexte } | null;
  tauxFraisGeneraux: DecimalTexte | null;
  devise: string;
}

/** The settings preview: the company K, 100 000 through it, the rounding example, the accounting rate. */
export function apercuChiffrage(espace: EspaceDeTravail): ApercuChiffrage {
  return lireVue(espace, 'apercuChiffrage', () => appelerEspace<ApercuChiffrage>(espace, 'prix.apercuChiffrage', {}));
}

export interface RessourceListee {
  id: string;
  code: string;
  designation: string;
  unite: string;
  nature: Nature;
}

/** The catalogue's resources in catalogue order. */
export function listeRessources(espace: EspaceDeTravail): RessourceListee[] {
  return lireVue(espace, 'ressources', () => appelerEspace<RessourceListee[]>(espace, 'ressources.liste', {}));
}

export type OperationRessources =
  | { operation: 'ajouterRessource'; arguments: { champs?: Record<string, unknown>; apres?: string | null } }
  | { operation: 'modifierRessource'; arguments: { id: string; champs: Record<string, unknown> } }
  | {
      operation: 'supprimerRessource' | 'supprimerOuvrage' | 'supprimerBibliotheque' | 'definirParDefaut' | 'activerBibliotheque';
      arguments: { id: string };
    }
  | {
      operation: 'fixerPrix';
      arguments: { bibliotheque: string; ressource: string; valeur: string; source?: 'saisie' | 'tarif' | 'reference' };
    }
  | { operation: 'reviserPrix'; arguments: { bibliotheque: string; ressources: string[]; pourcent: string } }
  | { operation: 'creerBibliotheque'; arguments: { champs?: Record<string, unknown> } }
  | { operation: 'dupliquerBibliotheque'; arguments: { id: string; nom: string } }
  | { operation: 'modifierBibliotheque' | 'modifierOuvrage'; arguments: { id: string; champs: Record<string, unknown> } }
  | { operation: 'attribuerBibliotheque'; arguments: { affaire: string; bibliotheque: string | null } }
  | { operation: 'fixerSurcharge'; arguments: { affaire: string; ressource: string; valeur: string } }
  | {
      operation: 'appliquerPropositions';
      arguments: { affaire: string; cible: 'projet' | 'bibliotheque'; items: { ressourceId: string; valeur: string; source?: string }[] };
    }
  | { operation: 'ressourceDepuisReference'; arguments: { item: Record<string, unknown>; bibliotheque: string | null } }
  | { operation: 'catalogueDeDepart'; arguments: { bibliotheque: string } }
  | { operation: 'creerOuvrage'; arguments: { champs?: Record<string, unknown> } }
  | { operation: 'dupliquerOuvrage'; arguments: { id: string; suffixe?: string } }
  | { operation: 'ajouterLigne'; arguments: { ouvrage: string; apres?: string | null } }
  | { operation: 'modifierLigne'; arguments: { ouvrage: string; ligne: string; champs: Record<string, unknown> } }
  | { operation: 'supprimerLigne'; arguments: { ouvrage: string; ligne: string } }
  | { operation: 'modifierEquipe'; arguments: { ouvrage: string; champs: { rendement?: string; equipe?: unknown[] } } }
  | { operation: 'integrerComposition'; arguments: { ouvrage: string; lignes: unknown[]; mode: 'ajouter' | 'remplacer' } };

/** One undoable step of the company resources record. */
export function appliquerRessources(espace: EspaceDeTravail, op: OperationRessources): Applique {
  return appelerEspace(espace, 'ressources.appliquer', op);
}

export interface BibliothequeProposee {
  id: string;
  nom: string;
  devise: string;
  type: 'entreprise' | 'importee' | 'ovrelia';
  /** Resources holding a price in this library, out of `total`. */
  renseignes: number;
  total: number;
}

/** The libraries a new affaire can follow, in library order, and the one preset (null: none). */
export function bibliothequesProposees(espace: EspaceDeTravail): { choix: BibliothequeProposee[]; preselection: string | null } {
  return appelerEspace(espace, 'ressources.bibliothequesProposees', {});
}

export type OperationPrix =
  | { operation: 'modifierTarification'; arguments: { poste: string; champs: Record<string, unknown> } }
  | { operation: 'lierOuvrage'; arguments: { poste: string; ouvrage: string } }
  | { operation: 'lierOuvrages'; arguments: { liens: { poste: string; ouvrage: string }[] } }
  | {
      operation: 'modifierComposition';
      arguments: { poste: string; action: 'ajouter' | 'modifier' | 'supprimer'; ligne?: string; champs?: Record<string, unknown> };
    }
  | { operation: 'reprendreOuvrage'; arguments: { poste: string } }
  | { operation: 'garderVersion'; arguments: { poste: string } }
  | { operation: 'fixerK'; arguments: { champ: ChampK; valeur: string | null } }
  | { operation: 'fixerBeneficeLot'; arguments: { lot: string; valeur: string } }
  | { operation: 'fixerMajoration' | 'fixerTva'; arguments: { valeur: string | null; sansEtape?: boolean } }
  | { operation: 'fixerMoyens'; arguments: { lignes: LigneMoyen[] } };

/**
 * One undoable step of the affaire's pricing record; refused (false) unless the affaire is `brouillon`.
 * With `sansEtape` (settings made while creating the affaire) the change is written outside the history.
 */
export function appliquerPrix(espace: EspaceDeTravail, affaire: string, op: OperationPrix): boolean {
  return appelerEspace(espace, 'prix.operation', { affaire, ...op });
}

/** Freezing on submission and freeing on reopening (the affaire cycle calls them). */
export function figerPrix(espace: EspaceDeTravail, affaire: string): void {
  appelerEspace(espace, 'prix.figer', { affaire });
}
export function libererPrix(espace: EspaceDeTravail, affaire: string): void {
  appelerEspace(espace, 'prix.liberer', { affaire });
}

/** Generates the demonstration affaire; returns its id and what was created. */
export function genererDemonstration(
  espace: EspaceDeTravail,
  nom?: string,
): { affaire: string; ressources: number; ouvrages: number; postes: number } {
  return appelerEspace(espace, 'prix.demo', nom ? { nom } : {});
}

/** Hours per working day: stored, and every crew recomputed in one resources step; empty or 0 is ignored. */
export function changerHeuresParJour(espace: EspaceDeTravail, valeur: string): boolean {
  return appelerEspace(espace, 'parametres.heuresParJour', { valeur });
}

/** The settings preview: a dry cost through the company K and rounding. */
export function apercuPrixVente(espace: EspaceDeTravail, debourse: DecimalTexte): ResultatPrix {
  return appelerEspace(espace, 'prix.prixVente', { debourse });
}

/** Profit percent (4 decimals) giving exactly the target K with the other four fields. */
export function beneficePourK(espace: EspaceDeTravail, k: DecimalTexte, pourcents: PourcentsK): DecimalTexte {
  return appelerEspace(espace, 'prix.beneficePourK', { k, pourcents });
}

export type CategorieMoyen = 'encadrement' | 'installation' | 'gardiennage' | 'materiel' | 'autre';
export type ModeMoyen = 'forfait' | 'mois' | 'jour';

export interface LigneMoyen {
  id: string;
  categorie: CategorieMoyen;
  designation: string;
  mode: ModeMoyen;
  montant: string;
  duree: string;
  nombre: string;
}

/** Detailed site overheads of the affaire: each line's amount (or why it is not counted), total, rate of the dry cost. */
export function totalMoyens(
  espace: EspaceDeTravail,
  affaire: string,
): {
  lignes: { ligne: LigneMoyen; montant: DecimalTexte | null; erreur: string | null }[];
  /** The affaire's own site-overhead rate, empty when it follows the company. */
  fraisChantierPropre: string;
  total: DecimalTexte;
  lignesEnErreur: number;
  pourcent: DecimalTexte | null;
  debourse: DecimalTexte | null;
  postesSansDebourse: number;
} {
  return lireVue(espace, `moyens|${affaire}`, () => appelerEspace(espace, 'prix.moyens', { affaire }));
}

/** Ouvrages whose designation is close to a poste's, best first. */
export function ouvragesProches(espace: EspaceDeTravail, designation: string, unite: string): { id: string; score: number }[] {
  return appelerEspace(espace, 'prix.ouvragesProches', { designation, unite });
}

/** The DQE totals alone (the affaire list shows the total before tax of every affaire). */
export function totauxDqe(espace: EspaceDeTravail, affaire: string): Omit<VueDqe, 'lignes'> {
  return lireVue(espace, `totaux|${affaire}`, () => appelerEspace<Omit<VueDqe, 'lignes'>>(espace, 'prix.totaux', { affaire }));
}

export interface OuvrageListe {
  id: string;
  code: string;
  designation: string;
  unite: string;
}

/** The catalogue's ouvrages in catalogue order. */
export function listeOuvrages(espace: EspaceDeTravail): OuvrageListe[] {
  return lireVue(espace, 'ouvrages', () => appelerEspace<OuvrageListe[]>(espace, 'ressources.ouvrages', {}));
}

export interface MembreEquipe {
  id: string;
  ressourceId: string | null;
  nombre: string;
  /** Set by the engine in a view: its resource is paid neither by the hour nor by the day. */
  uniteInvalide?: boolean;
}

export interface OuvrageEvalue {
  id: string;
  code: string;
  designation: string;
  unite: string;
  rendement: string;
  equipe: MembreEquipe[];
  /** Evaluated at the active library's prices alone (no project override, no surcharge). */
  lignes: LigneEvaluee[];
  total: DecimalTexte;
  lignesEnErreur: number;
}

/** An ouvrage of the catalogue with its lines evaluated as the catalogue shows them; null when unknown. */
export function ouvrageEvalue(espace: EspaceDeTravail, id: string): OuvrageEvalue | null {
  return lireVue(espace, `ouvrage|${id}`, () => appelerEspace<OuvrageEvalue | null>(espace, 'ressources.ouvrage', { id }));
}

// --- The company's catalogue screens ------------------------------------------

export type SourcePrix = 'saisie' | 'tarif' | 'reference';

export interface PointSerie {
  valeur: DecimalTexte;
  date: string;
  source?: SourcePrix;
}

export interface LigneCatalogue {
  id: string;
  code: string;
  designation: string;
  famille: string;
  nature: Nature;
  unite: string;
  /** The price in the shown library; null without one. */
  prix: DecimalTexte | null;
  majLe: string | null;
  /** The price history then the current price, oldest first. */
  serie: PointSerie[];
  /** Designations of the ouvrages using the resource. */
  ouvrages: string[];
}

export interface VueCatalogue {
  bibliotheque: { id: string; nom: string; devise: string; modifiable: boolean } | null;
  /** Families present, in order of first appearance. */
  familles: string[];
  /** The fixed list of families a resource can take. */
  famillesFixes: string[];
  sansPrix: number;
  lignes: LigneCatalogue[];
}

/** The catalogue with the prices of a library (the active one by default). */
export function vueCatalogue(espace: EspaceDeTravail, bibliotheque?: string): VueCatalogue {
  return lireVue(espace, `catalogue|${bibliotheque ?? ''}`, () =>
    appelerEspace<VueCatalogue>(espace, 'ressources.catalogue', bibliotheque ? { bibliotheque } : {}),
  );
}

export interface ApercuRevision {
  /** The percent can be applied to this library. */
  valide: boolean;
  nombre: number;
  /** The first eight prices of the scope; `nouveau` null when the percent is refused or the price unreadable. */
  lignes: { id: string; code: string; designation: string; ancien: DecimalTexte; nouveau: DecimalTexte | null }[];
}

/** The revision's preview, computed by the rule of `reviserPrix`. */
export function apercuRevision(espace: EspaceDeTravail, bibliotheque: string, ressources: string[], pourcent: string): ApercuRevision {
  return appelerEspace(espace, 'ressources.apercuRevision', { bibliotheque, ressources, pourcent });
}

export interface RegleHausse {
  id: string;
  nature: 'toutes' | Nature;
  mot: string;
  pourcent: string;
}

export interface LigneSimulation {
  affaire: string;
  nom: string;
  statut: string;
  groupe: 'etude' | 'fige';
  devise: string;
  decimales: number;
  totalAvant: DecimalTexte | null;
  totalApres: DecimalTexte | null;
  surcout: DecimalTexte;
  /** After − before, for a study whose two totals could be computed. */
  ecart: DecimalTexte | null;
  /** The extra cost in percent of the current total, to 1 decimal; null without a total or with a zero one. */
  part: DecimalTexte | null;
  postesHorsCalcul: number;
}

/** What the rise would cost each running affaire; empty when no rule has a readable percent. Nothing is written. */
export function simulationHausse(espace: EspaceDeTravail, regles: RegleHausse[]): LigneSimulation[] {
  return appelerEspace(espace, 'ressources.simulation', { regles });
}

/** The library's workbook, written by the engine: file name, MIME type and bytes. */
export function exportBibliotheque(espace: EspaceDeTravail, bibliotheque: string): { nom: string; type: string; octets: Uint8Array } {
  const r = appelerEspace<{ nom: string; type: string; octets: string }>(espace, 'ressources.exportBibliotheque', { bibliotheque });
  const brut = atob(r.octets);
  const octets = new Uint8Array(brut.length);
  for (let i = 0; i < brut.length; i++) octets[i] = brut.charCodeAt(i);
  return { nom: r.nom, type: r.type, octets };
}

export interface Couverture {
  renseignes: number;
  total: number;
  plusAncien: string | null;
  plusRecent: string | null;
}

/** Priced resources of a library out of the catalogue, with the oldest and newest price dates. */
export function couvertureBibliotheque(espace: EspaceDeTravail, bibliotheque: string): Couverture {
  return lireVue(espace, `couverture|${bibliotheque}`, () => appelerEspace<Couverture>(espace, 'ressources.couverture', { bibliotheque }));
}

/** Why a library cannot be deleted: 'derniere', 'utilisee', or null. */
export function raisonSuppressionBibliotheque(espace: EspaceDeTravail, bibliotheque: string): 'derniere' | 'utilisee' | null {
  return appelerEspace(espace, 'ressources.raisonSuppression', { bibliotheque });
}

export interface CarteBibliotheque {
  id: string;
  nom: string;
  zone: string;
  devise: string;
  periode: string;
  type: 'entreprise' | 'importee' | 'ovrelia';
  origine: { type: string; mode?: 'suivie' | 'copie'; periode?: string; fichier?: string; le?: string } | null;
  modifiable: boolean;
  parDefaut: boolean;
  active: boolean;
  renseignes: number;
  total: number;
  plusAncien: string | null;
  plusRecent: string | null;
  nombrePrix: number;
  /** Names of the affaires using it. */
  projets: string[];
  raisonSuppression: 'derniere' | 'utilisee' | null;
}

/** The libraries in order, the first the default, each with its coverage and the affaires using it. */
export function vueBibliotheques(espace: EspaceDeTravail): CarteBibliotheque[] {
  return lireVue(espace, 'bibliotheques', () => appelerEspace<CarteBibliotheque[]>(espace, 'ressources.bibliotheques', {}));
}

export interface ReferenceRessource {
  devise: string;
  /** Median, p25 and p75 in the resource's own unit (times the attachment's factor). */
  mediane: DecimalTexte;
  p25: DecimalTexte | null;
  p75: DecimalTexte | null;
  /** (price − median) ÷ median × 100, when the shown library prices it in the reference's currency. */
  ecart: DecimalTexte | null;
}

/** The market reference of each attached resource, by resource id, against the active library's prices. */
export function referencesRessources(
  espace: EspaceDeTravail,
  rattachements: readonly { ressourceId: string; facteurUnite: string; reference?: unknown }[],
): Record<string, ReferenceRessource> {
  return appelerEspace(espace, 'ressources.referentiel', { rattachements });
}

export interface LigneRessourceProjet {
  id: string;
  code: string;
  designation: string;
  unite: string;
  prixBibliotheque: DecimalTexte | null;
  majLe: string | null;
  source: SourcePrix | '' | null;
  /** The project's own price, as typed. */
  surcharge: string | null;
  /** Own price against the library price, percent to 1 decimal. */
  ecart: DecimalTexte | null;
  utilisee: boolean;
}

export interface VueRessourcesProjet {
  bibliotheque: { id: string; nom: string; devise: string; modifiable: boolean } | null;
  modifiable: boolean;
  devise: string;
  decimales: number;
  gel: { date: string; bibliotheque?: { nom: string; periode: string } } | null;
  renseignes: number;
  total: number;
  utilisees: number;
  manquants: number;
  propres: number;
  lignes: LigneRessourceProjet[];
}

/** The affaire's resources: library and project prices, what its compositions use, what lacks a price. */
export function vueRessourcesProjet(espace: EspaceDeTravail, affaire: string): VueRessourcesProjet {
  return lireVue(espace, `ressourcesProjet|${affaire}`, () => appelerEspace<VueRessourcesProjet>(espace, 'ressources.projet', { affaire }));
}

export interface PropositionCompletion {
  ressourceId: string;
  code: string;
  designation: string;
  unite: string;
  proposition: {
    valeur: DecimalTexte;
    source: SourcePrix;
    bibliotheque?: string;
    date?: string;
    p25?: DecimalTexte | null;
    p75?: DecimalTexte | null;
  } | null;
}

/** A proposal per missing price: another library's newest price, else the market median in the resource's unit. */
export function propositionsCompletion(
  espace: EspaceDeTravail,
  affaire: string,
  rattachements: readonly { ressourceId: string; facteurUnite: string; reference?: unknown }[],
): PropositionCompletion[] {
  return appelerEspace(espace, 'ressources.completion', { affaire, rattachements });
}
