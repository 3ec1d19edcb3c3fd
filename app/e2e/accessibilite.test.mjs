// Every screen of an affaire, the list, the settings and the dialogs checked
// by axe-core in the three languages: no serious or critical violation.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { environnement, inscrire } from './harnais.mjs';
import { violationsGraves } from './accessibilite.mjs';

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

const langues = { fr: 'Français', en: 'English', ar: 'العربية' };

test('no serious accessibility violation on any screen, in French, English and Arabic', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1366, height: 860 } });
  const trouvees = [];
  const verifier = async (ou) => {
    for (const v of await violationsGraves(page)) trouvees.push(`${ou} — ${v}`);
  };
  for (const chemin of ['/connexion', '/inscription']) {
    await page.goto(`${env.adresse}${chemin}`);
    await page.locator('form').first().waitFor();
    await verifier(chemin);
  }
  await inscrire(page, env.adresse, { nom: 'Aminata Koné', entreprise: 'Accès BTP' });
  await page.getByRole('button', { name: 'Projet de démonstration' }).click();
  await page.getByRole('button', { name: 'Générer' }).click();
  await page.waitForURL(/\/dqe$/);
  const affaire = page.url().match(/\/affaires\/([^/]+)/)[1];
  for (const [langue, nom] of Object.entries(langues)) {
    await page.getByRole('button', { name: /Aminata Koné/ }).click();
    await page.getByRole('menuitemradio', { name: nom }).click();
    await page.keyboard.press('Escape');
    for (const chemin of ['/affaires', '/parametres/entreprise', '/parametres/chiffrage', '/parametres/equipe', '/ressources']) {
      await page.goto(`${env.adresse}${chemin}`);
      await page.locator('main').first().waitFor();
      await page.waitForTimeout(300);
      await verifier(`${langue} ${chemin}`);
    }
    for (const section of ['apercu', 'metre', 'prix', 'dqe', 'offre', 'situations', 'budget']) {
      await page.goto(`${env.adresse}/affaires/${affaire}/${section}`);
      await page.locator('main').first().waitFor();
      await page.waitForTimeout(500);
      await verifier(`${langue} ${section}`);
    }
    // The dialogs: a new affaire, the import of a bill.
    await page.goto(`${env.adresse}/affaires`);
    await page.locator('.bouton-principal').first().click();
    await page.getByRole('dialog').waitFor();
    await verifier(`${langue} nouvelle affaire`);
    if (langue === 'fr') {
      // The keyboard stays in the dialog, whatever the number of Tabs.
      for (let i = 0; i < 25; i++) await page.keyboard.press(i % 7 === 6 ? 'Shift+Tab' : 'Tab');
      assert.equal(await page.evaluate(() => document.querySelector('[aria-modal="true"]').contains(document.activeElement)), true);
    }
    await page.keyboard.press('Escape');
    await page.goto(`${env.adresse}/affaires/${affaire}/metre`);
    await page.locator('.action-importer').click();
    await page.getByRole('dialog').waitFor();
    await verifier(`${langue} import`);
    await page.keyboard.press('Escape');
  }
  assert.deepEqual(trouvees, []);
});
