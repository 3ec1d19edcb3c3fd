// Search as users expect it: accents and case do not matter.
export function normaliser(texte: string): string {
  return texte
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .trim();
}

export function correspond(nom: string, client: string | null, requete: string): boolean {
  const q = normaliser(requete);
  return q === '' || normaliser(`${nom} ${client ?? ''}`).includes(q);
}
