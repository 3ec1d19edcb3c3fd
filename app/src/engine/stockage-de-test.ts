// Test support: a localStorage stand-in; `plein` makes every write throw like a full quota.
import type { StockageCleValeur } from './stockage-navigateur';

export class StockageDeTest implements StockageCleValeur {
  readonly valeurs = new Map<string, string>();
  plein = false;
  get length() {
    return this.valeurs.size;
  }
  getItem(cle: string) {
    return this.valeurs.get(cle) ?? null;
  }
  setItem(cle: string, valeur: string) {
    if (this.plein) throw new DOMException('quota', 'QuotaExceededError');
    this.valeurs.set(cle, valeur);
  }
  removeItem(cle: string) {
    this.valeurs.delete(cle);
  }
  key(i: number) {
    return [...this.valeurs.keys()][i] ?? null;
  }
}
