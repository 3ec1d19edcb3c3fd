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

export async function demarrerService(origine) {
  const dossier = mkdtempSync(join(tmpdir(), 'ovrelia-e2e-'));
  const ecoute = new URL(ADRESSE_SERVICE).host;
  const processus = spawn(join(racine, 'build', 'bin', 'ovrelia-service'), ['--ecoute', ecoute, '--base', `sqlite:${join(dossier, 'e2e.db')}`, '--origine', origine], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  await attendreService(processus);
  return {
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
  const service = await demarrerService(adresse);
  const navigateur = await lancerNavigateur();
  mkdirSync(captures, { recursive: true });
  return {
    adresse,
    navigateur,
    service,
    async fermer() {
      await navigateur.close();
      await service.arreter();
      serveur.close();
    },
  };
}

let compteur = 0;
export function emailUnique() {
  return `chiffreur${Date.now()}${compteur++}@exemple.ci`;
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
