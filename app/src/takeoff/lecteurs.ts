// The engine's unit readers, remembered per text: a grid asks the same few
// unit texts again and again while it renders.
import type { Moteur } from '../engine/moteur';
import type { Dimension, Unite } from '../engine/types';
import { dimensionsDeUnite, normaliserUnite, tableDesUnites } from '../engine/takeoff';

export class LecteursUnites {
  readonly table: Unite[];
  private readonly dimensions = new Map<string, Dimension[]>();
  private readonly normalisees = new Map<string, { code: string; connue: boolean }>();

  constructor(private readonly moteur: Moteur) {
    this.table = tableDesUnites(moteur);
  }

  dimensionsDe = (unite: string): Dimension[] => {
    let d = this.dimensions.get(unite);
    if (!d) this.dimensions.set(unite, (d = dimensionsDeUnite(this.moteur, unite)));
    return d;
  };

  normaliser = (texte: string): { code: string; connue: boolean } => {
    let u = this.normalisees.get(texte);
    if (!u) this.normalisees.set(texte, (u = normaliserUnite(this.moteur, texte)));
    return u;
  };
}

const parMoteur = new WeakMap<Moteur, LecteursUnites>();

export function lecteursUnites(moteur: Moteur): LecteursUnites {
  let l = parMoteur.get(moteur);
  if (!l) parMoteur.set(moteur, (l = new LecteursUnites(moteur)));
  return l;
}
