// Start-up of the page with a large workspace on the machine: 50 affaires of
// 2 000 lignes each (about 37 MB of stored JSON), from navigation start to
// the affaire list painted with its 50 rows. The built page (app/dist) runs in
// Debian's Chromium, headless, against the real service on a free loopback
// port; the workspace reaches the page the way a colleague's work does, through
// the service, and the page keeps it in its local medium. Peers in the same
// run: the same start with an empty workspace, and the raw read of the
// medium (IndexedDB, then JSON.parse of every value) in the same page.
//
//   node bench/demarrage/lancer.mjs [--affaires 50] [--lignes 2000] [--demarrages 5] [--profil FICHIER.cpuprofile]
//
// A measurement, not a test: a missed goal is printed; the exit status is 1
// only when the run itself fails.
import { writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer as serveurTcp } from 'node:net';
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { servirPage } from '../../app/e2e/serveur-statique.mjs';
import { genererMetre } from '../metre/generer.mjs';

const OBJECTIF_MS = 1500;
const racine = join(fileURLToPath(import.meta.url), '..', '..', '..');
const args = process.argv.slice(2);
const option = (nom, defaut) => Number(args.includes(nom) ? args[args.indexOf(nom) + 1] : defaut);
const nbAffaires = option('--affaires', 50);
const nbLignes = option('--lignes', 2000);
const demarrages = option('--demarrages', 5);
const fichierProfil = args.includes('--profil') ? args[args.indexOf('--profil') + 1] : null;

function portLibre() {
  return new Promise((ok, echec) => {
    const s = serveurTcp().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
    s.on('error', echec);
  });
}


/** The registry records as the engine makes them (same fields, same order). */
async function registre(n) {
  const fichier = join(racine, 'app', 'src', 'engine', 'generated', 'ovrelia-engine.mjs');
  const { default: creer } = await import(fichier);
  const module = await creer({ wasmBinary: await readFile(fichier.replace(/\.mjs$/, '.wasm')) });
  let id = 0;
  const espace = new module.EspaceMoteur({
    disponible: () => false,
    lire: () => null,
    ecrire: () => false,
    effacer: () => {},
    cles: () => [],
    maintenant: () => new Date().toISOString(),
    nouvelId: () => crypto.randomUUID(),
    journal: () => {},
    notifier: () => {},
  });
  const appeler = (op, a) => JSON.parse(espace.appeler(op, JSON.stringify(a))).resultat;
  for (let i = 0; i < n; i++) {
    appeler('affaires.creer', {
      champs: { nom: `Affaire ${String(++id).padStart(2, '0')} — lot unique`, client: `Client ${i % 7}`, pays: 'CI', devise: 'XOF', dateLimiteRemise: null },
    });
  }
  const etat = appeler('etat', { magasin: 'affaires' });
  espace.delete();
  return etat.ordre.map((a) => etat.affaires[a]);
}

// Marks the first frame after the list shows `attendu` rows (0: its empty state).
function guetterListe(attendu) {
  const peinte = () =>
    attendu === 0
      ? document.querySelector('.liste-affaires .etat-vide') !== null
      : document.querySelectorAll('[data-testid="ligne-affaire"], [data-testid="carte-affaire"]').length >= attendu;
  const observateur = new MutationObserver(() => {
    if (!peinte()) return;
    observateur.disconnect();
    requestAnimationFrame(() => {
      const canal = new MessageChannel();
      canal.port1.onmessage = () => {
        performance.mark('demarrage:liste-peinte');
        window.__listePeinte = true;
      };
      canal.port2.postMessage(0);
    });
  });
  observateur.observe(document, { subtree: true, childList: true });
}

async function mesurerDemarrages(page, attendu, n) {
  const mesures = [];
  for (let i = 0; i < n; i++) {
    await page.reload({ waitUntil: 'commit' });
    await page.waitForFunction(() => window.__listePeinte === true, null, { timeout: 600_000 });
    // The amounts and next steps follow the rows (computed after the first paint).
    await page.waitForFunction(() => performance.getEntriesByName('ovrelia:liste-chiffree').length > 0, null, { timeout: 600_000 });
    mesures.push(
      await page.evaluate(() => {
        const t = (nom) => performance.getEntriesByName(nom)[0]?.startTime ?? null;
        return {
          stockage: t('ovrelia:stockage-lu'),
          magasins: t('ovrelia:magasins-restaures'),
          demandee: t('ovrelia:synchro-demandee'),
          recue: t('ovrelia:synchro-recue'),
          chargee: t('ovrelia:synchro-chargee'),
          liste: t('demarrage:liste-peinte'),
          chiffree: t('ovrelia:liste-chiffree'),
        };
      }),
    );
  }
  return mesures;
}

