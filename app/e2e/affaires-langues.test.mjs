// The affaire list (both views) and the affaire dialog in the three languages;
// screenshots go to build/screenshots for a look by eye.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { captures, environnement, inscrire } from './harnais.mjs';

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

/** Nothing sticks out sideways: the page never scrolls horizontally. */
async function sansDebordement(page, ou) {
  const { large, visible } = await page.evaluate(() => ({
    large: document.documentElement.scrollWidth,
    visible: document.documentElement.clientWidth,
  }));
  assert.ok(large <= visible, `${ou} : ${large} px pour ${visible}`);
}

test('list, cards and dialog in French, English and Arabic', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1280, height: 860 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await inscrire(page, env.adresse, { nom: 'Fatou Diallo', entreprise: 'Bâtir Ensemble' });
  await page.getByRole('button', { name: 'Projet de démonstration' }).click();
  await page.getByRole('button', { name: 'Générer' }).click();
  await page.waitForURL(/\/dqe$/);
  await page.getByRole('link', { name: 'Affaires et devis' }).click();
  await page.getByRole('button', { name: 'Nouvelle affaire' }).click();
  await page.getByLabel("Nom de l'affaire").fill('Marché couvert de Korhogo');
  await page.getByLabel('Client', { exact: true }).fill('Mairie de Korhogo');
  await page.getByLabel('Date limite de remise des offres').fill(new Date(Date.now() - 86400000).toISOString().slice(0, 10));
  await page.getByLabel('Projet vide').check();
  await page.getByRole('button', { name: "Créer l'affaire" }).click();
  await page.waitForURL(/\/metre$/);

  const textes = {
    fr: { menu: 'Affaires et devis', liste: 'Vue en liste', cartes: 'Vue en cartes', nouvelle: 'Nouvelle affaire', langue: 'Français' },
    en: { menu: 'Jobs and quotes', liste: 'List view', cartes: 'Card view', nouvelle: 'New job', langue: 'English' },
    ar: { menu: 'المشاريع وعروض الأسعار', liste: 'عرض القائمة', cartes: 'عرض البطاقات', nouvelle: 'مشروع جديد', langue: 'العربية' },
  };
  for (const [langue, x] of Object.entries(textes)) {
    await page.getByRole('button', { name: /Fatou Diallo/ }).click();
    await page.getByRole('menuitemradio', { name: x.langue }).click();
    await page.keyboard.press('Escape');
    await page.getByRole('link', { name: x.menu }).click();
    assert.equal(await page.evaluate(() => document.documentElement.dir), langue === 'ar' ? 'rtl' : 'ltr');

    await page.getByRole('button', { name: x.liste }).click();
    await page.getByTestId('ligne-affaire').nth(1).waitFor();
    await sansDebordement(page, `${langue} liste`);
    await page.screenshot({ path: join(captures, `affaires-liste-${langue}.png`) });
    await page.getByRole('button', { name: x.cartes }).click();
    await page.getByTestId('carte-affaire').nth(1).waitFor();
    await sansDebordement(page, `${langue} cartes`);
    await page.screenshot({ path: join(captures, `affaires-cartes-${langue}.png`) });

    await page.getByRole('button', { name: x.nouvelle }).first().click();
    const dialogue = page.getByRole('dialog');
    await dialogue.waitFor();
    await sansDebordement(page, `${langue} formulaire`);
    await page.screenshot({ path: join(captures, `affaire-formulaire-${langue}.png`) });
    await page.keyboard.press('Escape');
    await dialogue.waitFor({ state: 'detached' });
  }
  assert.deepEqual(erreurs, []);
  await page.close();
});
