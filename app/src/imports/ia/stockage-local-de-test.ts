// An in-memory localStorage for the tests that run under Node.
export function installerStockageLocal(): Map<string, string> {
  const valeurs = new Map<string, string>();
  (globalThis as { localStorage?: Storage }).localStorage = {
    get length() {
      return valeurs.size;
    },
    clear: () => valeurs.clear(),
    getItem: (k: string) => valeurs.get(k) ?? null,
    key: (i: number) => [...valeurs.keys()][i] ?? null,
    removeItem: (k: string) => void valeurs.delete(k),
    setItem: (k: string, v: string) => void valeurs.set(k, String(v)),
  };
  return valeurs;
}
