// Times the WebAssembly engine on a take-off held inside the module: the
// computation alone, then the computation with its JSON result text. The
// benchmarks' module (ovrelia-engine-banc: the page's engine plus
// MetreEnMemoire) is built by `make bench`.
//   node bench/metre/courir-wasm.mjs [METRE.json] [--resultat FICHIER] [--tours N] [--wasm DOSSIER]
// --wasm times another build of the module (default build/wasm/bin).
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { lireArguments, mesurer, racineDuDepot } from './commun.mjs';

const args = process.argv.slice(2);
const iWasm = args.indexOf('--wasm');
const dossier = iWasm >= 0 ? args.splice(iWasm, 2)[1] : join(racineDuDepot, 'build', 'wasm', 'bin');
const options = lireArguments(args);
const { default: createOvreliaEngine } = await import(pathToFileURL(join(dossier, 'ovrelia-engine-banc.mjs')).href);
const moteur = await createOvreliaEngine({ wasmBinary: readFileSync(join(dossier, 'ovrelia-engine-banc.wasm')) });

const metre = new moteur.MetreEnMemoire(readFileSync(options.metre, 'utf8'));
try {
  const resultat = metre.calculer();
  if (options.resultat) writeFileSync(options.resultat, resultat);
  const mesures = {
    calcul: mesurer(() => metre.calculerSansSortie(), { tours: options.tours }),
    calculEtJson: mesurer(() => metre.calculer(), { tours: options.tours }),
  };
  console.log(JSON.stringify({ coureur: 'wasm', mesures }));
} finally {
  metre.delete();
}
