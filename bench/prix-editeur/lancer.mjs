// The price editor in the browser on a 2 000-poste affaire: the time from
// the Enter key that commits a typed dry cost to the poste's unit price and
// the toolbar's sales total painted again. The page is the built one
// (app/dist) against the real service; the take-off and the prices reach it
// through the service, as a colleague's work does. Peer in the same run: the
// same commit on a 20-poste affaire (what the page costs whatever its size).
//
//   node bench/prix-editeur/lancer.mjs [--saisies N]
//
// A measurement, not a test: a missed goal is printed; the exit status is 1
// only when the run itself fails.
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { environnement, etatSynchro, inscrire, racine, tirer } from '../../app/e2e/harnais.mjs';
import { genererMetre } from '../metre/generer.mjs';

const OBJECTIF_MS = 50;
const args = process.argv.slice(2);
const saisies = Number(args.includes('--saisies') ? args[args.indexOf('--saisies') + 1] : 30);
const charge = () => loadavg()[0].toFixed(2);

function stats(valeurs) {
  const t = [...valeurs].sort((a, b) => a - b);
  return {
    n: t.length,
    min: t[0],
    mediane: t.length % 2 ? t[(t.length - 1) / 2] : (t[t.length / 2 - 1] + t[t.length / 2]) / 2,
    max: t[t.length - 1],
  };
}

/** A new affaire whose take-off and prices are replaced, through the service, by generated ones: every poste typed. */
async function ouvrirPrix(page, adresse, service, postes) {
  const metre = genererMetre({ lignes: postes, postes });
  const record = {
    postes: Object.fromEntries(
      Object.values(metre.noeuds)
        .filter((n) => n.type === 'poste')
        .map((n, i) => [n.id, { source: 'direct', debourse: String(1000 + ((i * 7919) % 90000)) }]),
    ),
  };
  await page.goto(`${adresse}/affaires`);
  await page.getByRole('button', { name: 'Nouvelle affaire' }).first().click();
  await page.getByLabel("Nom de l'affaire").fill(`Banc prix ${postes} postes`);
  await page.getByLabel(/Projet vide/).check();
  await page.getByRole('button', { name: "Créer l'affaire" }).click();
  await page.waitForURL(/\/metre$/);
  await etatSynchro(page, 'Enregistré');
  const affaire = decodeURIComponent(new URL(page.url()).pathname.split('/')[2]);
  for (const [type, contenu] of [
    ['metre', metre],
    ['prix', record],
  ]) {
    const statut = await page.evaluate(
      async ({ service, affaire, type, contenu }) => {
        const docs = await (await fetch(`${service}/documents`, { credentials: 'include' })).json();
        const connu = docs.documents.find((d) => d.type === type && d.cle === affaire);
        const r = await fetch(`${service}/documents/${type}/${encodeURIComponent(affaire)}`, {
          method: 'PUT',
          credentials: 'include',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify({ version: connu?.version ?? 0, contenu }),
        });
        return r.status;
      },
      { service, affaire, type, contenu },
    );
    if (statut !== 200) throw new Error(`écriture de ${type} refusée : ${statut}`);
  }
  await tirer(page);
  await page.goto(`${adresse}/affaires/${affaire}/prix`);
  const lignes = Object.values(metre.noeuds).filter((n) => n.type !== 'ligne').length;
  await page.waitForFunction((n) => document.querySelector('.grille-prix [aria-rowcount]')?.getAttribute('aria-rowcount') === String(n + 1), lignes, {
    timeout: 120_000,
  });
  await page.waitForFunction(() => !/à chiffrer/.test(document.querySelector('.grille-prix')?.textContent ?? 'à chiffrer'), null, {
    timeout: 120_000,
  });
}

/** Commits new dry costs on a poste half-way down; each time, Enter to the unit price and total painted. */
async function mesurerSaisies(page) {
  const cible = await page.evaluate(async () => {
    const g = document.querySelector('.grille-prix');
    g.scrollTop = g.scrollHeight / 2;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const visibles = [...g.querySelectorAll('[role="row"][data-type="poste"]')];
    return visibles[Math.floor(visibles.length / 2)]?.getAttribute('aria-rowindex') ?? null;
  });
  if (!cible) {
    await page.screenshot({ path: join(racine, 'build', 'bench', 'prix-editeur-echec.png') });
    throw new Error('aucun poste visible');
  }
  await page.locator(`.grille-prix [aria-rowindex="${cible}"] [data-colonne="debourse"]`).click();
  await page.evaluate((rang) => {
    // The edited row is mounted again while it is edited: the cells are found afresh at each change.
    const texte = (selecteur) => document.querySelector(selecteur)?.textContent ?? '';
    const puDe = () => texte(`.grille-prix [aria-rowindex="${rang}"] [data-colonne="pu"]`);
    const totalDe = () => texte('[data-testid="total-vente"]');
    // Marks around each commit: the Enter key, then the first frame after both the unit price and the total changed.
    let debut = null;
    let avant = null;
    window.__saisies = 0;
    document.addEventListener(
      'keydown',
      (e) => {
        if (e.key !== 'Enter') return;
        debut = performance.mark('prix:touche');
        avant = { pu: puDe(), total: totalDe() };
      },
      true,
    );
    new MutationObserver(() => {
      if (!debut || puDe() === avant.pu || totalDe() === avant.total) return;
      const marque = debut;
      debut = null;
      requestAnimationFrame(() => {
        const canal = new MessageChannel();
        canal.port1.onmessage = () => {
          performance.measure('prix:saisie', marque.name, performance.mark('prix:peint').name);
          window.__saisies++;
        };
        canal.port2.postMessage(0);
      });
    }).observe(document.querySelector('.editeur-prix'), { subtree: true, childList: true, characterData: true });
  }, cible);
  for (let i = 0; i < saisies + 3; i++) {
    await page.keyboard.type(String(2000 + i * 13));
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => window.__saisies >= n, i + 1, {
      timeout: 30_000,
    });
    await page.keyboard.press('ArrowUp');
  }
  const durees = await page.evaluate(() => performance.getEntriesByName('prix:saisie').map((e) => e.duration));
  return stats(durees.slice(3));
}

console.log(`machine: ${cpus()[0].model}, ${cpus().length} cores, Node ${process.version}; load average ${charge()}`);
const env = await environnement();
try {
  const resultats = {};
  for (const postes of [20, 2000]) {
    const page = await env.navigateur.newPage({
      viewport: { width: 1440, height: 900 },
    });
    await inscrire(page, env.adresse);
    await ouvrirPrix(page, env.adresse, env.adresseService, postes);
    resultats[postes] = await mesurerSaisies(page);
    const r = resultats[postes];
    console.log(
      `${postes} postes: Enter to unit price and total painted, median ${r.mediane.toFixed(1)} ms (min ${r.min.toFixed(1)}, max ${r.max.toFixed(1)}, n ${r.n})`,
    );
    await page.close();
  }
  const m = resultats[2000].mediane;
  console.log(`goal: median <= ${OBJECTIF_MS} ms on 2 000 postes: ${m <= OBJECTIF_MS ? 'met' : 'MISSED'}`);
  console.log(`load average after: ${charge()}`);
} finally {
  await env.fermer();
}
