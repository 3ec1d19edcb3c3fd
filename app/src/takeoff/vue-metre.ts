// The take-off as the grid reads it from the engine: the row count, the rows
// of an index range, one node with its place in the tree. The engine keeps
// the display order, the descendant counts and the computation per take-off
// value, and says which cells can be edited; the page only asks for what it
// shows. Answers are kept until the take-off or the affaires store changes (a
// status change locks the take-off), and a row whose content did not change keeps its
// object, so that the grid re-renders only the rows that did.
import type { EspaceDeTravail } from '../engine/espace';
import { vueMetreEtat, vueMetreNoeud, vueMetreRangees, vueMetreUnites } from '../engine/takeoff';
import type { Noeud, ResultatLigne, ResultatPoste } from '../engine/types';
import type { Colonne } from './colonnes';

export interface Comptes {
  sousLots: number;
  postes: number;
  lignes: number;
}

/**
 * Why a cell cannot be edited, null when it can: the field does not exist for
 * this row type, a formula or the poste's unit makes it not apply, the poste's
 * quantity is computed from its lignes, or the affaire's status locks it.
 */
export type RaisonEdition = null | 'absent' | 'formule' | 'unite' | 'calcule' | 'verrou';

export interface Rangee {
  id: string;
  noeud: Noeud;
  profondeur: number;
  /** Direct children, shown or not. */
  enfants: number;
  /** Descendants of a lot or poste; null on a ligne. */
  comptes: Comptes | null;
  /** A ligne's poste's unit text; null elsewhere. */
  unitePoste: string | null;
  resultat: ResultatLigne | ResultatPoste | null;
  /** Per column: the page's column keys are the engine's field names. */
  edition: Record<Colonne, RaisonEdition>;
}

export function estEditable(r: Pick<Rangee, 'edition'>, colonne: Colonne): boolean {
  return r.edition[colonne] === null;
}

export interface Rang {
  index: number;
  nombre: number;
  /** Type of the previous sibling, null for a first child. */
  precedent: Noeud['type'] | null;
}

export interface NoeudVu {
  /** Display index, null while a collapsed ancestor hides the node. */
  index: number | null;
  /** End of the node's shown subtree (exclusive). */
  fin: number | null;
  rangee: Rangee;
  /** Nearest first, the root excluded. */
  ancetres: string[];
  rang: Rang;
}

/** Rows fetched beyond each edge of a request, so that a scroll finds them already there. */
const MARGE = 60;

export class VueMetre {
  private revisionMagasin = -1;
  private revisionAffaires = -1;
  private verrouille = false;
  private revision = -1;
  private cleReplies = '';
  private total = 0;
  private rangeesParIndex = new Map<number, Rangee>();
  /** Rows held now and at the previous revision, by id with their text: unchanged ones keep their object. */
  private precedentes = new Map<string, { rangee: Rangee; texte: string }>();
  private actuelles = new Map<string, { rangee: Rangee; texte: string }>();
  private noeuds = new Map<string, NoeudVu | null>();
  private unitesUtilisees: string[] | null = null;

  constructor(
    private readonly espace: EspaceDeTravail,
    private readonly affaire: string,
  ) {}

  /** Rows shown with these collapsed rows. */
  nombreDeRangees(replies: readonly string[]): number {
    this.synchroniser(replies);
    return this.total;
  }

  /** The rows [debut, fin), clipped to the row count. */
  rangees(replies: readonly string[], debut: number, fin: number): Rangee[] {
    this.synchroniser(replies);
    const a = Math.max(0, debut);
    const b = Math.min(fin, this.total);
    let premier = -1;
    let dernier = -1;
    for (let i = a; i < b; i++) {
      if (this.rangeesParIndex.has(i)) continue;
      if (premier < 0) premier = i;
      dernier = i;
    }
    if (premier >= 0) {
      // Only what is missing, with a margin on a side not held yet: a scroll reads each row about once.
      const lo = this.rangeesParIndex.has(premier - 1) ? premier : Math.max(0, premier - MARGE);
      const hi = this.rangeesParIndex.has(dernier + 1) ? dernier + 1 : Math.min(this.total, dernier + 1 + MARGE);
      this.charger(replies, lo, hi, a, b);
    }
    const out: Rangee[] = [];
    for (let i = a; i < b; i++) {
      const r = this.rangeesParIndex.get(i);
      if (r) out.push(r);
    }
    return out;
  }

