// The execution benchmark, in WebAssembly under Node on the pricing
// benchmark's 2 000-poste affaire (bench/prix/generer.mjs: 200 ouvrages of 6
// lines), won:
// - 24 progress statements, each with an entry on every poste (quantities and
//   percentages in turn), computed by `situations.calcul` (every statement
//   with its per-poste results, as the tool prints it) and by `situations.vue`
//   (what the screen asks for after an edit: all statements computed, the
//   selected one's rows);
// - the budget (`budget.vue`) with 10 000 real costs;
// against a peer doing the same arithmetic on decimal.js (precision 40, half
// up) in the same rounds: the statements from the same entries, contract
// quantities and prices; the budget split by the ouvrages' nature shares and
// the costs summed by lot and nature.
//
//   node bench/execution/lancer.mjs [--tours N]
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { racineDuDepot, statistiques } from "../metre/commun.mjs";
import { AFFAIRE, genererEspace } from "../prix/generer.mjs";

// decimal.js is the page's test-only dependency: that very copy is used.
const Decimal = createRequire(join(racineDuDepot, "app", "package.json"))("decimal.js");

const OBJECTIFS_MS = { situations: 50, budget: 30 };
const SITUATIONS = 24;
const COUTS = 10000;
const args = process.argv.slice(2);
const tours = args.includes("--tours") ? Number(args[args.indexOf("--tours") + 1]) : 10;
const bin = join(racineDuDepot, "build", "wasm", "bin");
if (!existsSync(join(bin, "ovrelia-engine.wasm"))) {
  console.error("missing build/wasm/bin/ovrelia-engine.wasm: run make wasm first");
  process.exit(1);
}
const { default: createOvreliaEngine } = await import(pathToFileURL(join(bin, "ovrelia-engine.mjs")).href);
const moteur = await createOvreliaEngine({ wasmBinary: readFileSync(join(bin, "ovrelia-engine.wasm")) });
const charge = () => loadavg()[0].toFixed(2);
console.log(`machine: ${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}; load average ${charge()}`);

