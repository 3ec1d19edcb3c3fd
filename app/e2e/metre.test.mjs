// The take-off editor in the browser: building with the keyboard, pasting
// from a spreadsheet, undo and redo, indenting, the lock once the bid is
// handed in. Quantities on screen are checked against the engine itself,
// run here on the take-off the page stored.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import createOvreliaEngine from '../src/engine/generated/ovrelia-engine.mjs';
import { captures, ecrireStockage, environnement, inscrire, lireStockage, racine } from './harnais.mjs';

let env;
let moteur;
before(async () => {
  env = await environnement();
  moteur = await createOvreliaEngine({
    wasmBinary: readFileSync(join(racine, 'app', 'src', 'engine', 'generated', 'ovrelia-engine.wasm')),
  });
});
after(async () => {
  await env?.fermer();
});

function calculerMetre(metre) {
  const r = JSON.parse(moteur.appeler('calculerMetre', JSON.stringify({ metre })));
  assert.ok(r.ok, JSON.stringify(r));
  return r.resultat;
}

const cellule = (page, ligne, colonne) => page.locator(`.grille-metre [aria-rowindex="${ligne + 2}"] [data-colonne="${colonne}"]`);
const contenu = (page, ligne, colonne) => cellule(page, ligne, colonne).locator('.contenu-cellule');
const rangee = (page, ligne) => page.locator(`.grille-metre [aria-rowindex="${ligne + 2}"]`);
const grille = (page) => page.getByRole('treegrid');

/** A toolbar action reached and pressed with the keyboard. */
async function action(page, nom) {
  await page.getByRole('toolbar').getByRole('button', { name: nom, exact: true }).focus();
  await page.keyboard.press('Enter');
}

async function touches(page, ...suite) {
  for (const t of suite) {
    if (t.startsWith('«')) await page.keyboard.type(t.slice(1));
    else await page.keyboard.press(t);
  }
}

function affaireDeLAdresse(page) {
  return decodeURIComponent(new URL(page.url()).pathname.split('/')[2]);
}

async function metreStocke(page) {
  return (await lireStockage(page, 'ovrelia.metre.prototype')).state.metres[affaireDeLAdresse(page)];
}

/** A new affaire from the empty model, its set-up lot removed: the take-off is empty. */
async function affaireVide(page, nom) {
  await page.goto(`${env.adresse}/affaires`);
  await page.getByRole('button', { name: 'Nouvelle affaire' }).first().click();
  await page.getByLabel("Nom de l'affaire").fill(nom);
  await page.getByLabel(/Projet vide/).check();
  await page.getByRole('button', { name: "Créer l'affaire" }).click();
  await page.waitForURL(/\/metre$/);
  await grille(page).focus();
  await page.keyboard.press('ArrowDown');
  await action(page, 'Supprimer');
  await page.getByText('Le métré est vide').waitFor();
}

// Compared without white space: numbers are grouped with the locale's narrow spaces.
const net = (s) => s.replace(/\s/g, '');
async function attendreTexte(locator, attendu) {
  for (let i = 0; i < 50 && net(await locator.innerText()) !== net(attendu); i++) await new Promise((r) => setTimeout(r, 100));
  assert.equal(net(await locator.innerText()), net(attendu));
}
async function attendreAttribut(locator, nom, attendu) {
  for (let i = 0; i < 50 && (await locator.getAttribute(nom)) !== attendu; i++) await new Promise((r) => setTimeout(r, 100));
  assert.equal(await locator.getAttribute(nom), attendu);
}

