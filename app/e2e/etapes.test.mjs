// The next step of each affaire on the list, as its take-off grows.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { environnement, inscrire } from './harnais.mjs';

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

async function vers(page, vue) {
  await page.getByRole('link', { name: 'Affaires et devis' }).click();
  await page.getByRole('button', { name: vue }).click();
}

test('the next step follows the take-off, with its link and, in cards, the progress of the quote', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1400, height: 900 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await inscrire(page, env.adresse);
  await page.getByRole('button', { name: 'Nouvelle affaire' }).first().click();
  await page.getByLabel("Nom de l'affaire").fill('Centre de santé de Daloa');
  await page.getByLabel('Projet vide').check();
  await page.getByRole('button', { name: "Créer l'affaire" }).click();
  await page.waitForURL(/\/metre$/);
  const id = page.url().split('/').at(-2);

  // Lots only: start the take-off.
  await vers(page, 'Vue en liste');
  const etape = page.getByTestId('ligne-affaire').getByTestId('etape-affaire');
  assert.equal(await etape.innerText(), 'Commencer le métré');
  await etape.getByRole('link').click();
  await page.waitForURL(new RegExp(`/affaires/${id}/metre$`));

  // One poste without quantity: measure it; nothing priced yet.
  await page.getByRole('treegrid').focus();
  await page.keyboard.press('ArrowDown');
  await page.getByRole('toolbar').getByRole('button', { name: 'Poste', exact: true }).focus();
  await page.keyboard.press('Enter');
  await page.keyboard.type('Amenée du matériel');
  await page.keyboard.press('Enter');
  await vers(page, 'Vue en cartes');
  const carte = page.getByTestId('carte-affaire');
  await carte.getByText('Postes sans quantité : 1').waitFor();
  assert.equal(await carte.getByTestId('etape-affaire').getByRole('link').getAttribute('href'), `/affaires/${id}/metre`);
  assert.equal(await carte.getByRole('progressbar', { name: 'Avancement du devis' }).getAttribute('value'), '0');
  assert.equal(await carte.locator('.avancement').innerText().then((t) => t.replace(/\s+/g, ' ').trim()), 'Avancement du devis 0 %');
  assert.match(await carte.locator('.avancement').innerText(), /0\u00a0%/);

  // The list view shows the hint alone, without the bar.
  await page.getByRole('button', { name: 'Vue en liste' }).click();
  await page.getByTestId('ligne-affaire').getByText('Postes sans quantité : 1').waitFor();
  assert.equal(await page.getByRole('progressbar').count(), 0);
  assert.deepEqual(erreurs, []);
  await page.close();
});
