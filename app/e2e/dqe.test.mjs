// The DQE of the demonstration project: the screen's totals against the
// command-line tool on the same workspace, the VAT override, the workbook
// download, and the printed document as Chromium makes it a PDF.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { captures, ecrireStockage, environnement, inscrire, lireStockage, racine } from './harnais.mjs';

const OVRELIA = join(racine, 'build', 'bin', 'ovrelia');
const NOM = 'Démonstration — Bâtiment R+1 à Yamoussoukro';
const dossier = mkdtempSync(join(tmpdir(), 'ovrelia-dqe-'));

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

/** The workspace as the page keeps it, written as the tool's workspace file. */
async function espaceDeLaPage(page) {
  const espace = {};
  for (const m of ['affaires', 'metre', 'prix', 'ressources', 'parametres']) {
    const v = await lireStockage(page, `ovrelia.${m}.prototype`);
    if (v !== null) espace[`ovrelia.${m}.prototype`] = JSON.stringify(v);
  }
  const fichier = join(dossier, `espace-${Date.now()}.json`);
  writeFileSync(fichier, JSON.stringify(espace));
  return fichier;
}

function dqeDuTool(fichier, affaire) {
  return JSON.parse(execFileSync(OVRELIA, ['dqe', '--espace', fichier, '--affaire', affaire], { encoding: 'utf8' }));
}

const chiffres = (t) => t.replace(/[^\d]/g, '');

async function totaux(page) {
  return {
    ht: chiffres(await page.getByTestId('dqe-total-ht').innerText()),
    tva: chiffres(await page.getByTestId('dqe-tva').innerText()),
    ttc: chiffres(await page.getByTestId('dqe-total-ttc').innerText()),
  };
}

function pdfEnTexte(pdf) {
  return execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
}
function pagesDuPdf(pdf) {
  return Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }))[1]);
}

async function imprimerEnPdf(page, nom) {
  await page.emulateMedia({ media: 'print' });
  const chemin = join(dossier, `${nom}.pdf`);
  await page.pdf({ path: chemin, preferCSSPageSize: true, printBackground: true });
  await page.emulateMedia({ media: 'screen' });
  // Page images to look at.
  execFileSync('pdftoppm', ['-png', '-r', '50', chemin, join(captures, `impression-${nom}`)]);
  return chemin;
}

/**
 * The demonstration take-off with its root lots copied `n` times (prices
 * included), written where the page reads it at start: a bill of several pages.
 */
async function agrandir(page, affaire, n) {
  const metres = await lireStockage(page, 'ovrelia.metre.prototype');
  const prix = await lireStockage(page, 'ovrelia.prix.prototype');
  const m = metres.state.metres[affaire];
  const postes = prix.state.projets[affaire].postes;
  const copier = (id, parent, k) => {
    const neuf = `${id}-${k}`;
    m.noeuds[neuf] = { ...m.noeuds[id], id: neuf, parent };
    if (m.noeuds[id].code) m.noeuds[neuf].code = `${k}.${m.noeuds[id].code}`;
    if (postes[id]) postes[neuf] = postes[id];
    m.enfants[neuf] = (m.enfants[id] ?? []).map((e) => copier(e, neuf, k));
    return neuf;
  };
  const racines = [...m.enfants.racine];
  for (let k = 1; k <= n; k++) for (const r of racines) m.enfants.racine.push(copier(r, 'racine', k));
  await ecrireStockage(page, 'ovrelia.metre.prototype', metres);
  await ecrireStockage(page, 'ovrelia.prix.prototype', prix);
  await page.reload();
}

async function changerLangue(page, libelle) {
  await page.getByRole('button', { name: /Awa Traoré/ }).click();
  await page.getByRole('menuitemradio', { name: libelle }).click();
  await page.keyboard.press('Escape');
}