test('a take-off built with the keyboard only: formula, deduction, undo and redo, indent and outdent', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1400, height: 900 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await inscrire(page, env.adresse);
  await affaireVide(page, 'Groupe scolaire de Yamoussoukro');

  await page.getByRole('button', { name: 'Commencer la saisie' }).focus();
  await page.keyboard.press('Enter');
  await touches(page, '«Gros œuvre', 'Enter');
  await action(page, 'Poste');
  await touches(page, '«Dallage', 'Tab', '«M2', 'Enter');
  await attendreTexte(contenu(page, 1, 'unite'), 'm²');
  assert.equal(await contenu(page, 1, 'code').innerText(), '1.1');

  // 2 × 3,5 × 4 = 28; the height is not used by m².
  await action(page, 'Ligne');
  await touches(page, '«RDC', 'Tab', 'Tab', '«2', 'Tab', '«3,5', 'Tab', '«4', 'Enter');
  await attendreTexte(contenu(page, 2, 'quantite'), '28');
  assert.equal(await cellule(page, 2, 'hauteur').getAttribute('data-infobulle'), "Non utilisée pour l'unité m²");
  assert.equal(await contenu(page, 2, 'formule').innerText(), '2 × 3,5 × 4');

  // A formula replaces the dimensions: 43,12.
  await action(page, 'Ligne');
  await touches(page, '«Niveau 1', ...Array(6).fill('Tab'), '«=2*(3,50+4,20)*2,80', 'Enter');
  await attendreTexte(contenu(page, 3, 'quantite'), '43,12');
  assert.equal(await cellule(page, 3, 'nombre').getAttribute('data-infobulle'), 'Remplacée par la formule de cette ligne');

  // An unreadable number keeps the cell open until Escape.
  await action(page, 'Déduction');
  await touches(page, '«Porte', 'Tab', 'Tab', 'Tab', '«1 000', 'Enter');
  await page.getByText('Nombre invalide', { exact: true }).waitFor();
  assert.equal(await page.locator('.champ-cellule').getAttribute('aria-invalid'), 'true');
  await touches(page, 'Escape', 'Enter');
  await page.keyboard.press('Control+A');
  await touches(page, '«0,9', 'Tab', '«2,1', 'Enter');
  await attendreTexte(contenu(page, 4, 'quantite'), '-1,89');
  assert.match(await rangee(page, 4).getAttribute('class'), /deduction/);
  await attendreTexte(contenu(page, 1, 'quantite'), 'calculée69,23');

  const metre = await metreStocke(page);
  const poste = Object.values(metre.noeuds).find((n) => n.type === 'poste');
  const lignes = metre.enfants[poste.id].map((id) => metre.noeuds[id]);
  assert.deepEqual(
    lignes.map((l) => [l.designation, l.deduction, l.nombre, l.longueur, l.largeur, l.formule]),
    [
      ['RDC', false, '2', '3.5', '4', ''],
      ['Niveau 1', false, '', '', '', '=2*(3,50+4,20)*2,80'],
      ['Porte', true, '', '0.9', '2.1', ''],
    ],
  );
  assert.equal(poste.unite, 'm²');
  const calcul = calculerMetre(metre);
  assert.deepEqual(calcul.postes[poste.id], { quantite: '69.23', origine: 'calculee', lignesEnErreur: 0 });
  assert.deepEqual(
    lignes.map((l) => calcul.lignes[l.id].quantite),
    ['28', '43.12', '-1.89'],
  );

  // Undo the last width from the keyboard: the deduction fails and is left out, with the engine's message.
  await grille(page).focus();
  await page.keyboard.press('Control+z');
  await attendreTexte(contenu(page, 1, 'quantite'), 'calculée⚠ 71,12');
  assert.equal(await cellule(page, 4, 'quantite').getAttribute('data-infobulle'), "Largeur manquante : cette ligne n'est pas comptée");
  assert.equal(await cellule(page, 4, 'quantite').getAttribute('data-infobulle-detail'), 'Dimension manquante : largeur');
  await page.keyboard.press('Control+Shift+Z');
  await attendreTexte(contenu(page, 1, 'quantite'), 'calculée69,23');
  await action(page, 'Annuler');
  await attendreTexte(contenu(page, 1, 'quantite'), 'calculée⚠ 71,12');
  await action(page, 'Rétablir');
  await attendreTexte(contenu(page, 1, 'quantite'), 'calculée69,23');

  // A second lot after the first, put into it, then out again.
  await action(page, 'Lot');
  await touches(page, '«Second œuvre', 'Enter');
  const second = rangee(page, 5);
  assert.equal(await second.getAttribute('aria-level'), '1');
  assert.equal(await contenu(page, 5, 'code').innerText(), '2');
  await action(page, 'Ranger dans le lot précédent');
  await attendreAttribut(rangee(page, 5), 'aria-level', '2');
  assert.equal(
    await page.getByRole('toolbar').getByRole('button', { name: 'Ranger dans le lot précédent' }).getAttribute('aria-disabled'),
    'true',
  );
  await action(page, 'Sortir du lot');
  await attendreAttribut(rangee(page, 5), 'aria-level', '1');
  await grille(page).focus();
  await page.keyboard.press('Control+z');
  await attendreAttribut(rangee(page, 5), 'aria-level', '2');
  await page.keyboard.press('Control+y');
  await attendreAttribut(rangee(page, 5), 'aria-level', '1');
  // Up and down among its siblings, the selection following the row.
  await action(page, 'Monter');
  await attendreTexte(contenu(page, 0, 'designation'), 'Second œuvre');
  assert.equal(await cellule(page, 0, 'designation').getAttribute('aria-selected'), 'true');
  await action(page, 'Descendre');
  await attendreTexte(contenu(page, 0, 'designation'), 'Gros œuvre');
  const final = await metreStocke(page);
  const lots = final.enfants.racine.map((id) => final.noeuds[id].designation);
  assert.deepEqual(lots, ['Gros œuvre', 'Second œuvre']);

  // An input method composing on a cell that is not being edited: what it composes starts the edit.
  await cellule(page, 2, 'designation').click();
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.imeSetComposition', { text: '´', selectionStart: 1, selectionEnd: 1 });
  await cdp.send('Input.insertText', { text: 'é' });
  await page.locator('.champ-cellule').waitFor();
  await touches(page, '«tage', 'Enter');
  await attendreTexte(contenu(page, 2, 'designation'), 'étage');
  await cdp.detach();

  await page.screenshot({ path: join(captures, 'metre-saisie-fr.png') });

  // Collapsing the lot that holds the selection moves the selection onto the lot.
  await cellule(page, 3, 'longueur').click();
  await rangee(page, 0).getByRole('button', { name: 'Replier' }).click();
  await attendreAttribut(rangee(page, 0), 'aria-expanded', 'false');
  assert.equal(await cellule(page, 0, 'designation').getAttribute('aria-selected'), 'true');
  assert.equal(await contenu(page, 1, 'designation').innerText(), 'Second œuvre');
  await rangee(page, 0).getByRole('button', { name: 'Déplier' }).click();
  await attendreAttribut(rangee(page, 0), 'aria-expanded', 'true');

  // Removing a lot with content asks first; a refusal changes nothing, and the removal is one undo step.
  await action(page, 'Supprimer');
  const dialogue = page.getByRole('alertdialog');
  await dialogue.getByText('« Gros œuvre » sera supprimé avec tout son contenu : 1 poste, 3 lignes.').waitFor();
  assert.equal(await dialogue.getByRole('heading').innerText(), 'Supprimer ce lot ?');
  await page.keyboard.press('Escape');
  await dialogue.waitFor({ state: 'detached' });
  assert.equal((await metreStocke(page)).enfants.racine.length, 2);
  await action(page, 'Supprimer');
  await dialogue.getByRole('button', { name: 'Supprimer' }).focus();
  await page.keyboard.press('Enter');
  await attendreTexte(contenu(page, 0, 'designation'), 'Second œuvre');
  assert.equal(Object.keys((await metreStocke(page)).noeuds).length, 1);
  await grille(page).focus();
  await page.keyboard.press('Control+z');
  await attendreTexte(contenu(page, 1, 'quantite'), 'calculée69,23');
  assert.deepEqual(erreurs, []);
  await page.close();
});

