// The workspace storage port over the browser's localStorage (or any object
// with the Storage interface). Every access is guarded: a storage that throws
// reads as empty and refuses writes, and the engine keeps working in memory.
export interface StockageCleValeur {
  getItem(cle: string): string | null;
  setItem(cle: string, valeur: string): void;
  removeItem(cle: string): void;
  key(index: number): string | null;
  readonly length: number;
}

/** A stored text, or its UTF-8 bytes as the engine hands them over. */
export type ValeurStockee = string | Uint8Array;

/** What the engine calls, synchronously. */
export interface PortStockage {
  disponible(): boolean;
  lire(cle: string): ValeurStockee | null;
  ecrire(cle: string, valeur: ValeurStockee): boolean;
  effacer(cle: string): void;
  cles(): string[];
  /** Media that write in the background: resolves once every change so far is kept (false: some failed and wait). */
  enregistrer?(): Promise<boolean>;
}

const decodeur = new TextDecoder();

export function enTexte(valeur: ValeurStockee): string {
  return typeof valeur === 'string' ? valeur : decodeur.decode(valeur);
}

export function stockageNavigateur(stockage: StockageCleValeur | null | undefined): PortStockage {
  const disponible = (() => {
    if (!stockage) return false;
    try {
      const sonde = 'ovrelia.__sonde__';
      stockage.setItem(sonde, '1');
      stockage.removeItem(sonde);
      return true;
    } catch {
      return false;
    }
  })();
  return {
    disponible: () => disponible,
    lire(cle: string): string | null {
      try {
        return stockage?.getItem(cle) ?? null;
      } catch {
        return null;
      }
    },
    ecrire(cle: string, valeur: ValeurStockee): boolean {
      try {
        stockage?.setItem(cle, enTexte(valeur));
        return !!stockage;
      } catch {
        return false;
      }
    },
    effacer(cle: string): void {
      try {
        stockage?.removeItem(cle);
      } catch {
        /* ignored: the key stays, nothing else depends on it */
      }
    },
    cles(): string[] {
      const out: string[] = [];
      try {
        for (let i = 0; stockage && i < stockage.length; i++) {
          const k = stockage.key(i);
          if (k !== null) out.push(k);
        }
      } catch {
        /* a storage that cannot be listed has no keys for us */
      }
      return out;
    },
  };
}