test('the DQE screen, its VAT, its workbook and its printed document', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1366, height: 900 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await inscrire(page, env.adresse);
  await page.getByRole('button', { name: 'Projet de démonstration' }).click();
  await page.getByRole('button', { name: 'Générer' }).click();
  await page.waitForURL(/\/dqe$/);
  const affaire = page.url().split('/').at(-2);
  await page.getByTestId('dqe-total-ht').waitFor();
  await page.screenshot({ path: join(captures, 'dqe-fr.png'), fullPage: false });

  // The screen's totals are the tool's on the same workspace.
  const outil = dqeDuTool(await espaceDeLaPage(page), affaire);
  assert.deepEqual(await totaux(page), { ht: outil.totalHt, tva: outil.tva, ttc: outil.totalTtc });
  assert.equal(await page.getByTestId('dqe-statut').innerText(), `${outil.postes} postes, tous valorisés`);
  assert.equal(await page.locator('tr[data-poste]').count(), outil.postes);

  // A rate of the affaire's own, refused when negative, and back to the company's.
  const champ = page.getByRole('textbox', { name: 'Taux de TVA' });
  await champ.fill('-2');
  await champ.press('Enter');
  await page.getByText('Nombre positif attendu').waitFor();
  await champ.fill('19,25');
  await champ.press('Enter');
  await page.getByRole('button', { name: "Revenir au taux de l'entreprise (18 %)" }).waitFor();
  const avecTaux = dqeDuTool(await espaceDeLaPage(page), affaire);
  assert.equal(avecTaux.tauxTva, '19.25');
  assert.deepEqual(await totaux(page), { ht: avecTaux.totalHt, tva: avecTaux.tva, ttc: avecTaux.totalTtc });
  await page.getByRole('button', { name: "Revenir au taux de l'entreprise (18 %)" }).click();
  await page.getByText('par défaut', { exact: true }).waitFor();
  assert.equal((await totaux(page)).tva, outil.tva);

  // The workbook: the file name the bill is handed in under, the bytes the tool writes for the same affaire.
  const [telechargement] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Excel' }).click()]);
  assert.equal(telechargement.suggestedFilename(), `DQE ${NOM}.xlsx`);
  const recu = join(dossier, 'recu.xlsx');
  await telechargement.saveAs(recu);
  const octets = readFileSync(recu);
  assert.equal(octets.subarray(0, 2).toString(), 'PK');
  const feuille = execFileSync('unzip', ['-p', recu, 'xl/worksheets/sheet1.xml'], { encoding: 'utf8' });
  assert.match(feuille, new RegExp(`<f>F\\d+\\+F\\d+</f><v>${outil.totalTtc}</v>`));

  // The print page with its default options.
  await page.getByRole('button', { name: 'Imprimer ou PDF' }).click();
  await page.waitForURL(/\/impression\/.*\/dqe\?/);
  assert.match(page.url(), /garde=false/);
  assert.match(page.url(), /lettres=true/);
  assert.match(page.url(), /signature=true/);

  // A bill of several pages, with a cover page.
  await agrandir(page, affaire, 5);
  await page.getByRole('checkbox', { name: 'Page de garde' }).check();
  await page.waitForURL(/garde=true/);
  await page.screenshot({ path: join(captures, 'impression-ecran-fr.png') });
  const grand = dqeDuTool(await espaceDeLaPage(page), affaire);
  assert.equal(grand.postes, outil.postes * 6);
  const pdf = await imprimerEnPdf(page, 'fr');
  const pagesTexte = pdfEnTexte(pdf)
    .split('\f')
    .filter((p) => p.trim());
  const pages = pagesDuPdf(pdf);
  assert.ok(pages >= 4, `${pages} pages`);
  assert.equal(pagesTexte.length, pages);
  // The cover alone on its page, then the heading at the top of every page of the table.
  assert.match(pagesTexte[0], /Montant TTC/);
  assert.doesNotMatch(pagesTexte[0], /N° prix/);
  const dernierTableau = pagesTexte.findLastIndex((p) => /Sous-total/.test(p));
  for (let i = 1; i <= dernierTableau; i++) {
    assert.match(pagesTexte[i], /DEVIS QUANTITATIF ET ESTIMATIF[\s\S]*N° prix/, `page ${i + 1}`);
    assert.match(pagesTexte[i], new RegExp(`${i + 1}\\s*/\\s*${pages}`));
  }
  const fin = pagesTexte.slice(dernierTableau).join('\n');
  assert.match(fin, /Récapitulatif/);
  assert.match(fin, new RegExp(`Total TTC \\(XOF\\)\\s+${Number(grand.totalTtc).toLocaleString('fr-FR').replace(/\s/g, '\\s')}`));
  assert.match(fin, /Arrêté le présent devis à la somme de/);
  assert.match(fin, /Cachet et signature de l'entreprise/);

  // Without options: no cover, no words, no signature block.
  for (const nom of ['Page de garde', 'Montant en lettres', 'Zone de signature']) await page.getByRole('checkbox', { name: nom }).uncheck();
  const nu = pdfEnTexte(await imprimerEnPdf(page, 'fr-sans-options'));
  assert.doesNotMatch(nu, /Arrêté le présent devis|Cachet et signature|Montant TTC/);

  // English and Arabic: the screen and the printed page; no sentence in words in Arabic.
  await page.getByRole('link', { name: 'Retour au DQE' }).click();
  await page.waitForURL(/\/dqe$/);
  for (const [langue, libelle, bouton] of [
    ['en', 'English', 'Print or PDF'],
    ['ar', 'العربية', 'طباعة أو PDF'],
  ]) {
    await changerLangue(page, libelle);
    await page.getByRole('button', { name: bouton }).waitFor();
    await page.evaluate(() => document.querySelectorAll('*').forEach((e) => (e.scrollTop = 0)));
    await page.screenshot({ path: join(captures, `dqe-${langue}.png`) });
    // Nothing clips at the narrowest width the application supports.
    await page.setViewportSize({ width: 1024, height: 768 });
    const { large, visible } = await page.evaluate(() => ({
      large: document.documentElement.scrollWidth,
      visible: document.documentElement.clientWidth,
    }));
    assert.ok(large <= visible, `${langue}: ${large} px for ${visible}`);
    await page.screenshot({ path: join(captures, `dqe-${langue}-1024.png`) });
    await page.setViewportSize({ width: 1366, height: 900 });
    await page.getByRole('button', { name: bouton }).click();
    await page.waitForURL(/\/impression\//);
    const lettres = page.getByRole('checkbox').nth(1);
    if (langue === 'ar') {
      assert.equal(await lettres.isDisabled(), true);
      assert.equal(await lettres.isChecked(), false);
    }
    await page.getByRole('checkbox').first().check();
    await page.screenshot({ path: join(captures, `impression-ecran-${langue}.png`) });
    const t = pdfEnTexte(await imprimerEnPdf(page, langue));
    if (langue === 'en') assert.match(t, /This quote amounts to/);
    else assert.doesNotMatch(t, /Arrêté|This quote/);
    await page.locator('.barre-impression a').first().click();
    await page.waitForURL(/\/dqe$/);
  }
  assert.deepEqual(erreurs, []);
});
