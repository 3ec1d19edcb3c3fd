// The workspaces of the workbook benchmark: the pricing benchmark's affaire
// (2 000 postes priced through ouvrages, bench/prix/generer.mjs) and a large
// one of 20 000 postes typed with their quantity and dry cost, in 200 lots of
// 10 sub-lots: about 22 400 rows once lots and subtotals are counted.
//
//   node bench/classeur/generer.mjs
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { commeStocke, racineDuDepot } from "../metre/commun.mjs";
import { AFFAIRE, genererEspace } from "../prix/generer.mjs";

export { AFFAIRE };
export const dossier = join(racineDuDepot, "build", "bench");
export const espaces = {
  2000: join(dossier, "classeur-espace-2000.json"),
  20000: join(dossier, "classeur-espace-20000.json"),
};

function grandEspace() {
  const espace = genererEspace();
  const noeuds = {};
  const enfants = { racine: [] };
  const postes = {};
  let n = 0;
  for (let l = 1; l <= 200; l++) {
    const lot = `lot-${l}`;
    noeuds[lot] = {
      id: lot,
      parent: "racine",
      type: "lot",
      code: String(l),
      designation: `Lot ${l}`,
    };
    enfants.racine.push(lot);
    enfants[lot] = [];
    for (let s = 1; s <= 10; s++) {
      const sousLot = `${lot}-${s}`;
      noeuds[sousLot] = {
        id: sousLot,
        parent: lot,
        type: "lot",
        code: `${l}.${s}`,
        designation: `Sous-lot ${l}.${s}`,
      };
      enfants[lot].push(sousLot);
      enfants[sousLot] = [];
      for (let p = 1; p <= 10; p++) {
        const id = `p-${++n}`;
        noeuds[id] = {
          id,
          parent: sousLot,
          type: "poste",
          code: `${l}.${s}.${p}`,
          designation: `Poste ${n} : fourniture et pose`,
          unite: n % 3 ? "m²" : "u",
          quantiteSaisie: `${(n * 7919) % 1000}.${n % 1000}`,
          origine: "saisie",
          referencePlan: "",
          note: "",
          ...(n % 9 === 0 ? { prestation: "pose" } : {}),
        };
        enfants[sousLot].push(id);
        enfants[id] = [];
        postes[id] = {
          source: "direct",
          debourse: `${1000 + ((n * 104729) % 500000)}.${n % 100}`,
        };
      }
    }
  }
  const enveloppe = (state) =>
    JSON.stringify(commeStocke({ state, version: 0 }));
  espace["ovrelia.metre.prototype"] = enveloppe({
    metres: { [AFFAIRE]: { noeuds, enfants } },
  });
  espace["ovrelia.prix.prototype"] = enveloppe({
    projets: { [AFFAIRE]: { k: {}, kParNature: {}, beneficeLots: {}, postes } },
  });
  return espace;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  mkdirSync(dossier, { recursive: true });
  writeFileSync(espaces[2000], JSON.stringify(genererEspace()));
  writeFileSync(espaces[20000], JSON.stringify(grandEspace()));
  console.log(`wrote ${espaces[2000]} and ${espaces[20000]}`);
}
