// The page's local medium for the workspace: the engine's keys (the stores'
// envelopes, the sync's keys, the backups, the purge mark) are written to
// localStorage when they fit, since its writes are done before the call returns
// and survive a reload or a closed window at once; a value localStorage refuses
// (it caps an origin at about 5 M characters, which one large take-off alone
// exceeds) goes to one IndexedDB object store, key -> value, where a value is
// the envelope's text or its UTF-8 bytes as the engine hands them over.
//
// A key lives in one place: after a write to localStorage the base's copy is
// deleted; after a write to the base the localStorage copy is removed once the
// transaction is complete. Everything is read into memory before the engine
// restores its stores (localStorage's copy is the newer one when both exist),
// so the port stays synchronous. A write the base refuses stays waiting and
// goes again with the next one or at the next `enregistrer`. Other keys
// (display preferences and whatever the page reads itself) stay in localStorage.
import { stockageNavigateur, type PortStockage, type StockageCleValeur, type ValeurStockee } from './stockage-navigateur';

/** Above this many bytes a value is not even offered to localStorage. */
const TAILLE_MAX_LOCALE = 4_000_000;

export const NOM_BASE = 'ovrelia';
export const NOM_MAGASIN = 'cles';

export const CLES_DU_MOTEUR: ReadonlySet<string> = new Set([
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
  /** Keys whose latest value is in localStorage (the base must not keep an older one). */
  readonly dansLocal = new Set<string>();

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
    const local = valeur.length <= TAILLE_MAX_LOCALE && this.local.ecrire(cle, valeur);
    if (local) this.dansLocal.add(cle);
    else this.dansLocal.delete(cle);
    this.marquer(cle);
    return true;
  }

  /** At start: a value found in localStorage is the current one; a copy in the base goes. */
  adopterCopieLocale(cle: string, valeur: ValeurStockee): void {
    const dansLaBase = this.valeurs.has(cle);
    this.valeurs.set(cle, valeur);
    this.dansLocal.add(cle);
    if (dansLaBase) this.marquer(cle);
  }

  effacer(cle: string): void {
    if (!estCleDeLaBase(cle)) return this.local.effacer(cle);
    this.valeurs.delete(cle);
    this.local.effacer(cle);
    this.dansLocal.delete(cle);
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
        if (v === undefined || this.dansLocal.has(cle)) magasin.delete(cle);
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
        if (reussi && this.aEcrire.get(cle) === n) {
          this.aEcrire.delete(cle);
          // The base now holds the latest value: an older localStorage copy would win at the next start.
          if (!this.dansLocal.has(cle)) this.local.effacer(cle);
        }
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

  // Engine keys in localStorage are the newer copy (written there last, by
  // this release or an earlier one): the base's copy of them goes.
  for (const cle of portLocal.cles().filter(estCleDeLaBase)) {
    const v = portLocal.lire(cle);
    if (v !== null) stockage.adopterCopieLocale(cle, v);
  }
  await stockage.enregistrer();
  return stockage;
}
