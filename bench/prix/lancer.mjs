// The pricing benchmark in one run: generates the workspace, times the native
// engine, the WebAssembly engine under Node and the decimal.js peer, each in
// its own process, checks that the three give the same quantities, unit
// prices, amounts and totals, and prints the times against the goals.
//
//   node bench/prix/lancer.mjs [--tours N]   (N timed calls per runner, over five rounds)
//
// Exit status: 0 when the three results agree (goals met or not: this is a
// measurement, not a test), 1 when they differ or a runner fails.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { commeStocke, racineDuDepot, statistiques } from '../metre/commun.mjs';
import { espaceParDefaut } from './generer.mjs';

const OBJECTIF_RAPPORT = 5; // WebAssembly at least 5x faster than the peer
const OBJECTIF_COMPLET_MS = 100; // full recompute in WebAssembly
const OBJECTIF_UNE_LIGNE_MS = 20; // recompute after one ligne edited, in WebAssembly

const args = process.argv.slice(2);
const tours = args.includes('--tours') ? Number(args[args.indexOf('--tours') + 1]) : 60;
const dossier = join(racineDuDepot, 'build', 'bench');
const natif = join(racineDuDepot, 'build', 'native', 'bench', 'bench_prix');
const ici = join(racineDuDepot, 'bench', 'prix');
for (const [chemin, quoi] of [
  [natif, 'the native benchmark (cmake --build --preset native)'],
  [join(racineDuDepot, 'build', 'wasm', 'bin', 'ovrelia-engine.wasm'), 'the WebAssembly engine (make wasm)'],
]) {
  if (!existsSync(chemin)) {
    console.error(`missing ${chemin}: build ${quoi} first, or run make bench`);
    process.exit(1);
  }
}
mkdirSync(dossier, { recursive: true });
const executer = (commande, arguments_) =>
  execFileSync(commande, arguments_, { encoding: 'utf8', maxBuffer: 1 << 26, stdio: ['ignore', 'pipe', 'inherit'] });
const charge = () => loadavg()[0].toFixed(2);
const chargeAvant = charge();
console.log(`machine: ${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}; load average ${chargeAvant}`);
console.log(executer(process.execPath, [join(ici, 'generer.mjs'), espaceParDefaut]).trim());

const resultats = Object.fromEntries(['natif', 'wasm', 'decimaljs'].map((k) => [k, join(dossier, `prix-resultat-${k}.json`)]));
const rapportNatif = JSON.parse(
  executer(natif, [`--espace=${espaceParDefaut}`, `--resultat=${resultats.natif}`, '--benchmark_format=json', '--benchmark_report_aggregates_only=true']),
);
const agregat = (nom, stat) => rapportNatif.benchmarks.find((b) => b.run_name.startsWith(`${nom}/`) && b.aggregate_name === stat);
const mesureNatif = (nom) => ({ n: agregat(nom, 'median').repetitions, minMs: agregat(nom, 'min').real_time, medianeMs: agregat(nom, 'median').real_time });
const courir = (script, resultat, espace, toursDeLaManche) =>
  JSON.parse(executer(process.execPath, [join(ici, script), espace, '--resultat', resultat, '--tours', String(toursDeLaManche)])).mesures;

// WebAssembly and the peer take turns, in rounds, each round starting with
// the other: on a shared machine whose speed drifts over a minute, both then
// meet the same conditions, and the ratio is taken round by round (the median
// of the rounds' ratios), not between two runs made half a minute apart.
const MANCHES = 5;
const toursParManche = Math.max(5, Math.ceil(tours / MANCHES));
const mediane = (valeurs) => statistiques(valeurs).medianeMs;
const regrouper = (liste) => ({
  n: liste.reduce((s, m) => s + m.n, 0),
  minMs: Math.min(...liste.map((m) => m.minMs)),
  medianeMs: mediane(liste.map((m) => m.medianeMs)),  // of the rounds' medians
  maxMs: Math.max(...liste.map((m) => m.maxMs)),
});
const enManches = (espace, resultatWasm, resultatPair) => {
  const manches = [];
  for (let i = 0; i < MANCHES; i++) {
    const wasm = () => courir('courir-wasm.mjs', resultatWasm, espace, toursParManche);
    const pair = () => courir('courir-pair.mjs', resultatPair, espace, toursParManche);
    if (i % 2 === 0) {
      const w = wasm();
      manches.push({ wasm: w, decimaljs: pair() });
    } else {
      const d = pair();
      manches.push({ wasm: wasm(), decimaljs: d });
    }
  }
  const rapports = manches.map((m) => m.decimaljs.complet.medianeMs / m.wasm.complet.medianeMs);
  const wasm = Object.fromEntries(Object.keys(manches[0].wasm).map((k) => [k, regrouper(manches.map((m) => m.wasm[k]))]));
  return { wasm, decimaljs: { complet: regrouper(manches.map((m) => m.decimaljs.complet)) }, rapports, rapport: mediane(rapports) };
};

