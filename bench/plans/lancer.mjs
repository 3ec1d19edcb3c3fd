// A 50 MB ASCII DXF read three ways in one run: the engine in WebAssembly (the
// page's module, as its worker runs it), the native `ovrelia dxf`, and the npm
// dxf-parser as peer; then a framed zone totalled again.
//
//   node bench/plans/lancer.mjs [--tours N]
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { racineDuDepot, statistiques } from "../metre/commun.mjs";
import { generer } from "./generer.mjs";

const args = process.argv.slice(2);
const tours = args.includes("--tours")
  ? Number(args[args.indexOf("--tours") + 1])
  : 3;
mkdirSync(join(racineDuDepot, "build", "bench"), { recursive: true });
const fichier = join(racineDuDepot, "build", "bench", "plan-50mo.dxf");
if (!existsSync(fichier)) await generer(fichier, 50);
const taille = statSync(fichier).size;
const charge = () => loadavg()[0].toFixed(2);
console.log(
  `machine: ${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}; load average ${charge()}`,
);
console.log(`file: ${(taille / 1048576).toFixed(1)} MB`);

const bin = join(racineDuDepot, "build", "wasm", "bin");
const { default: creer } = await import(
  pathToFileURL(join(bin, "ovrelia-engine.mjs")).href
);
const DxfParser = createRequire(join(racineDuDepot, "app", "package.json"))(
  "dxf-parser",
);
const octets = readFileSync(fichier);
const mediane = (t) => statistiques(t).medianeMs;

const temps = { wasm: [], pair: [], zone: [] };
let tasMax = 0;
let objets = 0;
for (let i = 0; i < tours; i++) {
  // A fresh module per round, as each worker has its own: its memory is the plan's alone.
  const moteur = await creer({
    wasmBinary: readFileSync(join(bin, "ovrelia-engine.wasm")),
  });
  const plan = new moteur.PlanDxfMoteur();
  let t = performance.now();
  const resume = JSON.parse(
    plan.ouvrir(
      new Uint8Array(octets.buffer, octets.byteOffset, octets.length),
    ),
  );
  temps.wasm.push(performance.now() - t);
  if (!resume.ok) throw new Error(JSON.stringify(resume.erreur));
  objets = resume.resultat.nombreObjets;
  tasMax = Math.max(
    tasMax,
    moteur.HEAP8?.buffer.byteLength ??
      moteur.wasmMemory?.buffer.byteLength ??
      0,
  );
  const [x0, y0, x1, y1] = resume.resultat.cadre;
  for (let k = 0; k < 10; k++) {
    const zone = [x0, y0, x0 + ((x1 - x0) * (k + 1)) / 12, y0 + (y1 - y0) / 2];
    t = performance.now();
    const r = JSON.parse(plan.mesurer(JSON.stringify({ zone, unite: 4 })));
    temps.zone.push(performance.now() - t);
    if (!r.ok) throw new Error(JSON.stringify(r.erreur));
  }
  plan.delete();
  t = performance.now();
  const lu = new DxfParser().parseSync(octets.toString("utf8"));
  temps.pair.push(performance.now() - t);
  if (lu.entities.length !== objets)
    console.log(
      `note: dxf-parser ${lu.entities.length} entities, engine ${objets} objects`,
    );
}
let natif = null;
let rssNatif = null;
const outil = join(racineDuDepot, "build", "bin", "ovrelia");
if (existsSync(outil)) {
  // The process as a script runs it: read, measured and printed; its peak memory from time(1).
  const mesure = join(racineDuDepot, "build", "bench", "plan-temps.txt");
  const t = performance.now();
  execFileSync(
    "/usr/bin/time",
    ["-o", mesure, "-f", "%M", outil, "dxf", fichier],
    { stdio: ["ignore", "ignore", "inherit"] },
  );
  natif = performance.now() - t;
  rssNatif =
    Number(readFileSync(mesure, "utf8").trim().split("\n").pop()) * 1024;
}
const wasm = mediane(temps.wasm);
const pair = mediane(temps.pair);
console.log(`${objets} objects`);
console.log(
  `WebAssembly read: ${wasm.toFixed(0)} ms (goal ≤ 4000); memory ${(tasMax / taille).toFixed(2)}× the file (goal ≤ 5×)`,
);
if (natif !== null)
  console.log(
    `native ovrelia dxf (read + JSON out, process): ${natif.toFixed(0)} ms (goal ≤ 1500); peak RSS ${(rssNatif / taille).toFixed(2)}× the file`,
  );
console.log(
  `dxf-parser (peer): ${pair.toFixed(0)} ms; WebAssembly / peer = ${(wasm / pair).toFixed(2)}`,
);
console.log(
  `zone re-totalled: ${mediane(temps.zone).toFixed(1)} ms median (goal ≤ 50)`,
);
console.log(`load average after: ${charge()}`);