test('rows pasted past a poste’s last ligne become its lignes; what is not read is said', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1400, height: 900 } });
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: env.adresse });
  await inscrire(page, env.adresse);
  await affaireVide(page, 'Marché de Gagnoa');
  await page.getByRole('button', { name: 'Commencer la saisie' }).focus();
  await page.keyboard.press('Enter');
  await touches(page, '«Revêtements', 'Enter');
  await action(page, 'Poste');
  await touches(page, '«Carrelage', 'Tab', '«m2', 'Enter');
  await action(page, 'Ligne');
  await action(page, 'Ligne');
  await action(page, 'Poste');
  await touches(page, '«Plinthes', 'Enter');

  // Onto the second (last) ligne of the m² poste: three rows of length and width, one unreadable value.
  await cellule(page, 3, 'longueur').click();
  assert.equal(await cellule(page, 3, 'longueur').getAttribute('aria-selected'), 'true');
  await page.evaluate((t) => navigator.clipboard.writeText(t), '3\t2,5\r\n4,2\t3\r\n2,8\t1,8\r\n1 000\t2\r\n');
  await page.keyboard.press('Control+V');
  await attendreTexte(contenu(page, 1, 'quantite'), 'calculée⚠25,14');
  await page.getByText('1 valeur collée n’a pas été lue'.replace('’', "'")).waitFor();

  const metre = await metreStocke(page);
  const poste = Object.values(metre.noeuds).find((n) => n.type === 'poste' && n.designation === 'Carrelage');
  assert.equal(metre.enfants[poste.id].length, 5);
  assert.equal(Object.values(metre.noeuds).filter((n) => n.type === 'ligne' && n.parent !== poste.id).length, 0);

  // One undo step takes the whole paste back, the added lignes with it.
  await page.keyboard.press('Control+z');
  await attendreTexte(contenu(page, 1, 'quantite'), 'calculée⚠ 0');
  assert.equal((await metreStocke(page)).enfants[poste.id].length, 2);
});

