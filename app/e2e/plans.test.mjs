// Measuring on plans in the browser: a corpus DXF read in its worker, a zone
// framed, two totals merged into the take-off and undone in one step; a small
// PDF plan (written by reportlab) calibrated on a known dimension, its
// rectangle's side and area measured and merged; both screens in English and
// Arabic. Screenshots in build/screenshots/plans-*.png.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { captures, environnement, inscrire, racine } from './harnais.mjs';

// The public samples beside the repository (OVRELIA_CORPUS elsewhere, as for CMake).
const CORPUS = process.env.OVRELIA_CORPUS ?? join(racine, '..', 'shared', 'corpus');
const DXF = join(CORPUS, 'dxf', 'ezdxf_wipeout_door.dxf');
const FIXTURES = join(racine, 'build', 'plans-e2e');
const PDF = join(FIXTURES, 'plan.pdf');
const BINAIRE = join(FIXTURES, 'binaire.dxf');
// The PDF page: 600 x 400 units, a rectangle from (100, 100) to (244, 172), top left origin.
const PAGE = { largeur: 600, hauteur: 400 };

let env;
before(async () => {
  mkdirSync(FIXTURES, { recursive: true });
  execFileSync('/usr/bin/python3', [join(racine, 'engine', 'tests', 'imports', 'plans', 'plan_pdf.py'), PDF]);
  writeFileSync(BINAIRE, Buffer.concat([Buffer.from('AutoCAD Binary DXF\r\n\x1a\x00', 'latin1'), Buffer.alloc(64, 7)]));
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

async function nouvellePage(langue = 'fr') {
  const page = await env.navigateur.newPage({ viewport: { width: 1400, height: 1000 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await inscrire(page, env.adresse);
  if (langue !== 'fr') {
    await page.evaluate((l) => localStorage.setItem('ovrelia.langue', l), langue);
    await page.reload();
  }
  return { page, erreurs };
}

/** A new affaire whose take-off opens with the import dialog, on the plan way. */
async function dialoguePlan(page, nom, { creer, voie }) {
  await page.goto(`${env.adresse}/affaires`);
  await page.getByRole('button', { name: creer.bouton }).first().click();
  await page.getByRole('textbox').first().fill(nom);
  await page.getByRole('button', { name: creer.valider }).click();
  await page.waitForURL(/\/metre$/);
  const dialogue = page.getByRole('dialog');
  await dialogue.waitFor();
  await dialogue.getByRole('radio', { name: voie }).check();
  return dialogue;
}

const FR = { creer: { bouton: 'Importer un DQE', valider: 'Créer et importer le DQE' }, voie: /^Plan ou maquette/ };

/** Where a point of the PDF page lies on screen once the page is fitted in the view. */
async function surEcran(toile, x, y) {
  const b = await toile.boundingBox();
  const echelle = 0.96 * Math.min(b.width / PAGE.largeur, b.height / PAGE.hauteur);
  const x0 = PAGE.largeur / 2 - b.width / 2 / echelle;
  const y0 = PAGE.hauteur / 2 - b.height / 2 / echelle;
  return { x: b.x + (x - x0) * echelle, y: b.y + (y - y0) * echelle };
}

async function cliquer(page, toile, x, y) {
  const p = await surEcran(toile, x, y);
  await page.mouse.click(p.x, p.y);
}

const nombre = (texte) => Number(texte.replace(/[^\d,.-]/g, '').replace(',', '.'));

test('a DXF drawing: zone framed, two totals merged, undone in one step', async () => {
  const { page, erreurs } = await nouvellePage();
  const dialogue = await dialoguePlan(page, 'Villa de Yamoussoukro', FR);
  // A binary DXF is refused with its message; back to the file choice.
  await dialogue.locator('input[type=file]').setInputFiles(BINAIRE);
  await dialogue.getByText('DXF binaire : réenregistrez-le en DXF texte (ASCII) depuis AutoCAD.').waitFor({ timeout: 20000 });
  await dialogue.getByRole('button', { name: 'Précédent' }).click();
  await dialogue.getByRole('radio', { name: FR.voie }).check();
  await dialogue.locator('input[type=file]').setInputFiles(DXF);
  await dialogue.getByText('Unité du dessin').waitFor({ timeout: 20000 });
  // $INSUNITS is 1: inches, no warning.
  assert.equal(await dialogue.getByLabel('Unité du dessin').inputValue(), '1');
  await dialogue.getByText('Unité déduite de la taille du dessin : vérifiez-la.').waitFor({ state: 'detached' });
  const toile = dialogue.getByRole('img', { name: 'Aperçu du plan' });
  const portes = dialogue.getByRole('checkbox', { name: /Bloc « wipeout_door »/ });
  await portes.waitFor();
  assert.match(await portes.locator('xpath=../..').innerText(), /2\b/);
  await page.screenshot({ path: join(captures, 'plans-dxf-fr.png') });

  // Framing the left half keeps one of the two doors.
  const b = await toile.boundingBox();
  await page.mouse.move(b.x + 4, b.y + 4);
  await page.mouse.down();
  await page.mouse.move(b.x + b.width / 2, b.y + b.height - 4, { steps: 5 });
  await page.mouse.up();
  await dialogue.getByText('Mesures limitées à la zone encadrée').waitFor();
  await page.waitForFunction(() => {
    const c = [...document.querySelectorAll('[role=dialog] tr')].find((r) => r.textContent.includes('wipeout_door'));
    return c && /(^|\D)1(\D|$)/.test(c.querySelector('td.nombre')?.textContent ?? '');
  });
  await page.screenshot({ path: join(captures, 'plans-dxf-zone-fr.png') });

  // The suggestions are ticked: the doors, named after their family. Tick the strokes of layer 0 too.
  assert.equal(await portes.isChecked(), true);
  await dialogue.getByText('1 mesure retenue').waitFor();
  await dialogue.getByRole('checkbox', { name: /^Longueur des tracés/ }).check();
  await dialogue.getByText('2 mesures retenues').waitFor();
  const designations = dialogue.getByRole('textbox', { name: 'Désignation' });
  assert.equal(await designations.nth(0).inputValue(), '0 – Longueur des tracés');
  assert.equal(await designations.nth(1).inputValue(), 'Portes');
  await designations.nth(0).fill('Maçonnerie intérieure');
  await dialogue.getByRole('button', { name: 'Importer', exact: true }).click();
  await dialogue.waitFor({ state: 'detached' });
  await page.getByText('Plan ezdxf_wipeout_door.dxf').waitFor();
  await page.getByText('Maçonnerie intérieure').waitFor();
  await page
    .getByText(/Calque « 0 », zone encadrée/)
    .first()
    .waitFor();
  await page.screenshot({ path: join(captures, 'plans-dxf-metre-fr.png') });
  await page.getByRole('toolbar').getByRole('button', { name: 'Annuler', exact: true }).click();
  await page.getByText('Le métré est vide').waitFor();
  assert.deepEqual(erreurs, []);
  await page.close();
});

test('a PDF plan: calibrated on a known dimension, a side and an area measured and merged', async () => {
  const { page, erreurs } = await nouvellePage();
  const dialogue = await dialoguePlan(page, 'Dispensaire de Man', FR);
  await dialogue.locator('input[type=file]').setInputFiles(PDF);
  // The title block's scale calibrates the page on first display; the date is not a scale.
  await dialogue.getByRole('button', { name: '1:50' }).waitFor({ timeout: 20000 });
  assert.equal(await dialogue.getByRole('button', { name: '1:12' }).count(), 0);
  assert.equal(await dialogue.getByRole('textbox').first().inputValue(), '50');
  const toile = dialogue.getByRole('img', { name: 'Page du plan' });
  await page.waitForTimeout(300);

  // At the written 1:50, the rectangle's long side is 2.54 m.
  await cliquer(page, toile, 100, 100);
  await cliquer(page, toile, 244, 100);
  await dialogue.getByRole('button', { name: 'Terminer la mesure' }).click();
  const valeurs = dialogue.locator('.table-mesures td.nombre');
  await valeurs.first().waitFor();
  assert.ok(Math.abs(nombre(await valeurs.nth(0).innerText()) - 2.54) < 0.03, await valeurs.nth(0).innerText());

  // Calibration on the short side, 1.27 m: the page becomes "étalonnée".
  await dialogue.getByRole('button', { name: 'Étalonner' }).click();
  await dialogue.getByText('Cliquez les deux extrémités d’une cote connue').waitFor();
  await cliquer(page, toile, 244, 100);
  await cliquer(page, toile, 244, 172);
  await dialogue.getByLabel('Longueur réelle (m)').fill('1,27');
  await dialogue.getByRole('button', { name: 'Appliquer l’échelle' }).click();
  assert.equal(await dialogue.getByRole('button', { name: 'Longueur', exact: true }).getAttribute('aria-pressed'), 'true');
  assert.equal(await dialogue.getByRole('textbox').first().getAttribute('placeholder'), 'étalonnée');

  // The area, closed with Enter.
  await dialogue.getByRole('button', { name: 'Surface', exact: true }).click();
  for (const [x, y] of [
    [100, 100],
    [244, 100],
    [244, 172],
    [100, 172],
  ])
    await cliquer(page, toile, x, y);
  await page.keyboard.press('Enter');
  await valeurs.nth(1).waitFor();
  const cote = nombre(await valeurs.nth(0).innerText());
  const aire = nombre(await valeurs.nth(1).innerText());
  assert.ok(Math.abs(cote - 2.54) < 0.03, `côté ${cote}`);
  assert.ok(Math.abs(aire - 3.226) < 0.06, `surface ${aire}`);
  await page.screenshot({ path: join(captures, 'plans-pdf-fr.png') });

  assert.equal(await dialogue.getByRole('button', { name: 'Importer', exact: true }).isDisabled(), true);
  const designations = dialogue.getByRole('textbox', { name: 'Désignation' });
  await designations.nth(0).fill('Linteau');
  await designations.nth(1).fill('Dallage');
  await dialogue.getByRole('button', { name: 'Importer', exact: true }).click();
  await dialogue.waitFor({ state: 'detached' });
  await page.getByText('Plan plan.pdf').waitFor();
  await page.getByText('Dallage').waitFor();
  await page.getByText('Page 1, mesure 2 (étalonnée)').waitFor();
  await page.screenshot({ path: join(captures, 'plans-pdf-metre-fr.png') });
  await page.getByRole('toolbar').getByRole('button', { name: 'Annuler', exact: true }).click();
  await page.getByText('Le métré est vide').waitFor();
  assert.deepEqual(erreurs, []);
  await page.close();
});

for (const [langue, textes] of [
  ['en', { titre: 'Import a bill of quantities', voie: /^Plan or model/, unite: 'Drawing unit', importer: 'Import', precedent: 'Back' }],
  ['ar', { titre: 'استيراد جدول كميات', voie: /^مخطط أو نموذج/, unite: 'وحدة الرسم', importer: 'استيراد', precedent: 'السابق' }],
]) {
  test(`both plan screens in ${langue}`, async () => {
    const { page, erreurs } = await nouvellePage();
    await dialoguePlan(page, `Plans ${langue}`, FR);
    await page.getByRole('dialog').getByRole('button', { name: 'Annuler' }).click();
    await page.evaluate((l) => localStorage.setItem('ovrelia.langue', l), langue);
    await page.reload();
    await page.getByRole('toolbar').getByRole('button', { name: textes.importer }).click();
    const dialogue = page.getByRole('dialog', { name: textes.titre });
    await dialogue.getByRole('radio', { name: textes.voie }).check();
    await dialogue.locator('input[type=file]').setInputFiles(DXF);
    await dialogue.getByText(textes.unite).waitFor({ timeout: 20000 });
    await dialogue.getByRole('checkbox', { name: /wipeout_door/ }).waitFor();
    await page.screenshot({ path: join(captures, `plans-dxf-${langue}.png`) });
    await dialogue.getByRole('button', { name: textes.precedent }).click();
    await dialogue.getByRole('radio', { name: textes.voie }).check();
    await dialogue.locator('input[type=file]').setInputFiles(PDF);
    await dialogue.getByRole('button', { name: '1:50' }).waitFor({ timeout: 20000 });
    const toile = dialogue.locator('canvas');
    await page.waitForTimeout(300);
    await cliquer(page, toile, 100, 100);
    await cliquer(page, toile, 244, 100);
    await page.keyboard.press('Enter');
    await dialogue.locator('.table-mesures td.nombre').first().waitFor();
    await page.screenshot({ path: join(captures, `plans-pdf-${langue}.png`) });
    assert.deepEqual(erreurs, []);
    await page.close();
  });
}
