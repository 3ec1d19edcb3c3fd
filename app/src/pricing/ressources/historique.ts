// The undo steps of the company resources store, read as the other stores' are.
import type { EspaceDeTravail } from '../../engine/espace';
import { historiqueMagasin } from '../../engine/workspace';

export function historiqueRessources(espace: EspaceDeTravail): { passe: number; futur: number } {
  return historiqueMagasin(espace, 'ressources');
}
