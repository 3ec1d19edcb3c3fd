// Starts what the browser tests need: the real service on a fresh SQLite file
// (on the port the page was built for) and the built page, both on loopback.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { lancerNavigateur } from './navigateur.mjs';
import { servirPage } from './serveur-statique.mjs';

const app = join(dirname(fileURLToPath(import.meta.url)), '..');
export const racine = join(app, '..');
export const captures = join(racine, 'build', 'screenshots');
export const ADRESSE_SERVICE = process.env.VITE_OVRELIA_SERVICE ?? 'http://127.0.0.1:8787';

async function attendreService(processus) {
  for (let i = 0; i < 100; i++) {
    if (processus.exitCode !== null) throw new Error(`le service s'est arrêté (code ${processus.exitCode})`);
    try {
      const r = await fetch(`${ADRESSE_SERVICE}/ia`);
      if (r.ok) return;
    } catch {
      /* not listening yet */
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('le service ne répond pas');
}

async function portLibre() {
  try {
    await fetch(`${ADRESSE_SERVICE}/ia`);
  } catch {
    return true;
  }
  return false;
}

export async function demarrerService(origine, base = join(mkdtempSync(join(tmpdir(), 'ovrelia-e2e-')), 'e2e.db')) {
  // The page was built for this address: another server there would answer in our place.
  if (!(await portLibre())) throw new Error(`${ADRESSE_SERVICE} est déjà occupé : arrêtez le service qui l'écoute`);
  const ecoute = new URL(ADRESSE_SERVICE).host;
  const processus = spawn(join(racine, 'build', 'bin', 'ovrelia-service'), ['--ecoute', ecoute, '--base', `sqlite:${base}`, '--origine', origine], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  await attendreService(processus);
  return {
    base,
    arreter: () =>
      new Promise((r) => {
        if (processus.exitCode !== null) return r();
        processus.once('exit', r);
        processus.kill('SIGTERM');
      }),
  };
}

export async function environnement() {
  const { serveur, adresse } = await servirPage(join(app, 'dist'));
  let service;
  try {
    service = await demarrerService(adresse);
  } catch (e) {
    serveur.close(); // nothing may keep the test process alive
    throw e;
  }
  const navigateur = await lancerNavigateur();
  mkdirSync(captures, { recursive: true });
  const env = {
    adresse,
    navigateur,
    service,
    /** Stops the service (the page sees no answer) and starts it again on the same base. */
    async arreterService() {
      await env.service.arreter();
    },
    async relancerService() {
      env.service = await demarrerService(adresse, env.service.base);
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

export async function inscrire(page, adresse, { nom = 'Awa Traoré', entreprise = 'BTP Lagune', email = emailUnique(), motDePasse = 'motdepasse-solide' } = {}) {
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
