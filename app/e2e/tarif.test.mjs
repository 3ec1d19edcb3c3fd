// A supplier price list in the browser, on the demonstration library: the
// comparison with its tabs, ticks and alerts, the ticked rows applied, then
// undone in one step; the dialog in English and Arabic. Screenshots in
// build/screenshots/tarif-*.png.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { captures, environnement, inscrire, lireStockage, racine } from './harnais.mjs';

const TARIF = join(racine, 'engine', 'tests', 'imports', 'bordereaux', 'tarif_fournisseur.xlsx');

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

async function demonstration(page) {
  await page.getByRole('button', { name: 'Projet de démonstration' }).click();
  await page.getByRole('button', { name: 'Générer' }).click();
  await page.waitForURL(/\/dqe$/);
  return page.url().split('/').at(-2);
}

/** The price of a resource of the active library, by its code. */
async function prix(page, code) {
  const s = await lireStockage(page, 'ovrelia.ressources.prototype');
  const etat = s.state.etat ?? s.state;
  const id = Object.keys(etat.ressources).find((k) => etat.ressources[k].code === code);
  if (!id) return null;
  return etat.bibliotheques[etat.bibliothequeActive].prix[id]?.valeur ?? null;
}

test('a supplier price list compared, applied and undone in one step', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1400, height: 900 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await inscrire(page, env.adresse);
  const affaire = await demonstration(page);
  await page.goto(`${env.adresse}/affaires/${affaire}/bibliotheque`);
  await page.getByRole('button', { name: 'Importer un tarif fournisseur' }).click();
  const dialogue = page.getByRole('dialog', { name: 'Importer un tarif fournisseur' });
  await dialogue.locator('input[type=file]').setInputFiles(TARIF);
  await dialogue.getByText('Bibliothèque principale · tarif_fournisseur.xlsx').waitFor();
  // Tabs with their counts; the unchanged sand is only counted.
  await dialogue.getByRole('tab', { name: 'Tout (5)' }).waitFor();
  await dialogue.getByRole('tab', { name: 'À vérifier (1)' }).waitFor();
  await dialogue.getByRole('tab', { name: 'Nouveaux prix (1)' }).waitFor();
  await dialogue.getByText('Prix inchangés : 1').waitFor();
  // The price per 100 kg is held back for the user; the rest is ticked.
  assert.equal(await dialogue.getByRole('checkbox', { name: 'Acier HA (les 100 kg)' }).isChecked(), false);
  assert.equal(await dialogue.getByRole('checkbox', { name: 'Ciment CPJ 45' }).isChecked(), true);
  await dialogue.getByText('désignation identique').waitFor();
  await page.screenshot({ path: join(captures, 'tarif-comparaison-fr.png') });
  await dialogue.getByRole('tab', { name: 'À vérifier (1)' }).click();
  await page.screenshot({ path: join(captures, 'tarif-a-verifier-fr.png') });
  await dialogue.getByRole('tab', { name: 'Tout (5)' }).click();

  assert.equal(await prix(page, 'MAT-001'), '95000');
  await dialogue.getByRole('button', { name: 'Appliquer (4)' }).click();
  await dialogue.waitFor({ state: 'detached' });
  await page.getByText('Les prix du tarif sont appliqués à la bibliothèque.').waitFor();
  assert.equal(await prix(page, 'MAT-001'), '98000');
  assert.equal(await prix(page, 'MAT-003'), '16500');
  assert.equal(await prix(page, 'MAT-004'), '7000');
  assert.equal(await prix(page, 'MAT-005'), '650', 'the held-back rise is not applied');
  assert.equal(await prix(page, 'FR-12'), '1250.5');

  // One undo step takes the whole price list away, the new resource included.
  await page.getByRole('button', { name: "Annuler l'import" }).click();
  assert.equal(await prix(page, 'MAT-001'), '95000');
  assert.equal(await prix(page, 'MAT-004'), '6500');
  assert.equal(await prix(page, 'FR-12'), null);
  assert.deepEqual(erreurs, []);
  await page.close();
});

for (const [langue, bouton, onglet] of [
  ['en', 'Import a supplier price list', 'All (5)'],
  ['ar', 'استيراد قائمة أسعار مورّد', 'الكل (5)'],
]) {
  test(`the price-list comparison in ${langue}`, async () => {
    const page = await env.navigateur.newPage({ viewport: { width: 1400, height: 900 } });
    const erreurs = [];
    page.on('pageerror', (e) => erreurs.push(e.message));
    await inscrire(page, env.adresse);
    const affaire = await demonstration(page);
    await page.evaluate((l) => localStorage.setItem('ovrelia.langue', l), langue);
    await page.goto(`${env.adresse}/affaires/${affaire}/bibliotheque`);
    await page.getByRole('button', { name: bouton }).click();
    const dialogue = page.getByRole('dialog');
    await dialogue.locator('input[type=file]').setInputFiles(TARIF);
    await dialogue.getByRole('tab', { name: onglet }).waitFor();
    await page.screenshot({ path: join(captures, `tarif-comparaison-${langue}.png`) });
    assert.deepEqual(erreurs, []);
    await page.close();
  });
}