const alternes = enManches(espaceParDefaut, resultats.wasm, resultats.decimaljs);
const mesures = {
  natif: { complet: mesureNatif('complet'), remplace: mesureNatif('remplace'), uneLigne: mesureNatif('uneLigne'), uneLigneDqe: mesureNatif('uneLigne+dqe') },
  wasm: alternes.wasm,
  decimaljs: alternes.decimaljs,
};

// The same workspace with its documents' records in the order they were
// created, as documents built in the current session lie in memory.
const espaceCreation = join(dossier, 'prix-espace-creation.json');
executer(process.execPath, [join(ici, 'generer.mjs'), espaceCreation, '--ordre-de-creation']);
resultats.wasmCreation = join(dossier, 'prix-resultat-wasm-creation.json');
resultats.decimaljsCreation = join(dossier, 'prix-resultat-decimaljs-creation.json');
const creation = enManches(espaceCreation, resultats.wasmCreation, resultats.decimaljsCreation);

const textes = Object.fromEntries(Object.entries(resultats).map(([k, f]) => [k, JSON.stringify(commeStocke(JSON.parse(readFileSync(f, 'utf8'))))]));
const accord = Object.values(textes).every((t) => t === textes.natif);
const reference = JSON.parse(textes.natif);

const ms = (m) => (m ? `${m.medianeMs.toFixed(1).padStart(8)} ms` : '         —');
console.log(`\npricing recompute of ${Object.keys(reference.postes).length} postes: total HT ${reference.totalHt}, VAT ${reference.tva}`);
console.log(`${''.padEnd(24)}${'full'.padStart(11)}${'one ligne'.padStart(11)}${'+DQE view'.padStart(11)}   (medians)`);
const noms = { natif: 'native (g++ -O3)', wasm: 'WebAssembly (Node)', decimaljs: 'decimal.js peer (Node)' };
for (const [nom, m] of Object.entries(mesures)) console.log(`${noms[nom].padEnd(24)}${ms(m.complet)}${ms(m.uneLigne)}${ms(m.uneLigneDqe)}`);
const w = mesures.wasm.complet.medianeMs;
const u = mesures.wasm.uneLigne.medianeMs;
const rapport = alternes.rapport;
const enRapports = (r) => r.map((x) => `${x.toFixed(2)}x`).join(', ');
const verdict = (ok) => (ok ? 'met' : 'NOT met');
console.log(`\nfull recompute: decimal.js / WebAssembly ${rapport.toFixed(2)}x, the median of ${MANCHES} rounds taken in turns (${enRapports(alternes.rapports)}) (goal >= ${OBJECTIF_RAPPORT}x: ${verdict(rapport >= OBJECTIF_RAPPORT)}); WebAssembly ${w.toFixed(1)} ms (goal < ${OBJECTIF_COMPLET_MS} ms: ${verdict(w < OBJECTIF_COMPLET_MS)})`);
if (mesures.wasm.liberation) console.log(`release of the replaced documents, left to an idle moment (WebAssembly): ${mesures.wasm.liberation.medianeMs.toFixed(1)} ms`);
if (mesures.wasm.ecriture) console.log(`writing of the changed stores, left to a moment after the last change (WebAssembly): ${mesures.wasm.ecriture.medianeMs.toFixed(1)} ms`);
console.log(`after one ligne: WebAssembly ${u.toFixed(1)} ms (goal < ${OBJECTIF_UNE_LIGNE_MS} ms: ${verdict(u < OBJECTIF_UNE_LIGNE_MS)}); with the whole DQE view ${mesures.wasm.uneLigneDqe.medianeMs.toFixed(1)} ms`);
const wc = creation.wasm.complet.medianeMs;
const pc = creation.decimaljs.complet.medianeMs;
console.log(`full recompute in creation order (medians): WebAssembly ${wc.toFixed(1)} ms, decimal.js ${pc.toFixed(1)} ms, ratio ${creation.rapport.toFixed(2)}x (rounds: ${enRapports(creation.rapports)})`);
console.log(`load average before ${chargeAvant}, after ${charge()} (a shared machine: above the core count, times are inflated)`);
console.log(`results: ${accord ? 'native, WebAssembly and decimal.js agree on every poste, lot subtotal and total, in both orders' : 'RESULTS DIFFER between runners'}`);
writeFileSync(
  join(dossier, 'prix-resume.json'),
  JSON.stringify({ date: new Date().toISOString(), machine: `${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}`, charge: [chargeAvant, charge()], accord, rapport, rapports: alternes.rapports, mesures, ordreDeCreation: creation }, null, 2),
);
process.exit(accord ? 0 : 1);
