// The page's local medium for the workspace: the engine's keys (the stores'
// envelopes, the sync's keys, the backups, the purge mark) in one IndexedDB
// object store, key -> value, where a value is the envelope's text or its
// UTF-8 bytes as the engine hands them over. localStorage caps an origin at
// about 5 M characters, which one large take-off alone exceeds.
//
// Everything is read into memory before the engine restores its stores, so the
// port stays synchronous: a write lands in memory at once and reaches the base
// in the background, one transaction for the writes of one task. A write that
// fails there stays waiting and goes again with the next one or at the next
// `enregistrer`. Other keys (display preferences and whatever the page reads
// itself) go on in localStorage.
import { stockageNavigateur, type PortStockage, type StockageCleValeur, type ValeurStockee } from './stockage-navigateur';

export const NOM_BASE = 'ovrelia';
export const NOM_MAGASIN = 'cles';

const CLES_DU_MOTEUR = new Set([
  'ovrelia.affaires.prototype',
  'ovrelia.metre.prototype',
  'ovrelia.prix.prototype',
  'ovrelia.ressources.prototype',
  'ovrelia.situations.prototype',
  'ovrelia.couts.prototype',
  'ovrelia.versions.prototype',
  'ovrelia.parametres.prototype',
  'ovrelia.modeles.prototype',
  'ovrelia.onglets',
  'ovrelia.cache.organisation',
  'ovrelia.synchro.connus',
  'ovrelia.purge.remplissage-1',
]);

/** Whether a key lives in the base rather than in localStorage. */
export function estCleDeLaBase(cle: string): boolean {
  return CLES_DU_MOTEUR.has(cle) || cle.startsWith('ovrelia.sauvegarde.');
}

function requete<T>(r: IDBRequest<T>): Promise<T> {
  return new Promise((ok, echec) => {
    r.onsuccess = () => ok(r.result);
    r.onerror = () => echec(r.error);
  });
}

function ouvrirBase(fabrique: IDBFactory, delaiMs: number): Promise<IDBDatabase> {
  return new Promise((ok, echec) => {
    // Some web views never answer the open request: give up and use localStorage.
    const minuteur = setTimeout(() => echec(new Error('IndexedDB ne répond pas')), delaiMs);
    let r: IDBOpenDBRequest;
    try {
      r = fabrique.open(NOM_BASE, 1);
    } catch (e) {
      clearTimeout(minuteur);
      echec(e);
      return;
    }
    r.onupgradeneeded = () => r.result.createObjectStore(NOM_MAGASIN);
    r.onsuccess = () => {
      clearTimeout(minuteur);
      ok(r.result);
    };
    r.onerror = () => {
      clearTimeout(minuteur);
      echec(r.error);
    };
    r.onblocked = () => {
      clearTimeout(minuteur);
      echec(new Error('IndexedDB bloquée'));
    };
  });
}

export class StockageIndexedDb implements PortStockage {
  /** Keys whose latest value is not known to be in the base, with the number of that value. */
  private readonly aEcrire = new Map<string, number>();
  /** Keys in a transaction not finished yet, with the number of the value it carries. */
  private readonly enCours = new Map<string, number>();
  private numero = 0;
  private planifie = false;
  private readonly envois = new Set<Promise<void>>();

  constructor(
    private readonly base: IDBDatabase,
    private readonly valeurs: Map<string, ValeurStockee>,
    private readonly local: PortStockage,
    private readonly journal: (message: string) => void,
  ) {}

  disponible(): boolean {
    return true;
  }

  lire(cle: string): ValeurStockee | null {
    if (!estCleDeLaBase(cle)) return this.local.lire(cle);
    return this.valeurs.get(cle) ?? null;
  }

  ecrire(cle: string, valeur: ValeurStockee): boolean {
    if (!estCleDeLaBase(cle)) return this.local.ecrire(cle, valeur);
    this.valeurs.set(cle, valeur);
    this.marquer(cle);
    return true;
  }

  effacer(cle: string): void {
    if (!estCleDeLaBase(cle)) return this.local.effacer(cle);
    this.valeurs.delete(cle);
    this.marquer(cle);
  }

