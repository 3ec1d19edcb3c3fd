// The bid of the demonstration project: submission with its confirmation,
// the study locked, the study resumed and a price changed, a second
// submission, the comparison of the two versions, the overview, and a reader
// who sees the actions but cannot use them. In French, English and Arabic.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { captures, ecrireStockage, environnement, etatSynchro, inscrire, lireStockage } from './harnais.mjs';

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

const chiffres = (t) => t.replace(/[^\d]/g, '');

async function changerLangue(page, libelle) {
  await page.getByRole('button', { name: /Awa Traoré/ }).click();
  await page.getByRole('menuitemradio', { name: libelle }).click();
  await page.keyboard.press('Escape');
}

async function section(page, affaire, nom) {
  await page.goto(`${env.adresse}/affaires/${affaire}/${nom}`);
}

async function confirmer(page, action) {
  const dialogue = page.getByRole('alertdialog');
  await dialogue.getByRole('button', { name: action }).click();
  await dialogue.waitFor({ state: 'detached' });
}

test('submit, resume, change a price, submit again and compare the two versions', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1366, height: 900 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await inscrire(page, env.adresse);
  await page.getByRole('button', { name: 'Projet de démonstration' }).click();
  await page.getByRole('button', { name: 'Générer' }).click();
  await page.waitForURL(/\/dqe$/);
  const affaire = page.url().split('/').at(-2);
  const total = chiffres(await page.getByTestId('dqe-total-ht').innerText());
  assert.equal(await page.getByRole('button', { name: 'Comparer les versions' }).isDisabled(), true);

  // The study's progress, then the submission: the confirmation shows the total and blocks nothing.
  await section(page, affaire, 'offre');
  await page.getByTestId('progression-etude').getByText('Offre prête').waitFor();
  await page.getByText('Aucune version : la première est créée à la remise de l’offre.').waitFor();
  await page.getByTestId('remettre-offre').click();
  const dialogue = page.getByRole('alertdialog');
  await dialogue.getByText("Remettre l'offre ?").waitFor();
  assert.ok(chiffres(await dialogue.locator('p').first().innerText()).includes(total));
  await dialogue.getByText("Le changement est daté et inscrit dans l'historique de l'affaire.").waitFor();
  await page.screenshot({ path: join(captures, 'offre-confirmation-fr.png') });
  await confirmer(page, "Remettre l'offre");

  await page.getByTestId('bandeau-statut').getByText('Métré et prix figés en attente de la réponse.').waitFor();
  assert.equal(await page.getByTestId('badge-statut').first().innerText(), 'Remise');
  assert.equal(await page.getByTestId('table-versions').locator('tbody tr').count(), 1);
  await page.getByText("L'offre n'est pas en cours d'étude : les actions possibles sont dans l'en-tête.").waitFor();
  await page.screenshot({ path: join(captures, 'offre-remise-fr.png') });

  // Take-off and prices read-only: the grid refuses typing, the VAT rate is locked.
  await section(page, affaire, 'metre');
  await page.locator('[aria-readonly="true"]').first().waitFor();
  await section(page, affaire, 'dqe');
  assert.equal(await page.getByRole('textbox', { name: 'Taux de TVA' }).isDisabled(), true);

  // Back to the study, from the banner.
  await page.getByTestId('bandeau-statut').getByRole('button', { name: "Reprendre l'étude" }).click();
  await page.getByRole('alertdialog').getByText('Les prix redeviendront liés à la bibliothèque').waitFor();
  await confirmer(page, "Reprendre l'étude");
  await page.getByTestId('bandeau-statut').waitFor({ state: 'detached' });
  assert.equal(await page.getByRole('textbox', { name: 'Taux de TVA' }).isDisabled(), false);

  // One poste priced by hand at another dry cost, then a second submission.
  const prix = await lireStockage(page, 'ovrelia.prix.prototype');
  const metres = await lireStockage(page, 'ovrelia.metre.prototype');
  const noeuds = metres.state.metres[affaire].noeuds;
  const poste = Object.keys(prix.state.projets[affaire].postes).find((id) => noeuds[id]?.type === 'poste');
  prix.state.projets[affaire].postes[poste] = { ...prix.state.projets[affaire].postes[poste], source: 'direct', debourse: '987654' };
  await ecrireStockage(page, 'ovrelia.prix.prototype', prix);
  await page.reload();
  await page.getByTestId('dqe-total-ht').waitFor();
  assert.notEqual(chiffres(await page.getByTestId('dqe-total-ht').innerText()), total);
  await page.locator('.controle-statut').getByRole('button', { name: "Remettre l'offre" }).click();
  await confirmer(page, "Remettre l'offre");
  await page.getByTestId('bandeau-statut').waitFor();

  // The DQE screen's comparison: version 1 against version 2, one poste changed.
  await page.getByRole('button', { name: 'Comparer les versions' }).click();
  await page.getByRole('heading', { name: 'Comparaison de versions' }).waitFor();
  await page.getByTestId('version-comparee').selectOption('2');
  const table = page.getByTestId('table-comparaison');
  await table.locator(`tr[data-poste="${poste}"][data-statut="modifie"]`).waitFor();
  assert.equal(await table.locator('tbody tr').count(), 1);
  assert.match(await page.getByTestId('ecart-total').innerText(), /^Écart : [+-]/);
  await page.screenshot({ path: join(captures, 'offre-comparaison-fr.png') });
  await page.getByRole('checkbox', { name: 'Seulement les écarts' }).uncheck();
  assert.ok((await table.locator('tbody tr').count()) > 1);
  await page.getByTestId('version-comparee').selectOption('1');
  await page.getByText('Aucun écart entre ces deux versions.').waitFor({ state: 'detached' });
  await page.getByRole('checkbox', { name: 'Seulement les écarts' }).check();
  await page.getByText('Aucun écart entre ces deux versions.').waitFor();
  await page.getByRole('button', { name: 'Fermer', exact: true }).click();

  // The overview's five cards, in the three languages.
  await section(page, affaire, 'apercu');
  await page.getByTestId('carte-versions').getByText('Version 2').waitFor();
  assert.match(await page.getByTestId('carte-montant').innerText(), /Offre remise : en attente de réponse/);
  assert.match(await page.getByTestId('carte-historique').innerText(), /Remise[\s\S]*Brouillon[\s\S]*Remise[\s\S]*Brouillon/);
  await page.getByTestId('carte-points').waitFor();
  await page
    .getByTestId('carte-affaire')
    .getByText(/ · XOF$/)
    .waitFor();
  await page.screenshot({ path: join(captures, 'apercu-fr.png') });
  for (const [langue, libelle, carte] of [
    ['en', 'English', 'Submitted versions'],
    ['ar', 'العربية', 'النسخ المقدَّمة'],
  ]) {
    await changerLangue(page, libelle);
    await page.getByRole('heading', { name: carte }).waitFor();
    await page.screenshot({ path: join(captures, `apercu-${langue}.png`) });
    await section(page, affaire, 'offre');
    await page.getByTestId('table-versions').waitFor();
    await page.screenshot({ path: join(captures, `offre-${langue}.png`) });
    await page.getByRole('button', { name: langue === 'en' ? 'Compare versions' : 'مقارنة النسخ' }).click();
    await page.getByTestId('version-comparee').selectOption('2');
    await page.getByTestId('table-comparaison').waitFor();
    await page.screenshot({ path: join(captures, `offre-comparaison-${langue}.png`) });
    await page.keyboard.press('Escape');
    await section(page, affaire, 'apercu');
  }
  // Nothing clips at the narrowest width the application supports.
  await page.getByTestId('carte-versions').waitFor();
  await page.setViewportSize({ width: 1024, height: 768 });
  const { large, visible } = await page.evaluate(() => ({
    large: document.documentElement.scrollWidth,
    visible: document.documentElement.clientWidth,
  }));
  assert.ok(large <= visible, `${large} px for ${visible}`);
  await page.screenshot({ path: join(captures, 'apercu-ar-1024.png') });
  await page.setViewportSize({ width: 1366, height: 900 });

  // The other actions' menu: Escape closes it; a lost bid is reopened from its banner, its prices freed.
  const menu = page.locator('.controle-statut [aria-haspopup="menu"]');
  await menu.click();
  await page.getByRole('menu').waitFor();
  await page.keyboard.press('Escape');
  await page.getByRole('menu').waitFor({ state: 'detached' });
  await menu.click();
  await page.getByRole('menu').locator('[data-action="perdre"]').click();
  await page.getByRole('alertdialog').locator('.bouton-principal').click();
  await page.getByTestId('bandeau-statut').locator('[data-action="rouvrir"]').click();
  await page.getByRole('alertdialog').locator('.bouton-principal').click();
  await page.getByTestId('bandeau-statut').waitFor({ state: 'detached' });
  const apres = await lireStockage(page, 'ovrelia.prix.prototype');
  assert.equal(apres.state.projets[affaire].gel ?? null, null);
  assert.deepEqual(erreurs, []);
});

