// The resources benchmarks in WebAssembly: the library workbook (5 000
// resources, 1 000 ouvrages) against ExcelJS writing the same workbook, in
// alternating rounds, and the rise simulation over 30 affaires × 2 000 postes
// per keystroke. Prints the medians and the goals.
//
//   node bench/ressources/lancer.mjs [--tours N]
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { dirname, join } from 'node:path';
import { racineDuDepot } from '../metre/commun.mjs';
import { espaceParDefaut, genererEspace } from './generer.mjs';

const OBJECTIF_EXPORT_MS = 500;
const OBJECTIF_SIMULATION_MS = 150;
const MANCHES = 3;
const args = process.argv.slice(2);
const tours = args.includes('--tours') ? Number(args[args.indexOf('--tours') + 1]) : 5;
const ici = join(racineDuDepot, 'bench', 'ressources');
if (!existsSync(join(racineDuDepot, 'build', 'wasm', 'bin', 'ovrelia-engine.wasm'))) {
  console.error('missing build/wasm/bin/ovrelia-engine.wasm: run make wasm first');
  process.exit(1);
}
const charge = () => loadavg()[0].toFixed(2);
const executer = (a) => JSON.parse(execFileSync(process.execPath, a, { encoding: 'utf8', maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'inherit'] }));
console.log(`machine: ${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}; load average ${charge()}`);
mkdirSync(dirname(espaceParDefaut), { recursive: true });
writeFileSync(espaceParDefaut, JSON.stringify(genererEspace()));
const donnees = join(racineDuDepot, 'build', 'bench', 'ressources-pair.json');

const wasm = [];
const pair = [];
for (let i = 0; i < MANCHES; i++) {
  wasm.push(
    executer([join(ici, 'courir-wasm.mjs'), espaceParDefaut, '--tours', String(tours), '--sortie', join(racineDuDepot, 'build', 'bench', 'ressources.xlsx'), ...(i === 0 ? ['--pair', donnees] : [])]),
  );
  pair.push(executer([join(ici, 'courir-exceljs.mjs'), donnees, '--tours', String(tours), '--sortie', join(racineDuDepot, 'build', 'bench', 'ressources-exceljs.xlsx')]));
}
const mediane = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
const exportMs = mediane(wasm.map((w) => w.export.medianeMs));
const pairMs = mediane(pair.map((p) => p.mesure.medianeMs));
const simulationMs = mediane(wasm.map((w) => w.simulation.medianeMs));
console.log(`library workbook, WebAssembly: median ${exportMs.toFixed(1)} ms (${wasm[0].octets} bytes); ExcelJS: ${pairMs.toFixed(1)} ms (${pair[0].octets} bytes)`);
console.log(`rise simulation, ${wasm[0].affaires} affaires shown: median ${simulationMs.toFixed(1)} ms per keystroke`);
console.log(`goals: workbook ≤ ${OBJECTIF_EXPORT_MS} ms ${exportMs <= OBJECTIF_EXPORT_MS ? 'met' : 'MISSED'}; simulation ≤ ${OBJECTIF_SIMULATION_MS} ms ${simulationMs <= OBJECTIF_SIMULATION_MS ? 'met' : 'MISSED'}; load average ${charge()}`);
