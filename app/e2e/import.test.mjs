// The client's bill brought into the take-off in the browser: the French DQE
// read by rules, reviewed and merged, undone in one step; the manual assistant
// on a layout the rules miss; the dialog in English and Arabic. Screenshots in
// build/screenshots/import-*.png.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { captures, environnement, inscrire, lireStockage, racine } from './harnais.mjs';

const BORDEREAUX = join(racine, 'engine', 'tests', 'imports', 'bordereaux');

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

async function nouvellePage() {
  const page = await env.navigateur.newPage({ viewport: { width: 1400, height: 900 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  return { page, erreurs };
}

/** A new affaire created with "Importer un DQE": its take-off opens with the import dialog. */
async function affaireAImporter(page, nom) {
  await page.goto(`${env.adresse}/affaires`);
  await page.getByRole('button', { name: 'Importer un DQE' }).first().click();
  await page.getByLabel("Nom de l'affaire").fill(nom);
  await page.getByRole('button', { name: 'Créer et importer le DQE' }).click();
  await page.waitForURL(/\/metre$/);
  await page
    .getByRole('dialog', { name: 'Importer un DQE ou un bordereau' })
    .waitFor({ timeout: 10000 })
    .catch(async (e) => {
      await page.screenshot({ path: join(captures, 'import-echec.png') });
      throw e;
    });
}

const rangeesGrille = (page) => page.locator('.grille-metre [aria-rowindex]');

test('the French DQE read by rules, reviewed, merged and undone in one step', async () => {
  const { page, erreurs } = await nouvellePage();
  await inscrire(page, env.adresse);
  await affaireAImporter(page, 'Magasin de Bouaké');
  const dialogue = page.getByRole('dialog');
  // The AI way is shown, unavailable.
  assert.equal(await dialogue.getByRole('radio', { name: /^Analyse par l'IA/ }).isDisabled(), true);
  await dialogue.locator('input[type=file]').setInputFiles(join(BORDEREAUX, 'dqe_lots.xlsx'));
  await dialogue.getByText('Total HT du fichier retrouvé').waitFor();
  await dialogue.getByText('Analysé par règles (sans IA)').waitFor();
  await dialogue.getByText('Éléments : 7').waitFor();
  // Rules never reach the acceptance threshold: nothing is retained until the reviewer says so.
  await dialogue.getByText('Éléments retenus : 0').waitFor();
  assert.equal(await dialogue.getByRole('button', { name: 'Importer', exact: true }).isDisabled(), true);
  await page.screenshot({ path: join(captures, 'import-revue-fr.png') });

  // Another quantity column reassembles the proposal: no quantity, so prices without quantity.
  await dialogue.getByRole('combobox').first().selectOption('');
  await dialogue.getByText('Prix sans quantité').first().waitFor();
  await dialogue.getByRole('combobox').first().selectOption('D');
  await dialogue.getByText('Prix sans quantité').waitFor({ state: 'detached' });

  await dialogue.getByRole('button', { name: 'Tout retenir' }).click();
  await dialogue.getByText('Éléments retenus : 7').waitFor();
  await dialogue.getByRole('button', { name: 'Importer', exact: true }).click();
  await dialogue.waitFor({ state: 'detached' });
  await page.getByText('Fouilles en rigole').waitFor();
  await page.getByText('Chaînages').waitFor();
  // 2 lots, 5 postes, and the two lines of the formula 2*3.5*0.2+4*1.2.
  const lignes = await rangeesGrille(page).count();
  assert.ok(lignes >= 7, `rows: ${lignes}`);
  await page.screenshot({ path: join(captures, 'import-metre-fr.png') });

  // One undo step takes the whole import away.
  await page.getByRole('toolbar').getByRole('button', { name: 'Annuler', exact: true }).click();
  await page.getByText('Le métré est vide').waitFor();
  assert.deepEqual(erreurs, []);
  await page.close();
});

test("the company's ouvrages are suggested per poste and linked to the imported postes", async () => {
  const { page, erreurs } = await nouvellePage();
  await inscrire(page, env.adresse, { entreprise: 'Ouvrages SARL' });
  // The demonstration fills the library with ouvrages.
  await page.getByRole('button', { name: 'Projet de démonstration' }).click();
  await page.getByRole('button', { name: 'Générer' }).click();
  await page.waitForURL(/\/dqe$/);
  await page.getByRole('link', { name: 'Affaires et devis' }).click();
  await affaireAImporter(page, 'Entrepôt de Yamoussoukro');
  const dialogue = page.getByRole('dialog');
  await dialogue.locator('input[type=file]').setInputFiles(join(BORDEREAUX, 'dqe_lots.xlsx'));
  const choix = dialogue.getByRole('combobox', { name: /Béton de propreté/ });
  // The close ouvrage is pre-chosen; a poste far from every ouvrage has none chosen but choices offered.
  assert.match(await choix.locator('option:checked').innerText(), /Béton de propreté dosé à 150 kg\/m³/);
  const fouilles = dialogue.getByRole('combobox', { name: /Fouilles en rigole/ });
  assert.equal(await fouilles.inputValue(), '');
  await fouilles.selectOption({ label: 'Fouille en rigole en terrain ordinaire' });
  await page.screenshot({ path: join(captures, 'import-ouvrages-fr.png') });
  await dialogue.getByRole('button', { name: 'Tout retenir' }).click();
  await dialogue.getByRole('button', { name: 'Importer', exact: true }).click();
  await dialogue.waitFor({ state: 'detached' });
  await page.getByText('Chaînages').waitFor();

  const affaire = decodeURIComponent(new URL(page.url()).pathname.split('/')[2]);
  const prix = await lireStockage(page, 'ovrelia.prix.prototype');
  const ressources = await lireStockage(page, 'ovrelia.ressources.prototype');
  const nomOuvrage = (id) => ressources.state.etat.ouvrages[id]?.designation;
  const lies = Object.values(prix.state.projets[affaire].postes)
    .map((p) => nomOuvrage(p.ouvrageId))
    .filter(Boolean)
    .sort();
  assert.deepEqual(lies.includes('Béton de propreté dosé à 150 kg/m³'), true);
  assert.deepEqual(lies.includes('Fouille en rigole en terrain ordinaire'), true);
  assert.deepEqual(erreurs, []);
  await page.close();
});

test('the manual assistant on a layout the rules miss', async () => {
  const { page, erreurs } = await nouvellePage();
  await inscrire(page, env.adresse);
  await affaireAImporter(page, 'Voirie de Korhogo');
  const dialogue = page.getByRole('dialog');
  await dialogue.getByRole('radio', { name: /^Assistant manuel/ }).check();
  await dialogue.locator('input[type=file]').setInputFiles(join(BORDEREAUX, 'presentation_libre.xlsx'));
  await dialogue.getByLabel("Ligne d'en-tête").waitFor();
  assert.equal(await dialogue.getByLabel("Ligne d'en-tête").inputValue(), '1');
  await page.screenshot({ path: join(captures, 'import-colonnes-fr.png') });
  await dialogue.getByRole('button', { name: 'Suivant' }).click();
  await dialogue.getByText('Lots : 2 · postes : 3 · lignes de total ignorées : 0 · alertes : 0').waitFor();
  await page.screenshot({ path: join(captures, 'import-apercu-fr.png') });
  await dialogue.getByRole('button', { name: 'Importer', exact: true }).click();
  await dialogue.waitFor({ state: 'detached' });
  await page.getByText('Caniveau 50x50').waitFor();
  await page.getByText('ASSAINISSEMENT').waitFor();
  assert.deepEqual(erreurs, []);
  await page.close();
});

for (const [langue, titre, voie] of [
  ['en', 'Import a bill of quantities', 'Manual assistant'],
  ['ar', 'استيراد جدول كميات', 'المساعد اليدوي'],
]) {
  test(`the import dialog in ${langue}`, async () => {
    const { page, erreurs } = await nouvellePage();
    await inscrire(page, env.adresse);
    await affaireAImporter(page, `Import ${langue}`);
    await page.getByRole('dialog').getByRole('button', { name: 'Annuler' }).click();
    await page.evaluate((l) => localStorage.setItem('ovrelia.langue', l), langue);
    await page.reload();
    await page
      .getByRole('toolbar')
      .getByRole('button', { name: langue === 'en' ? 'Import' : 'استيراد' })
      .click();
    const dialogue = page.getByRole('dialog', { name: titre });
    await dialogue.getByText(voie, { exact: true }).waitFor();
    await dialogue.locator('input[type=file]').setInputFiles(join(BORDEREAUX, 'dqe_lots.xlsx'));
    await dialogue.locator('.table-revue tbody tr').first().waitFor();
    await page.screenshot({ path: join(captures, `import-revue-${langue}.png`) });
    assert.deepEqual(erreurs, []);
    await page.close();
  });
}
