// The client's 20 000-row bill in one run: the engine's reader, rules and
// assembly in WebAssembly (the benchmarks' module), and SheetJS reading the
// same file, in alternating rounds; then the native figures of bench_imports.
//
//   node bench/imports/lancer.mjs [--tours N]
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { racineDuDepot, statistiques } from "../metre/commun.mjs";

const args = process.argv.slice(2);
const tours = args.includes("--tours") ? Number(args[args.indexOf("--tours") + 1]) : 7;
const fichier = join(racineDuDepot, "build", "bench", "bordereau-20000.xlsx");
if (!existsSync(fichier))
  execFileSync("/usr/bin/python3", [join(racineDuDepot, "bench", "imports", "bordereau.py"), fichier]);
const octets = readFileSync(fichier);
const charge = () => loadavg()[0].toFixed(2);
console.log(`machine: ${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}; load average ${charge()}`);

const bin = join(racineDuDepot, "build", "wasm", "bin");
const { default: creer } = await import(pathToFileURL(join(bin, "ovrelia-engine-banc.mjs")).href);
const moteur = await creer({ wasmBinary: readFileSync(join(bin, "ovrelia-engine-banc.wasm")) });
const XLSX = createRequire(join(racineDuDepot, "app", "package.json"))("xlsx");

const vue = new Uint8Array(octets.buffer, octets.byteOffset, octets.length);
const temps = { lire: [], regles: [], assembler: [], sheetjs: [] };
let lignes = 0;
for (let i = 0; i < tours; i++) {
  const b = new moteur.BordereauEnMemoire(vue);
  let t = performance.now();
  lignes = b.lire();
  temps.lire.push(performance.now() - t);
  t = performance.now();
  b.analyser();
  temps.regles.push(performance.now() - t);
  t = performance.now();
  b.assembler();
  temps.assembler.push(performance.now() - t);
  b.delete();
  t = performance.now();
  const classeur = XLSX.read(octets, { type: "buffer", cellStyles: true, cellFormula: true });
  const feuille = XLSX.utils.sheet_to_json(classeur.Sheets[classeur.SheetNames[0]], { header: 1 });
  temps.sheetjs.push(performance.now() - t);
  if (feuille.length !== lignes) throw new Error(`SheetJS ${feuille.length} rows, engine ${lignes}`);
}
const mediane = (t) => statistiques(t).medianeMs.toFixed(0);
console.log(
  `WebAssembly: lire ${mediane(temps.lire)} ms (goal ≤ 1000) | règles ${mediane(temps.regles)} ms (≤ 200) | assembler ${mediane(temps.assembler)} ms (≤ 150)`,
);
console.log(`SheetJS 0.18.5 (read + rows): ${mediane(temps.sheetjs)} ms; ${lignes} rows`);
const natif = join(racineDuDepot, "build", "native", "bench", "bench_imports");
if (existsSync(natif)) process.stdout.write(`native: ${execFileSync(natif, [fichier], { encoding: "utf8" })}`);
console.log(`load average after: ${charge()}`);
