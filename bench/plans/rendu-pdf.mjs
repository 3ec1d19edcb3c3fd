// The first render of an A1 PDF plan page at 5 000 pixels on its larger side,
// as the PDF plan screen does it (pdf.js's build for older web views, its own
// worker, no text evaluation), in Debian's Chromium; from the document's bytes
// to the page drawn into its image, opening included.
//
//   node bench/plans/rendu-pdf.mjs [--chargements N]
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, writeFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { servirPage } from "../../app/e2e/serveur-statique.mjs";
import { lancerNavigateur } from "../../app/e2e/navigateur.mjs";
import { racineDuDepot, statistiques } from "../metre/commun.mjs";

const args = process.argv.slice(2);
const chargements = args.includes("--chargements")
  ? Number(args[args.indexOf("--chargements") + 1])
  : 5;
const dossier = join(racineDuDepot, "build", "bench", "rendu-pdf");
mkdirSync(dossier, { recursive: true });
const plan = join(dossier, "plan-a1.pdf");
if (!existsSync(plan))
  execFileSync("/usr/bin/python3", [
    join(racineDuDepot, "bench", "plans", "plan_a1.py"),
    plan,
  ]);
const pdfjs = join(
  racineDuDepot,
  "app",
  "node_modules",
  "pdfjs-dist",
  "legacy",
  "build",
);
copyFileSync(join(pdfjs, "pdf.min.mjs"), join(dossier, "pdf.min.mjs"));
copyFileSync(
  join(pdfjs, "pdf.worker.min.mjs"),
  join(dossier, "pdf.worker.min.mjs"),
);
writeFileSync(
  join(dossier, "index.html"),
  `<!doctype html><meta charset="utf-8"><script type="module">
import { getDocument, GlobalWorkerOptions } from './pdf.min.mjs';
GlobalWorkerOptions.workerSrc = './pdf.worker.min.mjs';
const octets = new Uint8Array(await (await fetch('./plan-a1.pdf')).arrayBuffer());
const debut = performance.now();
const doc = await getDocument({ data: octets, isEvalSupported: false }).promise;
const page = await doc.getPage(1);
const base = page.getViewport({ scale: 1 });
const echelle = Math.min(6, 5000 / Math.max(base.width, base.height));
const vue = page.getViewport({ scale: echelle });
const image = document.createElement('canvas');
image.width = Math.floor(vue.width);
image.height = Math.floor(vue.height);
await page.render({ canvas: image, viewport: vue }).promise;
window.resultat = { ms: performance.now() - debut, largeur: image.width, hauteur: image.height };
</script>`,
);

const charge = () => loadavg()[0].toFixed(2);
console.log(
  `machine: ${cpus()[0].model}, ${cpus().length} cores; load average ${charge()}`,
);
const { serveur, adresse } = await servirPage(dossier);
const navigateur = await lancerNavigateur();
const temps = [];
let taille = "";
try {
  for (let i = 0; i < chargements; i++) {
    const page = await navigateur.newPage();
    await page.goto(`${adresse}/index.html`);
    const r = await page
      .waitForFunction(() => window.resultat, null, { timeout: 60000 })
      .then((h) => h.jsonValue());
    temps.push(r.ms);
    taille = `${r.largeur} × ${r.hauteur} px`;
    await page.close();
  }
} finally {
  await navigateur.close();
  serveur.close();
}
const s = statistiques(temps);
console.log(
  `A1 page rendered at ${taille}: median ${s.medianeMs.toFixed(0)} ms, min ${s.minMs.toFixed(0)} ms (goal ≤ 2000)`,
);
console.log(`load average after: ${charge()}`);
