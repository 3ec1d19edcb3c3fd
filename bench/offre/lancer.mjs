// The bid benchmark, in WebAssembly under Node on the pricing benchmark's
// 2 000-poste affaire (bench/prix/generer.mjs):
// - `cycle.executer remettre` (freeze every poste's price, snapshot, version,
//   status), each submission followed by `reprendre`, against the peer: a full
//   DQE recompute (`prix.dqe` on a workspace just opened) in the same rounds;
// - `versions.comparer` as the screen asks for it: the first bid against the
//   study in progress, whose snapshot the engine builds (`instantane`) after a
//   change of the study or keeps when nothing changed; gaps only, then every line;
// - the versions store after 20 submissions: its stored size and the time of
//   writing it to storage.
//
//   node bench/offre/lancer.mjs [--tours N]
import { existsSync, readFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { racineDuDepot, statistiques } from "../metre/commun.mjs";
import { AFFAIRE, genererEspace } from "../prix/generer.mjs";

const OBJECTIFS_MS = { remettre: 150, comparer: 10 };
const args = process.argv.slice(2);
const tours = args.includes("--tours")
  ? Number(args[args.indexOf("--tours") + 1])
  : 10;
const bin = join(racineDuDepot, "build", "wasm", "bin");
if (!existsSync(join(bin, "ovrelia-engine.wasm"))) {
  console.error(
    "missing build/wasm/bin/ovrelia-engine.wasm: run make wasm first",
  );
  process.exit(1);
}
const { default: createOvreliaEngine } = await import(
  pathToFileURL(join(bin, "ovrelia-engine.mjs")).href
);
const moteur = await createOvreliaEngine({
  wasmBinary: readFileSync(join(bin, "ovrelia-engine.wasm")),
});
const charge = () => loadavg()[0].toFixed(2);
console.log(
  `machine: ${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}; load average ${charge()}`,
);

const depart = genererEspace();
let horloge = 0;
let ecritures = [];
function ouvrir() {
  const valeurs = new Map(Object.entries(depart));
  const espace = new moteur.EspaceMoteur({
    disponible: () => true,
    lire: (cle) => valeurs.get(cle) ?? null,
    ecrire: (cle, valeur) => {
      const debut = performance.now();
      valeurs.set(cle, valeur);
      ecritures.push({ cle, octets: Buffer.byteLength(valeur), debut });
      return true;
    },
    effacer: (cle) => valeurs.delete(cle),
    cles: () => [...valeurs.keys()],
    maintenant: () =>
      new Date(Date.UTC(2026, 5, 1, 8, 0, 0, horloge++)).toISOString(),
    nouvelId: () => `id-${horloge++}`,
    journal: () => {},
    notifier: () => {},
    differer: true,
  });
  const appeler = (operation, a) => {
    const r = JSON.parse(espace.appeler(operation, JSON.stringify(a)));
    if (!r.ok) throw new Error(`${operation}: ${r.erreur.message}`);
    return r.resultat;
  };
  return { espace, appeler, valeurs };
}

// One workspace kept open, its DQE computed once as the screen has it.
const ouvert = ouvrir();
const dqe = ouvert.appeler("prix.dqe", { affaire: AFFAIRE });
if (dqe.erreur || dqe.postes !== 2000)
  throw new Error(`DQE: ${dqe.erreur ?? dqe.postes}`);

const remettre = [];
const recalcul = [];
for (let i = 0; i < tours; i++) {
  // Peer: the whole DQE of a workspace just opened.
  const froid = ouvrir();
  let debut = performance.now();
  froid.appeler("prix.dqe", { affaire: AFFAIRE });
  recalcul.push(performance.now() - debut);
  froid.espace.delete();

  debut = performance.now();
  if (
    !ouvert.appeler("cycle.executer", { affaire: AFFAIRE, action: "remettre" })
  )
    throw new Error("remettre refusé");
  remettre.push(performance.now() - debut);
  ouvert.appeler("cycle.executer", { affaire: AFFAIRE, action: "reprendre" });
  ouvert.espace.ecrireEnAttente();
  // Between the first and the second bid, one poste in ten gets another margin:
  // the versions compared below differ as a revised bid does.
  if (i === 0) {
    const postes = ouvert.appeler("versions.instantane", {
      affaire: AFFAIRE,
    }).lignes;
    for (let k = 0; k < postes.length; k += 10)
      ouvert.appeler("prix.operation", {
        affaire: AFFAIRE,
        operation: "modifierTarification",
        arguments: { poste: postes[k].id, champs: { benefice: "12" } },
      });
  }
}

// After each change the screen has its DQE already; the snapshot of the study
// is then built once (cold) and kept until the next change (warm).
// As the screen opens it: the first bid against the study in progress, whose
// snapshot the engine builds (after a change) or keeps (unchanged), on the
// gaps only ("Seulement les écarts"); every line when that box is unticked.
const froid = [];
const chaud = [];
const toutes = [];
let comparaison;
const instantaneEtComparer = (seulementEcarts) => {
  const debut = performance.now();
  comparaison = ouvert.appeler("versions.comparer", {
    affaire: AFFAIRE,
    reference: 1,
    comparee: null,
    seulementEcarts,
  });
  const duree = performance.now() - debut;
  const lignes = comparaison.lignes.length;
  if (lignes + (seulementEcarts ? comparaison.identiques : 0) !== 2000)
    throw new Error("comparaison incomplète");
  if (lignes === 0 || comparaison.identiques === 2000)
    throw new Error("versions sans écart");
  return duree;
};
for (let i = 0; i < tours * 2; i++) {
  ouvert.appeler("prix.operation", {
    affaire: AFFAIRE,
    operation: "fixerTva",
    arguments: { valeur: i % 2 ? "18" : "19" },
  });
  ouvert.appeler("prix.totaux", { affaire: AFFAIRE });
  froid.push(instantaneEtComparer(true));
  chaud.push(instantaneEtComparer(true));
  toutes.push(instantaneEtComparer(false));
}

// Up to 20 versions, then one more submission: the store's size and its write.
while (ouvert.appeler("versions.liste", { affaire: AFFAIRE }).length < 19) {
  ouvert.appeler("cycle.executer", { affaire: AFFAIRE, action: "remettre" });
  ouvert.appeler("cycle.executer", { affaire: AFFAIRE, action: "reprendre" });
}
ouvert.espace.ecrireEnAttente();
ouvert.appeler("cycle.executer", { affaire: AFFAIRE, action: "remettre" });
ecritures = [];
let debut = performance.now();
ouvert.espace.ecrireEnAttente();
const ecriture = performance.now() - debut;
const versions = ecritures.find((e) => e.cle === "ovrelia.versions.prototype");
const n = ouvert.appeler("versions.liste", { affaire: AFFAIRE }).length;

const r = {
  remettre: statistiques(remettre),
  recalculDqe: statistiques(recalcul),
  instantaneComparerFroid: statistiques(froid),
  instantaneComparerChaud: statistiques(chaud),
  instantaneComparerToutes: statistiques(toutes),
  ecarts: comparaison.lignes.length - comparaison.identiques,
  versions: n,
  octetsVersions: versions?.octets ?? null,
  ecritureMs: ecriture,
};
console.log(JSON.stringify(r));
const f = (x) => x.toFixed(1);
console.log(
  `remettre (2 000 postes): median ${f(r.remettre.medianeMs)} ms, min ${f(r.remettre.minMs)} ms; full DQE recompute: median ${f(r.recalculDqe.medianeMs)} ms — goal ≤ ${OBJECTIFS_MS.remettre} ms: ${r.remettre.medianeMs <= OBJECTIFS_MS.remettre ? "met" : "missed"}`,
);
for (const [nom, m] of [
  ["gaps only, after a change", r.instantaneComparerFroid],
  ["gaps only, unchanged", r.instantaneComparerChaud],
  ["every line", r.instantaneComparerToutes],
])
  console.log(
    `instantane + comparer (2 × 2 000 postes), ${nom}: median ${f(m.medianeMs)} ms, min ${f(m.minMs)} ms — goal ≤ ${OBJECTIFS_MS.comparer} ms: ${m.medianeMs <= OBJECTIFS_MS.comparer ? "met" : "missed"}`,
  );
console.log(
  `${n} versions stored: ${(r.octetsVersions / 1e6).toFixed(2)} MB, written in ${f(ecriture)} ms (with the other stores the last submission changed); load average ${charge()}`,
);
