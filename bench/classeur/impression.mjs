// The print page of a 2 000-poste DQE: from navigation start to the A4
// document drawn (rows, recap, amount in words, signature block) with its
// fonts ready, in Debian's Chromium against the real service, as the browser
// tests run it (app/e2e/harnais.mjs). The affaire is the demonstration one
// with its root lots copied until it holds 2 000 postes (typed quantities).
//
//   node bench/classeur/impression.mjs [--chargements 5]
import { cpus, loadavg } from "node:os";
import {
  environnement,
  ecrireStockage,
  inscrire,
  lireStockage,
} from "../../app/e2e/harnais.mjs";
import { statistiques } from "../metre/commun.mjs";

const OBJECTIF_MS = 2000;
const args = process.argv.slice(2);
const chargements = Number(
  args.includes("--chargements") ? args[args.indexOf("--chargements") + 1] : 5,
);
console.log(
  `machine: ${cpus()[0].model}, ${cpus().length} cores; load average ${loadavg()[0].toFixed(2)}`,
);

const env = await environnement();
try {
  const page = await env.navigateur.newPage({
    viewport: { width: 1366, height: 900 },
  });
  await inscrire(page, env.adresse);
  await page.getByRole("button", { name: "Projet de démonstration" }).click();
  await page.getByRole("button", { name: "Générer" }).click();
  await page.waitForURL(/\/dqe$/);
  const affaire = page.url().split("/").at(-2);

  const metres = await lireStockage(page, "ovrelia.metre.prototype");
  const prix = await lireStockage(page, "ovrelia.prix.prototype");
  const m = metres.state.metres[affaire];
  const postes = prix.state.projets[affaire].postes;
  let n = Object.values(m.noeuds).filter((x) => x.type === "poste").length;
  const copier = (id, parent, k) => {
    const neuf = `${id}-${k}`;
    const noeud = { ...m.noeuds[id], id: neuf, parent };
    if (noeud.type === "ligne") return null;
    if (noeud.type === "poste")
      noeud.quantiteSaisie = `${(k * 37) % 500}.${k % 100}`;
    m.noeuds[neuf] = noeud;
    if (postes[id]) postes[neuf] = postes[id];
    m.enfants[neuf] = (m.enfants[id] ?? [])
      .map((e) => copier(e, neuf, k))
      .filter(Boolean);
    return neuf;
  };
  const racines = [...m.enfants.racine];
  const parCopie = n;
  for (let k = 1; n < 2000; k++) {
    for (const r of racines) m.enfants.racine.push(copier(r, "racine", k));
    n += parCopie;
  }
  await ecrireStockage(page, "ovrelia.metre.prototype", metres);
  await ecrireStockage(page, "ovrelia.prix.prototype", prix);

  const adresse = `${env.adresse}/impression/${affaire}/dqe?garde=true&lettres=true&signature=true`;
  const temps = [];
  for (let i = 0; i <= chargements; i++) {
    await page.goto(adresse);
    await page
      .locator(".document-dqe .bloc-signature")
      .waitFor({ timeout: 60_000 });
    const ms = await page.evaluate(async () => {
      await document.fonts.ready;
      await new Promise((r) => requestAnimationFrame(() => r()));
      return performance.now();
    });
    const lignes = await page.locator(".table-impression tbody tr").count();
    if (i === 0)
      console.log(
        `${lignes} rows printed (first load, not timed: ${ms.toFixed(0)} ms)`,
      );
    else temps.push(ms);
  }
  const s = statistiques(temps);
  console.log(
    `print page of ${n} postes ready: median ${s.medianeMs.toFixed(0)} ms, min ${s.minMs.toFixed(0)}, max ${s.maxMs.toFixed(0)} ` +
      `(${s.n} loads); goal ≤ ${OBJECTIF_MS} ms ${s.medianeMs <= OBJECTIF_MS ? "met" : "MISSED"}; load average ${loadavg()[0].toFixed(2)}`,
  );
} finally {
  await env.fermer();
}
