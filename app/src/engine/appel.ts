// The raw engine call, private to the facade: only the files of this folder
// import it (a test checks that no screen does). The handles register their
// native side here, so that nothing reachable from a screen carries it.
import type { EngineModule } from './generated/ovrelia-engine.mjs';
import { lireReponse } from './erreurs';
import type { EspaceDeTravail } from './espace';
import type { Moteur } from './moteur';
import type { OperationEspace, OperationMoteur } from './operations';

export interface CoteNatifEspace {
  appeler(operation: string, argumentsJson: string): string;
  appelerAvecCorps(operation: string, argumentsJson: string, corps: Uint8Array): string;
}

const modules = new WeakMap<Moteur, EngineModule>();
const espaces = new WeakMap<EspaceDeTravail, CoteNatifEspace>();

export function enregistrerMoteur(moteur: Moteur, module: EngineModule): void {
  modules.set(moteur, module);
}

export function enregistrerEspace(espace: EspaceDeTravail, natif: CoteNatifEspace): void {
  espaces.set(espace, natif);
}

export function moduleDe(moteur: Moteur): EngineModule {
  const m = modules.get(moteur);
  if (!m) throw new Error('moteur non chargé');
  return m;
}

function natifDe(espace: EspaceDeTravail): CoteNatifEspace {
  const n = espaces.get(espace);
  if (!n) throw new Error('espace de travail inconnu');
  return n;
}

/** One stateless call of the module. */
export function appelerMoteur<T>(moteur: Moteur, operation: OperationMoteur, args: object = {}): T {
  return lireReponse<T>(moduleDe(moteur).appeler(operation, JSON.stringify(args)));
}

/** One workspace call; its listeners run after it returns, never in the middle of it. */
export function appelerEspace<T>(espace: EspaceDeTravail, operation: OperationEspace, args: object = {}): T {
  return lireReponse<T>(natifDe(espace).appeler(operation, JSON.stringify(args)));
}

/** The same with a service answer's body as UTF-8 bytes beside the arguments (sync operations). */
export function appelerEspaceAvecCorps<T>(espace: EspaceDeTravail, operation: OperationEspace, args: object, corps: Uint8Array): T {
  return lireReponse<T>(natifDe(espace).appelerAvecCorps(operation, JSON.stringify(args), corps));
}
