// React binding of the workspace: a component re-renders when the store it
// reads changes, and reads a value whose identity is stable between changes.
import { useCallback, useSyncExternalStore } from 'react';
import type { EspaceDeTravail, NomMagasin } from './espace';

export function useMagasin<T>(espace: EspaceDeTravail, magasin: NomMagasin, lecture: (e: EspaceDeTravail) => T): T {
  const abonner = useCallback((e: () => void) => espace.abonner(magasin, e), [espace, magasin]);
  return useSyncExternalStore(abonner, () => lecture(espace));
}
