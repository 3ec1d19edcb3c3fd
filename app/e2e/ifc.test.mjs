// A building model brought into the take-off in the browser: the IFC way of
// the import dialog, the worker's progress, the proposed postes by lot, one
// poste unticked, the merge and its undo in one step; a file that is not a
// model; the screen in English and Arabic with its 3D view. Screenshots in build/screenshots/ifc-*.png.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { captures, environnement, inscrire, racine } from './harnais.mjs';

const MAQUETTES = join(racine, 'engine', 'tests', 'imports', 'ifc');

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

/** A new affaire created with "Importer un DQE", whose take-off opens with the import dialog. */
async function affaireAImporter(page, nom) {
  await page.goto(`${env.adresse}/affaires`);
  await page.getByRole('button', { name: 'Importer un DQE' }).first().click();
  await page.getByLabel("Nom de l'affaire").fill(nom);
  await page.getByRole('button', { name: 'Créer et importer le DQE' }).click();
  await page.waitForURL(/\/metre$/);
  await page.getByRole('dialog', { name: 'Importer un DQE ou un bordereau' }).waitFor({ timeout: 10000 });
}

test('a model in millimetres proposed, one poste unticked, merged and undone in one step', async () => {
  const { page, erreurs } = await nouvellePage();
  await inscrire(page, env.adresse);
  await affaireAImporter(page, 'Maison de Grand-Bassam');
  const dialogue = page.getByRole('dialog');
  await dialogue.getByRole('radio', { name: /^Plan ou maquette/ }).check();
  await dialogue.locator('input[type=file]').setInputFiles(join(MAQUETTES, 'maison-ifc2x3-mm.ifc'));
  await dialogue.getByRole('heading', { name: 'Maison Crème' }).waitFor({ timeout: 60000 });
  await dialogue.getByText('IFC2X3 · niveaux : 3 · éléments lus : 12 · postes proposés : 6').waitFor();
  await dialogue.getByText('Porte – bois – 0,9 × 2,1 m – Porte isoplane').waitFor();
  await dialogue.getByText('Quantité absente pour certains éléments : à compléter').waitFor();
  // Proxies are proposed unticked; the partition is ticked until the reviewer unticks it.
  assert.equal(await dialogue.getByRole('checkbox', { name: 'Élément divers' }).isChecked(), false);
  const cloisons = dialogue.getByRole('checkbox', { name: 'Cloisons – ép. 8 cm' });
  assert.equal(await cloisons.isChecked(), true);
  await cloisons.uncheck();
  await dialogue.getByRole('button', { name: '3 éléments' }).click();
  await dialogue.getByText('P3 · R+1').waitFor();
  await page.screenshot({ path: join(captures, 'ifc-revue-fr.png') });

  await dialogue.getByRole('button', { name: 'Importer', exact: true }).click();
  await dialogue.waitFor({ state: 'detached' });
  await page.getByText('Maçonnerie – ép. 20 cm').waitFor();
  await page.getByText('Porte – bois – 0,9 × 2,1 m – Porte isoplane').waitFor();
  assert.equal(await page.getByText('Cloisons – ép. 8 cm').count(), 0);
  await page.screenshot({ path: join(captures, 'ifc-metre-fr.png') });

  await page.getByRole('toolbar').getByRole('button', { name: 'Annuler', exact: true }).click();
  await page.getByText('Le métré est vide').waitFor();
  assert.deepEqual(erreurs, []);
  await page.close();
});

test('a file that is not a model is refused in place', async () => {
  const { page, erreurs } = await nouvellePage();
  await inscrire(page, env.adresse);
  await affaireAImporter(page, 'Fichier inconnu');
  const dialogue = page.getByRole('dialog');
  await dialogue.getByRole('radio', { name: /^Plan ou maquette/ }).check();
  await dialogue
    .locator('input[type=file]')
    .setInputFiles({ name: 'bonjour.ifc', mimeType: 'application/octet-stream', buffer: Buffer.from('hello') });
  await dialogue.getByText("Ce fichier n'est pas une maquette IFC lisible (format STEP attendu).").waitFor({ timeout: 60000 });
  await dialogue.getByRole('button', { name: 'Précédent' }).click();
  await dialogue.getByRole('radio', { name: /^Plan ou maquette/ }).waitFor();
  assert.deepEqual(erreurs, []);
  await page.close();
});

for (const [langue, voie, poste, importer, vue3d] of [
  ['en', 'Plan or model', 'Reinforced concrete slabs – 20 cm thick', 'Import', '3D view'],
  ['ar', 'مخطط أو نموذج', 'خرسانة مسلحة للبلاطات – سماكة 20 سم', 'استيراد', 'عرض ثلاثي الأبعاد'],
]) {
  test(`the model screen in ${langue}: quantities from the profiles, merged`, async () => {
    const { page, erreurs } = await nouvellePage();
    await inscrire(page, env.adresse);
    await affaireAImporter(page, `Atelier ${langue}`);
    await page.getByRole('dialog').getByRole('button', { name: 'Annuler' }).click();
    await page.evaluate((l) => localStorage.setItem('ovrelia.langue', l), langue);
    await page.reload();
    await page
      .getByRole('toolbar')
      .getByRole('button', { name: langue === 'en' ? 'Import' : 'استيراد' })
      .click();
    const dialogue = page.getByRole('dialog');
    await dialogue.getByRole('radio', { name: new RegExp(`^${voie}`) }).check();
    await dialogue.locator('input[type=file]').setInputFiles(join(MAQUETTES, 'atelier-ifc4-sans-quantites.ifc'));
    await dialogue.getByRole('heading', { name: 'Atelier' }).waitFor({ timeout: 60000 });
    await dialogue.getByText(poste).waitFor();
    await dialogue.locator('.poste-ifc .alerte-ifc.quantite_geometrie').first().waitFor();
    // The 3D view, the slab's element highlighted.
    await dialogue.getByRole('button', { name: vue3d, exact: true }).click();
    await dialogue.getByText(poste).click();
    await dialogue.locator('.vue-3d-ifc[data-etat=pret] canvas').waitFor({ timeout: 60000 });
    await page.screenshot({ path: join(captures, `ifc-revue-${langue}.png`) });
    await dialogue.getByRole('button', { name: importer, exact: true }).click();
    await dialogue.waitFor({ state: 'detached' });
    await page.getByText(poste).waitFor();
    await page.screenshot({ path: join(captures, `ifc-metre-${langue}.png`) });
    assert.deepEqual(erreurs, []);
    await page.close();
  });
}
