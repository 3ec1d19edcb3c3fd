// The execution of the demonstration project once won: two progress
// statements (one typed as a percentage, one as a quantity), the first
// submitted, approved and paid, a statement printed to PDF and read back, then
// real costs against the budget. In French, English and Arabic.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { captures, environnement, inscrire } from './harnais.mjs';

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

const chiffres = (t) => t.replace(/[^\d-]/g, '');
const dossier = mkdtempSync(join(tmpdir(), 'ovrelia-situation-'));

async function changerLangue(page, libelle) {
  await page.getByRole('button', { name: /Awa Traoré/ }).click();
  await page.getByRole('menuitemradio', { name: libelle }).click();
  await page.keyboard.press('Escape');
}

async function confirmer(page, action) {
  const dialogue = page.getByRole('alertdialog');
  await dialogue.getByRole('button', { name: action }).click();
  await dialogue.waitFor({ state: 'detached' });
}

const poste = (page, i) => page.locator('.grille-situation .ligne-poste').nth(i);
const cellule = (page, i, colonne) => poste(page, i).locator(`[data-colonne="${colonne}"]`);

async function saisirCumul(page, i, texte) {
  await cellule(page, i, 'cumul').click();
  await page.keyboard.type(texte);
  await page.keyboard.press('Enter');
}

