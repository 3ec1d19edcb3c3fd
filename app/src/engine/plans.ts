// Plans: a DXF drawing read in its own worker (the plan stays there and is
// totalled again for each zone and unit), the scales and measures of a PDF
// plan's pages, and the measures merge into the take-off (one undo step).
import { appelerEspace, appelerMoteur } from './appel';
import type { EspaceDeTravail } from './espace';
import type { Moteur } from './moteur';
import type { DecimalTexte } from './types';
import type { ModeImport } from './imports';

export type Boite = [number, number, number, number];

export interface ResumePlan {
  version: string;
  unites: number;
  /** The unit in use: $INSUNITS when offered, else guessed from the drawing's size. */
  unite: number;
  uniteDeduite: boolean;
  objetsEspacePapier: number;
  nombreObjets: number;
  boite: Boite;
  cadre: Boite;
  /** Display coordinates are relative to this point. */
  origine: [number, number];
  calques: string[];
  blocsImbriques: string[];
}

/** The preview's geometry: per object 8 numbers (layer, nature, box x0 y0 x1 y1, first polyline, polylines). */
export interface GeometriePlan {
  objets: Float64Array;
  traces: Uint32Array;
  points: Float32Array;
}

export type NatureMesure = 'longueur' | 'contours' | 'hachures' | 'blocs';

export interface MesurePlan {
  cle: string;
  calque: string;
  nature: NatureMesure;
  valeur: DecimalTexte;
  objets: number;
  bloc?: string;
  famille: string | null;
  habillage: boolean;
  suggeree: boolean;
}

export interface TotauxCalque {
  nom: string;
  habillage: boolean;
  objets: Record<string, number>;
  longueurOuverte: number;
  surfaceContours: number;
  surfaceHachures: number;
  blocs: Record<string, number>;
  textes: string[];
}

export interface MesuresPlan {
  zone: Boite | null;
  unite: number;
  calques: TotauxCalque[];
  mesures: MesurePlan[];
}

/** What the DXF worker answers; `code` is binaire, illisible or (for a plan without objects) vide. */
export type ReponseLecteur =
  | { type: 'resultat'; resume: ResumePlan; geometrie: GeometriePlan }
  | { type: 'mesures'; mesures: MesuresPlan }
  | { type: 'erreur'; code: 'binaire' | 'illisible' | 'vide'; detail?: string };

/** A DXF file read in its own worker; terminate it when the screen closes. */
export class LecteurDxf {
  private readonly worker: Worker;
  private attente: ((r: ReponseLecteur) => void)[] = [];

  constructor() {
    this.worker = new Worker(new URL('./lecteur-dxf.worker.ts', import.meta.url), { type: 'module' });
    this.worker.onmessage = (e: MessageEvent<ReponseLecteur>) => this.attente.shift()?.(e.data);
    // A worker that crashes counts as an unreadable plan.
    this.worker.onerror = (e) => {
      e.preventDefault();
      for (const r of this.attente.splice(0)) r({ type: 'erreur', code: 'illisible' });
    };
  }

  private demander(message: unknown, transfert: Transferable[] = []): Promise<ReponseLecteur> {
    return new Promise((resolve) => {
      this.attente.push(resolve);
      this.worker.postMessage(message, transfert);
    });
  }

  lire(octets: Uint8Array): Promise<ReponseLecteur> {
    return this.demander({ type: 'lire', octets }, [octets.buffer]);
  }

  mesurer(zone: Boite | null, unite: number | null): Promise<ReponseLecteur> {
    return this.demander({ type: 'mesurer', zone, unite });
  }

  terminer(): void {
    this.worker.terminate();
    for (const r of this.attente.splice(0)) r({ type: 'erreur', code: 'illisible' });
  }
}

export interface EchellesPage {
  echelles: { denominateur: number; nombre: number }[];
  calibration: CalibrationPage | null;
}

export type CalibrationPage = { type: 'plan'; denominateur: string } | { type: 'etalon'; points: number; metres: string };

/** The scales written in a page's text items and the calibration its first display takes. */
export function echellesDePage(moteur: Moteur, textes: string[]): EchellesPage {
  return appelerMoteur(moteur, 'plans.echelles', { textes });
}

export type TypeMesurePdf = 'longueur' | 'surface' | 'comptage';
export interface MesurePdf {
  id: number;
  page: number;
  type: TypeMesurePdf;
  /** x1, y1, x2, y2… in page units (1/72 inch). */
  points: number[];
}
export interface ValeursPdf {
  facteurs: Record<string, DecimalTexte | null>;
  mesures: { id: number; valeur: DecimalTexte | null; cle?: string; nature?: NatureMesure; objets?: number }[];
}

/** Each measure's value with its page's calibration (none without a valid one), and its plan-measure key. */
export function valeursPdf(moteur: Moteur, calibrations: Record<number, CalibrationPage>, mesures: MesurePdf[]): ValeursPdf {
  return appelerMoteur(moteur, 'plans.pdf.mesures', { calibrations, mesures });
}

export interface MesureAImporter {
  cle: string;
  nature: NatureMesure;
  valeur: DecimalTexte;
  designation: string;
  hauteur: string;
  coefficient: string;
  /** The measurement line's designation. */
  reference: string;
}

/** The chosen measures into the take-off as one lot (its designation `lot`), in one undo step. */
export function fusionnerMesuresPlan(
  espace: EspaceDeTravail,
  affaire: string,
  mesures: MesureAImporter[],
  mode: ModeImport,
  lot: string,
): { applique: boolean } {
  return appelerEspace(espace, 'plans.fusionner', { affaire, mesures, mode, lot });
}
