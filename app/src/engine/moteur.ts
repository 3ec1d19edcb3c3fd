// The loaded WebAssembly engine, as a handle the facade's functions take
// (core.ts, takeoff.ts, documents.ts). Screens never reach the raw module.
import createOvreliaEngine, { type EngineModule } from './generated/ovrelia-engine.mjs';
import { enregistrerMoteur } from './appel';

declare const marque: unique symbol;

export class Moteur {
  // Nominal: only a loaded engine is a Moteur, not any object.
  declare readonly [marque]: true;

  constructor(module: EngineModule) {
    enregistrerMoteur(this, module);
  }
}

/** Loads the engine. Under Node, pass the .wasm bytes (the runtime cannot fetch a file path). */
export async function chargerMoteur(options: { wasmBinary?: Uint8Array } = {}): Promise<Moteur> {
  return new Moteur(await createOvreliaEngine(options));
}
