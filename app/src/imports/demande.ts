// An import asked for when an affaire is created with "Créer et importer le
// DQE": the take-off screen of that affaire opens the import dialog until the
// dialog is closed (the screen may mount more than once while it loads).
let demandee: string | null = null;

export function demanderImport(affaireId: string): void {
  demandee = affaireId;
}

export function importDemande(affaireId: string): boolean {
  return demandee === affaireId;
}

export function oublierDemandeImport(): void {
  demandee = null;
}