test('a reader sees the cycle actions disabled', async () => {
  const admin = await (await env.navigateur.newContext()).newPage();
  await inscrire(admin, env.adresse, { entreprise: 'Offres Lecture SARL' });
  await admin.getByRole('button', { name: 'Projet de démonstration' }).click();
  await admin.getByRole('button', { name: 'Générer' }).click();
  await admin.waitForURL(/\/dqe$/);
  const affaire = admin.url().split('/').at(-2);
  await etatSynchro(admin, 'Enregistré');
  await admin.goto(`${env.adresse}/parametres/equipe`);
  await admin.getByLabel('Adresse électronique').fill('lecteur-offre@lecture.ci');
  await admin.locator('.formulaire-invitation select').selectOption('lecteur');
  await admin.getByRole('button', { name: 'Créer le lien' }).click();
  const lien = await admin.locator('.boite-lien code').textContent();

  const lecteur = await (await env.navigateur.newContext()).newPage();
  await lecteur.goto(lien);
  await lecteur.getByLabel('Nom et prénom').fill('Ibrahim Lecteur');
  await lecteur.getByLabel('Mot de passe').fill('lecteur-secret-123');
  await lecteur.getByRole('button', { name: 'Créer mon compte et rejoindre' }).click();
  await lecteur.waitForURL(/\/affaires$/);
  await etatSynchro(lecteur, 'Lecture seule');
  await lecteur.goto(`${env.adresse}/affaires/${affaire}/offre`);
  const principale = lecteur.locator('.controle-statut').getByRole('button', { name: "Remettre l'offre" });
  await principale.waitFor();
  assert.equal(await principale.isDisabled(), true);
  assert.equal(await lecteur.getByRole('button', { name: 'Autres actions ▾' }).isDisabled(), true);
  assert.equal(await lecteur.getByTestId('remettre-offre').isDisabled(), true);
  await lecteur.screenshot({ path: join(captures, 'offre-lecteur-fr.png') });
});
