// A company whose space on the service is full: the state says so in full,
// never "saved", and the changes stay in this browser.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { environnement, etatSynchro, inscrire } from './harnais.mjs';

let env;
before(async () => {
  env = await environnement({ optionsService: ['--quota-documents', '4'] });
});
after(async () => {
  await env?.fermer();
});

test('a write refused for the quota is shown as such, in the status and its tooltip', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1366, height: 860 } });
  await inscrire(page, env.adresse, { nom: 'Mariam Sanogo', entreprise: 'Quota SARL' });
  for (const nom of ['Lycée de Man', 'Collège de Daloa', 'Marché de Gagnoa']) {
    await page.getByRole('button', { name: 'Nouvelle affaire' }).first().click();
    await page.getByLabel("Nom de l'affaire").fill(nom);
    await page.getByLabel('Projet vide').check();
    await page.getByRole('button', { name: "Créer l'affaire" }).click();
    await page.waitForURL(/\/metre$/);
    await page.getByRole('link', { name: 'Affaires et devis' }).click();
  }
  await etatSynchro(page, 'Espace plein : modifications gardées ici');
  const aide = await page.locator('.bouton-compte').getAttribute('data-infobulle');
  assert.match(aide, /plein/);
  assert.doesNotMatch(aide, /enregistrées en ligne/);
  const etat = page.getByTestId('etat-synchro');
  assert.equal(await etat.evaluate((e) => e.scrollWidth <= e.clientWidth), true);
});
