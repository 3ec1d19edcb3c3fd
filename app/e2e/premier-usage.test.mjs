// What a new estimator meets first: a reader's rights, a start without the
// service, the company's currency, what the list offers.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { connecter, creerAffaire, environnement, etatSynchro, inscrire } from './harnais.mjs';

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

async function inviter(admin, email, role) {
  await admin.goto(`${env.adresse}/parametres/equipe`);
  await admin.getByLabel('Adresse électronique').fill(email);
  await admin.locator('.formulaire-invitation select').selectOption(role);
  await admin.getByRole('button', { name: 'Créer le lien' }).click();
  return admin.locator('.boite-lien code').textContent();
}

test('a reader can change nothing, and gains the right to edit when made estimator', async () => {
  const admin = await (await env.navigateur.newContext()).newPage();
  await inscrire(admin, env.adresse, { entreprise: 'Lecture SARL' });
  await creerAffaire(admin, 'Lycée de Bouaké');
  await etatSynchro(admin, 'Enregistré');
  const lien = await inviter(admin, 'lectrice@lecture.ci', 'lecteur');

  const membre = await (await env.navigateur.newContext()).newPage();
  await membre.goto(lien);
  await membre.getByLabel('Nom et prénom').fill('Fatou Lectrice');
  await membre.getByLabel('Mot de passe').fill('lectrice-secret-123');
  await membre.getByRole('button', { name: 'Créer mon compte et rejoindre' }).click();
  await membre.waitForURL(/\/affaires$/);
  await membre.getByTestId('ligne-affaire').getByText('Lycée de Bouaké').waitFor();

  // The list: the reason in full, nothing to create, edit or delete.
  await membre.getByText('Lecture seule : votre rôle permet de consulter les affaires').waitFor();
  assert.equal(await membre.getByRole('button', { name: 'Nouvelle affaire' }).first().isDisabled(), true);
  assert.equal(await membre.getByRole('button', { name: "Modifier l'affaire" }).count(), 0);
  assert.equal(await membre.getByRole('button', { name: 'Importer un DQE' }).isDisabled(), true);

  // The take-off: locked with the role as the reason, the toolbar closed.
  const lienAffaire = await membre.getByTestId('ligne-affaire').locator('td:first-child > a').getAttribute('href');
  const affaireId = lienAffaire.match(/\/affaires\/([^/]+)/)[1];
  await membre.goto(`${env.adresse}/affaires/${affaireId}/metre`);
  await membre.getByText('Lecture seule : votre rôle permet de consulter, pas de modifier').first().waitFor();
  await membre.screenshot({ path: `${process.cwd()}/../build/screenshots/lecteur-metre-fr.png` });
  assert.equal(await membre.getByRole('button', { name: 'Lot', exact: true }).getAttribute('aria-disabled'), 'true');

  // Made estimator, the member edits after a reload; the admin's data were never touched.
  await admin.goto(`${env.adresse}/parametres/equipe`);
  await admin.getByRole('combobox', { name: 'Rôle' }).nth(1).selectOption('chiffreur');
  await admin.getByText('Fatou Lectrice').waitFor();
  await membre.goto(`${env.adresse}/affaires`);
  await membre.reload();
  await etatSynchro(membre, 'Enregistré');
  assert.equal(await membre.getByRole('button', { name: 'Nouvelle affaire' }).first().isDisabled(), false);
  assert.equal(await membre.getByText('Lecture seule : votre rôle permet de consulter les affaires').count(), 0);
});

