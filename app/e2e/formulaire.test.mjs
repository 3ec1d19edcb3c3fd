import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { environnement, inscrire, lireStockage } from './harnais.mjs';

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

test('a new affaire gets its country’s VAT and the library chosen in the dialog', async () => {
  const page = await env.navigateur.newPage();
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await inscrire(page, env.adresse, { entreprise: 'Douala Construction' });

  await page.getByRole('button', { name: 'Nouvelle affaire' }).first().click();
  const bibliotheque = page.getByLabel('Bibliothèque du projet');
  // No library holds a price yet: the project starts on its own prices.
  assert.equal(await bibliotheque.locator('option:checked').textContent(), 'Aucune : prix du projet seulement');
  await page.getByText('Le projet démarre sans prix : vous les ajouterez depuis une bibliothèque, un fichier ou à la main.').waitFor();

  // A name of spaces only is refused.
  await page.getByLabel("Nom de l'affaire").fill('   ');
  await page.getByRole('button', { name: "Créer l'affaire" }).click();
  await page.getByText("Donnez un nom à l'affaire.").waitFor();
  assert.equal(await page.getByLabel("Nom de l'affaire").getAttribute('aria-invalid'), 'true');

  await page.getByLabel("Nom de l'affaire").fill('Pont sur le Wouri');
  await page.getByLabel('Pays du chantier').selectOption('CM');
  assert.match(await page.getByLabel('Devise').inputValue(), /XAF/);
  await page.getByLabel('Projet vide').check();
  await page.getByRole('button', { name: "Créer l'affaire" }).click();
  await page.waitForURL(/\/affaires\/[^/]+\/metre$/);
  const id = page.url().split('/').at(-2);

  // Cameroon's 19.25 % differs from the company's 18 %: the affaire keeps its own rate.
  const prix = await lireStockage(page, 'ovrelia.prix.prototype');
  assert.equal(prix.state.projets[id].tva, '19.25');
  const ressources = await lireStockage(page, 'ovrelia.ressources.prototype');
  assert.ok(id in ressources.state.etat.affectations);
  assert.equal(ressources.state.etat.affectations[id], null);
  assert.deepEqual(erreurs, []);
  await page.close();
});
