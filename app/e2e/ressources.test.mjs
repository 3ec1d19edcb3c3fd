// The "Ressources" page in the browser: the starter catalogue loaded, a price
// typed and its history chart, a 5 % revision previewed and undone, a resource
// added from the universal search (attached on the service), and a 10 % cement
// rise simulated across two affaires. Screenshots in French, English and Arabic
// go to build/screenshots.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { captures, environnement, inscrire, lireStockage } from './harnais.mjs';

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

async function attendre(condition, message) {
  for (let i = 0; i < 100; i++) {
    if (await condition()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(message);
}

const LANGUES = { fr: 'Français', en: 'English', ar: 'العربية' };
async function changerLangue(page, langue) {
  await page.getByRole('button', { name: /Awa Traoré/ }).click();
  await page.getByRole('menuitemradio', { name: LANGUES[langue] }).click();
  await page.keyboard.press('Escape');
}

async function prixDe(page, id) {
  const r = await lireStockage(page, 'ovrelia.ressources.prototype');
  const etat = r.state.etat;
  return etat.bibliotheques[etat.bibliothequeActive].prix[id]?.valeur ?? null;
}

test('starter catalogue, a typed price and its chart, a revision previewed and undone, the universal search', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1440, height: 960 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await inscrire(page, env.adresse);
  await page.goto(`${env.adresse}/ressources/catalogue`);
  await page.getByRole('heading', { name: 'Le catalogue est vide' }).waitFor();
  await page.getByRole('button', { name: 'Charger la mercuriale CI (Abidjan — FCFA)' }).click();
  const grille = page.locator('.grille-catalogue');
  await grille.waitFor();
  await attendre(async () => /45 ressources/.test(await page.locator('.compte-catalogue').innerText()), '45 ressources');
  // With 45 resources the starter catalogue is no longer offered.
  assert.equal(await page.getByRole('button', { name: 'Mercuriale CI (FCFA)' }).count(), 0);

  // A typed price: the old one goes to the history, and the chart shows the rise.
  const ligne = grille.locator('[aria-rowindex="2"]');
  const id = await ligne.getAttribute('data-id');
  const avant = await prixDe(page, id);
  await ligne.locator('[data-colonne="prix"]').click();
  await page.keyboard.type('100000');
  await page.keyboard.press('Enter');
  await attendre(async () => (await prixDe(page, id)) === '100000', 'prix saisi');
  const graphique = ligne.locator('.graphique-historique');
  await graphique.waitFor();
  assert.equal(await graphique.getAttribute('data-infobulle'), 'Historique : 2 prix');
  assert.match(await graphique.getAttribute('class'), Number(avant) < 100000 ? /hausse/ : /baisse/);
  for (const langue of ['fr', 'en', 'ar']) {
    await changerLangue(page, langue);
    await grille.waitFor();
    await page.screenshot({ path: join(captures, `ressources-catalogue-${langue}.png`) });
  }
  await changerLangue(page, 'fr');

  // Revising by 5 %: the preview computes exactly, the change is one undo step.
  await page.getByRole('button', { name: 'Réviser (%)' }).click();
  const dialogue = page.getByRole('dialog', { name: 'Réviser les prix en masse' });
  await dialogue.getByText('100 000').first().waitFor();
  assert.match(await dialogue.locator('.nouveau-prix').first().innerText(), /105\s000/);
  await page.screenshot({ path: join(captures, 'ressources-revision-fr.png') });
  await dialogue.getByLabel('Variation (%) — ex : +8 ou -5').fill('-');
  assert.equal(await dialogue.getByRole('button', { name: /Appliquer à/ }).isDisabled(), true);
  await dialogue.getByLabel('Variation (%) — ex : +8 ou -5').fill('+5');
  await dialogue.getByRole('button', { name: 'Appliquer à 45 prix' }).click();
  await attendre(async () => (await prixDe(page, id)) === '105000', 'révision appliquée');
  await page.getByRole('button', { name: 'Annuler', exact: true }).click();
  await attendre(async () => (await prixDe(page, id)) === '100000', 'révision annulée');

  // The universal search: one request 300 ms after the last key, an item added already attached.
  const demandes = [];
  page.on('request', (r) => r.url().includes('/catalogue/universel') && demandes.push(r.url()));
  await page.getByLabel('Rechercher dans votre catalogue et le catalogue universel').pressSequentially('gravier', { delay: 40 });
  const panneau = page.getByRole('region', { name: 'Dans le catalogue universel' });
  await panneau.locator('li').first().waitFor();
  assert.equal(demandes.length, 1, `une seule recherche : ${demandes.join(', ')}`);
  await panneau.getByRole('button', { name: 'Ajouter' }).first().click();
  await attendre(async () => (await page.locator('.compte-catalogue').innerText()).includes('46'), 'ressource ajoutée');
  // Attached on the service: the reference column appears, and the item reads as already in the catalogue.
  await page.getByRole('columnheader', { name: 'Référentiel' }).waitFor();
  await page.getByLabel('Rechercher dans votre catalogue et le catalogue universel').fill('gravier');
  await panneau.getByText('Déjà dans votre catalogue').first().waitFor();
  await page.screenshot({ path: join(captures, 'ressources-universel-fr.png') });
  assert.deepEqual(erreurs, []);
  await page.close();
});

test('a 10 % cement rise simulated across two affaires, in the three languages; libraries and ouvrages tabs', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1440, height: 960 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await inscrire(page, env.adresse);
  let affaire;
  for (let i = 0; i < 2; i++) {
    await page.goto(`${env.adresse}/parametres/donnees`);
    await page.getByRole('button', { name: 'Projet de démonstration' }).first().click();
    await page.getByRole('button', { name: 'Générer' }).click();
    await page.waitForURL(/\/dqe$/);
    affaire = page.url().split('/').at(-2);
  }
  await page.goto(`${env.adresse}/affaires`);
  await page.getByRole('button', { name: 'Simuler une hausse' }).click();
  const dialogue = page.getByRole('dialog', { name: "Impact d'une hausse de prix" });
  await dialogue.getByLabel('Mot de la désignation (facultatif)').fill('ciment');
  await dialogue.getByLabel('Hausse (%)').fill('10');
  const lignes = dialogue.locator('tbody tr');
  await attendre(async () => (await lignes.count()) === 2, 'deux affaires');
  for (let i = 0; i < 2; i++) {
    assert.match(await lignes.nth(i).innerText(), /Nouveau montant/);
    assert.doesNotMatch(await lignes.nth(i).locator('.surcout').innerText(), /^0/);
  }
  await page.screenshot({ path: join(captures, 'ressources-simulation-fr.png') });
  await dialogue.getByRole('button', { name: 'Fermer' }).click();
  for (const [langue, bouton] of [
    ['en', 'Simulate a rise'],
    ['ar', 'محاكاة ارتفاع'],
  ]) {
    await changerLangue(page, langue);
    await page.getByRole('button', { name: bouton }).click();
    await page.locator('.dialogue-simulation input[inputmode="decimal"]').fill('10');
    await attendre(async () => (await page.locator('.dialogue-simulation tbody tr').count()) === 2, `deux affaires ${langue}`);
    await page.screenshot({ path: join(captures, `ressources-simulation-${langue}.png`) });
    await page.keyboard.press('Escape');
  }
  await changerLangue(page, 'fr');

  // The affaire's own resources: what its compositions use, each with its library price; a project price.
  await page.goto(`${env.adresse}/affaires/${affaire}/bibliotheque`);
  await page.getByText(/ressources utilisées par le projet, dont 0 sans prix/).waitFor();
  const premiere = page.locator('.table-projet tbody tr').first();
  await premiere.getByLabel('Prix du projet').fill('123456');
  await premiere.getByLabel('Prix du projet').press('Enter');
  await page.getByText('1 prix propre au projet').waitFor();
  assert.match(await premiere.innerText(), /Propre au projet/);
  await page.screenshot({ path: join(captures, 'ressources-projet-fr.png') });

  await page.goto(`${env.adresse}/ressources/bibliotheques`);
  await page.locator('.carte-bibliotheque').first().waitFor();
  // A copy of the library for another period: every price comes along.
  await page.getByRole('button', { name: 'Nouvelle bibliothèque' }).click();
  const nouvelle = page.getByRole('dialog', { name: 'Nouvelle bibliothèque de prix' });
  await nouvelle.getByLabel('Copier une bibliothèque').check();
  await nouvelle.getByLabel('Copier depuis').selectOption({ index: 1 });
  await nouvelle.getByLabel('Nom').fill('Abidjan 2027');
  await nouvelle.getByRole('button', { name: 'Nouvelle bibliothèque' }).click();
  await attendre(async () => (await page.locator('.carte-bibliotheque').count()) === 2, 'copie créée');
  const copie = page.locator('.carte-bibliotheque').nth(1);
  assert.match(await copie.innerText(), /14 \/ 14/);
  await page.screenshot({ path: join(captures, 'ressources-bibliotheques-fr.png') });
  await page.goto(`${env.adresse}/ressources/ouvrages`);
  await page.locator('.liste-ouvrages li').first().waitFor();
  await page.screenshot({ path: join(captures, 'ressources-ouvrages-fr.png') });
  assert.deepEqual(erreurs, []);
  await page.close();
});