test('statements billed month after month, printed, and the budget followed with real costs', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1366, height: 900 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await inscrire(page, env.adresse);
  await page.getByRole('button', { name: 'Projet de démonstration' }).click();
  await page.getByRole('button', { name: 'Générer' }).click();
  await page.waitForURL(/\/dqe$/);
  const affaire = page.url().split('/').at(-2);
  const totalHt = chiffres(await page.getByTestId('dqe-total-ht').innerText());

  // Before the contract is won, both sections say when they open.
  await page.goto(`${env.adresse}/affaires/${affaire}/situations`);
  await page.getByText("Les situations de travaux s'ouvrent quand le marché est obtenu.").waitFor();

  // Submitted, then won.
  await page.goto(`${env.adresse}/affaires/${affaire}/offre`);
  await page.getByTestId('remettre-offre').click();
  await confirmer(page, "Remettre l'offre");
  await page.locator('.controle-statut').getByRole('button', { name: 'Marché gagné' }).click();
  await confirmer(page, 'Marché gagné');

  // The settings: the repayment follows the advance.
  await page.goto(`${env.adresse}/affaires/${affaire}/situations`);
  assert.equal(chiffres(await page.getByTestId('marche-ht').innerText()), totalHt);
  await page.getByText('Aucune situation').waitFor();
  await page.getByLabel('Avance de démarrage').fill('5%');
  await page.getByLabel('Avance de démarrage').press('Enter');
  await page.getByText('Nombre positif attendu').waitFor();
  await page.getByLabel('Avance de démarrage').fill('10');
  await page.getByLabel('Avance de démarrage').press('Enter');
  await page.waitForFunction(() => document.querySelector('#reglage-tauxRemboursement')?.value === '10');

  // The contract's revision formula: 0.15 + 0.60·BT01/100 + 0.25·TP02/200.
  const formule = page.getByTestId('bande-formule');
  await formule.locator('summary').click();
  await formule.getByRole('textbox', { name: 'Partie fixe (a)' }).fill('0,15');
  await formule.getByRole('textbox', { name: 'Partie fixe (a)' }).press('Enter');
  await formule.getByText('À compléter').waitFor();
  for (const [i, [code, b, base]] of [
    ['bt01', '0,60', '100'],
    ['TP02', '0.25', '200'],
  ].entries()) {
    await formule.getByRole('button', { name: 'Ajouter un indice' }).click();
    for (const [nom, valeur] of [
      ['Indice', code],
      ['Coefficient (b)', b],
      ['Valeur de base (I₀)', base],
    ]) {
      await formule.getByRole('textbox', { name: nom, exact: true }).nth(i).fill(valeur);
      await formule.getByRole('textbox', { name: nom, exact: true }).nth(i).press('Enter');
    }
  }
  await formule.getByTestId('somme-formule').getByText('Somme des coefficients : 1').waitFor();
  await formule.getByText('P = P₀ × (0.15 + 0.60·BT01/BT01₀ + 0.25·TP02/TP02₀)').waitFor();

  // Statement 1: the first poste at 50 % of its contract quantity, revised with the month's indices.
  await page.getByRole('button', { name: 'Nouvelle situation' }).click();
  await page.getByRole('tab', { name: /Situation n° 1/ }).waitFor();
  await page.getByText('Indices du mois incomplets : pas de révision appliquée.').waitFor();
  for (const [libelle, valeur] of [
    ['BT01 (base 100)', '110'],
    ['TP02 (base 200)', '196'],
  ]) {
    await page.getByLabel(libelle).fill(valeur);
    await page.getByLabel(libelle).press('Enter');
  }
  await page.getByTestId('coefficient-revision').getByText('Coefficient de révision : 1,055').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Nouvelle situation' }).isDisabled(), true);
  await cellule(page, 0, 'mode').click();
  await page.keyboard.press('Enter');
  await page.locator('.grille-situation select.champ-cellule').selectOption('pourcent');
  await saisirCumul(page, 0, '50');
  const periode1 = chiffres(await cellule(page, 0, 'montantPeriode').innerText());
  assert.ok(Number(periode1) > 0);
  const panneau = page.getByTestId('panneau-situation');
  await panneau.getByTestId('montant-periode').filter({ hasText: /\d/ }).waitFor();
  assert.equal(chiffres(await panneau.getByTestId('montant-periode').innerText()), periode1);
  // Revision: 5.5 % of the period, rounded to the franc.
  const revision = chiffres(await panneau.getByTestId('revision').innerText());
  assert.equal(revision, String((BigInt(periode1) * 55n + 500n) / 1000n));
  const net1 = chiffres(await panneau.getByTestId('net-a-payer').innerText());
  assert.equal(chiffres(await page.getByTestId('net-bande').innerText()), net1, 'the net to pay stays in view');
  await page.screenshot({ path: join(captures, 'situations-fr.png') });

  // Submitted, approved and paid: the settings lock.
  for (const action of ['Soumettre', 'Valider', 'Marquer payée']) await panneau.getByRole('button', { name: action }).click();
  await page.getByRole('tab', { name: /Situation n° 1 Payée/ }).waitFor();
  assert.equal(await page.getByLabel('Avance de démarrage').isDisabled(), true);

  // The statement printed: the A4 document as Chromium makes it a PDF.
  await panneau.getByRole('button', { name: 'Imprimer' }).click();
  await page.waitForURL(/\/situation\//);
  await page.getByTestId('net-imprime').waitFor();
  await page.emulateMedia({ media: 'print' });
  const pdf = join(dossier, 'situation-1.pdf');
  await page.pdf({ path: pdf, preferCSSPageSize: true, printBackground: true });
  await page.emulateMedia({ media: 'screen' });
  execFileSync('pdftoppm', ['-png', '-r', '50', pdf, join(captures, 'impression-situation')]);
  const texte = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
  assert.match(texte, /Situation de travaux n° 1/);
  assert.match(texte, /Net à payer/);
  assert.ok(chiffres(texte).includes(net1), 'the net to pay is printed');
  assert.match(texte, /Arrêté le présent décompte à la somme de [a-z]/);
  await page.getByRole('link', { name: 'Retour aux situations' }).click();

  // Statement 2: the second poste typed as a quantity; the first carries its cumulative forward.
  await page.getByRole('button', { name: 'Nouvelle situation' }).click();
  await page.getByRole('tab', { name: /Situation n° 2/ }).waitFor();
  assert.ok(chiffres(await cellule(page, 0, 'precedent').innerText()).length > 0);
  assert.equal(await cellule(page, 0, 'montantPeriode').innerText(), '');
  await saisirCumul(page, 1, '1');
  await cellule(page, 1, 'montantPeriode').filter({ hasText: /\d/ }).waitFor();
  assert.equal(
    chiffres(await panneau.getByTestId('montant-periode').innerText()),
    chiffres(await cellule(page, 1, 'montantPeriode').innerText()),
  );

  // Deleting the draft asks first.
  await panneau.getByRole('button', { name: 'Supprimer' }).click();
  await page.getByRole('alertdialog').getByRole('button', { name: 'Annuler' }).click();
  await page.getByRole('tab', { name: /Situation n° 2/ }).waitFor();

  // The budget: real costs added and deleted.
  await page.goto(`${env.adresse}/affaires/${affaire}/budget`);
  const budget = chiffres(await page.getByTestId('indicateur-budget').innerText());
  assert.ok(Number(budget) > 0);
  assert.equal(chiffres(await page.getByTestId('indicateur-marche').innerText()), totalHt);
  assert.equal(await page.getByRole('button', { name: 'Ajouter' }).isDisabled(), true);
  await page.getByLabel('Libellé (fournisseur, objet)').fill('Ciments du Sahel');
  await page.getByLabel('N° de facture').fill('F-118');
  await page.getByLabel('Montant HT').fill('1 250 000,5');
  await page.getByRole('button', { name: 'Ajouter' }).click();
  await page.getByTestId('table-couts').getByText('Ciments du Sahel · F-118').waitFor();
  assert.equal(chiffres(await page.getByTestId('indicateur-reel').innerText()), '1250001');
  await page.getByTestId('table-budget').locator('tr[data-categorie="materiau"] .consommation').first().waitFor();
  await page.screenshot({ path: join(captures, 'budget-fr.png') });
  await page.getByRole('button', { name: 'Supprimer ce coût' }).click();
  await confirmer(page, 'Supprimer ce coût');
  await page.getByText('Aucun coût réel enregistré.').waitFor();

  // At the narrowest supported width the panel goes under the grid.
  await page.setViewportSize({ width: 1024, height: 768 });
  await page.goto(`${env.adresse}/affaires/${affaire}/situations`);
  await page.getByTestId('panneau-situation').waitFor();
  await page.screenshot({ path: join(captures, 'situations-1024-fr.png'), fullPage: true });
  await page.setViewportSize({ width: 1366, height: 900 });

  // The other languages, and right to left.
  for (const [langue, libelle, situation, nouvelle, budgetTitre] of [
    ['en', 'English', /Statement no. 2/, 'New statement', 'Real costs'],
    ['ar', 'العربية', /الكشف رقم 2/, 'كشف جديد', 'التكاليف الفعلية'],
  ]) {
    await changerLangue(page, libelle);
    await page.goto(`${env.adresse}/affaires/${affaire}/situations`);
    await page.getByRole('tab', { name: situation }).waitFor();
    await page.getByRole('button', { name: nouvelle }).waitFor();
    await page.screenshot({ path: join(captures, `situations-${langue}.png`) });
    await page.goto(`${env.adresse}/affaires/${affaire}/budget`);
    await page.getByRole('heading', { name: budgetTitre }).waitFor();
    await page.screenshot({ path: join(captures, `budget-${langue}.png`) });
  }
  assert.deepEqual(erreurs, []);
});