test('fifty rows pasted from a spreadsheet with decimal commas are one undo step', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1400, height: 900 } });
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: env.adresse });
  await inscrire(page, env.adresse);
  await affaireVide(page, 'Marché de Daloa');
  await page.getByRole('button', { name: 'Commencer la saisie' }).focus();
  await page.keyboard.press('Enter');
  await touches(page, '«Maçonnerie', 'Enter');
  await action(page, 'Poste');
  await touches(page, '«Enduit', 'Tab', '«m2', 'Enter');
  for (let i = 0; i < 50; i++) await action(page, 'Ligne');

  // Location, unit (not applicable on a line: skipped), count, length, width, height (not used by m²).
  const lignes = Array.from({ length: 50 }, (_, i) => `Pièce ${i + 1}\t\t${(i % 3) + 1}\t${i + 1},25\t2,5\t9,9`);
  const texte = lignes.join('\r\n') + '\r\n';
  await grille(page).focus();
  await touches(page, 'Escape', 'ArrowDown', 'ArrowDown', 'ArrowDown');
  assert.equal(await cellule(page, 2, 'designation').getAttribute('aria-selected'), 'true');
  await page.evaluate((t) => navigator.clipboard.writeText(t), texte);
  await page.keyboard.press('Control+V');

  // Σ (i mod 3 + 1) × (i + 1,25) × 2,5 for i = 0..49.
  let attendu = 0n;
  for (let i = 0; i < 50; i++) attendu += BigInt((i % 3) + 1) * BigInt(100 * (i + 1) + 25) * 25n;
  const total = `${attendu / 1000n},${String(attendu % 1000n).padStart(3, '0')}`.replace(/0+$/, '').replace(/,$/, '');
  await attendreTexte(contenu(page, 1, 'quantite'), `calculée${total}`);
  assert.equal(await contenu(page, 2, 'quantite').innerText(), '3,125');

  const metre = await metreStocke(page);
  const poste = Object.values(metre.noeuds).find((n) => n.type === 'poste');
  const stockees = metre.enfants[poste.id].map((id) => metre.noeuds[id]);
  assert.equal(stockees.length, 50);
  assert.deepEqual(stockees[0], { ...stockees[0], designation: 'Pièce 1', nombre: '1', longueur: '1.25', largeur: '2.5', hauteur: '' });
  assert.deepEqual(stockees[49], { ...stockees[49], designation: 'Pièce 50', nombre: '2', longueur: '50.25', largeur: '2.5', hauteur: '' });
  const calcul = calculerMetre(metre);
  assert.equal(calcul.postes[poste.id].quantite, total.replace(',', '.'));

  // One step back empties every pasted cell; one step forward brings them all back.
  await page.keyboard.press('Control+z');
  await attendreTexte(contenu(page, 1, 'quantite'), 'calculée⚠ 0');
  const annule = await metreStocke(page);
  assert.ok(annule.enfants[poste.id].every((id) => annule.noeuds[id].longueur === '' && annule.noeuds[id].designation === ''));
  await page.keyboard.press('Control+y');
  await attendreTexte(contenu(page, 1, 'quantite'), `calculée${total}`);

  // Copy gives the stored text of the selected cell.
  await cellule(page, 2, 'longueur').click();
  await page.keyboard.press('Control+C');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), '1.25');

  // Only the rows in view and a margin are in the page.
  const rendues = await page.locator('.grille-metre [role="row"][data-id]').count();
  assert.ok(rendues < 52, `${rendues} rows rendered`);
  await page.close();
});

