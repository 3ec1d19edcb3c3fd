// The workbook benchmark in one run: the engine's workbook in WebAssembly and
// ExcelJS writing the same cells and formulas, in alternating rounds on the
// same DQE, for the 2 000-poste affaire and the 20 000-poste one; prints the
// medians, the ratio of each round and the goals.
//
//   node bench/classeur/lancer.mjs [--tours N]
import { execFileSync } from "node:child_process";
import { existsSync, writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { racineDuDepot, statistiques } from "../metre/commun.mjs";
import { AFFAIRE, dossier, espaces } from "./generer.mjs";

const OBJECTIFS_MS = { 2000: 500, 20000: 3000 };
const MANCHES = 3;
const args = process.argv.slice(2);
const tours = args.includes("--tours")
  ? Number(args[args.indexOf("--tours") + 1])
  : 5;
const ici = join(racineDuDepot, "bench", "classeur");
const ovrelia = join(racineDuDepot, "build", "bin", "ovrelia");
for (const f of [
  join(racineDuDepot, "build", "wasm", "bin", "ovrelia-engine.wasm"),
  ovrelia,
]) {
  if (!existsSync(f)) {
    console.error(`missing ${f}: run make native wasm first`);
    process.exit(1);
  }
}
const executer = (commande, a) =>
  execFileSync(commande, a, {
    encoding: "utf8",
    maxBuffer: 1 << 28,
    stdio: ["ignore", "pipe", "inherit"],
  });
const charge = () => loadavg()[0].toFixed(2);
console.log(
  `machine: ${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}; load average ${charge()}`,
);
console.log(executer(process.execPath, [join(ici, "generer.mjs")]).trim());

let echec = false;
for (const taille of [2000, 20000]) {
  // The peer starts from the engine's rows, read once (the tool's DQE is the page's).
  const dqe = join(dossier, `classeur-dqe-${taille}.json`);
  writeFileSync(
    dqe,
    executer(ovrelia, [
      "dqe",
      "--espace",
      espaces[taille],
      "--affaire",
      AFFAIRE,
    ]),
  );
  const manches = [];
  for (let i = 0; i < MANCHES; i++) {
    const wasm = () =>
      JSON.parse(
        executer(process.execPath, [
          join(ici, "courir-wasm.mjs"),
          espaces[taille],
          "--tours",
          String(tours),
          "--sortie",
          join(dossier, `classeur-${taille}.xlsx`),
        ]),
      );
    const pair = () =>
      JSON.parse(
        executer(process.execPath, [
          join(ici, "courir-exceljs.mjs"),
          dqe,
          "--tours",
          String(tours),
          "--sortie",
          join(dossier, `classeur-exceljs-${taille}.xlsx`),
        ]),
      );
    manches.push(
      i % 2 ? { pair: pair(), wasm: wasm() } : { wasm: wasm(), pair: pair() },
    );
  }
  const mediane = (v) => statistiques(v).medianeMs;
  const wasm = mediane(manches.map((m) => m.wasm.mesure.medianeMs));
  const pair = mediane(manches.map((m) => m.pair.mesure.medianeMs));
  const rapports = manches.map(
    (m) => m.pair.mesure.medianeMs / m.wasm.mesure.medianeMs,
  );
  const ok = wasm <= OBJECTIFS_MS[taille];
  console.log(
    `${taille} postes (${manches[0].wasm.lignes} rows): WebAssembly median ${wasm.toFixed(0)} ms (min ${Math.min(...manches.map((m) => m.wasm.mesure.minMs)).toFixed(0)}), ` +
      `${manches[0].wasm.octets} bytes; ExcelJS median ${pair.toFixed(0)} ms, ${manches[0].pair.octets} bytes; ` +
      `ExcelJS / WebAssembly per round ${rapports.map((r) => r.toFixed(2)).join(", ")}; goal ≤ ${OBJECTIFS_MS[taille]} ms ${ok ? "met" : "MISSED"}`,
  );
  echec ||= !manches.every((m) => m.wasm.octets > 0 && m.pair.octets > 0);
}
console.log(`load average after: ${charge()}`);
process.exit(echec ? 1 : 0);
