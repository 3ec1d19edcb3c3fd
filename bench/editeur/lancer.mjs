// The take-off editor in the browser, on generated take-offs of 2 000 and
// 20 000 lignes: the time from the key that commits a dimension to the
// poste quantity painted, and the frames while the whole grid is scrolled.
// The page is the built one (app/dist) against the real service; the
// take-off reaches it the way a colleague's work does, through the service.
//
//   node bench/editeur/lancer.mjs [--saisies N] [--tailles 2000,20000] [--resume FICHIER]
//
// --saisies 0 measures the scroll alone (on a loaded machine the commits can time out).
//
// A measurement, not a test: missed goals are printed; the exit status is 1
// only when the run itself fails.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { dirname, join } from 'node:path';
import { environnement, etatSynchro, inscrire, racine, tirer } from '../../app/e2e/harnais.mjs';
import createOvreliaEngine from '../../app/src/engine/generated/ovrelia-engine.mjs';
import { genererMetre } from '../metre/generer.mjs';

const OBJECTIF_SAISIE_MS = 50; // median, key to painted quantity
const OBJECTIF_IMAGE_MS = 50; // no frame longer while scrolling
const args = process.argv.slice(2);
const option = (nom, defaut) => (args.includes(nom) ? args[args.indexOf(nom) + 1] : defaut);
const saisies = Number(option('--saisies', '30'));
const tailles = option('--tailles', '2000,20000').split(',').map(Number);
// A Chrome trace of the scroll (chrome://tracing format), for where long frames went.
const fichierTrace = option('--trace', '');
// Where the summary goes (build/bench/editeur-resume.json unless told).
const fichierResume = option('--resume', join(racine, 'build', 'bench', 'editeur-resume.json'));

function stats(valeurs) {
  const t = [...valeurs].sort((a, b) => a - b);
  const q = (p) => t[Math.min(t.length - 1, Math.floor(p * t.length))];
  return { n: t.length, min: t[0], mediane: t.length % 2 ? t[(t.length - 1) / 2] : (t[t.length / 2 - 1] + t[t.length / 2]) / 2, p95: q(0.95), max: t[t.length - 1] };
}
const ms = (v) => `${v.toFixed(1)} ms`;

/** A new affaire whose take-off is replaced, through the service, by the generated one. */
async function ouvrirMetre(page, adresse, service, lignes) {
  const metre = genererMetre({ lignes, postes: lignes / 10 });
  await page.goto(`${adresse}/affaires`);
  await page.getByRole('button', { name: 'Nouvelle affaire' }).first().click();
  await page.getByLabel("Nom de l'affaire").fill(`Banc ${lignes} lignes`);
  await page.getByLabel(/Projet vide/).check();
  await page.getByRole('button', { name: "Créer l'affaire" }).click();
  await page.waitForURL(/\/metre$/);
  await etatSynchro(page, 'Enregistré');
  const affaire = decodeURIComponent(new URL(page.url()).pathname.split('/')[2]);
  const statut = await page.evaluate(
    async ({ service, affaire, metre }) => {
      const docs = await (await fetch(`${service}/documents`, { credentials: 'include' })).json();
      const connu = docs.documents.find((d) => d.type === 'metre' && d.cle === affaire);
      const r = await fetch(`${service}/documents/metre/${encodeURIComponent(affaire)}`, {
        method: 'PUT',
        credentials: 'include',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ version: connu?.version ?? 0, contenu: metre }),
      });
      return r.status;
    },
    { service, affaire, metre },
  );
  if (statut !== 200) throw new Error(`écriture du métré refusée : ${statut}`);
  const rangees = Object.keys(metre.noeuds).length;
  const debut = Date.now();
  await tirer(page);
  await page.waitForFunction((n) => document.querySelector('.grille-metre [aria-rowcount]')?.getAttribute('aria-rowcount') === String(n + 1), rangees, { timeout: 120_000 });
  return { rangees, ouvertureMs: Date.now() - debut };
}

