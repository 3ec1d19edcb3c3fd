// React binding of the workspace: a component re-renders when the store it
// reads changes, and reads a value whose identity is stable between changes.
import { useCallback, useSyncExternalStore } from 'react';
import type { EspaceDeTravail, NomMagasin } from './espace';

export function useMagasin<T>(espace: EspaceDeTravail, magasin: NomMagasin, lecture: (e: EspaceDeTravail) => T): T {
  const abonner = useCallback((e: () => void) => espace.abonner(magasin, e), [espace, magasin]);
  return useSyncExternalStore(abonner, () => lecture(espace));
}

/** The same for a value read from several stores: a change of any of them re-renders. */
export function useMagasins<T>(espace: EspaceDeTravail, magasins: readonly NomMagasin[], lecture: (e: EspaceDeTravail) => T): T {
  const cle = magasins.join('|');
  const abonner = useCallback(
    (e: () => void) => {
      const fins = cle.split('|').map((m) => espace.abonner(m as NomMagasin, e));
      return () => fins.forEach((f) => f());
    },
    [espace, cle],
  );
  return useSyncExternalStore(abonner, () => lecture(espace));
}
