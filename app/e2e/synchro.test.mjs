import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { connecter, creerAffaire, environnement, etatSynchro, inscrire, tirer } from './harnais.mjs';

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

test('what one machine saves, another sees; sign-out empties the local stores', async () => {
  const a = await (await env.navigateur.newContext()).newPage();
  const compte = await inscrire(a, env.adresse, { entreprise: 'Partage SARL' });
  await creerAffaire(a, 'Pont de Yamoussoukro');
  await etatSynchro(a, 'Enregistré');
  // Nobody else wrote meanwhile: A's own saves do not come back to it.
  const tirage = a.waitForResponse((r) => r.url().includes('/documents?depuis='));
  await tirer(a);
  assert.deepEqual((await (await tirage).json()).documents, []);

  const b = await (await env.navigateur.newContext()).newPage();
  await connecter(b, env.adresse, compte);
  await b.getByTestId('ligne-affaire').getByText('Pont de Yamoussoukro').waitFor();

  await creerAffaire(a, 'Marché de Bouaké');
  await etatSynchro(a, 'Enregistré');
  await tirer(b);
  await b.getByTestId('ligne-affaire').getByText('Marché de Bouaké').waitFor();

  await b.getByRole('button', { name: /Awa Traoré/ }).click();
  await b.getByRole('menuitem', { name: 'Se déconnecter' }).click();
  await b.waitForURL(/\/connexion/);
  const apres = await b.evaluate(() => ({
    organisation: localStorage.getItem('ovrelia.cache.organisation'),
    connus: localStorage.getItem('ovrelia.synchro.connus'),
    affaires: JSON.parse(localStorage.getItem('ovrelia.affaires.prototype') ?? '{"state":{"affaires":{}}}').state.affaires,
  }));
  assert.deepEqual(apres, { organisation: 'aucune', connus: null, affaires: {} });
});

test('a change made while the service is down is sent once it answers again', async () => {
  const a = await (await env.navigateur.newContext()).newPage();
  const compte = await inscrire(a, env.adresse, { entreprise: 'Hors Ligne SA' });
  await etatSynchro(a, 'Enregistré');
  await env.arreterService();
  await creerAffaire(a, 'Château d’eau de Man');
  await etatSynchro(a, 'Hors ligne : modifications en attente');

  await env.relancerService();
  await tirer(a);
  await etatSynchro(a, 'Enregistré');

  const b = await (await env.navigateur.newContext()).newPage();
  await connecter(b, env.adresse, compte);
  await b.getByTestId('ligne-affaire').getByText('Château d’eau de Man').waitFor();
});

test('a reader invited by link works read-only', async () => {
  const admin = await (await env.navigateur.newContext()).newPage();
  await inscrire(admin, env.adresse, { entreprise: 'Lecture SARL' });
  await admin.goto(`${env.adresse}/parametres/equipe`);
  await admin.getByLabel('Adresse électronique').fill('lecteur@lecture.ci');
  await admin.locator('.formulaire-invitation select').selectOption('lecteur');
  await admin.getByRole('button', { name: 'Créer le lien' }).click();
  const lien = await admin.locator('.boite-lien code').textContent();

  const lecteur = await (await env.navigateur.newContext()).newPage();
  await lecteur.goto(lien);
  await lecteur.getByText('Rejoindre Lecture SARL').first().waitFor();
  await lecteur.getByLabel('Nom et prénom').fill('Ibrahim Lecteur');
  await lecteur.getByLabel('Mot de passe').fill('lecteur-secret-123');
  await lecteur.getByRole('button', { name: 'Créer mon compte et rejoindre' }).click();
  await lecteur.waitForURL(/\/affaires$/);
  await etatSynchro(lecteur, 'Lecture seule : vos modifications ne sont pas enregistrées');
  await lecteur.goto(`${env.adresse}/parametres/entreprise`);
  await lecteur.getByText("Réservé aux administrateurs de l'entreprise.").waitFor();
  assert.equal(await lecteur.getByLabel('Raison sociale').isDisabled(), true);
});

test('a conflicting edit is resolved in favour of the service, the local version backed up', async () => {
  const a = await (await env.navigateur.newContext()).newPage();
  const compte = await inscrire(a, env.adresse, { entreprise: 'Conflit SARL' });
  await creerAffaire(a, 'Lycée de Man');
  await etatSynchro(a, 'Enregistré');
  const b = await (await env.navigateur.newContext()).newPage();
  await connecter(b, env.adresse, compte);
  await b.getByTestId('ligne-affaire').getByText('Lycée de Man').waitFor();

  const renommer = async (page, nom) => {
    await page.getByTestId('ligne-affaire').hover();
    await page.getByRole('button', { name: "Modifier l'affaire" }).click();
    await page.getByLabel("Nom de l'affaire").fill(nom);
    await page.getByRole('button', { name: 'Enregistrer' }).click();
  };
  // B saves first; A, which has not pulled since, then sends its own version of the same record.
  await renommer(b, 'Lycée de Man (version B)');
  await etatSynchro(b, 'Enregistré');
  await renommer(a, 'Lycée de Man (version A)');
  await a.getByTestId('ligne-affaire').getByText('Lycée de Man (version B)').waitFor({ timeout: 20000 });

  const sauvegardes = await a.evaluate(() =>
    Object.keys(localStorage)
      .filter((k) => k.startsWith('ovrelia.sauvegarde.'))
      .map((k) => JSON.parse(localStorage.getItem(k))),
  );
  assert.equal(sauvegardes.length, 1);
  assert.match(sauvegardes[0].raison, /^conflit affaire\|/);
  assert.equal(sauvegardes[0].contenu.nom, 'Lycée de Man (version A)');
  assert.match(await a.locator('.bouton-compte').getAttribute('data-infobulle'), /la version enregistrée a été reprise \(1\)/);
});