/** Commits a new length on a ligne, again and again; each time, key to painted poste quantity. */
async function mesurerSaisies(page) {
  // A ligne with a length that counts, right under its poste, half-way down the grid.
  const cible = await page.evaluate(async () => {
    const g = document.querySelector('.grille-metre');
    g.scrollTop = g.scrollHeight / 2;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    for (const poste of g.querySelectorAll('[role="row"][data-type="poste"]')) {
      const i = Number(poste.getAttribute('aria-rowindex'));
      const ligne = g.querySelector(`[aria-rowindex="${i + 1}"][data-type="ligne"]`);
      if (ligne?.querySelector('[data-colonne="longueur"]')?.getAttribute('aria-readonly') === 'false') return { poste: i, ligne: i + 1 };
    }
    return null;
  });
  if (!cible) throw new Error('aucune ligne mesurable');
  await page.locator(`.grille-metre [aria-rowindex="${cible.ligne}"] [data-colonne="longueur"]`).click();
  await page.evaluate((posteIndex) => {
    // Marks around each commit: the Enter key, then the first frame after the quantity changed.
    const quantite = document.querySelector(`.grille-metre [aria-rowindex="${posteIndex}"] [data-colonne="quantite"]`);
    let debut = null;
    window.__saisies = 0;
    document.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') debut = performance.mark('metre:touche');
    }, true);
    new MutationObserver(() => {
      if (!debut) return;
      const marque = debut;
      debut = null;
      requestAnimationFrame(() => {
        const canal = new MessageChannel();
        canal.port1.onmessage = () => {
          performance.measure('metre:saisie', marque.name, performance.mark('metre:peint').name);
          window.__saisies++;
        };
        canal.port2.postMessage(0);
      });
    }).observe(quantite, { subtree: true, childList: true, characterData: true });
  }, cible.poste);
  for (let i = 0; i < saisies + 3; i++) {
    await page.keyboard.type(String(i + 2));
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => window.__saisies >= n, i + 1, { timeout: 30_000 });
    await page.keyboard.press('ArrowUp');
  }
  const durees = await page.evaluate(() => performance.getEntriesByName('metre:saisie').map((e) => e.duration));
  return stats(durees.slice(3));
}

/**
 * Scrolls from top to bottom one screen per frame, `passes` times over; frame
 * lengths and long animation frames. With `immobile`, the same number of
 * frames go by without scrolling: what the browser and the machine cost alone.
 */
async function mesurerDefilement(page, { passes = 1, immobile = 0 } = {}) {
  return page.evaluate(async ({ passes, immobile }) => {
    const g = document.querySelector('.grille-metre');
    g.scrollTop = 0;
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const longues = [];
    const detailsLongues = [];
    const observateur = new PerformanceObserver((l) => {
      for (const e of l.getEntries()) {
        longues.push(e.duration);
        // Where a long frame went: scripts, then style and layout, then the rest (paint, compositing, GC).
        const scripts = (e.scripts ?? []).reduce((s, x) => s + x.duration, 0);
        const styleEtMiseEnPage = e.styleAndLayoutStart ? e.startTime + e.duration - e.styleAndLayoutStart : 0;
        detailsLongues.push({
          duree: Math.round(e.duration),
          scripts: Math.round(scripts),
          avantRendu: Math.round((e.renderStart || e.startTime + e.duration) - e.startTime),
          styleEtMiseEnPage: Math.round(styleEtMiseEnPage),
          rendu: Math.round(e.renderStart ? e.startTime + e.duration - e.renderStart : 0),
          sources: (e.scripts ?? []).filter((x) => x.duration > 5).map((x) => `${x.invoker} ${Math.round(x.duration)} ms`),
        });
      }
    });
    try {
      observateur.observe({ type: 'long-animation-frame' });
    } catch {
      /* older engines: the frame intervals below still tell */
    }
    const images = [];
    let reste = passes;
    await new Promise((fin) => {
      let precedent = performance.now();
      const pas = () => {
        const t = performance.now();
        images.push(t - precedent);
        precedent = t;
        if (immobile) {
          if (images.length > immobile) return fin();
        } else if (g.scrollTop + g.clientHeight >= g.scrollHeight - 1) {
          if (--reste === 0) return fin();
          g.scrollTop = 0;
        } else {
          g.scrollTop += g.clientHeight;
        }
        requestAnimationFrame(pas);
      };
      requestAnimationFrame(pas);
    });
    await new Promise((r) => setTimeout(r, 100));
    observateur.disconnect();
    images.shift();
    return { images, longues, detailsLongues };
  }, { passes, immobile });
}

/** Frame lengths over the goal, with how many frames went by and the long animation frames with script in them. */
function auDela(images, detailsLongues = []) {
  const positions = images.flatMap((d, i) => (d > OBJECTIF_IMAGE_MS ? [i] : []));
  const avecScript = detailsLongues.filter((d) => d.scripts > 0).map((d) => d.scripts);
  return { images: images.length, auDela50: positions.length, positions, plusLongue: Math.max(0, ...images), avecScript };
}

async function temoin(page, options) {
  const { images, detailsLongues } = await mesurerDefilement(page, options);
  return auDela(images, detailsLongues);
}

