// An import asked for when an affaire is created with "Créer et importer le
// DQE": the take-off screen of that affaire opens the import dialog once.
let demandee: string | null = null;

export function demanderImport(affaireId: string): void {
  demandee = affaireId;
}

/** Whether the import was asked for this affaire; the request is used up. */
export function prendreDemandeImport(affaireId: string): boolean {
  if (demandee !== affaireId) return false;
  demandee = null;
  return true;
}
