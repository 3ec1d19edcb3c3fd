// Starts what the browser tests need: the real service on a fresh SQLite file
// and the built page, both on loopback. Each test file gets its own service on a
// free port, so files can run side by side: the page, built for one fixed
// address, is served with that address replaced by its file's service.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { lancerNavigateur } from './navigateur.mjs';
import { servirPage } from './serveur-statique.mjs';

const app = join(dirname(fileURLToPath(import.meta.url)), '..');
export const racine = join(app, '..');
export const captures = join(racine, 'build', 'screenshots');
/** The service address the page was built with (Vite writes it into the scripts). */
export const ADRESSE_SERVICE = process.env.VITE_OVRELIA_SERVICE ?? 'http://127.0.0.1:8787';

async function attendreService(processus, adresse) {
  for (let i = 0; i < 100; i++) {
    if (processus.exitCode !== null) throw new Error(`le service s'est arrêté (code ${processus.exitCode})`);
    try {
      const r = await fetch(`${adresse}/ia`);
      if (r.ok) return;
    } catch {
      /* not listening yet */
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('le service ne répond pas');
}

async function occupe(adresse) {
  try {
    await fetch(`${adresse}/ia`);
  } catch {
    return false;
  }
  return true;
}

/** The address the service prints once it listens (port 0 asks for a free one). */
function adresseAnnoncee(processus) {
  return new Promise((ok, echec) => {
    let lu = '';
    processus.stdout.setEncoding('utf8');
    processus.stdout.on('data', (morceau) => {
      lu += morceau;
      const m = /écoute sur (https?:\/\/\S+)/.exec(lu);
      if (m) ok(m[1]);
    });
    processus.once('exit', (code) => echec(new Error(`le service s'est arrêté (code ${code})`)));
    setTimeout(() => echec(new Error("le service n'a pas dit où il écoute")), 10_000).unref();
  });
}

/**
 * The service for a page served from `origine`, on `ecoute` (HOTE:PORT; by
 * default the address the page was built for, port 0 for a free one).
 */
export async function demarrerService(
  origine,
  base = join(mkdtempSync(join(tmpdir(), 'ovrelia-e2e-')), 'e2e.db'),
  ecoute = new URL(ADRESSE_SERVICE).host,
  options = [],
) {
  // Another server on a fixed port would answer in our place.
  if (!ecoute.endsWith(':0') && (await occupe(`http://${ecoute}`)))
    throw new Error(`http://${ecoute} est déjà occupé : arrêtez le service qui l'écoute`);
  const processus = spawn(
    join(racine, 'build', 'bin', 'ovrelia-service'),
    ['--ecoute', ecoute, '--base', `sqlite:${base}`, '--origine', origine, ...options],
    {
      stdio: ['ignore', 'pipe', 'inherit'],
    },
  );
  let adresse;
  try {
    adresse = (await adresseAnnoncee(processus)).replace(/\/+$/, '');
    await attendreService(processus, adresse);
  } catch (e) {
    processus.kill('SIGTERM');
    throw e;
  }
  processus.stdout.resume(); // nothing else is read from it
  return {
    base,
    adresse,
    arreter: () =>
      new Promise((r) => {
        if (processus.exitCode !== null) return r();
        processus.once('exit', r);
        processus.kill('SIGTERM');
      }),
  };
}

/** The built page must hold the address it is served with replaced. */
function verifierPage() {
  const scripts = join(app, 'dist', 'assets');
  if (!existsSync(scripts)) throw new Error("app/dist n'existe pas : construisez la page (make page)");
  const contient = readdirSync(scripts).some((f) => f.endsWith('.js') && readFileSync(join(scripts, f), 'utf8').includes(ADRESSE_SERVICE));
  if (!contient)
    throw new Error(`app/dist n'appelle pas ${ADRESSE_SERVICE} : construisez la page avec le même VITE_OVRELIA_SERVICE que les tests`);
}

/**
 * The built page, its own service on a free port and a browser. The page is
 * served with its built-in service address replaced by this service's;
 * `argumentsService` are added to the service's command line.
 */
export async function environnement({ optionsService = [] } = {}) {
  verifierPage();
  let adresseService = null;
  const { serveur, adresse } = await servirPage(join(app, 'dist'), 0, {
    remplacer: () => adresseService && [ADRESSE_SERVICE, adresseService],
  });
  let service;
  try {
    service = await demarrerService(adresse, undefined, '127.0.0.1:0', optionsService);
  } catch (e) {
    serveur.close(); // nothing may keep the test process alive
    throw e;
  }
  adresseService = service.adresse;
  const navigateur = await lancerNavigateur();
  mkdirSync(captures, { recursive: true });
  const env = {
    adresse,
    /** Where this environment's service listens (what the served page calls). */
    adresseService,
    navigateur,
    service,
    /** Stops the service (the page sees no answer) and starts it again on the same base and port. */
    async arreterService() {
      await env.service.arreter();
    },
    async relancerService() {
      env.service = await demarrerService(adresse, env.service.base, new URL(adresseService).host, optionsService);
    },
    async fermer() {
      await navigateur.close();
      await env.service.arreter();
      serveur.close();
    },
  };
  return env;
}

/** Makes the page pull at once, as when its window becomes visible again. */
export async function tirer(page) {
  await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
}

export async function etatSynchro(page, texte) {
  await page.getByTestId('etat-synchro').filter({ hasText: texte }).waitFor({ timeout: 20000 });
}

let compteur = 0;
export function emailUnique() {
  return `chiffreur${Date.now()}${compteur++}@exemple.ci`;
}

export async function connecter(page, adresse, { email, motDePasse }) {
  await page.goto(`${adresse}/connexion`);
  await page.getByLabel('Adresse électronique').fill(email);
  await page.getByLabel('Mot de passe', { exact: true }).fill(motDePasse);
  await page.getByRole('button', { name: 'Se connecter' }).click();
  await page.waitForURL(/\/affaires$/);
}

export async function creerAffaire(page, nom) {
  await page.getByRole('button', { name: 'Nouvelle affaire' }).first().click();
  await page.getByLabel("Nom de l'affaire").fill(nom);
  await page.getByLabel('Projet vide').check();
  await page.getByRole('button', { name: "Créer l'affaire" }).click();
  await page.waitForURL(/\/metre$/);
  await page.getByRole('link', { name: 'Affaires et devis' }).click();
}

export async function inscrire(
  page,
  adresse,
  { nom = 'Awa Traoré', entreprise = 'BTP Lagune', email = emailUnique(), motDePasse = 'motdepasse-solide' } = {},
) {
  await page.goto(`${adresse}/inscription`);
  await page.getByLabel('Nom et prénom').fill(nom);
  await page.getByLabel('Adresse électronique').fill(email);
  await page.getByLabel('Mot de passe', { exact: true }).fill(motDePasse);
  await page.getByLabel('Entreprise').fill(entreprise);
  await page.getByRole('button', { name: 'Créer le compte' }).click();
  await page.waitForURL(/\/affaires$/);
  return { email, motDePasse };
}

/**
 * A store as the page keeps it on the machine. The page writes shortly after a
 * burst of changes: what waits is written first, as when the page is left.
 * A key lives in localStorage when it fits, otherwise in the IndexedDB base.
 */
export async function lireStockage(page, cle) {
  return page.evaluate(async (k) => {
    window.dispatchEvent(new Event('pagehide'));
    await new Promise((r) => setTimeout(r, 50));
    const local = localStorage.getItem(k);
    if (local !== null) return JSON.parse(local);
    const attendre = (r) => new Promise((ok, ko) => ((r.onsuccess = () => ok(r.result)), (r.onerror = () => ko(r.error))));
    const base = await attendre(indexedDB.open('ovrelia'));
    const v = await attendre(base.transaction('cles').objectStore('cles').get(k));
    base.close();
    return v === undefined ? null : JSON.parse(typeof v === 'string' ? v : new TextDecoder().decode(v));
  }, cle);
}

/** Replaces a store on the machine, to be read at the next start (localStorage's copy wins there). */
export async function ecrireStockage(page, cle, valeur) {
  await page.evaluate(({ k, v }) => localStorage.setItem(k, JSON.stringify(v)), { k: cle, v: valeur });
}
