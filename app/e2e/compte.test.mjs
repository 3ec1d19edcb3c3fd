import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { captures, environnement, inscrire } from './harnais.mjs';

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

test('sign-up leads to the affaire list; an affaire created from a model survives a reload', async () => {
  const page = await env.navigateur.newPage();
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await page.goto(`${env.adresse}/affaires`);
  await page.waitForURL(/\/connexion\?retour=/);

  await inscrire(page, env.adresse);
  await page.getByText("Aucune affaire pour l'instant").waitFor();
  await page.getByRole('button', { name: 'Nouvelle affaire' }).first().click();
  await page.getByLabel("Nom de l'affaire").fill('Lycée de Korhogo');
  await page.getByLabel('Client', { exact: true }).fill('DREN Korhogo');
  await page.getByLabel('Pays du chantier').selectOption('CM');
  assert.match(await page.getByLabel('Devise').inputValue(), /XAF/);
  await page.getByLabel('Route et voirie').check();
  await page.getByRole('button', { name: "Créer l'affaire" }).click();
  await page.waitForURL(/\/affaires\/[^/]+\/metre$/);
  await page.getByRole('navigation', { name: 'Affaires ouvertes' }).getByText('Lycée de Korhogo').waitFor();

  await page.reload();
  await page.getByRole('link', { name: 'Affaires et devis' }).click();
  await page.getByTestId('ligne-affaire').getByText('Lycée de Korhogo').waitFor();
  assert.equal(await page.getByTestId('ligne-affaire').count(), 1);
  // Lots only, no poste yet: the amount says there is no price yet.
  await page.getByTestId('ligne-affaire').getByText('Pas encore de prix').waitFor();
  const stockage = await page.evaluate(() => JSON.parse(localStorage.getItem('ovrelia.metre.prototype')));
  const metre = Object.values(stockage.state.metres)[0];
  const codes = metre.enfants.racine.map((id) => metre.noeuds[id].code);
  assert.deepEqual(codes, ['000', '100', '200', '300', '400', '500', '600', '700', '800']);
  assert.deepEqual(erreurs, []);
  await page.close();
});

test('the shell in French, English and Arabic (right to left)', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1280, height: 800 } });
  await inscrire(page, env.adresse, { nom: 'Moussa Koné', entreprise: 'Sahel Bâtiment' });
  await page.getByRole('button', { name: 'Nouvelle affaire' }).first().click();
  await page.getByLabel("Nom de l'affaire").fill('Dispensaire de Bouaké');
  await page.getByLabel('Date limite de remise des offres').fill(new Date(Date.now() + 3 * 86400000).toISOString().slice(0, 10));
  await page.getByRole('button', { name: "Créer l'affaire" }).click();
  await page.waitForURL(/\/metre$/);
  await page.goto(`${env.adresse}/affaires`);
  await page.getByTestId('ligne-affaire').waitFor();
  await page.screenshot({ path: join(captures, 'affaires-fr.png') });
  await page.goto(`${env.adresse}/parametres/chiffrage`);
  await page.getByText('Coefficient K par défaut').waitFor();
  await page.screenshot({ path: join(captures, 'parametres-fr.png') });

  for (const [langue, libelle, titre] of [
    ['en', 'English', 'Jobs and quotes'],
    ['ar', 'العربية', 'المشاريع وعروض الأسعار'],
  ]) {
    await page.getByRole('button', { name: /Moussa Koné/ }).click();
    await page.getByRole('menuitemradio', { name: libelle }).click();
    await page.keyboard.press('Escape');
    await page.getByRole('link', { name: titre }).click();
    await page.getByTestId('ligne-affaire').waitFor();
    assert.equal(await page.evaluate(() => document.documentElement.dir), langue === 'ar' ? 'rtl' : 'ltr');
    await page.screenshot({ path: join(captures, `affaires-${langue}.png`) });
    await page.goto(`${env.adresse}/parametres/chiffrage`);
    await page.locator('.page-parametres h1').waitFor();
    await page.screenshot({ path: join(captures, `parametres-${langue}.png`) });
  }
  assert.equal(await page.evaluate(() => localStorage.getItem('ovrelia.langue')), 'ar');
  await page.close();
});