  cles(): string[] {
    return [...this.valeurs.keys(), ...this.local.cles().filter((c) => !estCleDeLaBase(c))];
  }

  /** Sends what waits and resolves once everything sent so far is finished: true when all of it is in the base. */
  async enregistrer(): Promise<boolean> {
    this.envoyer();
    await Promise.all(this.envois);
    return this.aEcrire.size === 0;
  }

  private marquer(cle: string) {
    this.aEcrire.set(cle, ++this.numero);
    if (this.planifie) return;
    this.planifie = true;
    queueMicrotask(() => {
      this.planifie = false;
      this.envoyer();
    });
  }

  private envoyer() {
    const lot = [...this.aEcrire].filter(([cle, n]) => this.enCours.get(cle) !== n);
    if (lot.length === 0) return;
    let tx: IDBTransaction | undefined;
    try {
      tx = this.base.transaction(NOM_MAGASIN, 'readwrite');
      const magasin = tx.objectStore(NOM_MAGASIN);
      for (const [cle] of lot) {
        const v = this.valeurs.get(cle);
        if (v === undefined) magasin.delete(cle);
        else magasin.put(v, cle);
      }
    } catch (e) {
      // Nothing of this lot is kept: it all goes again with the next one.
      try {
        tx?.abort();
      } catch {
        /* already finished */
      }
      this.journal(`écriture IndexedDB impossible, changements gardés en mémoire : ${String(e)}`);
      return;
    }
    const transaction = tx;
    for (const [cle, n] of lot) this.enCours.set(cle, n);
    const fin = (reussi: boolean) => {
      for (const [cle, n] of lot) {
        if (this.enCours.get(cle) === n) this.enCours.delete(cle);
        if (reussi && this.aEcrire.get(cle) === n) this.aEcrire.delete(cle);
      }
      if (!reussi) this.journal(`écriture IndexedDB refusée (${transaction.error?.name ?? 'abandon'}), changements gardés en mémoire`);
    };
    const envoi: Promise<void> = new Promise((ok) => {
      transaction.oncomplete = () => ok(fin(true));
      transaction.onabort = () => ok(fin(false));
    });
    this.envois.add(envoi);
    void envoi.then(() => this.envois.delete(envoi));
  }
}

export interface OptionsIndexedDb {
  /** localStorage: keeps the other keys, and its engine keys are moved into the base once. */
  local: StockageCleValeur | null | undefined;
  journal?: (message: string) => void;
  delaiOuvertureMs?: number;
}

/**
 * Opens the base and reads it whole; null when IndexedDB cannot be used
 * (private modes, some web views): the page then keeps localStorage.
 */
export async function ouvrirStockageIndexedDb(
  fabrique: IDBFactory | undefined,
  { local, journal = (m) => console.warn(`[ovrelia] ${m}`), delaiOuvertureMs = 5000 }: OptionsIndexedDb,
): Promise<StockageIndexedDb | null> {
  if (!fabrique) return null;
  let base: IDBDatabase;
  const valeurs = new Map<string, ValeurStockee>();
  try {
    base = await ouvrirBase(fabrique, delaiOuvertureMs);
    const magasin = base.transaction(NOM_MAGASIN, 'readonly').objectStore(NOM_MAGASIN);
    const [cles, contenus] = await Promise.all([requete(magasin.getAllKeys()), requete(magasin.getAll())]);
    cles.forEach((cle, i) => valeurs.set(String(cle), contenus[i] as ValeurStockee));
  } catch (e) {
    journal(`IndexedDB indisponible, localStorage utilisé : ${String(e)}`);
    return null;
  }
  const portLocal = stockageNavigateur(local);
  const stockage = new StockageIndexedDb(base, valeurs, portLocal, journal);

  // Engine keys found in localStorage were written there by an earlier
  // release, or while the base could not be opened: they are the newer copy.
  const migrees = portLocal.cles().filter(estCleDeLaBase);
  for (const cle of migrees) {
    const v = portLocal.lire(cle);
    if (v !== null) stockage.ecrire(cle, v);
  }
  if (migrees.length > 0 && (await stockage.enregistrer())) {
    for (const cle of migrees) portLocal.effacer(cle);
  }
  return stockage;
}