/** The peer: the medium read raw in the page, every value decoded and parsed. */
function lectureBrute() {
  return new Promise((ok, echec) => {
    const debut = performance.now();
    const r = indexedDB.open('ovrelia');
    r.onerror = () => echec(r.error);
    r.onsuccess = () => {
      const q = r.result.transaction('cles').objectStore('cles').getAll();
      q.onerror = () => echec(q.error);
      q.onsuccess = () => {
        const lu = performance.now();
        const decodeur = new TextDecoder();
        let octets = 0;
        for (const v of q.result) {
          const texte = typeof v === 'string' ? v : decodeur.decode(v);
          octets += typeof v === 'string' ? v.length : v.byteLength;
          // The envelopes are JSON; a few small keys hold plain text.
          if (texte.startsWith('{') || texte.startsWith('[')) JSON.parse(texte);
        }
        r.result.close();
        ok({ lecture: lu - debut, total: performance.now() - debut, octets });
      };
    };
  });
}

/** Waits until the medium holds the take-offs of every affaire. */
async function attendreMedium(page, n) {
  for (let essai = 0; essai < 300; essai++) {
    const tenus = await page.evaluate(async () => {
      // A store lives in localStorage while it fits, in the base otherwise.
      const local = localStorage.getItem('ovrelia.metre.prototype');
      if (local !== null) return Object.keys(JSON.parse(local).state.metres).length;
      const base = await new Promise((ok, echec) => {
        const r = indexedDB.open('ovrelia');
        r.onsuccess = () => ok(r.result);
        r.onerror = () => echec(r.error);
      });
      const v = await new Promise((ok) => {
        const q = base.transaction('cles').objectStore('cles').get('ovrelia.metre.prototype');
        q.onsuccess = () => ok(q.result);
        q.onerror = () => ok(null);
      });
      base.close();
      if (!v) return 0;
      const texte = typeof v === 'string' ? v : new TextDecoder().decode(v);
      return Object.keys(JSON.parse(texte).state.metres).length;
    });
    if (tenus >= n) return;
    await new Promise((r) => setTimeout(r, 1000));
  }
  throw new Error("le métré n'a pas atteint le stockage local");
}

const stats = (t) => {
  const s = [...t].sort((a, b) => a - b);
  return { min: s[0], mediane: s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2, max: s[s.length - 1] };
};
const t0 = Date.now();
const etape = (texte) => console.error(`[${((Date.now() - t0) / 1000).toFixed(1)} s] ${texte}`);
const ms = (v) => (v === null || v === undefined ? '—' : `${v.toFixed(0)} ms`);