const depart = genererEspace();
const valeurs = new Map(Object.entries(depart));
let horloge = 0;
const espace = new moteur.EspaceMoteur({
  disponible: () => true,
  lire: (cle) => valeurs.get(cle) ?? null,
  ecrire: (cle, valeur) => (valeurs.set(cle, valeur), true),
  effacer: (cle) => valeurs.delete(cle),
  cles: () => [...valeurs.keys()],
  maintenant: () => new Date(Date.UTC(2026, 5, 1, 8, 0, 0, horloge++)).toISOString(),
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
for (const action of ["remettre", "gagner"]) {
  if (!appeler("cycle.executer", { affaire: AFFAIRE, action })) throw new Error(action);
}

espace.ecrireEnAttente();

// The statements: every poste progresses each month, by quantity or percentage in turn.
const vue0 = appeler("situations.vue", { affaire: AFFAIRE });
const postes = appeler("situations.lignes", { affaire: AFFAIRE }).filter((l) => l.type === "poste");
if (postes.length !== 2000 || vue0.marche === null) throw new Error("affaire");
const situations = [];
for (let n = 1; n <= SITUATIONS; n++) {
  const cumuls = {};
  postes.forEach((p, i) => {
    const pourcent = (n * 100) / SITUATIONS;
    cumuls[p.id] =
      (i + n) % 2 === 0 || p.quantite === null
        ? { mode: "quantite", valeur: new Decimal(p.quantite ?? "1").times(n).div(SITUATIONS).toDecimalPlaces(3).toString() }
        : { mode: "pourcent", valeur: pourcent.toFixed(2) };
  });
  situations.push({ id: `s-${n}`, numero: n, date: "2026-06-30", statut: n < SITUATIONS ? "payee" : "brouillon", cumuls, coefficientRevision: n % 3 ? "1" : "1.0125" });
}
const documentSituations = {
  reglages: { avance: "10", tauxRemboursement: "10", tauxRetenue: "5" },
  situations,
};
valeurs.set("ovrelia.situations.prototype", JSON.stringify({ state: { parAffaire: { [AFFAIRE]: documentSituations } }, version: 0 }));

// The costs: spread over the root lots and natures.
const lots = appeler("budget.vue", { affaire: AFFAIRE }).lots.map((l) => l.id);
const natures = ["materiau", "main_oeuvre", "materiel", "sous_traitance", "frais_chantier"];
const couts = Array.from({ length: COUTS }, (_, i) => ({
  id: `c-${i}`,
  date: "2026-07-01",
  libelle: `Facture ${i}`,
  reference: "",
  montant: `${1000 + ((i * 7919) % 500000)}.${i % 100}`,
  categorie: natures[i % natures.length],
  lotId: i % 17 === 0 ? "racine" : lots[i % lots.length],
}));
valeurs.set("ovrelia.couts.prototype", JSON.stringify({ state: { couts: { [AFFAIRE]: couts } }, version: 0 }));

// --ecrire FICHIER: the workspace as a file, for the native tool (`ovrelia espace FICHIER situations.vue ...`).
if (args.includes("--ecrire")) {
  const texte = (v) => (typeof v === "string" ? v : Buffer.from(v).toString("utf8"));
  espace.ecrireEnAttente();
  writeFileSync(args[args.indexOf("--ecrire") + 1], JSON.stringify(Object.fromEntries([...valeurs].map(([k, v]) => [k, texte(v)]))));
}

// The stores are read at opening: a second workspace on the same storage.
const ouvert = new moteur.EspaceMoteur({
  disponible: () => true,
  lire: (cle) => valeurs.get(cle) ?? null,
  ecrire: (cle, valeur) => (valeurs.set(cle, valeur), true),
  effacer: (cle) => valeurs.delete(cle),
  cles: () => [...valeurs.keys()],
  maintenant: () => new Date(Date.UTC(2026, 5, 1, 8, 0, 0, horloge++)).toISOString(),
  nouvelId: () => `id-${horloge++}`,
  journal: () => {},
  notifier: () => {},
  differer: true,
});
const appelerOuvert = (operation, a) => {
  const r = JSON.parse(ouvert.appeler(operation, JSON.stringify(a)));
  if (!r.ok) throw new Error(`${operation}: ${r.erreur.message}`);
  return r.resultat;
};

// --- The peer ----------------------------------------------------------------
const D = Decimal.clone({ precision: 40, rounding: Decimal.ROUND_HALF_UP });
function pairSituations(doc, postes, marcheTexte, tauxTva, d) {
  const marche = new D(marcheTexte);
  const r = (x) => x.toDecimalPlaces(d, D.ROUND_HALF_UP);
  const taux = (t) => new D(t || "0");
  const avance = r(marche.times(taux(doc.reglages.avance)).div(100));
  const q = postes.map((p) => (p.quantite === null ? null : new D(p.quantite)));
  const u = postes.map((p) => (p.pu === null ? new D(0) : new D(p.pu)));
  let prec = postes.map(() => new D(0));
  let precMontant = postes.map(() => new D(0));
  let rembourse = new D(0);
  const sorties = [];
  for (const s of doc.situations) {
    let cumulTotal = new D(0);
    let precTotal = new D(0);
    const cumul = [];
    const montant = [];
    postes.forEach((p, i) => {
      const e = s.cumuls[p.id];
      let c = prec[i];
      let m = precMontant[i];
      if (e && e.valeur.trim() !== "") {
        const v = new D(e.valeur);
        c = e.mode === "pourcent" ? q[i].times(v).div(100) : v;
        m = r(c.times(u[i]));
      }
      cumul.push(c);
      montant.push(m);
      cumulTotal = cumulTotal.plus(m);
      precTotal = precTotal.plus(precMontant[i]);
    });
    if (cumulTotal.gt(marche)) cumulTotal = marche;
    const precedent = D.min(precTotal, marche);
    const periode = cumulTotal.minus(precedent);
    const revision = r(periode.times(new D(s.coefficientRevision).minus(1)));
    const reste = D.max(avance.minus(rembourse), 0);
    const remb = D.min(D.max(r(periode.times(taux(doc.reglages.tauxRemboursement)).div(100)), 0), reste);
    const retenue = r(periode.plus(revision).times(taux(doc.reglages.tauxRetenue)).div(100));
    const base = periode.plus(revision).minus(remb);
    const tva = r(base.times(taux(tauxTva)).div(100));
    sorties.push(base.plus(tva).minus(retenue).toString());
    rembourse = rembourse.plus(remb);
    prec = cumul;
    precMontant = montant;
  }
  return sorties;
}

// Budget peer: each poste's frozen amount split by its ouvrage's nature shares
// (line quantity x library price), site overheads, then the costs by lot and nature.
// The engine hands stored values over as text or as UTF-8 bytes.
const stocke = (cle) => {
  const v = valeurs.get(cle);
  return JSON.parse(typeof v === "string" ? v : Buffer.from(v).toString("utf8"));
};
const prixDoc = stocke("ovrelia.prix.prototype").state.projets[AFFAIRE];
const ressourcesDoc = stocke("ovrelia.ressources.prototype").state.etat;
const quantites = Object.fromEntries(postes.map((p) => [p.id, p.quantite]));
function pairBudget() {
  const budget = new Map();
  const ajouter = (lot, nature, m) => {
    const cle = `${lot}|${nature}`;
    budget.set(cle, (budget.get(cle) ?? new D(0)).plus(m));
  };
  const lotDe = (i) => lots[i % lots.length];
  const prixLib = ressourcesDoc.bibliotheques.bib.prix;
  Object.entries(prixDoc.gel.postes).forEach(([id, gele], i) => {
    if (gele.debourse === null || quantites[id] == null) return;
    const montant = new D(gele.debourse).times(quantites[id]);
    const t = prixDoc.postes[id];
    if (t?.source === "ouvrage" && t.ouvrageId) {
      const parts = new Map();
      let total = new D(0);
      for (const l of ressourcesDoc.ouvrages[t.ouvrageId].lignes) {
        const c = new D(l.quantite).times(new D(prixLib[l.ressourceId].valeur));
        const n = ressourcesDoc.ressources[l.ressourceId].nature;
        parts.set(n, (parts.get(n) ?? new D(0)).plus(c));
        total = total.plus(c);
      }
      let reparti = new D(0);
      const liste = [...parts];
      liste.forEach(([n, somme], k) => {
        const part = k + 1 < liste.length ? montant.times(somme.div(total)) : montant.minus(reparti);
        reparti = reparti.plus(part);
        ajouter(lotDe(i), n, part);
      });
    } else ajouter(lotDe(i), "non_ventile", montant);
    const fc = gele.k?.pourcents?.fraisChantier;
    if (fc) ajouter(lotDe(i), "frais_chantier", montant.times(new D(fc)).div(100));
  });
  const reel = new Map();
  for (const c of couts) {
    const cle = `${c.lotId}|${c.categorie}`;
    reel.set(cle, (reel.get(cle) ?? new D(0)).plus(new D(c.montant)));
  }
  let projete = new D(0);
  for (const cle of new Set([...budget.keys(), ...reel.keys()])) projete = projete.plus(D.max(budget.get(cle) ?? 0, reel.get(cle) ?? 0));
  return projete.toString();
}

// --- Rounds --------------------------------------------------------------------
const temps = { calcul: [], vue: [], pairSituations: [], budget: [], couts: [], pairBudget: [] };
const chrono = (liste, f) => {
  const t0 = performance.now();
  const r = f();
  liste.push(performance.now() - t0);
  return r;
};
let accord = null;
console.log(`load before: ${charge()}`);
for (let i = 0; i < tours + 2; i++) {
  const calcul = chrono(temps.calcul, () => appelerOuvert("situations.calcul", { affaire: AFFAIRE }));
  const vue = chrono(temps.vue, () => appelerOuvert("situations.vue", { affaire: AFFAIRE }));
  const pair = chrono(temps.pairSituations, () => pairSituations(documentSituations, postes, vue.marche, vue.tauxTva, vue.decimales));
  chrono(temps.budget, () => appelerOuvert("budget.vue", { affaire: AFFAIRE }));
  chrono(temps.couts, () => appelerOuvert("couts.liste", { affaire: AFFAIRE }));
  chrono(temps.pairBudget, pairBudget);
  if (calcul.erreur) throw new Error(calcul.erreur.message);
  accord = calcul.situations.every((s, k) => s.netAPayer === pair[k]);
  if (!accord) throw new Error(`the peer disagrees: ${calcul.situations.map((s) => s.netAPayer).join(",")} / ${pair.join(",")}`);
}
// The first two rounds warm up.
const stats = Object.fromEntries(Object.entries(temps).map(([k, v]) => [k, statistiques(v.slice(2))]));
const ms = (s) => `${s.medianeMs.toFixed(1)} ms (min ${s.minMs.toFixed(1)})`;
console.log(`${SITUATIONS} statements × 2 000 postes, WebAssembly:`);
console.log(`  situations.calcul (all per-poste results): ${ms(stats.calcul)}`);
console.log(`  situations.vue (the screen): ${ms(stats.vue)}  goal ≤ ${OBJECTIFS_MS.situations} ms: ${stats.vue.medianeMs <= OBJECTIFS_MS.situations ? "met" : "missed"}`);
console.log(`  decimal.js peer: ${ms(stats.pairSituations)}`);
console.log(`budget, 2 000 postes, 200 ouvrages, ${COUTS} real costs, WebAssembly:`);
console.log(`  budget.vue: ${ms(stats.budget)}  goal ≤ ${OBJECTIFS_MS.budget} ms: ${stats.budget.medianeMs <= OBJECTIFS_MS.budget ? "met" : "missed"}`);
console.log(`  couts.liste (the ${COUTS} costs newest first, shown beside it): ${ms(stats.couts)}`);
console.log(`  decimal.js peer: ${ms(stats.pairBudget)}`);
console.log(`nets to pay agree with the peer: ${accord}; load after: ${charge()}`);
