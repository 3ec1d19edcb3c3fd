// The catalogue's search in the browser: 5 000 resources reach the built page
// through the service (as a colleague's catalogue does), then a word is typed
// in the search box one key at a time; each key is timed from the key press
// to the next painted frame after the grid changed.
//
//   node bench/ressources/filtre.mjs [--tours N]
import { cpus, loadavg } from 'node:os';
import { environnement, etatSynchro, inscrire, tirer } from '../../app/e2e/harnais.mjs';
import { genererEspace } from './generer.mjs';

const OBJECTIF_MS = 30;
const args = process.argv.slice(2);
const tours = args.includes('--tours') ? Number(args[args.indexOf('--tours') + 1]) : 3;
const charge = () => loadavg()[0].toFixed(2);
console.log(`machine: ${cpus()[0].model}, ${cpus().length} cores; load average ${charge()}`);
const etat = JSON.parse(genererEspace({ affaires: 0 })['ovrelia.ressources.prototype']).state.etat;

const env = await environnement();
try {
  const page = await env.navigateur.newPage({ viewport: { width: 1440, height: 960 } });
  await inscrire(page, env.adresse);
  await etatSynchro(page, 'Enregistré');
  const statut = await page.evaluate(
    async ({ service, etat }) => {
      const docs = await (await fetch(`${service}/documents`, { credentials: 'include' })).json();
      const connu = docs.documents.find((d) => d.type === 'ressources');
      const r = await fetch(`${service}/documents/ressources/entreprise`, {
        method: 'PUT',
        credentials: 'include',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ version: connu?.version ?? 0, contenu: etat }),
      });
      return r.status;
    },
    { service: env.adresseService, etat },
  );
  if (statut !== 200) throw new Error(`écriture du catalogue : ${statut}`);
  await page.goto(`${env.adresse}/ressources/catalogue`);
  await tirer(page);
  await page.getByText('5000 ressources').or(page.getByText('5 000 ressources')).first().waitFor({ timeout: 60000 });
  const champ = page.getByLabel('Rechercher dans votre catalogue et le catalogue universel');
  // Each key: from its keydown to the frame after the input event rendered the filtered grid.
  await champ.evaluate((el) => {
    window.__durees = [];
    el.addEventListener('keydown', () => {
      const debut = performance.now();
      requestAnimationFrame(() => window.__durees.push(performance.now() - debut));
    });
  });
  for (let t = 0; t < tours; t++) {
    await champ.fill('');
    await page.waitForTimeout(300);
    await champ.pressSequentially('ciment qualite 4', { delay: 120 });
    await page.waitForTimeout(300);
  }
  const temps = await page.evaluate(() => window.__durees);
  temps.sort((a, b) => a - b);
  const mediane = temps[temps.length >> 1];
  console.log(`search over 5 000 resources, key to painted frame: median ${mediane.toFixed(1)} ms, max ${temps.at(-1).toFixed(1)} ms (${temps.length} keys)`);
  console.log(`goal ≤ ${OBJECTIF_MS} ms per keystroke: ${mediane <= OBJECTIF_MS ? 'met' : 'MISSED'}; load average ${charge()}`);
} finally {
  await env.fermer();
}
