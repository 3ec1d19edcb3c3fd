// The price editor in the browser, on the demonstration affaire: a poste
// priced from an ouvrage, by a typed dry cost and by a subcontractor's
// price; the affaire's K changing the unit prices; automatic linking; undo
// and redo by keyboard; a reader who sees everything and changes nothing.
// Screenshots of the editor, its detail panel and the K panel go to
// build/screenshots in French, English and Arabic.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { captures, environnement, etatSynchro, inscrire, lireStockage } from './harnais.mjs';

let env;
before(async () => {
  env = await environnement();
});
after(async () => {
  await env?.fermer();
});

const net = (s) => s.replace(/\s/g, '');
async function attendre(condition, message) {
  for (let i = 0; i < 60; i++) {
    if (await condition()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(message);
}

/** The demonstration affaire, generated from the affaire list; its id. */
async function demonstration(page) {
  await page.getByRole('button', { name: 'Projet de démonstration' }).click();
  await page.getByRole('button', { name: 'Générer' }).click();
  await page.waitForURL(/\/dqe$/);
  return page.url().split('/').at(-2);
}

/** The n-th poste row of the price grid, by its place among the postes. */
async function poste(page, n) {
  const r = page.locator('.grille-prix [data-type="poste"]').nth(n);
  await r.waitFor();
  return { id: await r.getAttribute('data-id'), cellule: (col) => r.locator(`[data-colonne="${col}"]`) };
}

async function tarification(page, affaire, posteId) {
  const prix = await lireStockage(page, 'ovrelia.prix.prototype');
  return prix.state.projets[affaire].postes?.[posteId] ?? {};
}

async function choisirSource(page, p, libelle) {
  await p.cellule('source').click();
  await page.keyboard.press('Enter');
  await page.locator('select.champ-cellule').selectOption({ label: libelle });
}

test('pricing postes by ouvrage, typed and subcontracted dry costs; K; automatic linking; undo and redo by keyboard', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1440, height: 960 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await inscrire(page, env.adresse);
  const affaire = await demonstration(page);
  await page.goto(`${env.adresse}/affaires/${affaire}/prix`);
  await page.getByRole('tab', { name: /Lignes du métré/ }).waitFor();
  await attendre(async () => net(await page.getByTestId('badge-chiffres').innerText()) === '12/12posteschiffrés', 'badge');

  // The detail of a poste that follows its ouvrage: the computation and the composition.
  const p0 = await poste(page, 5);
  const pu0 = await p0.cellule('pu').innerText();
  await p0.cellule('designation').click();
  await page.getByRole('heading', { name: 'Calcul du prix' }).waitFor();
  await page.getByRole('grid', { name: 'Composition du poste' }).waitFor();
  assert.match(await page.locator('.panneau-detail-prix').innerText(), /Numérateur[\s\S]*Dénominateur/);
  await page.screenshot({ path: join(captures, 'prix-fr.png') });

  // Editing the poste's composition makes its own copy: the poste says "modifié", the library's ouvrage keeps its lines.
  const composition = page.getByRole('grid', { name: 'Composition du poste' });
  const quantiteLibre = await composition.locator('[aria-rowindex="2"] [data-colonne="quantite"]').innerText();
  const totalAvant = await page.getByTestId('total-composition').innerText();
  await composition.locator('[aria-rowindex="2"] [data-colonne="quantite"]').click();
  await page.keyboard.type('0,5');
  await page.keyboard.press('Enter');
  await attendre(async () => /modifié/.test(await p0.cellule('ouvrage').innerText()), 'own copy');
  assert.notEqual(await page.getByTestId('total-composition').innerText(), totalAvant);
  await page.getByRole('button', { name: "Ouvrir l'ouvrage" }).click();
  const editeurOuvrage = page.getByRole('dialog', { name: /^Ouvrage OUV-/ });
  assert.equal(
    await editeurOuvrage
      .getByRole('grid', { name: 'Composition du poste' })
      .locator('[aria-rowindex="2"] [data-colonne="quantite"]')
      .innerText(),
    quantiteLibre,
  );
  await editeurOuvrage.getByRole('button', { name: 'Fermer' }).click();
  await page.keyboard.press('Control+z');
  await attendre(async () => !/modifié/.test(await p0.cellule('ouvrage').innerText()), 'copy undone');

  // The profit a poste inherits from its lot, said in its tooltip; the K's exact fraction in the K cell's.
  const p21 = await poste(page, 1);
  assert.equal(await p21.cellule('benefice').getAttribute('data-infobulle'), 'Hérité : fixé par le lot 2');
  assert.equal(await p0.cellule('k').getAttribute('data-infobulle'), 'K = 1,1 / 0,75');

  // A typed dry cost: "1 500" is refused, "12,5" is stored as 12.5.
  const p1 = await poste(page, 3);
  await choisirSource(page, p1, 'Déboursé saisi');
  await attendre(async () => (await p1.cellule('debourse').innerText()) === 'saisir', 'hint of a typed dry cost');
  assert.equal(await p1.cellule('pu').innerText(), 'à chiffrer');
  await p1.cellule('debourse').click();
  await page.keyboard.type('1 500');
  await page.keyboard.press('Enter');
  await page.getByText('Nombre invalide', { exact: true }).waitFor();
  assert.equal(await page.locator('.champ-cellule').getAttribute('aria-invalid'), 'true');
  await page.keyboard.press('Escape');
  await page.keyboard.type('12,5');
  await page.keyboard.press('Enter');
  await attendre(async () => (await tarification(page, affaire, p1.id)).debourse === '12.5', 'typed dry cost stored');
  assert.notEqual(await p1.cellule('pu').innerText(), 'à chiffrer');
  // Delete empties the typed dry cost; undo brings it back.
  await p1.cellule('debourse').click();
  await page.keyboard.press('Delete');
  await attendre(async () => (await tarification(page, affaire, p1.id)).debourse === '', 'dry cost emptied');
  assert.equal(await p1.cellule('pu').innerText(), 'à chiffrer');
  await page.keyboard.press('Control+z');
  await attendre(async () => (await tarification(page, affaire, p1.id)).debourse === '12.5', 'dry cost back');

  // A subcontracted poste, then priced again from another ouvrage chosen in the search cell.
  const p2 = await poste(page, 2);
  await choisirSource(page, p2, 'Sous-traitance');
  await attendre(async () => (await p2.cellule('debourse').innerText()) === 'prix du sous-traitant', 'subcontract hint');
  await p2.cellule('debourse').click();
  await page.keyboard.type('250000');
  await page.keyboard.press('Enter');
  await attendre(async () => (await tarification(page, affaire, p2.id)).debourse === '250000', 'subcontract price stored');
  await choisirSource(page, p2, 'Ouvrage');
  await p2.cellule('ouvrage').click();
  await page.keyboard.press('Enter');
  await page.keyboard.type('propreté');
  await page.getByRole('option', { name: /Béton de propreté/ }).waitFor();
  await page.keyboard.press('Enter');
  await attendre(async () => /Béton de propreté/.test(await p2.cellule('ouvrage').innerText()), 'ouvrage chosen');
  assert.notEqual(await p2.cellule('pu').innerText(), 'à chiffrer');

  // The affaire's K: a profit of 20 % changes the unit price; an impossible one is said; back to the company.
  await page.getByRole('button', { name: 'Coefficient K', exact: true }).click();
  const panneau = page.getByRole('dialog', { name: 'Coefficient K du projet' });
  await panneau.getByLabel(/^Frais généraux/).fill('-2');
  await panneau.getByLabel(/^Frais généraux/).press('Enter');
  await panneau.getByText('Nombre positif attendu').waitFor();
  await panneau.getByLabel(/^Frais généraux/).fill('');
  await panneau.getByLabel(/^Bénéfice/).fill('20');
  await panneau.getByLabel(/^Bénéfice/).press('Enter');
  await attendre(async () => net(await panneau.getByTestId('valeur-k').innerText()) === 'K≈1,6923', 'K of the affaire');
  await panneau.getByText("1 écart avec l'entreprise").waitFor();
  await page.screenshot({ path: join(captures, 'prix-k-fr.png') });
  assert.notEqual(await p0.cellule('pu').innerText(), pu0);
  await panneau.getByLabel(/^Bénéfice/).fill('85');
  await panneau.getByLabel(/^Bénéfice/).press('Enter');
  await panneau.getByText(/^Combinaison impossible/).waitFor();
  await panneau.getByRole('button', { name: "Revenir à la valeur de l'entreprise" }).click();
  await attendre(async () => (await p0.cellule('pu').innerText()) === pu0, 'unit price back with the company K');
  // Site overheads: supervision at 1 500 000 a month for 8 months counts 12 000 000; its rate goes into K.
  await panneau.getByRole('button', { name: 'Partir des quatre postes habituels' }).click();
  await panneau.getByLabel('Montant').first().fill('1500000');
  await panneau.getByLabel('Durée').first().fill('8');
  await panneau.getByLabel('Durée').first().press('Enter');
  await attendre(
    async () => net(await panneau.getByTestId('total-moyens').innerText()).startsWith('Totaldesmoyens:12000000FCFA'),
    'overheads total',
  );
  await panneau.getByRole('button', { name: 'Appliquer au K' }).click();
  await attendre(async () => (await panneau.getByLabel(/^Frais de chantier/).inputValue()) !== '', 'site-overhead rate applied');
  assert.notEqual(await p0.cellule('pu').innerText(), pu0);
  await page.screenshot({ path: join(captures, 'prix-moyens-fr.png') });
  await panneau.getByRole('button', { name: "Revenir à la valeur de l'entreprise" }).click();
  await attendre(async () => (await p0.cellule('pu').innerText()) === pu0, 'unit price back once more');
  await panneau.getByRole('button', { name: 'Fermer' }).click();

  // Automatic linking: a poste left without dry cost is matched to its ouvrage, ticked, linked in one step.
  const p3 = await poste(page, 1);
  await choisirSource(page, p3, 'Déboursé saisi');
  await attendre(async () => (await p3.cellule('pu').innerText()) === 'à chiffrer', 'poste to price');
  // Its diagnostic follows once the edits pause.
  const badge = p3.cellule('designation').locator('.badge-diagnostic');
  await badge.waitFor();
  assert.equal(await badge.getAttribute('data-infobulle-detail'), "Ni ouvrage ni déboursé sec : le poste n'a pas de prix");
  await page.getByRole('button', { name: 'Lier automatiquement' }).click();
  const liaison = page.getByRole('dialog', { name: 'Lier les lignes aux ouvrages de la bibliothèque' });
  await liaison.getByText('1 ligne à chiffrer, dont 1 avec un ouvrage proche.', { exact: false }).waitFor();
  assert.equal(await liaison.getByRole('checkbox').isChecked(), true);
  await liaison.getByRole('button', { name: 'Lier (1)' }).click();
  await attendre(async () => (await p3.cellule('source').innerText()) === 'Ouvrage', 'linked by the assistant');
  assert.notEqual(await p3.cellule('pu').innerText(), 'à chiffrer');

  // Undo and redo by keyboard, from the grid and from elsewhere on the screen.
  await p3.cellule('designation').click();
  await page.keyboard.press('Control+z');
  await attendre(async () => (await p3.cellule('source').innerText()) === 'Déboursé saisi', 'undone');
  await page.keyboard.press('Control+Shift+z');
  await attendre(async () => (await p3.cellule('source').innerText()) === 'Ouvrage', 'redone');
  await page.getByTestId('badge-chiffres').click();
  await page.keyboard.press('Control+z');
  await attendre(async () => (await p3.cellule('source').innerText()) === 'Déboursé saisi', 'undone outside the grid');
  await page.keyboard.press('Control+y');
  await attendre(async () => (await p3.cellule('source').innerText()) === 'Ouvrage', 'redone with Ctrl+Y');

  // The same screens in English and Arabic.
  for (const [langue, libelle, k] of [
    ['en', 'English', 'Coefficient K'],
    ['ar', 'العربية', 'المعامل K'],
  ]) {
    await page.getByRole('button', { name: /Awa Traoré/ }).click();
    await page.getByRole('menuitemradio', { name: libelle }).click();
    await page.keyboard.press('Escape');
    await p0.cellule('designation').click();
    await page.screenshot({ path: join(captures, `prix-${langue}.png`) });
    await page.getByRole('button', { name: k, exact: true }).click();
    await page.getByRole('dialog').waitFor();
    await page.screenshot({ path: join(captures, `prix-k-${langue}.png`) });
    await page.keyboard.press('Escape');
  }
  assert.deepEqual(erreurs, []);
});

test('a reader sees the prices and can change nothing', async () => {
  const admin = await (await env.navigateur.newContext()).newPage();
  await inscrire(admin, env.adresse, { entreprise: 'Lecture Prix SARL' });
  const affaire = await demonstration(admin);
  await etatSynchro(admin, 'Enregistré');
  await admin.goto(`${env.adresse}/parametres/equipe`);
  await admin.getByLabel('Adresse électronique').fill('lecteur@prix.ci');
  await admin.locator('.formulaire-invitation select').selectOption('lecteur');
  await admin.getByRole('button', { name: 'Créer le lien' }).click();
  const lien = await admin.locator('.boite-lien code').textContent();

  const lecteur = await (await env.navigateur.newContext()).newPage({ viewport: { width: 1366, height: 900 } });
  await lecteur.goto(lien);
  await lecteur.getByLabel('Nom et prénom').fill('Ibrahim Lecteur');
  await lecteur.getByLabel('Mot de passe').fill('lecteur-secret-123');
  await lecteur.getByRole('button', { name: 'Créer mon compte et rejoindre' }).click();
  await lecteur.waitForURL(/\/affaires$/);
  await lecteur.goto(`${env.adresse}/affaires/${affaire}/prix`);
  await lecteur.getByText('Lecture seule : votre rôle ne permet pas de modifier les prix.').waitFor();
  await attendre(
    async () => net(await lecteur.getByTestId('badge-chiffres').innerText()) === '12/12posteschiffrés',
    'reader sees the prices',
  );
  assert.equal(await lecteur.getByRole('button', { name: 'Lier automatiquement' }).count(), 0);
  assert.equal(await lecteur.getByRole('button', { name: 'Annuler' }).getAttribute('aria-disabled'), 'true');

  const p = await poste(lecteur, 0);
  const avant = await tarification(lecteur, affaire, p.id);
  for (const col of ['source', 'benefice']) {
    await p.cellule(col).click();
    await lecteur.keyboard.press('Enter');
    await lecteur.keyboard.type('5');
    assert.equal(await lecteur.locator('.champ-cellule').count(), 0);
  }
  await lecteur.keyboard.press('Delete');
  await lecteur.keyboard.press('Control+z');
  assert.deepEqual(await tarification(lecteur, affaire, p.id), avant);
  await lecteur.getByRole('button', { name: 'Coefficient K', exact: true }).click();
  assert.equal(
    await lecteur
      .getByRole('dialog')
      .getByLabel(/^Bénéfice/)
      .isDisabled(),
    true,
  );
  await lecteur.screenshot({ path: join(captures, 'prix-lecteur-fr.png') });
});

test('the pricing settings: preview of 100 000, overheads from the accounts, rounding example', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1280, height: 1400 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await inscrire(page, env.adresse);
  await page.goto(`${env.adresse}/parametres/chiffrage`);
  await page.getByText('Un déboursé sec de 100 000 devient, avec les réglages ci-dessous :').waitFor();
  await attendre(async () => net(await page.getByTestId('apercu-chiffrage').innerText()) === '100000FCFA→146667FCFA', 'preview');
  await page.getByText('Renseignez les deux montants').waitFor();

  // 120 000 of overheads over a turnover of 1 000 000: the 12 % the company already has.
  await page.getByLabel('Frais généraux annuels').fill('120000');
  await page.getByLabel("Chiffre d'affaires prévu").fill('1000000');
  await page.getByLabel("Chiffre d'affaires prévu").press('Enter');
  await page.getByText("Frais généraux : 12 % du chiffre d'affaires").waitFor();
  assert.equal(await page.getByRole('button', { name: 'Utiliser ce taux' }).isDisabled(), true);
  await page.getByLabel("Chiffre d'affaires prévu").fill('800000');
  await page.getByLabel("Chiffre d'affaires prévu").press('Enter');
  await page.getByText("Frais généraux : 15 % du chiffre d'affaires").waitFor();
  await page.getByRole('button', { name: 'Utiliser ce taux' }).click();
  await attendre(
    async () =>
      (await page
        .getByLabel(/^Frais généraux/)
        .first()
        .inputValue()) === '15',
    'rate used',
  );
  // FG 15 %: 100 000 × 1,1 / 0,72.
  await attendre(async () => net(await page.getByTestId('apercu-chiffrage').innerText()) === '100000FCFA→152778FCFA', 'preview follows');

  await page.getByRole('button', { name: '10', exact: true }).click();
  await page.getByRole('radio', { name: /Toujours au supérieur/ }).check();
  await attendre(
    async () => net(await page.getByTestId('exemple-arrondi').innerText()) === 'Exempleaveccesréglages:213561,3→213570XOF',
    'example',
  );
  await page.screenshot({ path: join(captures, 'parametres-chiffrage-fr.png'), fullPage: true });
  assert.deepEqual(erreurs, []);
});
