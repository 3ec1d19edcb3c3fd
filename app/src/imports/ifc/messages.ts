// What the IFC worker tells its screen.
import type { PropositionIfc } from '../../engine/ifc';

export type CodeErreurIfc = 'pas_ifc' | 'illisible' | 'trop_volumineux';

export type MessageIfc =
  | { type: 'etape'; etape: 'lecture' | 'geometrie' }
  | { type: 'resultat'; proposition: PropositionIfc; geometrie: 'ok' | 'echec' }
  | { type: 'erreur'; code: CodeErreurIfc };