async function principal() {
  const port = await portLibre();
  const adresseService = `http://127.0.0.1:${port}`;
  process.env.VITE_OVRELIA_SERVICE = adresseService;
  const { demarrerService, inscrire, etatSynchro } = await import('../../app/e2e/harnais.mjs');
  const { lancerNavigateur } = await import('../../app/e2e/navigateur.mjs');

  const charge = [loadavg()[0]];
  // The page built for the default service address, served with ours in its place
  // (the browser tests keep the default port; this run must not take it).
  const { serveur, adresse } = await servirPage(join(racine, 'app', 'dist'), 0, { remplacer: ['http://127.0.0.1:8787', adresseService] });
  const service = await demarrerService(adresse);
  const navigateur = await lancerNavigateur();
  try {
    // The workspace: an account made through the service's API, its registry
    // records and take-offs sent with its token, then a sign-in through the
    // page, whose first sync load brings everything into the local medium.
    const compte = { email: `demarrage${Date.now()}@exemple.ci`, motDePasse: 'motdepasse-solide' };
    const inscription = await fetch(`${adresseService}/auth/inscription`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ nom: 'Awa Traoré', ...compte, organisation: { nom: 'BTP Lagune', pays: 'CI', devise: 'XOF' } }),
    });
    if (inscription.status !== 201) throw new Error(`inscription refusée : ${inscription.status}`);
    const { jeton } = await inscription.json();
    const envoyer = async (type, cle, contenu) => {
      const r = await fetch(`${adresseService}/documents/${type}/${encodeURIComponent(cle)}`, {
        method: 'PUT',
        headers: { authorization: `Bearer ${jeton}`, 'content-type': 'application/json' },
        body: JSON.stringify({ version: 0, contenu }),
      });
      if (r.status !== 200) throw new Error(`${type} ${cle} : ${r.status}`);
    };
    const records = await registre(nbAffaires);
    let octets = 0;
    for (const [i, record] of records.entries()) {
      const metre = genererMetre({ lignes: nbLignes, postes: nbLignes / 10, graine: 1000 + i });
      octets += JSON.stringify(metre).length;
      await envoyer('affaire', record.id, record);
      await envoyer('metre', record.id, metre);
    }
    await envoyer('affaires-ordre', 'liste', records.map((r) => r.id));
    etape('workspace sent to the service');

    const contexte = await navigateur.newContext();
    const page = await contexte.newPage();
    // Signing in waits for the first sync load, which brings the whole workspace.
    await page.goto(`${adresse}/connexion`);
    await page.getByLabel('Adresse électronique').fill(compte.email);
    await page.getByLabel('Mot de passe', { exact: true }).fill(compte.motDePasse);
    await page.getByRole('button', { name: 'Se connecter' }).click();
    await page.waitForURL(/\/affaires$/, { timeout: 600_000 });
    await attendreMedium(page, nbAffaires);
    await page.getByTestId('ligne-affaire').nth(nbAffaires - 1).waitFor({ timeout: 600_000 });
    await etatSynchro(page, 'Enregistré');
    etape('workspace in the medium');
    await contexte.addInitScript(guetterListe, nbAffaires);
    const pleins = await mesurerDemarrages(page, nbAffaires, demarrages);
    etape('starts measured');
    if (fichierProfil) {
      // One more start under the CPU profiler (Chrome DevTools format), for where the time goes.
      const cdp = await contexte.newCDPSession(page);
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
      await cdp.send('Profiler.start');
      await mesurerDemarrages(page, nbAffaires, 1);
      const { profile } = await cdp.send('Profiler.stop');
      writeFileSync(fichierProfil, JSON.stringify(profile));
      etape(`profile of one start written to ${fichierProfil}`);
    }
    const brute = [];
    for (let i = 0; i < demarrages; i++) brute.push(await page.evaluate(lectureBrute));

    etape('raw reads measured');
    // Peer: the same start for an account with an empty workspace.
    const vide = await navigateur.newContext();
    const pageVide = await vide.newPage();
    await inscrire(pageVide, adresse);
    await etatSynchro(pageVide, 'Enregistré');
    await vide.addInitScript(guetterListe, 0);
    const vides = await mesurerDemarrages(pageVide, 0, demarrages);
    charge.push(loadavg()[0]);

    const liste = stats(pleins.map((m) => m.liste));
    const restaure = stats(pleins.map((m) => m.magasins));
    const lu = stats(pleins.map((m) => m.stockage));
    const videListe = stats(vides.map((m) => m.liste));
    const brut = stats(brute.map((b) => b.total));
    console.log(`Workspace: ${nbAffaires} affaires × ${nbLignes} lignes, ${(octets / 1e6).toFixed(1)} M characters of take-offs; medium ${(brute[0].octets / 1e6).toFixed(1)} MB. ${demarrages} starts each.`);
    console.log(`Load average ${charge[0].toFixed(1)} then ${charge[1].toFixed(1)} on ${cpus().length} cores.`);
    console.log('| from navigation start | median | min | max |');
    console.log('|---|---|---|---|');
    console.log(`| medium read whole (IndexedDB), engine loaded | ${ms(lu.mediane)} | ${ms(lu.min)} | ${ms(lu.max)} |`);
    console.log(`| stores restored and purged | ${ms(restaure.mediane)} | ${ms(restaure.min)} | ${ms(restaure.max)} |`);
    for (const [cle, texte] of [
      ['demandee', 'first sync load asked for (after the current user)'],
      ['recue', 'first sync load received (all its bytes)'],
      ['chargee', 'first sync load taken by the engine (stores set)'],
    ]) {
      const s = stats(pleins.map((m) => m[cle]));
      console.log(`| ${texte} | ${ms(s.mediane)} | ${ms(s.min)} | ${ms(s.max)} |`);
    }
    console.log(`| affaire list painted with its ${nbAffaires} affaires | ${ms(liste.mediane)} | ${ms(liste.min)} | ${ms(liste.max)} |`);
    const chiffree = stats(pleins.map((m) => m.chiffree));
    console.log(`| its amounts and next steps computed (after that paint) | ${ms(chiffree.mediane)} | ${ms(chiffree.min)} | ${ms(chiffree.max)} |`);
    console.log(`| peer: same start, empty workspace (list painted) | ${ms(videListe.mediane)} | ${ms(videListe.min)} | ${ms(videListe.max)} |`);
    console.log(`| peer: raw IndexedDB read + JSON.parse of the same medium (in the page) | ${ms(brut.mediane)} | ${ms(brut.min)} | ${ms(brut.max)} |`);
    console.log(`Goal (list painted < ${OBJECTIF_MS} ms, median): ${liste.mediane < OBJECTIF_MS ? 'met' : 'NOT met'}`);
    await vide.close();
    await contexte.close();
  } finally {
    await navigateur.close();
    await service.arreter();
    serveur.close();
  }
}

principal().catch((e) => {
  console.error(e);
  process.exit(1);
});
