// The take-off at the widths of estimators' screens, 1 024 to 1 920 px, in the
// three languages: number, designation and quantity always in view, headers
// apart, the toolbar on one line, the detail panel over the grid.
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

const langues = { fr: 'Français', en: 'English', ar: 'العربية' };

/** Where a column's header sits against the grid's visible box. */
async function colonnes(page) {
  return page.evaluate(() => {
    const grille = document.querySelector('.grille').getBoundingClientRect();
    const boite = (cle) => {
      const e = document.querySelector(`.entete-grille .col-${cle}`);
      if (!e) return null;
      const r = e.getBoundingClientRect();
      return { gauche: r.left, droite: r.right, largeur: r.width, visible: r.left >= grille.left - 1 && r.right <= grille.right + 1 };
    };
    return { numero: boite('code'), designation: boite('designation'), unite: boite('unite'), quantite: boite('quantite') };
  });
}

test('the take-off keeps its key columns in view from 1 024 to 1 920 px', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1366, height: 820 } });
  await inscrire(page, env.adresse, { nom: 'Koffi Yao', entreprise: 'Largeurs BTP' });
  await page.getByRole('button', { name: 'Projet de démonstration' }).click();
  await page.getByRole('button', { name: 'Générer' }).click();
  await page.waitForURL(/\/dqe$/);
  const metre = page.url().replace(/\/dqe$/, '/metre');
  for (const [langue, nom] of Object.entries(langues)) {
    await page.getByRole('button', { name: /Koffi Yao/ }).click();
    await page.getByRole('menuitemradio', { name: nom }).click();
    await page.keyboard.press('Escape');
    for (const largeur of [1024, 1366, 1920]) {
      await page.setViewportSize({ width: largeur, height: 820 });
      await page.goto(metre);
      await page.getByRole('treegrid').locator('[aria-rowindex="3"]').waitFor();
      const c = await colonnes(page);
      for (const cle of ['numero', 'designation', 'quantite']) assert.ok(c[cle]?.visible, `${langue} ${largeur} : ${cle} hors de vue`);
      assert.ok(c.designation.largeur >= 180, `${langue} ${largeur} : désignation de ${c.designation.largeur} px`);
      // Every button whole in the toolbar; one line from 1 366 px, whatever the selection's name.
      await page.getByRole('treegrid').locator('[aria-rowindex="3"] .col-designation').click();
      const barre = await page.locator('.barre-metre').evaluate((b) => {
        const boite = b.getBoundingClientRect();
        const coupes = [...b.querySelectorAll('button')].filter((e) => {
          const r = e.getBoundingClientRect();
          return r.left < boite.left || r.right > boite.right;
        });
        return { coupes: coupes.map((e) => e.textContent), hauteur: boite.height };
      });
      assert.deepEqual(barre.coupes, [], `${langue} ${largeur} : boutons coupés`);
      if (largeur >= 1366) assert.ok(barre.hauteur < 60, `${langue} ${largeur} : la barre d'outils passe à la ligne`);
      await page.screenshot({ path: join(captures, `metre-${largeur}-${langue}.png`) });
    }
  }

  // A width dragged is kept at the next visit; opening the details narrows no column.
  await page.setViewportSize({ width: 1366, height: 820 });
  await page.goto(metre);
  await page.getByRole('treegrid').locator('[aria-rowindex="3"]').waitFor();
  const poignee = page.locator('.entete-grille .col-designation .poignee-colonne');
  const avant = (await colonnes(page)).designation.largeur;
  const boite = await poignee.boundingBox();
  // Arabic is the last language: the page is mirrored, so widening drags to the left.
  await page.mouse.move(boite.x + 3, boite.y + 5);
  await page.mouse.down();
  await page.mouse.move(boite.x - 117, boite.y + 5, { steps: 4 });
  await page.mouse.up();
  await page.reload();
  await page.getByRole('treegrid').locator('[aria-rowindex="3"]').waitFor();
  const apres = await colonnes(page);
  assert.ok(apres.designation.largeur >= avant + 100, `désignation : ${avant} puis ${apres.designation.largeur} px`);
  await page.getByRole('button', { name: 'التفاصيل' }).click();
  await page.locator('.panneau-details').waitFor();
  const avecDetails = await colonnes(page);
  assert.equal(avecDetails.designation.largeur, apres.designation.largeur);
  await page.screenshot({ path: join(captures, 'metre-details-ar.png') });
});
