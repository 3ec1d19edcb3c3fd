// The take-off benchmark in one run: generates the take-off, times the
// native engine, the WebAssembly engine under Node and the decimal.js peer,
// each in its own process, checks that the three give the same result, and
// prints the times with the ratios against the goals. The take-off is read
// as the workspace stores it; WebAssembly and the peer are timed again on its
// records in creation order (see generer.mjs).
//
//   node bench/metre/lancer.mjs [--tours N]
//
// Exit status: 0 when the three results agree (goals met or not: this is a
// measurement, not a test), 1 when they differ or a runner fails.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { commeStocke, metreParDefaut, racineDuDepot } from './commun.mjs';

const OBJECTIF_RAPPORT = 5; // WebAssembly at least 5x faster than the peer
const OBJECTIF_WASM_MS = 50; // the whole computation in WebAssembly

const args = process.argv.slice(2);
const tours = args.includes('--tours') ? Number(args[args.indexOf('--tours') + 1]) : 30;
const dossier = join(racineDuDepot, 'build', 'bench');
const natif = join(racineDuDepot, 'build', 'native', 'bench', 'bench_metre');
const ici = join(racineDuDepot, 'bench', 'metre');

for (const [chemin, quoi] of [
  [natif, 'the native benchmark (cmake --build --preset native)'],
  [join(racineDuDepot, 'build', 'wasm', 'bin', 'ovrelia-engine-banc.wasm'), "the benchmarks' WebAssembly engine (cmake --build --preset wasm --target ovrelia-engine-banc)"],
]) {
  if (!existsSync(chemin)) {
    console.error(`missing ${chemin}: build ${quoi} first, or run make bench`);
    process.exit(1);
  }
}
mkdirSync(dossier, { recursive: true });

const executer = (commande, arguments_) => execFileSync(commande, arguments_, { encoding: 'utf8', maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'inherit'] });

const charge = () => loadavg()[0].toFixed(2);
const chargeAvant = charge();
console.log(`machine: ${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}; load average ${chargeAvant}`);
console.log(executer(process.execPath, [join(ici, 'generer.mjs'), metreParDefaut]).trim());

// Native: Google Benchmark, one call per repetition; keep its min and median.
const resultats = { natif: join(dossier, 'metre-resultat-natif.json'), wasm: join(dossier, 'metre-resultat-wasm.json'), decimaljs: join(dossier, 'metre-resultat-decimaljs.json') };
const rapportNatif = JSON.parse(executer(natif, [`--metre=${metreParDefaut}`, `--resultat=${resultats.natif}`, '--benchmark_format=json', '--benchmark_report_aggregates_only=true']));
const agregat = (nom, stat) => rapportNatif.benchmarks.find((b) => b.run_name.startsWith(`${nom}/`) && b.aggregate_name === stat);
const mesureNatif = (nom) => ({ n: agregat(nom, 'median').repetitions, minMs: agregat(nom, 'min').real_time, medianeMs: agregat(nom, 'median').real_time });
const natifMesures = { calcul: mesureNatif('calculerMetre'), calculEtJson: mesureNatif('calculerMetre+json') };

const courir = (script, resultat, metre = metreParDefaut) =>
  JSON.parse(executer(process.execPath, [join(ici, script), metre, '--resultat', resultat, '--tours', String(tours)])).mesures;
const mesures = {
  natif: natifMesures,
  wasm: courir('courir-wasm.mjs', resultats.wasm),
  decimaljs: courir('courir-pair.mjs', resultats.decimaljs),
};

// The same take-off with its records in the order they were created, as one
// built in the current session lies in memory (WebAssembly and the peer).
const metreCreation = join(dossier, 'metre-20000-creation.json');
executer(process.execPath, [join(ici, 'generer.mjs'), metreCreation, '--ordre-de-creation']);
resultats.wasmCreation = join(dossier, 'metre-resultat-wasm-creation.json');
resultats.decimaljsCreation = join(dossier, 'metre-resultat-decimaljs-creation.json');
const creation = {
  wasm: courir('courir-wasm.mjs', resultats.wasmCreation, metreCreation),
  decimaljs: courir('courir-pair.mjs', resultats.decimaljsCreation, metreCreation),
};

// Honesty check: every computation gives the same lines and postes.
const textes = Object.fromEntries(Object.entries(resultats).map(([k, f]) => [k, JSON.stringify(commeStocke(JSON.parse(readFileSync(f, 'utf8'))))]));
const reference = JSON.parse(textes.natif);
const lignes = Object.values(reference.lignes);
const enErreur = lignes.filter((l) => !l.ok).length;
const accord = Object.values(textes).every((t) => t === textes.natif);

const ms = (v) => `${v.toFixed(1).padStart(7)} ms`;
const rapport = (a, b) => `${(a / b).toFixed(2)}x`;
console.log(`\ncalculerMetre on ${lignes.length} lignes (${enErreur} in error) across ${Object.keys(reference.postes).length} postes`);
console.log(`${''.padEnd(24)}${'calcul min'.padStart(11)}${'median'.padStart(11)}${'+json min'.padStart(11)}${'median'.padStart(11)}   runs`);
for (const [nom, m] of Object.entries(mesures)) {
  console.log(`${{ natif: 'native (g++ -O3)', wasm: 'WebAssembly (Node)', decimaljs: 'decimal.js peer (Node)' }[nom].padEnd(24)}${ms(m.calcul.minMs)}${ms(m.calcul.medianeMs)}${ms(m.calculEtJson.minMs)}${ms(m.calculEtJson.medianeMs)}   ${m.calcul.n}`);
}
const w = mesures.wasm.calcul.medianeMs;
const p = mesures.decimaljs.calcul.medianeMs;
const n = mesures.natif.calcul.medianeMs;
console.log(`\nratios (medians, computation): decimal.js / WebAssembly ${rapport(p, w)} (goal >= ${OBJECTIF_RAPPORT}x: ${p / w >= OBJECTIF_RAPPORT ? 'met' : 'NOT met'}), WebAssembly / native ${rapport(w, n)}`);
const wc = creation.wasm.calcul.medianeMs;
const pc = creation.decimaljs.calcul.medianeMs;
console.log(`in creation order (medians): WebAssembly ${wc.toFixed(1)} ms, decimal.js ${pc.toFixed(1)} ms, ratio ${rapport(pc, wc)}`);
console.log(`WebAssembly computation ${w.toFixed(1)} ms (goal < ${OBJECTIF_WASM_MS} ms: ${w < OBJECTIF_WASM_MS ? 'met' : 'NOT met'}); with its JSON result ${mesures.wasm.calculEtJson.medianeMs.toFixed(1)} ms`);
console.log(`load average before ${chargeAvant}, after ${charge()} (a shared machine: above the core count, times are inflated)`);
console.log(`results: ${accord ? 'native, WebAssembly and decimal.js agree on every ligne and poste, in both orders' : 'RESULTS DIFFER between runners'}`);

writeFileSync(join(dossier, 'metre-resume.json'), JSON.stringify({ date: new Date().toISOString(), machine: `${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}`, charge: [chargeAvant, charge()], lignes: lignes.length, enErreur, accord, mesures, ordreDeCreation: creation }, null, 2));
process.exit(accord ? 0 : 1);