test('a start without the service opens the local copy, then syncs when the service answers', async () => {
  const page = await (await env.navigateur.newContext()).newPage();
  const compte = await inscrire(page, env.adresse, { entreprise: 'Hors Ligne SARL' });
  await creerAffaire(page, 'Dispensaire de Korhogo');
  await etatSynchro(page, 'Enregistré');

  await env.arreterService();
  try {
    await page.reload();
    await page.waitForURL(/\/affaires$/);
    await page.getByTestId('ligne-affaire').getByText('Dispensaire de Korhogo').waitFor();
    await etatSynchro(page, 'Hors ligne : modifications en attente');
    // The tooltip says the truth, and the state is shown in full.
    const aide = await page.locator('.bouton-compte').getAttribute('data-infobulle');
    assert.match(aide, /gardées dans ce navigateur/);
    const etat = page.getByTestId('etat-synchro');
    assert.equal(await etat.evaluate((e) => e.scrollWidth <= e.clientWidth), true);
    await creerAffaire(page, 'Maternité de Ferké');
  } finally {
    await env.relancerService();
  }
  await etatSynchro(page, 'Enregistré');
  // What was made offline reached the service: another machine sees it.
  const autre = await (await env.navigateur.newContext()).newPage();
  await connecter(autre, env.adresse, compte);
  await autre.getByTestId('ligne-affaire').getByText('Maternité de Ferké').waitFor();
});

test('a first visit without the service says so on the sign-in page', async () => {
  const page = await (await env.navigateur.newContext()).newPage();
  await env.arreterService();
  try {
    await page.goto(`${env.adresse}/affaires`);
    await page.waitForURL(/\/connexion/);
    await page.getByText('Le service ne répond pas').waitFor();
  } finally {
    await env.relancerService();
  }
});

test('the currency set by the country stays when the field is only passed through', async () => {
  const page = await (await env.navigateur.newContext()).newPage();
  await inscrire(page, env.adresse, { entreprise: 'Devise SARL' });
  await page.goto(`${env.adresse}/parametres/entreprise`);
  await page.getByLabel('Pays du siège').selectOption('CM');
  const devise = page.getByLabel('Devise par défaut');
  await page.waitForFunction(() => document.querySelector('input[maxlength="3"]')?.value === 'XAF');
  await devise.focus();
  await page.keyboard.press('Tab');
  await page.reload();
  assert.equal(await page.getByLabel('Devise par défaut').inputValue(), 'XAF');

  // An invalid code goes back to the stored one, with its message.
  await page.getByLabel('Devise par défaut').fill('X1');
  await page.keyboard.press('Tab');
  await page.getByText('Code de devise invalide').waitFor();
  assert.equal(await page.getByLabel('Devise par défaut').inputValue(), 'XAF');
});

test('counts, units, the library name and the language buttons follow the interface language', async () => {
  const page = await (await env.navigateur.newContext()).newPage();
  await page.goto(`${env.adresse}/connexion`);
  const langues = page.locator('.choix-langue');
  await langues.getByRole('button', { name: 'English' }).click();
  await page.getByRole('button', { name: 'Sign in' }).waitFor();
  const fond = (nom) => langues.getByRole('button', { name: nom }).evaluate((b) => getComputedStyle(b).backgroundColor);
  assert.equal(await langues.getByRole('button', { name: 'English' }).getAttribute('aria-pressed'), 'true');
  assert.notEqual(await fond('English'), await fond('Français'));
  await langues.getByRole('button', { name: 'Français' }).click();

  // The library was made under French: shown in English once the interface is.
  await inscrire(page, env.adresse, { nom: 'Ama Mensah', entreprise: 'Pluriels SARL' });
  await page
    .locator('.demarrage')
    .getByText(/^0 étape sur \d$/)
    .waitFor();
  await page.getByRole('button', { name: /Ama Mensah/ }).click();
  await page.getByRole('menuitemradio', { name: 'English' }).click();
  await page.keyboard.press('Escape');
  await page
    .locator('.demarrage')
    .getByText(/^0 steps out of \d$/)
    .waitFor();
  await page.getByRole('button', { name: 'New job' }).first().click();
  assert.match(await page.locator('.dialogue select').last().innerText(), /Main library/);
  await page.keyboard.press('Escape');

  await page.getByRole('button', { name: /Ama Mensah/ }).click();
  await page.getByRole('menuitemradio', { name: 'العربية' }).click();
  await page.keyboard.press('Escape');
  await page.goto(`${env.adresse}/parametres/chiffrage`);
  await page.getByText('ساعة', { exact: true }).waitFor();
});