/**
 * Where one commit's time goes at the engine's boundary: the same WebAssembly
 * engine under Node, on a workspace holding the same take-off, doing what the
 * page does for one typed length (the field update, its storage write
 * deferred as in the page, then the row count, the rows in view and the
 * selected node read back through the take-off view).
 */
async function decomposer(lignes) {
  const module = await createOvreliaEngine({ wasmBinary: readFileSync(join(racine, 'app', 'src', 'engine', 'generated', 'ovrelia-engine.wasm')) });
  const stockage = new Map();
  const espace = new module.EspaceMoteur({
    disponible: () => true,
    lire: (k) => stockage.get(k) ?? null,
    ecrire: (k, v) => (stockage.set(k, v), true),
    effacer: (k) => stockage.delete(k),
    cles: () => [...stockage.keys()],
    maintenant: () => new Date().toISOString(),
    nouvelId: () => crypto.randomUUID(),
    journal: () => {},
    notifier: () => {},
    differer: true,
  });
  const appeler = (op, a) => espace.appeler(op, JSON.stringify(a));
  const metre = genererMetre({ lignes, postes: lignes / 10 });
  const affaire = JSON.parse(appeler('affaires.creer', { champs: { nom: 'Banc' } })).resultat;
  appeler('magasin.fusionner', { magasin: 'metre', etat: { metres: { [affaire]: metre } } });
  const mesurables = Object.values(metre.noeuds).filter((n) => n.type === 'ligne' && n.formule === '' && n.longueur !== '');
  const ligne = mesurables[Math.floor(mesurables.length / 2)];
  const vue = { affaire, replies: [] };
  const index = JSON.parse(appeler('metre.vue.noeud', { ...vue, id: ligne.id })).resultat.index;
  const etapes = { ecriture: [], lectureVue: [], lectureMetre: [], calcul: [] };
  for (let i = 0; i < 13; i++) {
    const t0 = performance.now();
    appeler('metre.appliquer', { affaire, operation: 'modifierChamps', arguments: { changements: [{ id: ligne.id, champs: { longueur: String(i + 2) } }] } });
    const t1 = performance.now();
    JSON.parse(appeler('metre.vue.etat', vue));
    JSON.parse(appeler('metre.vue.rangees', { ...vue, debut: Math.max(0, index - 80), fin: index + 80 }));
    JSON.parse(appeler('metre.vue.noeud', { ...vue, id: ligne.id }));
    const t2 = performance.now();
    // What the page read per commit before the view: the whole take-off and the whole computation.
    JSON.parse(appeler('document', { magasin: 'metre', affaire }));
    const t3 = performance.now();
    JSON.parse(appeler('metre.calcul', { affaire }));
    const t4 = performance.now();
    if (i < 3) continue;
    etapes.ecriture.push(t1 - t0);
    etapes.lectureVue.push(t2 - t1);
    etapes.lectureMetre.push(t3 - t2);
    etapes.calcul.push(t4 - t3);
  }
  espace.delete();
  return Object.fromEntries(Object.entries(etapes).map(([k, v]) => [k, stats(v).mediane]));
}

