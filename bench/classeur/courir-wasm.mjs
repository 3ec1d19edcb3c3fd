// Times the engine's workbook as the page asks for it (`documents.classeur`:
// the workbook model, its .xlsx written by libxlsxwriter into the module's
// memory file system, the bytes in base64), in WebAssembly under Node. The DQE
// itself is computed once before timing, as the screen has it already.
//   node bench/classeur/courir-wasm.mjs ESPACE.json --tours N [--sortie FICHIER.xlsx]
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { racineDuDepot, statistiques } from "../metre/commun.mjs";
import { AFFAIRE } from "./generer.mjs";

const args = process.argv.slice(2);
const option = (nom, defaut) =>
  args.includes(nom) ? args[args.indexOf(nom) + 1] : defaut;
const bin = join(racineDuDepot, "build", "wasm", "bin");
const { default: createOvreliaEngine } = await import(
  pathToFileURL(join(bin, "ovrelia-engine.mjs")).href
);
const moteur = await createOvreliaEngine({
  wasmBinary: readFileSync(join(bin, "ovrelia-engine.wasm")),
});
const valeurs = new Map(
  Object.entries(JSON.parse(readFileSync(args[0], "utf8"))),
);
let horloge = 0;
const espace = new moteur.EspaceMoteur({
  disponible: () => true,
  lire: (cle) => valeurs.get(cle) ?? null,
  ecrire: (cle, valeur) => (valeurs.set(cle, valeur), true),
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
const dqe = appeler("prix.dqe", { affaire: AFFAIRE });
if (dqe.erreur) throw new Error(dqe.erreur);
const temps = [];
let dernier;
for (let i = 0; i < Number(option("--tours", 10)); i++) {
  const debut = performance.now();
  dernier = appeler("documents.classeur", {
    affaire: AFFAIRE,
    langue: "fr",
    date: "1 juin 2026",
  });
  temps.push(performance.now() - debut);
}
const octets = Buffer.from(dernier.octets, "base64");
if (option("--sortie", null)) writeFileSync(option("--sortie"), octets);
console.log(
  JSON.stringify({
    mesure: statistiques(temps),
    octets: octets.length,
    lignes: dqe.lignes.length,
  }),
);
