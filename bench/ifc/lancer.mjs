// A generated 100 MB building model read into the model: the engine in
// WebAssembly (the page's module, the worker's call `ifc.lire`), the native
// tool (`ovrelia ifc --sans-maillage`: read, model, proposal), and web-ifc's
// own model opening and loading of every line, each in its own process so that
// its peak memory is its own. Rounds alternate the runners.
//
//   node bench/ifc/lancer.mjs [--tours N] [--mo 100]
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { racineDuDepot } from "../metre/commun.mjs";

const args = process.argv.slice(2);
const option = (nom, defaut) => (args.includes(nom) ? args[args.indexOf(nom) + 1] : defaut);

// One runner, in this process: prints its milliseconds.
async function coureur(role, fichier) {
  const octets = new Uint8Array(readFileSync(fichier));
  if (role === "wasm") {
    const bin = join(racineDuDepot, "build", "wasm", "bin");
    const { default: creer } = await import(pathToFileURL(join(bin, "ovrelia-engine.mjs")).href);
    const module = await creer({ wasmBinary: readFileSync(join(bin, "ovrelia-engine.wasm")) });
    const memoire = new Map();
    const espace = new module.EspaceMoteur({
      disponible: () => true,
      lire: (c) => memoire.get(c) ?? null,
      ecrire: (c, v) => (memoire.set(c, v), true),
      effacer: (c) => memoire.delete(c),
      cles: () => [...memoire.keys()],
      maintenant: () => new Date().toISOString(),
      nouvelId: () => crypto.randomUUID(),
      journal: () => {},
      notifier: () => {},
    });
    const t = performance.now();
    const reponse = JSON.parse(espace.appelerAvecCorps("ifc.lire", "{}", octets));
    const ms = performance.now() - t;
    if (!reponse.ok) throw new Error(JSON.stringify(reponse));
    console.log(JSON.stringify({ ms, elements: reponse.resultat.elements }));
  } else if (role === "webifc") {
    const WebIFC = createRequire(join(racineDuDepot, "app", "package.json"))("web-ifc");
    const api = new WebIFC.IfcAPI();
    await api.Init(undefined, true);
    let t = performance.now();
    const modele = api.OpenModel(octets, { COORDINATE_TO_ORIGIN: true });
    const ouverture = performance.now() - t;
    t = performance.now();
    const lignes = api.GetAllLines(modele);
    let n = 0;
    for (let i = 0; i < lignes.size(); i++) if (api.GetLine(modele, lignes.get(i))) n++;
    const chargement = performance.now() - t;
    api.CloseModel(modele);
    console.log(JSON.stringify({ ms: ouverture + chargement, ouverture, chargement, lignes: n }));
  }
}

if (args[0] === "--coureur") {
  await coureur(args[1], args[2]);
} else {
  const tours = Number(option("--tours", 3));
  const mo = option("--mo", "100");
  const fichier = join(racineDuDepot, "build", "bench", `banc-${mo}.ifc`);
  if (!existsSync(fichier)) execFileSync("/usr/bin/python3", [join(racineDuDepot, "bench", "ifc", "generer.py"), fichier, mo]);
  const charge = () => loadavg()[0].toFixed(2);
  console.log(`machine: ${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}; load average ${charge()}`);
  // Each run under /usr/bin/time: its wall time as measured inside, its peak resident memory and the
  // CPU time of the whole process (start-up included), which a loaded machine inflates less than wall time.
  const mesurer = (commande, ...a) => {
    const r = spawnSync("/usr/bin/time", ["-f", "%M %U %S", commande, ...a], { encoding: "utf8", maxBuffer: 1 << 30 });
    if (r.status !== 0) throw new Error(`${commande} ${a.join(" ")}: ${r.stderr}`);
    const [kio, u, s] = r.stderr.trim().split("\n").pop().split(" ").map(Number);
    return { sortie: r.stdout, pic: kio / 1024, cpu: (u + s) * 1000 };
  };
  const resultats = { wasm: [], natif: [], webifc: [] };
  const natif = join(racineDuDepot, "build", "bin", "ovrelia");
  for (let i = 0; i < tours; i++) {
    for (const role of ["wasm", "webifc"]) {
      const { sortie, pic, cpu } = mesurer(process.execPath, "--max-old-space-size=4096", join(racineDuDepot, "bench", "ifc", "lancer.mjs"), "--coureur", role, fichier);
      resultats[role].push({ ...JSON.parse(sortie.trim().split("\n").pop()), pic, cpu });
    }
    const t = performance.now();
    const { pic, cpu } = mesurer(natif, "ifc", fichier, "--sans-maillage");
    resultats.natif.push({ ms: performance.now() - t, pic, cpu });
  }
  const mediane = (l, c) => [...l.map((x) => x[c])].sort((a, b) => a - b)[Math.floor(l.length / 2)];
  const w = mediane(resultats.wasm, "ms"), n = mediane(resultats.natif, "ms"), p = mediane(resultats.webifc, "ms");
  console.log(`model: ${fichier} (${mo} MB), ${resultats.wasm[0].elements} measurable elements, ${resultats.webifc[0].lignes} lines`);
  const cpu = (role) => `${(mediane(resultats[role], "cpu") / 1000).toFixed(2)} s CPU for the whole process`;
  console.log(`WebAssembly ifc.lire: ${(w / 1000).toFixed(2)} s (goal ≤ 6 s; ${cpu("wasm")}), peak ${mediane(resultats.wasm, "pic").toFixed(0)} MB (≤ 1500)`);
  console.log(`native ovrelia ifc (read, model, proposal, JSON): ${(n / 1000).toFixed(2)} s (goal ≤ 2 s; ${cpu("natif")}), peak ${mediane(resultats.natif, "pic").toFixed(0)} MB`);
  console.log(
    `web-ifc 0.0.81 OpenModel + every GetLine: ${(p / 1000).toFixed(2)} s (open ${(mediane(resultats.webifc, "ouverture") / 1000).toFixed(2)} s; ${cpu("webifc")}), peak ${mediane(resultats.webifc, "pic").toFixed(0)} MB; web-ifc / WebAssembly = ${(p / w).toFixed(2)}`,
  );
  console.log(`load average after: ${charge()}`);
}