test('the take-off is read-only once the bid is handed in; French, English and Arabic', async () => {
  const page = await env.navigateur.newPage({ viewport: { width: 1400, height: 900 } });
  await inscrire(page, env.adresse, { nom: 'Fatou Diallo', entreprise: 'Sahel Génie Civil' });
  await affaireVide(page, 'Centre de santé de Korhogo');
  await page.getByRole('button', { name: 'Commencer la saisie' }).focus();
  await page.keyboard.press('Enter');
  await touches(page, '«Fondations', 'Enter');
  await action(page, 'Poste');
  await touches(page, '«Béton de propreté', 'Tab', '«m3', 'Enter');
  await action(page, 'Ligne');
  await touches(page, '«Semelles', 'Tab', 'Tab', '«4', 'Tab', '«1,2', 'Tab', '«1,2', 'Tab', '«0,05', 'Enter');
  await action(page, 'Ligne');
  await touches(page, '«Longrines', ...Array(6).fill('Tab'), '«2(3)', 'Enter');
  await attendreTexte(contenu(page, 1, 'quantite'), 'calculée⚠ 0,288');
  await action(page, 'Détails');
  await page.getByText('Formule ou nombre invalide : Symbole inattendu : (').waitFor();
  assert.equal(await page.evaluate(() => localStorage.getItem('ovrelia.metre.details')), '1');
  await page.screenshot({ path: join(captures, 'metre-fr.png') });

  // The bid is handed in elsewhere: the registry now says `remise` (no screen sets a status yet).
  const affaire = affaireDeLAdresse(page);
  const registre = await lireStockage(page, 'ovrelia.affaires.prototype');
  registre.state.affaires[affaire].statut = 'remise';
  await ecrireStockage(page, 'ovrelia.affaires.prototype', registre);
  await page.reload();
  await page.getByText("L'offre est remise : reprenez l'étude pour modifier").waitFor();
  const avant = await metreStocke(page);
  const actifs = [];
  for (const b of await page.getByRole('toolbar').getByRole('button').all()) {
    if ((await b.getAttribute('aria-disabled')) !== 'true') actifs.push((await b.getAttribute('aria-label')) ?? (await b.innerText()));
  }
  assert.deepEqual(actifs, ['Détails']);
  assert.equal(
    await page.getByRole('toolbar').getByRole('button', { name: 'Supprimer' }).getAttribute('data-infobulle-detail'),
    "L'offre est remise : reprenez l'étude pour modifier",
  );

  // Arrows still move; typing, Delete, paste, undo and redo change nothing.
  await grille(page).focus();
  await touches(page, 'ArrowDown', 'ArrowDown', 'ArrowDown');
  assert.equal(await cellule(page, 2, 'designation').getAttribute('aria-selected'), 'true');
  await touches(page, '«X', 'Enter', 'Delete', 'Control+z', 'Control+y');
  await page.evaluate(() => {
    const dt = new DataTransfer();
    dt.setData('text/plain', 'Collé\t\t9');
    document
      .querySelector('.grille-metre')
      .dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
  });
  assert.equal(await page.locator('.champ-cellule').count(), 0);
  assert.deepEqual(await metreStocke(page), avant);
  assert.equal(await page.locator('.panneau-details input[type="checkbox"]').isDisabled(), true);

  for (const [langue, libelle, verrou] of [
    ['en', 'English', 'The bid has been submitted: resume the study to make changes'],
    ['ar', 'العربية', 'تم تسليم العرض: استأنف الدراسة للتعديل'],
  ]) {
    await page.getByRole('button', { name: /Fatou Diallo/ }).click();
    await page.getByRole('menuitemradio', { name: libelle }).click();
    await page.keyboard.press('Escape');
    await page.getByText(verrou).waitFor();
    await page.screenshot({ path: join(captures, `metre-${langue}.png`) });
    // With the side panel open the columns are narrow: a longer origin badge gives way, the quantity never does.
    const debordements = await page.locator('.grille-metre .col-quantite .valeur').evaluateAll((valeurs) =>
      valeurs
        .filter((v) => {
          const boite = v.closest('.contenu-cellule').getBoundingClientRect();
          const r = v.getBoundingClientRect();
          return r.left < boite.left - 0.5 || r.right > boite.right + 0.5;
        })
        .map((v) => v.textContent),
    );
    assert.deepEqual(debordements, [], `${langue}: quantities cut`);
  }
  await page.close();
});
