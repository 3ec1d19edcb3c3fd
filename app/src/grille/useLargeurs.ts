// Column widths the user set by dragging, remembered on this machine per grid.
import { useCallback, useState } from 'react';
import { ecrirePreference, lirePreference } from '../cadre/preferences';
import { lireLargeurs } from './colonnes';

export function useLargeurs(cle: string) {
  const [largeurs, setLargeurs] = useState(() => lireLargeurs(lirePreference(cle)));
  const redimensionner = useCallback(
    (colonne: string, px: number | null) =>
      setLargeurs((l) => {
        const suivantes = { ...l };
        if (px === null) delete suivantes[colonne];
        else suivantes[colonne] = Math.round(px);
        ecrirePreference(cle, JSON.stringify(suivantes));
        return suivantes;
      }),
    [cle],
  );
  return { largeurs, redimensionner };
}
