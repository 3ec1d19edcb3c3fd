// The review's ouvrage per poste: the engine's suggestions for the proposal's
// elements, the choice of each (pre-chosen when close enough), and after the
// merge the links of the new postes to their chosen ouvrage, as one change of
// the project's prices.
import { useMemo, useState } from 'react';
import type { EspaceDeTravail } from '../engine/espace';
import { suggestionsOuvragesImport, type ElementImport, type SuggestionOuvrages } from '../engine/imports';
import { appliquerPrix } from '../engine/pricing';

export function useChoixOuvrages(espace: EspaceDeTravail, proposes: ElementImport[]) {
  // Every element is scored, lots included: a lot turned into a poste in the review has its choices too.
  const suggestions = useMemo(() => {
    const liste = suggestionsOuvragesImport(
      espace,
      proposes.map((e) => ({ id: e.id, designation: e.designation, unite: e.unite })),
    );
    return new Map(liste.map((s) => [s.element, s]));
  }, [espace, proposes]);
  const [choix, setChoix] = useState<{ pour: ElementImport[]; parElement: Map<string, string> } | null>(null);
  // The choices follow the proposal: a new one (another quantity column) starts from its pre-chosen ouvrages.
  const parElement =
    choix?.pour === proposes
      ? choix.parElement
      : new Map([...suggestions.values()].filter((s) => s.choisi).map((s) => [s.element, s.choisi!]));
  const offertes = [...suggestions.values()].some((s) => s.choix.length > 0);

  return {
    /** Whether the column shows: the company has ouvrages close to some poste. */
    offertes,
    suggestionDe: (id: string): SuggestionOuvrages | undefined => suggestions.get(id),
    choisi: (id: string) => parElement.get(id) ?? '',
    choisir: (id: string, ouvrage: string) => {
      const m = new Map(parElement);
      if (ouvrage) m.set(id, ouvrage);
      else m.delete(id);
      setChoix({ pour: proposes, parElement: m });
    },
    /** Links each new poste to its element's chosen ouvrage; nothing when none was chosen. */
    lier: (affaire: string, elements: ElementImport[], postes: Record<string, string>) => {
      const liens = elements
        .filter((e) => e.type === 'poste' && postes[e.id] && parElement.get(e.id))
        .map((e) => ({ poste: postes[e.id], ouvrage: parElement.get(e.id)! }));
      if (liens.length) appliquerPrix(espace, affaire, { operation: 'lierOuvrages', arguments: { liens } });
    },
  };
}