  rangee(replies: readonly string[], index: number): Rangee | null {
    return this.rangees(replies, index, index + 1)[0] ?? null;
  }

  /** One node with its place, or null when it no longer exists. */
  noeud(replies: readonly string[], id: string): NoeudVu | null {
    this.synchroniser(replies);
    let n = this.noeuds.get(id);
    if (n === undefined) {
      n = vueMetreNoeud<NoeudVu>(this.espace, this.affaire, replies, id);
      if (n) n.rangee = this.garder(n.rangee);
      this.noeuds.set(id, n);
    }
    return n;
  }

  /** Whether the affaire's status locks its take-off. */
  verrou(replies: readonly string[]): boolean {
    this.synchroniser(replies);
    return this.verrouille;
  }

  /** Codes of the known units of the take-off's postes, most used first. */
  unites(): string[] {
    this.synchroniser(null);
    this.unitesUtilisees ??= vueMetreUnites(this.espace, this.affaire);
    return this.unitesUtilisees;
  }

  /** Drops what belongs to an older take-off value or another collapsed set. */
  private synchroniser(replies: readonly string[] | null) {
    const revisionMagasin = this.espace.revision('metre');
    const revisionAffaires = this.espace.revision('affaires');
    const cle = replies === null ? this.cleReplies : replies.join('\u0000');
    if (revisionMagasin === this.revisionMagasin && revisionAffaires === this.revisionAffaires && cle === this.cleReplies) return;
    const etat = vueMetreEtat(this.espace, this.affaire, replies ?? this.repliesCourants());
    if (etat.revision !== this.revision) {
      this.precedentes = this.actuelles.size > 0 ? this.actuelles : this.precedentes;
      this.actuelles = new Map();
      this.unitesUtilisees = null;
    }
    if (etat.revision !== this.revision || cle !== this.cleReplies) {
      this.rangeesParIndex = new Map();
      this.noeuds = new Map();
    }
    this.revisionMagasin = revisionMagasin;
    this.revisionAffaires = revisionAffaires;
    this.verrouille = etat.verrou;
    this.revision = etat.revision;
    this.cleReplies = cle;
    this.total = etat.total;
  }

  private repliesCourants(): string[] {
    return this.cleReplies === '' ? [] : this.cleReplies.split('\u0000');
  }

  /**
   * Adds the rows of [debut, fin), then lets go of those far from [vueDebut, vueFin):
   * what is held stays the size of a few screens.
   */
  private charger(replies: readonly string[], debut: number, fin: number, vueDebut: number, vueFin: number) {
    const r = vueMetreRangees<Rangee>(this.espace, this.affaire, replies, debut, fin);
    r.rangees.forEach((rangee, i) => this.rangeesParIndex.set(r.debut + i, this.garder(rangee)));
    const loin = 4 * MARGE;
    for (const [i, rangee] of this.rangeesParIndex) {
      if (i >= vueDebut - loin && i < vueFin + loin) continue;
      this.rangeesParIndex.delete(i);
      this.actuelles.delete(rangee.id);
    }
  }

  /** The row as kept: the previous object when its content is the same. */
  private garder(rangee: Rangee): Rangee {
    const texte = JSON.stringify(rangee);
    const deja = this.actuelles.get(rangee.id) ?? this.precedentes.get(rangee.id);
    const gardee = deja && deja.texte === texte ? deja.rangee : rangee;
    this.actuelles.set(rangee.id, { rangee: gardee, texte });
    return gardee;
  }
}
