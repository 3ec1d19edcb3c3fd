// The unit list box: units grouped when nothing is typed, ranked matches
// otherwise; units used in this take-off (the engine counts them) come first.
import type { Unite } from '../engine/types';

export const GROUPES_UNITES = ['longueur', 'surface', 'volume', 'poids', 'capacite', 'unite', 'temps'] as const;

export interface GroupeUnites {
  /** 'utilisees', a unit group, or null for the one list of matches. */
  groupe: 'utilisees' | Unite['groupe'] | null;
  unites: Unite[];
}

/** Dictionary key of a unit code (m² and m³ written without superscripts). */
export function cleUnite(code: string): string {
  return code.replace('²', '2').replace('³', '3');
}

function cleDeRecherche(saisie: string): string {
  return saisie.trim().toLowerCase().replace(/\.$/, '');
}

export function optionsUnites(saisie: string, table: Unite[], utilisees: string[]): GroupeUnites[] {
  const parCode = new Map(table.map((u) => [u.code, u]));
  const cle = cleDeRecherche(saisie);
  if (cle === '') {
    const deja = new Set(utilisees);
    const groupes: GroupeUnites[] = [];
    if (utilisees.length > 0) groupes.push({ groupe: 'utilisees', unites: utilisees.map((c) => parCode.get(c)!).filter(Boolean) });
    for (const g of GROUPES_UNITES) {
      const unites = table.filter((u) => u.groupe === g && !deja.has(u.code));
      if (unites.length > 0) groupes.push({ groupe: g, unites });
    }
    return groupes;
  }
  const rangDe = (u: Unite): number | null => {
    const code = u.code.toLowerCase();
    const alias = u.alias.map((a) => a.toLowerCase());
    if (code === cle) return 0;
    if (alias.includes(cle)) return 1;
    if (code.startsWith(cle)) return 2;
    if (alias.some((a) => a.startsWith(cle))) return 3;
    return null;
  };
  const usage = new Map(utilisees.map((c, i) => [c, i]));
  const ordre = new Map(table.map((u, i) => [u.code, i]));
  const cleTri = (u: Unite) => (usage.has(u.code) ? usage.get(u.code)! : table.length + ordre.get(u.code)!);
  const trouvees = table
    .map((u) => ({ u, rang: rangDe(u) }))
    .filter((x): x is { u: Unite; rang: number } => x.rang !== null)
    .sort((a, b) => a.rang - b.rang || cleTri(a.u) - cleTri(b.u))
    .map((x) => x.u);
  return [{ groupe: null, unites: trouvees }];
}
