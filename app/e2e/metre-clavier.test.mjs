// The take-off from the keyboard alone: inserting a lot, a poste and a ligne by
// their shortcuts (shown in the tooltips), Tab running on from a row's last
// cell to the next row.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { environnement, inscrire } from './harnais.mjs';

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

const types = (page) => page.locator('.grille-metre [role="row"][data-type]').evaluateAll((rs) => rs.map((r) => r.dataset.type));
const active = (page) =>
  page.locator('.grille-metre [role="gridcell"][aria-selected="true"]').evaluate((c) => ({
    ligne: Number(c.closest('[role="row"]').getAttribute('aria-rowindex')) - 2,
    colonne: c.dataset.colonne,
  }));

test('shortcuts insert a lot, a poste and a ligne; Tab runs on to the next row', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1366, height: 860 } });
  await inscrire(page, env.adresse, { nom: 'Issa Ouédraogo', entreprise: 'Clavier BTP' });
  await page.getByRole('button', { name: 'Nouvelle affaire' }).first().click();
  await page.getByLabel("Nom de l'affaire").fill('Forage de Kaya');
  await page.getByLabel(/Projet vide/).check();
  await page.getByRole('button', { name: "Créer l'affaire" }).click();
  await page.waitForURL(/\/metre$/);
  assert.equal(await page.locator('.action-poste').getAttribute('data-infobulle-raccourci'), 'Ctrl+Maj+P');

  await page.getByRole('treegrid').focus();
  await page.keyboard.press('ArrowDown');
  assert.deepEqual(await types(page), ['lot']);
  await page.keyboard.press('Control+Shift+P');
  await page.keyboard.press('Control+Enter');
  await page.keyboard.press('Control+Shift+L');
  await page.waitForFunction(() => document.querySelectorAll('.grille-metre [role="row"][data-type]').length === 4);
  assert.deepEqual(await types(page), ['lot', 'poste', 'ligne', 'lot']);

  // From the ligne's last cell, Tab goes to the next row's first; Shift+Tab comes back.
  await page.locator('.grille-metre [aria-rowindex="4"] [data-colonne="quantite"]').click();
  assert.deepEqual(await active(page), { ligne: 2, colonne: 'quantite' });
  await page.keyboard.press('Tab');
  assert.deepEqual(await active(page), { ligne: 3, colonne: 'code' });
  await page.keyboard.press('Shift+Tab');
  assert.deepEqual(await active(page), { ligne: 2, colonne: 'quantite' });
  // The field that holds the focus names the selected cell to assistive technologies.
  const nomme = await page.evaluate(() => {
    const id = document.activeElement.getAttribute('aria-activedescendant');
    return id && document.getElementById(id)?.dataset.colonne;
  });
  assert.equal(nomme, 'quantite');
});