async function main() {
  const charge = [loadavg()[0].toFixed(2)];
  const env = await environnement();
  const resultats = [];
  try {
    for (const lignes of tailles) {
      const page = await env.navigateur.newPage({ viewport: { width: 1400, height: 900 } });
      page.on('pageerror', (e) => console.error(`page : ${e.message}`));
      await inscrire(page, env.adresse, { entreprise: `Banc ${lignes}` });
      const { rangees, ouvertureMs } = await ouvrirMetre(page, env.adresse, env.adresseService, lignes);
      const saisie = saisies > 0 ? await mesurerSaisies(page) : null;
      // The edits are sent to the service a second after the last one: scroll once that is done.
      await new Promise((r) => setTimeout(r, 1500));
      await etatSynchro(page, 'Enregistré');
      let cdp = null;
      if (fichierTrace) {
        cdp = await page.context().newCDPSession(page);
        await cdp.send('Tracing.start', {
          categories: 'devtools.timeline,disabled-by-default-devtools.timeline,v8,blink,cc,gpu,toplevel,disabled-by-default-v8.gc,disabled-by-default-v8.cpu_profiler',
          transferMode: 'ReturnAsStream',
        });
      }
      const { images, longues, detailsLongues } = await mesurerDefilement(page);
      if (cdp) {
        const fini = new Promise((ok) => cdp.once('Tracing.tracingComplete', ok));
        await cdp.send('Tracing.end');
        const { stream } = await fini;
        const morceaux = [];
        for (;;) {
          const { data, eof } = await cdp.send('IO.read', { handle: stream, size: 1 << 20 });
          morceaux.push(data);
          if (eof) break;
        }
        writeFileSync(`${fichierTrace}-${lignes}.json`, morceaux.join(''));
      }
      const positionsAuDela50 = auDela(images).positions;
      const defilement = { ...stats(images), auDela50: positionsAuDela50.length, positionsAuDela50, longuesImages: longues.length, plusLongue: Math.max(0, ...longues), detailsLongues };
      // Controls beside the scroll: as many frames with nothing scrolled (the
      // browser and the machine alone), and a smaller grid scrolled over again
      // until it has had as many frames as the largest one's single pass.
      const temoins = { immobile: await temoin(page, { immobile: images.length }) };
      const repetitions = Math.round(Math.max(...tailles) / lignes);
      if (repetitions > 1) temoins.repete = { passes: repetitions, ...(await temoin(page, { passes: repetitions })) };
      const moteur = await decomposer(lignes);
      resultats.push({ lignes, rangees, ouvertureMs, saisie, defilement, temoins, moteur });
      console.log(`${lignes} lignes (${rangees} rows): opened in ${ouvertureMs} ms`);
      if (saisie) console.log(`  key to painted poste quantity: median ${ms(saisie.mediane)}, min ${ms(saisie.min)}, p95 ${ms(saisie.p95)}, max ${ms(saisie.max)} (n=${saisie.n}; goal < ${OBJECTIF_SAISIE_MS} ms: ${saisie.mediane < OBJECTIF_SAISIE_MS ? 'met' : 'MISSED'})`);
      console.log(`  scroll, ${defilement.n} frames: median ${ms(defilement.mediane)}, p95 ${ms(defilement.p95)}, longest ${ms(defilement.max)}, frames over 50 ms: ${defilement.auDela50}, long animation frames: ${defilement.longuesImages} (goal none over ${OBJECTIF_IMAGE_MS} ms: ${defilement.auDela50 === 0 ? 'met' : 'MISSED'})`);
      // On a loaded machine there can be hundreds: the first positions and the longest frames tell enough (all are in the summary).
      if (positionsAuDela50.length) console.log(`  frames over ${OBJECTIF_IMAGE_MS} ms at positions ${positionsAuDela50.slice(0, 30).join(', ')}${positionsAuDela50.length > 30 ? ', …' : ''} of ${images.length}`);
      const decrire = (nom, t) =>
        `${nom}: ${t.images} frames, ${t.auDela50} over ${OBJECTIF_IMAGE_MS} ms (longest ${ms(t.plusLongue)}), ${t.avecScript.length} long animation frames with script${t.avecScript.length ? ` (${t.avecScript.join(', ')} ms)` : ''}`;
      console.log(`  controls: ${decrire('nothing scrolled', temoins.immobile)}${temoins.repete ? `; ${decrire(`scrolled ${temoins.repete.passes} times over`, temoins.repete)}` : ''}`);
      const scriptLongues = detailsLongues.reduce((t, d) => t + d.scripts, 0);
      if (detailsLongues.length) console.log(`  long animation frames: ${detailsLongues.length}, ${scriptLongues} ms of script in them; the ten longest:`);
      for (const d of [...detailsLongues].sort((a, b) => b.duree - a.duree).slice(0, 10)) console.log(`  long frame ${d.duree} ms: scripts ${d.scripts} ms, before rendering ${d.avantRendu} ms, rendering ${d.rendu} ms (style and layout ${d.styleEtMiseEnPage} ms)${d.sources.length ? `; ${d.sources.join(', ')}` : ''}`);
      console.log(`  engine boundary per commit (Node, medians): field update (write deferred) ${ms(moteur.ecriture)}, view read (count, 160 rows, node) ${ms(moteur.lectureVue)}; no longer read by the page: whole take-off ${ms(moteur.lectureMetre)}, whole computation ${ms(moteur.calcul)}`);
      await page.close();
    }
  } finally {
    await env.fermer();
  }
  charge.push(loadavg()[0].toFixed(2));
  const resume = { date: new Date().toISOString(), machine: `${cpus()[0]?.model ?? '?'}, ${cpus().length} cores`, charge, resultats };
  mkdirSync(dirname(fichierResume), { recursive: true });
  writeFileSync(fichierResume, JSON.stringify(resume, null, 2));
  console.log(`load average before/after: ${charge.join(' / ')} (${cpus().length} cores); summary in ${fichierResume}`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
