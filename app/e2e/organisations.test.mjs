// A user of two organisations switches between them from the account menu.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { creerAffaire, environnement, etatSynchro, inscrire } from './harnais.mjs';

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

/** Every local-storage entry of the application, as text. */
const stockage = (page) =>
  page.evaluate(() =>
    Object.fromEntries(
      Object.keys(localStorage)
        .filter((k) => k.startsWith('ovrelia.'))
        .map((k) => [k, localStorage.getItem(k)]),
    ),
  );

async function changerPour(page, utilisateur, organisation) {
  await page.getByRole('button', { name: new RegExp(utilisateur) }).click();
  await page.getByRole('menuitemradio', { name: new RegExp(organisation) }).click();
  await page.waitForURL(/\/affaires$/);
  await etatSynchro(page, 'Enregistré');
}

/**
 * Only `attendue`'s affaire is listed and no store names anything of `autre`;
 * the other organisation's documents survive only in backups set aside by hand.
 */
async function verifierSeule(page, attendue, autre) {
  await page.getByTestId('ligne-affaire').getByText(attendue.affaire).waitFor();
  const liens = await page.getByTestId('ligne-affaire').locator('td:first-child > a').allInnerTexts();
  assert.deepEqual(liens, [attendue.affaire]);
  const entrees = Object.entries(await stockage(page));
  const nomme = (v) => v.includes(autre.id) || v.includes(autre.affaire) || v.includes(autre.organisation);
  // The remembered user (for an offline start) lists all its organisations by name: not a store.
  const magasins = entrees.filter(([k]) => !k.startsWith('ovrelia.sauvegarde.') && k !== 'ovrelia.compte.dernier');
  assert.match(Object.fromEntries(magasins)['ovrelia.parametres.prototype'], new RegExp(attendue.organisation));
  assert.deepEqual(
    magasins.filter(([, v]) => nomme(v)).map(([k]) => k),
    [],
  );
  for (const [, v] of entrees.filter(([k]) => k.startsWith('ovrelia.sauvegarde.'))) assert.equal(JSON.parse(v).raison, 'donnees-locales');
}

test('switching organisation shows the other one’s affaires and keeps nothing of the first', async () => {
  const awa = await (await env.navigateur.newContext()).newPage();
  const erreurs = [];
  awa.on('pageerror', (e) => erreurs.push(e.message));
  const compte = await inscrire(awa, env.adresse, { nom: 'Awa Traoré', entreprise: 'Lagune BTP' });
  await creerAffaire(awa, 'Lycée de Grand-Bassam');
  await etatSynchro(awa, 'Enregistré');
  const lagune = {
    affaire: 'Lycée de Grand-Bassam',
    id: Object.keys(JSON.parse((await stockage(awa))['ovrelia.affaires.prototype']).state.affaires)[0],
    organisation: 'Lagune BTP',
  };

  // Another company invites Awa's address.
  const admin = await (await env.navigateur.newContext()).newPage();
  await inscrire(admin, env.adresse, { nom: 'Cheikh Ndiaye', entreprise: 'Sahel Génie Civil' });
  await admin.getByRole('button', { name: 'Nouvelle affaire' }).first().click();
  await admin.getByLabel("Nom de l'affaire").fill('Forage de Thiès');
  await admin.getByLabel('Route et voirie').check();
  await admin.getByRole('button', { name: "Créer l'affaire" }).click();
  await admin.waitForURL(/\/metre$/);
  await etatSynchro(admin, 'Enregistré');
  const sahel = { affaire: 'Forage de Thiès', id: admin.url().split('/').at(-2), organisation: 'Sahel Génie Civil' };
  await admin.goto(`${env.adresse}/parametres/equipe`);
  await admin.getByLabel('Adresse électronique').fill(compte.email);
  await admin.locator('.formulaire-invitation select').selectOption('chiffreur');
  await admin.getByRole('button', { name: 'Créer le lien' }).click();
  const lien = await admin.locator('.boite-lien code').textContent();

  await awa.goto(lien);
  await awa.getByRole('button', { name: 'Rejoindre Sahel Génie Civil' }).click();
  await awa.waitForURL(/\/affaires$/);
  await etatSynchro(awa, 'Enregistré');

  // Whichever organisation the invitation left current, switch to the other one, then back.
  const courante = (await awa.locator('.bouton-compte .organisation').innerText()).includes('Sahel') ? 'sahel' : 'lagune';
  const ordre =
    courante === 'sahel'
      ? [
          [sahel, lagune],
          [lagune, sahel],
          [sahel, lagune],
        ]
      : [
          [lagune, sahel],
          [sahel, lagune],
          [lagune, sahel],
        ];
  await verifierSeule(awa, ...ordre[0]);
  for (const [attendue, autre] of ordre.slice(1)) {
    await changerPour(awa, 'Awa Traoré', attendue.organisation);
    await verifierSeule(awa, attendue, autre);
    assert.match(await awa.locator('.bouton-compte .organisation').innerText(), new RegExp(attendue.organisation));
  }
  assert.deepEqual(erreurs, []);
});
