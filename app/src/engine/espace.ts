// The workspace held by the WebAssembly engine: the ten persisted stores,
// their undo histories and the registry rules. The page changes them only
// through named operations and re-renders on change notifications.
import type { EngineModule, EspaceMoteurNatif } from './generated/ovrelia-engine.mjs';
import { lireReponse } from './moteur';
import { stockageNavigateur, type PortStockage, type StockageCleValeur } from './stockage-navigateur';
import type { CalculMetre, Metre } from './types';

export type NomMagasin =
  | 'affaires' | 'metre' | 'prix' | 'ressources' | 'situations'
  | 'couts' | 'versions' | 'parametres' | 'modeles' | 'onglets';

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

export type OperationMetre =
  | { operation: 'ajouterLot' | 'ajouterPoste'; arguments: { selection: string | null } }
  | { operation: 'ajouterLigne'; arguments: { selection: string | null; deduction?: boolean } }
  | { operation: 'supprimer' | 'dupliquer' | 'indenter' | 'desindenter'; arguments: { id: string } }
  | { operation: 'deplacer'; arguments: { id: string; pas: -1 | 1 } }
  | { operation: 'modifierChamps'; arguments: { changements: { id: string; champs: Record<string, unknown> }[] } };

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

  constructor(module: EngineModule, ports: PortsEspace) {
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
  }

  /** One engine call; listeners run after it returns, never in the middle of it. */
  appeler<T>(operation: string, args: object = {}): T {
    return this.executer(() => this.natif.appeler(operation, JSON.stringify(args)));
  }

  /** The same with a service answer's body as UTF-8 bytes beside the arguments (sync operations). */
  appelerAvecCorps<T>(operation: string, args: object, corps: Uint8Array): T {
    return this.executer(() => this.natif.appelerAvecCorps(operation, JSON.stringify(args), corps));
  }

  private executer<T>(appel: () => string): T {
    this.profondeur++;
    try {
      return lireReponse<T>(appel());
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

  etat<T>(magasin: NomMagasin): T {
    return this.lire(magasin, 'etat', () => this.appeler<T>('etat', { magasin }));
  }
  metre(affaire: string): Metre {
    return this.lire('metre', `doc|${affaire}`, () => this.appeler<Metre>('document', { magasin: 'metre', affaire }));
  }
  calculMetre(affaire: string): CalculMetre {
    return this.lire('metre', `calcul|${affaire}`, () => this.appeler<CalculMetre>('metre.calcul', { affaire }));
  }
  historique(magasin: 'metre' | 'prix', affaire: string): { passe: number; futur: number } {
    return this.lire(magasin, `hist|${affaire}`, () => this.appeler('historique', { magasin, affaire }));
  }
  /** Number of top-level nodes of each take-off held, by affaire (not the take-offs themselves). */
  racinesDesMetres(): Record<string, number> {
    return this.lire('metre', 'racines', () => this.appeler('metres.racines'));
  }
  nombreDePostes(affaire: string): number {
    return this.appeler('metre.nombreDePostes', { affaire });
  }
  listeAffaires(aujourdhui: string): EntreeListeAffaires[] {
    return this.lire('affaires', `liste|${aujourdhui}`, () => this.appeler('affaires.liste', { aujourdhui }));
  }

  purger(): void {
    this.appeler('purger');
  }
  creerAffaire(champs: Partial<Pick<Affaire, 'nom' | 'client' | 'pays' | 'devise' | 'dateLimiteRemise'>>): string {
    return this.appeler('affaires.creer', { champs });
  }
  modifierAffaire(id: string, champs: Partial<Affaire>): void {
    this.appeler('affaires.modifier', { id, champs });
  }
  changerStatut(id: string, statut: Affaire['statut']): void {
    this.appeler('affaires.changerStatut', { id, statut });
  }
  supprimerAffaire(id: string): void {
    this.appeler('affaires.supprimer', { id });
  }
  appliquerMetre(affaire: string, op: OperationMetre): { applique: boolean; id: string | null } {
    return this.appeler('metre.appliquer', { affaire, ...op });
  }
  annuler(magasin: 'metre' | 'prix' | 'ressources', affaire?: string): boolean {
    return this.appeler('annuler', { magasin, affaire: affaire ?? null });
  }
  retablir(magasin: 'metre' | 'prix' | 'ressources', affaire?: string): boolean {
    return this.appeler('retablir', { magasin, affaire: affaire ?? null });
  }
  initialiserModele(affaire: string, modele: string, corps: string[] = [], traductions: Record<string, string> = {}): boolean {
    return this.appeler('metre.initialiserModele', { affaire, modele, corps, traductions });
  }

  detruire(): void {
    this.annulerLiberation?.();
    this.annulerLiberation = null;
    this.natif.delete();
  }
}

export function creerEspace(module: EngineModule, ports: PortsEspace): EspaceDeTravail {
  return new EspaceDeTravail(module, ports);
}
