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

  // The demonstration project, fully priced: ready to hand in, its DQE opened at once.
  await page.getByRole('button', { name: 'Projet de démonstration' }).click();
  await page
    .getByRole('alertdialog', { name: 'Générer un projet de démonstration ?' })
    .getByText('Vos prix existants ne sont pas modifiés.', { exact: false })
    .waitFor();
  await page.getByRole('button', { name: 'Générer' }).click();
  await page.waitForURL(/\/dqe$/);
  const demo = page.url().split('/').at(-2);
  await vers(page, 'Vue en cartes');
  const carteDemo = page.getByTestId('carte-affaire').filter({ hasText: 'Démonstration — Bâtiment R+1 à Yamoussoukro' });
  assert.equal(await carteDemo.getByTestId('etape-affaire').innerText(), 'Prêt à remettre');
  assert.equal(await carteDemo.getByTestId('etape-affaire').getByRole('link').getAttribute('href'), `/affaires/${demo}/offre`);
  assert.equal(await carteDemo.getByRole('progressbar', { name: 'Avancement du devis' }).getAttribute('value'), '100');

  await page.getByRole('button', { name: 'Nouvelle affaire' }).first().click();
  await page.getByLabel("Nom de l'affaire").fill('Centre de santé de Daloa');
  await page.getByLabel('Projet vide').check();
  await page.getByRole('button', { name: "Créer l'affaire" }).click();
  await page.waitForURL(/\/metre$/);
  const id = page.url().split('/').at(-2);

  // Lots only: start the take-off.
  await vers(page, 'Vue en liste');
  const etape = page.getByTestId('ligne-affaire').filter({ hasText: 'Centre de santé de Daloa' }).getByTestId('etape-affaire');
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
  const carte = page.getByTestId('carte-affaire').filter({ hasText: 'Centre de santé de Daloa' });
  await carte.getByText('Postes sans quantité : 1').waitFor();
  assert.equal(await carte.getByTestId('etape-affaire').getByRole('link').getAttribute('href'), `/affaires/${id}/metre`);
  assert.equal(await carte.getByRole('progressbar', { name: 'Avancement du devis' }).getAttribute('value'), '0');
  assert.equal(
    await carte
      .locator('.avancement')
      .innerText()
      .then((t) => t.replace(/\s+/g, ' ').trim()),
    'Avancement du devis 0 %',
  );
  assert.match(await carte.locator('.avancement').innerText(), /0\u00a0%/);

  // The list view shows the hint alone, without the bar.
  await page.getByRole('button', { name: 'Vue en liste' }).click();
  await page.getByTestId('ligne-affaire').getByText('Postes sans quantité : 1').waitFor();
  assert.equal(await page.getByTestId('ligne-affaire').getByText('Prêt à remettre').count(), 1);
  assert.equal(await page.getByRole('progressbar').count(), 0);
  assert.deepEqual(erreurs, []);
  await page.close();
});
