// Measures an IFC model's meshes for the `ovrelia ifc` command: reads the file
// named by its one argument and prints {instance: {volume, …}} as JSON.
import { readFileSync } from 'node:fs';
import { demarrerWebIfc, mesurerMaillages } from '../src/imports/ifc/geometrie-ifc.mjs';

const [chemin] = process.argv.slice(2);
if (!chemin) {
  process.stderr.write('usage : ifc-geometrie.mjs FICHIER\n');
  process.exit(2);
}
const api = await demarrerWebIfc();
process.stdout.write(JSON.stringify(mesurerMaillages(api, new Uint8Array(readFileSync(chemin)))) + '\n');
