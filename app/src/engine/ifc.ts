// Building models (IFC): the model read from the file's bytes, the proposal
// built from it and the quantities measured on its meshes, and the merge of
// the retained postes into the take-off (one undo step).
import { appelerEspace, appelerEspaceAvecCorps } from './appel';
import type { EspaceDeTravail } from './espace';
import type { DecimalTexte } from './types';
import type { ModeImport } from './imports';

/** What the engine read from the file: the model itself stays in the engine for the proposal. */
export interface ModeleIfcLu {
  schema: string;
  projet: string;
  etages: { nom: string; elevation: DecimalTexte | null }[];
  /** Measurable elements. */
  elements: number;
}

export type QuantitesMaillage = Partial<Record<'volume' | 'surfaceDessus' | 'surfaceDessous' | 'surfaceLaterale' | 'longueur', string>>;

export type AlerteIfc = 'sans_quantite' | 'quantite_partielle' | 'quantite_geometrie';

export interface LigneIfc {
  globalId: string;
  designation: string;
  etage: string | null;
  quantite: DecimalTexte | null;
  geometrie: boolean;
  /** For a geometric line: from the profile's parameters (exact) or from the mesh. */
  calcul?: 'profil' | 'maillage';
}

export interface PosteIfc {
  cle: string;
  lot: string;
  ouvrage: string;
  materiau: 'beton' | 'bois' | 'acier' | 'platre' | 'autre';
  materiauLu: string | null;
  epaisseur: DecimalTexte | null;
  dimensions: { largeur: DecimalTexte; hauteur: DecimalTexte } | null;
  typeNom: string;
  unite: string;
  source: string | null;
  quantite: DecimalTexte;
  lignes: LigneIfc[];
  alertes: AlerteIfc[];
  retenuParDefaut: boolean;
  /** Worded with the texts given to `proposerIfc`. */
  designation: string;
}

export interface PropositionIfc {
  schema: string;
  projet: string;
  etages: string[];
  postes: PosteIfc[];
  elementsLus: number;
  elementsDecomposes: number;
  elementsReperes: number;
}

/** The words of postes and notes (see the engine's textesIfcParDefaut). */
export interface TextesIfc {
  lots: Record<string, string>;
  ouvrages: Record<string, string>;
  materiaux: Record<string, string>;
  epaisseur: string;
  dimensions: string;
  virgule: string;
  notes: Record<'source' | 'geometrie' | 'decompte' | 'absente' | 'ligneGeometrie', string>;
}

/** Reads the model (a failure carries `ifc.pasIfc`, `ifc.illisible` or `ifc.tropVolumineux`). */
export function lireModeleIfc(espace: EspaceDeTravail, octets: Uint8Array): ModeleIfcLu {
  return appelerEspaceAvecCorps(espace, 'ifc.lire', {}, octets);
}

/** The proposal from the same file's bytes; each poste's designation worded with `textes` (the interface language's). */
export function proposerIfc(
  espace: EspaceDeTravail,
  octets: Uint8Array,
  maillages: Record<string, QuantitesMaillage>,
  textes: TextesIfc,
): PropositionIfc {
  return appelerEspaceAvecCorps(espace, 'ifc.proposer', { maillages, textes }, octets);
}

/** The retained postes (keys) into the affaire's take-off; `postes` maps each key to its new poste. */
export function fusionnerIfc(
  espace: EspaceDeTravail,
  affaire: string,
  proposition: PropositionIfc,
  retenus: string[],
  mode: ModeImport,
  textes: TextesIfc,
): { applique: boolean; postes: Record<string, string> } {
  return appelerEspace(espace, 'ifc.fusionner', { affaire, proposition, retenus, mode, textes });
}
