// The workspace held by the WebAssembly engine: the ten persisted stores,
// their undo histories and the registry rules, as a handle the facade's
// functions take (workspace.ts, takeoff.ts, pricing.ts, synchro.ts). It names
// no operation: it carries the calls, caches reads and notifies changes.
import { enregistrerEspace, moduleDe } from './appel';
import type { EspaceMoteurNatif } from './generated/ovrelia-engine.mjs';
import type { Moteur } from './moteur';
import { stockageNavigateur, type PortStockage, type StockageCleValeur } from './stockage-navigateur';

export const NOMS_MAGASINS = [
  'affaires',
  'metre',
  'prix',
  'ressources',
  'situations',
  'couts',
  'versions',
  'parametres',
  'modeles',
  'onglets',
] as const;
export type NomMagasin = (typeof NOMS_MAGASINS)[number];

export interface PortsEspace {
  /** The medium (see stockage-indexeddb.ts), or a Storage-like object used as it is (localStorage, test stand-ins). */
  stockage: PortStockage | StockageCleValeur | null | undefined;
  /** Changes only mark their store; `ecrireEnAttente` writes them (see stockage-ecritures.ts). Default: written at once. */
  differer?: boolean;
  maintenant?: () => string;
  nouvelId?: () => string;
  journal?: (message: string) => void;
  /** Name of the library a first start creates (the dictionary's, in the interface language). */
  nomBibliotheque?: string;
}

export class EspaceDeTravail {
  private readonly natif: EspaceMoteurNatif;
  private readonly ecouteurs = new Map<NomMagasin, Set<() => void>>();
  private readonly revisions = new Map<NomMagasin, number>();
  private readonly caches = new Map<string, { revision: number; valeur: unknown }>();
  private readonly ecouteursDeTout = new Set<() => void>();
  private readonly stockage: PortStockage;
  private enAttente = new Set<NomMagasin>();
  private profondeur = 0;
  private annulerLiberation: (() => void) | null = null;

  constructor(moteur: Moteur, ports: PortsEspace) {
    const module = moduleDe(moteur);
    const s = ports.stockage && 'lire' in ports.stockage ? ports.stockage : stockageNavigateur(ports.stockage);
    this.stockage = s;
    this.natif = new module.EspaceMoteur({
      disponible: () => s.disponible(),
      lire: (cle) => s.lire(cle),
      ecrire: (cle, valeur) => s.ecrire(cle, valeur),
      effacer: (cle) => s.effacer(cle),
      cles: () => s.cles(),
      differer: ports.differer === true,
      nomBibliotheque: ports.nomBibliotheque,
      maintenant: ports.maintenant ?? (() => new Date().toISOString()),
      nouvelId: ports.nouvelId ?? (() => crypto.randomUUID()),
      journal: ports.journal ?? ((m: string) => console.warn(`[ovrelia] ${m}`)),
      notifier: (magasin: string) => {
        const nom = magasin as NomMagasin;
        this.revisions.set(nom, (this.revisions.get(nom) ?? 0) + 1);
        this.enAttente.add(nom);
      },
    });
    enregistrerEspace(this, {
      appeler: (operation, json) => this.executer(() => this.natif.appeler(operation, json)),
      appelerAvecCorps: (operation, json, corps) => this.executer(() => this.natif.appelerAvecCorps(operation, json, corps)),
    });
  }

  // Listeners run after the outermost call returns, never in the middle of it.
  private executer(appel: () => string): string {
    this.profondeur++;
    try {
      return appel();
    } finally {
      this.profondeur--;
      if (this.profondeur === 0) this.prevoirLiberation();
      if (this.profondeur === 0 && this.enAttente.size > 0) {
        const changes = this.enAttente;
        this.enAttente = new Set();
        for (const nom of changes) for (const e of [...(this.ecouteurs.get(nom) ?? [])]) e();
        for (const e of [...this.ecouteursDeTout]) e();
      }
    }
  }

  // The documents a computation replaced (a take-off brought again by the
  // sync: some 300 000 blocks) are freed when the page is idle, not inside the
  // call that replaced them.
  private prevoirLiberation(): void {
    if (this.annulerLiberation) return;
    const liberer = () => {
      this.annulerLiberation = null;
      this.natif.libererAnciens();
    };
    if (typeof requestIdleCallback === 'function') {
      const id = requestIdleCallback(liberer, { timeout: 2000 });
      this.annulerLiberation = () => cancelIdleCallback(id);
    } else {
      const id = setTimeout(liberer, 200);
      this.annulerLiberation = () => clearTimeout(id);
    }
  }

  /** Called once after every engine call that changed any store. */
  abonnerTout(ecouteur: () => void): () => void {
    this.ecouteursDeTout.add(ecouteur);
    return () => this.ecouteursDeTout.delete(ecouteur);
  }

  /** Writes the stores changed since the last call (deferred writes); false when a write failed and waits. */
  ecrireEnAttente(): boolean {
    return this.natif.ecrireEnAttente();
  }

  /** The same, then waits until the medium holds everything (a medium that writes in the background). */
  async enregistrer(): Promise<boolean> {
    const ecrits = this.ecrireEnAttente();
    const gardes = (await this.stockage.enregistrer?.()) ?? true;
    return ecrits && gardes;
  }

  /** Subscribes to one store; returns the unsubscribe function (useSyncExternalStore's contract). */
  abonner(magasin: NomMagasin, ecouteur: () => void): () => void {
    let set = this.ecouteurs.get(magasin);
    if (!set) this.ecouteurs.set(magasin, (set = new Set()));
    set.add(ecouteur);
    return () => set.delete(ecouteur);
  }

  revision(magasin: NomMagasin): number {
    return this.revisions.get(magasin) ?? 0;
  }

  /** A value read from the engine, cached until the store changes (stable identity for React). */
  lire<T>(magasin: NomMagasin, cle: string, lecture: () => T): T {
    const revision = this.revision(magasin);
    const entree = this.caches.get(`${magasin}|${cle}`);
    if (entree && entree.revision === revision) return entree.valeur as T;
    const valeur = lecture();
    this.caches.set(`${magasin}|${cle}`, { revision, valeur });
    return valeur;
  }

  detruire(): void {
    this.annulerLiberation?.();
    this.annulerLiberation = null;
    this.natif.delete();
  }
}

export function creerEspace(moteur: Moteur, ports: PortsEspace): EspaceDeTravail {
  return new EspaceDeTravail(moteur, ports);
}
