// Copies the WebAssembly engine built by CMake (preset "wasm") into the page's
// sources, where Vite and the tests import it.
import { copyFileSync, existsSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const app = join(dirname(fileURLToPath(import.meta.url)), '..');
const from = join(app, '..', 'build', 'wasm', 'bin');
const to = join(app, 'src', 'engine', 'generated');
const files = ['ovrelia-engine.mjs', 'ovrelia-engine.wasm'];

for (const f of files) {
  if (!existsSync(join(from, f))) {
    console.error(`engine: ${join(from, f)} is missing; build it with "make wasm" first.`);
    process.exit(1);
  }
}
mkdirSync(to, { recursive: true });
for (const f of files) copyFileSync(join(from, f), join(to, f));
