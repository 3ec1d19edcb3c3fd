// Test support: loads the WebAssembly engine under Node and locates the
// native command-line tool built from the same sources.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chargerMoteur, type Moteur } from './moteur';

const ici = dirname(fileURLToPath(import.meta.url));
export const racineDuDepot = join(ici, '..', '..', '..');
export const outilNatif = join(racineDuDepot, 'build', 'bin', 'ovrelia');
export const corpus = join(racineDuDepot, '..', 'shared', 'corpus');

export function chargerMoteurNode(): Promise<Moteur> {
  return chargerMoteur({ wasmBinary: readFileSync(join(ici, 'generated', 'ovrelia-engine.wasm')) });
}
