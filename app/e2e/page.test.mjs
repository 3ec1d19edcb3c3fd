import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { lancerNavigateur } from './navigateur.mjs';
import { servirPage } from './serveur-statique.mjs';

const app = join(dirname(fileURLToPath(import.meta.url)), '..');
const captures = join(app, '..', 'build', 'screenshots');
let serveur, adresse, navigateur;

before(async () => {
  ({ serveur, adresse } = await servirPage(join(app, 'dist')));
  navigateur = await lancerNavigateur();
  mkdirSync(captures, { recursive: true });
});
after(async () => {
  await navigateur?.close();
  serveur?.close();
});

test('the page loads the engine and evaluates formulas exactly', async () => {
  const page = await navigateur.newPage();
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await page.goto(adresse);
  await page.getByTestId('valeur').waitFor();
  assert.equal(await page.getByTestId('valeur').textContent(), '43.12');

  await page.getByLabel('Formule').fill('1/3*3');
  assert.equal(await page.getByTestId('valeur').textContent(), '0.9999999999999999999999999999999999999999');

  await page.getByLabel('Formule').fill('1181');
  assert.equal(
    await page.getByTestId('lettres').textContent(),
    'Arrêté le présent devis à la somme de mille cent quatre-vingt-un francs CFA.',
  );
  await page.screenshot({ path: join(captures, 'essai-moteur.png') });

  await page.getByLabel('Formule').fill('2(3)');
  assert.equal(await page.getByTestId('erreur').textContent(), 'Symbole inattendu : (');
  assert.deepEqual(erreurs, []);
  await page.close();
});
