// AI through the service in the browser, against the scriptable fake provider:
// a PDF bill analysed into the review and merged, an analysis resumed after the
// dialog closed, the flow's errors in English and Arabic. Screenshots in
// build/screenshots/ia-*.png.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { captures, environnement, inscrire } from './harnais.mjs';
import { demarrerFauxFournisseur, reponseGemini } from './faux-fournisseur.mjs';

let env;
let faux;
before(async () => {
  faux = await demarrerFauxFournisseur();
  env = await environnement({ optionsService: faux.options });
});
after(async () => {
  await env?.fermer();
  await faux?.arreter();
});

/** A one-page PDF with a text line per row, cells placed by x. */
function pdf(rangees) {
  let flux = '';
  rangees.forEach((cellules, i) => {
    for (const [x, texte] of cellules) flux += `BT /F1 10 Tf ${x} ${800 - 16 * i} Td (${texte}) Tj ET\n`;
  });
  const objets = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${flux.length} >>\nstream\n${flux}endstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  let s = '%PDF-1.4\n';
  const positions = objets.map((o, i) => {
    const p = s.length;
    s += `${i + 1} 0 obj\n${o}\nendobj\n`;
    return p;
  });
  const xref = s.length;
  s += `xref\n0 ${objets.length + 1}\n0000000000 65535 f \n${positions.map((p) => `${String(p).padStart(10, '0')} 00000 n \n`).join('')}`;
  s += `trailer\n<< /Size ${objets.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(s, 'latin1');
}

const FICHIER_PDF = {
  name: 'dqe-ecole-man.pdf',
  mimeType: 'application/pdf',
  buffer: pdf([
    [
      [50, 'I'],
      [90, 'TERRASSEMENTS'],
    ],
    [
      [50, '1.1'],
      [90, 'Fouilles en puits'],
      [380, 'm3'],
      [420, '12.5'],
      [470, '8000'],
      [520, '100000'],
    ],
    [
      [50, '1.2'],
      [90, 'Remblai compacte'],
      [380, 'm3'],
      [420, '20'],
      [470, '3500'],
      [520, '70000'],
    ],
  ]),
};

const DOCUMENT = {
  feuilles: [{ index: 0, role: 'dqe', importer: true, raison: 'DQE de l’école' }],
  colonnes: [],
  devise: 'XOF',
  tauxTva: '18',
  multiplicateur: null,
  remarques: [],
};
const ligne = (n, type, parent, code, designation, unite, valeurs) => ({
  feuille: 0,
  ligne: n,
  type,
  parent,
  code,
  designation,
  unite,
  confiance: 0.97,
  remarque: null,
  valeurs,
});
const LIGNES = {
  lignes: [
    ligne(1, 'lot', null, 'I', 'TERRASSEMENTS', null, null),
    ligne(2, 'poste', 1, '1.1', 'Fouilles en puits', 'm3', { quantite: '12.5', pu: '8000', montant: '100000' }),
    ligne(3, 'poste', 1, '1.2', 'Remblai compacté', 'm3', { quantite: '20', pu: '3500', montant: '70000' }),
  ],
};

async function nouvellePage() {
  const page = await env.navigateur.newPage({ viewport: { width: 1400, height: 900 } });
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  return { page, erreurs };
}

async function affaireAImporter(page, nom) {
  await page.goto(`${env.adresse}/affaires`);
  await page.getByRole('button', { name: 'Importer un DQE' }).first().click();
  await page.getByLabel("Nom de l'affaire").fill(nom);
  await page.getByRole('button', { name: 'Créer et importer le DQE' }).click();
  await page.waitForURL(/\/metre$/);
  await page.getByRole('dialog', { name: 'Importer un DQE ou un bordereau' }).waitFor({ timeout: 10000 });
}

test('a PDF bill read by the AI through the service, reviewed and merged in one step', async () => {
  const { page, erreurs } = await nouvellePage();
  await inscrire(page, env.adresse);
  await affaireAImporter(page, 'École de Man');
  const dialogue = page.getByRole('dialog');
  const voie = dialogue.getByRole('radio', { name: /^Analyse par l'IA/ });
  await voie.waitFor();
  await page.waitForFunction(() => !document.querySelector('input[value=ia]')?.disabled);
  await voie.check();
  // The first answer comes late: the progress shows meanwhile.
  await faux.prevoir([reponseGemini(DOCUMENT, 2500), reponseGemini(LIGNES)]);
  await dialogue.locator('input[type=file]').setInputFiles(FICHIER_PDF);
  await dialogue.getByText(/Analyse en cours : bloc 0 sur 1|Analyse du document…/).waitFor();
  await dialogue.getByText('dqe-ecole-man.pdf').waitFor();
  await page.screenshot({ path: join(captures, 'ia-progression-fr.png') });
  await dialogue.getByText('Analysé par gemini/modele-e2e').waitFor({ timeout: 20000 });
  await dialogue.locator('.table-revue').getByText('Fouilles en puits').waitFor();
  await page.screenshot({ path: join(captures, 'ia-revue-fr.png') });
  await dialogue.getByRole('button', { name: 'Tout retenir' }).click();
  await dialogue.getByRole('button', { name: 'Importer', exact: true }).click();
  await dialogue.waitFor({ state: 'detached' });
  await page.getByText('Fouilles en puits').waitFor();
  await page.getByText('Remblai compacté').waitFor();
  // The file went to the model whole, with the PDF instructions, in two calls.
  const requetes = (await faux.requetes()).slice(-2);
  assert.equal(requetes.length, 2);
  assert.equal(requetes[0].corps.contents[0].parts[0].inlineData.mimeType, 'application/pdf');
  assert.match(requetes[1].corps.contents[0].parts[2].text, /Classe toutes les lignes du document/);
  // One undo step takes the import away.
  await page.getByRole('toolbar').getByRole('button', { name: 'Annuler', exact: true }).click();
  await page.getByText('Le métré est vide').waitFor();
  assert.deepEqual(erreurs, []);
  await page.close();
});

test('an analysis left running is resumed from the banner, and forgotten once imported', async () => {
  const { page, erreurs } = await nouvellePage();
  await inscrire(page, env.adresse);
  await affaireAImporter(page, 'Dispensaire de Daloa');
  let dialogue = page.getByRole('dialog');
  await page.waitForFunction(() => !document.querySelector('input[value=ia]')?.disabled);
  await dialogue.getByRole('radio', { name: /^Analyse par l'IA/ }).check();
  const debut = (await faux.requetes()).length;
  await faux.prevoir([reponseGemini(DOCUMENT, 1500), reponseGemini(LIGNES)]);
  await dialogue.locator('input[type=file]').setInputFiles(FICHIER_PDF);
  await dialogue.getByText(/Analyse en cours|Analyse du document…/).waitFor();
  await dialogue.getByRole('button', { name: 'Annuler' }).click();
  await dialogue.waitFor({ state: 'detached' });
  await page.getByRole('toolbar').getByRole('button', { name: 'Importer' }).click();
  dialogue = page.getByRole('dialog');
  await page.waitForFunction(() => !document.querySelector('input[value=ia]')?.disabled);
  await dialogue.getByRole('radio', { name: /^Analyse par l'IA/ }).check();
  await dialogue.getByText('Analyse récente : « dqe-ecole-man.pdf »').waitFor();
  await page.screenshot({ path: join(captures, 'ia-reprise-fr.png') });
  // The service finishes the job meanwhile: its two calls, and no more.
  while ((await faux.requetes()).length < debut + 2) await new Promise((r) => setTimeout(r, 100));
  await dialogue.getByRole('button', { name: 'Reprendre' }).click();
  await dialogue.getByText('Analysé par gemini/modele-e2e').waitFor({ timeout: 20000 });
  assert.equal((await faux.requetes()).length, debut + 2, 'resuming asks nothing more of the model');
  await dialogue.getByRole('button', { name: 'Tout retenir' }).click();
  await dialogue.getByRole('button', { name: 'Importer', exact: true }).click();
  await page.getByText('Fouilles en puits').waitFor();
  assert.equal(await page.evaluate(() => localStorage.getItem('ovrelia.import.dernier')), null);
  assert.deepEqual(erreurs, []);
  await page.close();
});

for (const [langue, bouton, voie, message] of [
  ['en', 'Import', /^AI analysis/, 'The AI refused to analyse this document.'],
  ['ar', 'استيراد', null, 'رفض الذكاء الاصطناعي تحليل هذا المستند.'],
]) {
  test(`the AI flow's refusal in ${langue}`, async () => {
    const { page, erreurs } = await nouvellePage();
    await inscrire(page, env.adresse);
    await affaireAImporter(page, `IA ${langue}`);
    await page.getByRole('dialog').getByRole('button', { name: 'Annuler' }).click();
    await page.evaluate((l) => localStorage.setItem('ovrelia.langue', l), langue);
    await page.reload();
    await page.getByRole('toolbar').getByRole('button', { name: bouton }).click();
    const dialogue = page.getByRole('dialog');
    await page.waitForFunction(() => !document.querySelector('input[value=ia]')?.disabled);
    await (voie ? dialogue.getByRole('radio', { name: voie }) : dialogue.locator('input[value=ia]')).check();
    await page.screenshot({ path: join(captures, `ia-voie-${langue}.png`) });
    const refus = { candidates: [{ content: { parts: [{ text: '{}' }] }, finishReason: 'SAFETY' }] };
    await faux.prevoir([{ statut: 200, corps: JSON.stringify(refus) }]);
    await dialogue.locator('input[type=file]').setInputFiles(FICHIER_PDF);
    await dialogue.getByText(message).waitFor({ timeout: 20000 });
    await dialogue.getByText('réponse bloquée : SAFETY').waitFor();
    await page.screenshot({ path: join(captures, `ia-erreur-${langue}.png`) });
    assert.deepEqual(erreurs, []);
    await page.close();
  });
}

test('the composition of an ouvrage proposed by the AI, reviewed and added', async () => {
  const { page, erreurs } = await nouvellePage();
  await inscrire(page, env.adresse);
  await page.getByRole('button', { name: 'Projet de démonstration' }).click();
  await page.getByRole('button', { name: 'Générer' }).click();
  await page.waitForURL(/\/dqe$/);
  const affaire = page.url().split('/').at(-2);
  await page.goto(`${env.adresse}/affaires/${affaire}/prix`);
  const p = page.locator('.grille-prix [data-type="poste"]').nth(5);
  await p.locator('[data-colonne="designation"]').click();
  await page.getByRole('button', { name: "Ouvrir l'ouvrage" }).click();
  const editeur = page.getByRole('dialog', { name: /^Ouvrage OUV-/ });
  await editeur.getByRole('button', { name: 'Proposer une composition' }).click();
  const dialogue = page.getByRole('dialog', { name: "Composition proposée par l'IA" });
  await dialogue.getByText(/les \d+ ressources de votre catalogue, sans aucun prix/).waitFor();
  // The model answers with one known resource, one it made up and one new.
  const requetes = await faux.requetes();
  const catalogue = await page.evaluate(() => {
    const s = JSON.parse(localStorage.getItem('ovrelia.ressources.prototype'));
    const e = s.state.etat ?? s.state;
    return e.ordreRessources.map((id) => ({ id, code: e.ressources[id].code }));
  });
  const ciment = catalogue.find((r) => r.code === 'MAT-001').id;
  await faux.prevoir([
    reponseGemini({
      hypotheses: ['Béton dosé à 350 kg/m³'],
      lignes: [
        { ressourceId: ciment, nouvelle: null, quantite: '0,35', perte: '5', justification: 'dosage 350 kg' },
        { ressourceId: 'inventee', nouvelle: null, quantite: '1', perte: '0', justification: '' },
        {
          ressourceId: null,
          nouvelle: { designation: 'Adjuvant plastifiant', nature: 'materiau', unite: 'l' },
          quantite: '1.5',
          perte: '',
          justification: 'dosage fabricant',
        },
      ],
    }),
  ]);
  await dialogue.getByLabel('Précisions (facultatif)').fill('poteaux en élévation');
  await dialogue.getByRole('button', { name: 'Proposer', exact: true }).click();
  await dialogue.getByText('Proposé par gemini/modele-e2e').waitFor({ timeout: 20000 });
  await dialogue.getByText('ressource inconnue du catalogue').waitFor();
  await page.screenshot({ path: join(captures, 'ia-composition-fr.png') });
  const envoyee = (await faux.requetes()).slice(requetes.length)[0].corps;
  assert.match(envoyee.contents[0].parts[1].text, /Précisions : poteaux en élévation/);
  assert.doesNotMatch(JSON.stringify(envoyee), /95000/, 'no price leaves the machine');
  // The line with an alert starts unticked: two lines are added.
  await dialogue.getByRole('button', { name: /Remplacer la composition \(2\)|Ajouter \(2\)/ }).click();
  await dialogue.waitFor({ state: 'detached' });
  await editeur.getByText('Adjuvant plastifiant').waitFor();
  assert.deepEqual(erreurs, []);
  await page.close();
});

test('the AI settings rubric says the service offers the analysis and keeps the key out of local storage', async () => {
  const { page, erreurs } = await nouvellePage();
  await inscrire(page, env.adresse);
  await page.goto(`${env.adresse}/parametres/ia`);
  await page.getByText("Le service propose l'analyse des documents par l'IA.").waitFor();
  await page.getByLabel('Fournisseur').selectOption('openai');
  await page.getByLabel('Clé API').fill('sk-essai-1234');
  await page.getByRole('button', { name: 'Enregistrer' }).click();
  await page.getByText('Réglages enregistrés.').waitFor();
  await page.getByText("Hors de l'application de bureau, la clé reste en mémoire jusqu'à la fermeture de la page.").waitFor();
  const stocke = await page.evaluate(() => localStorage.getItem('ovrelia.ia.config'));
  assert.equal(JSON.parse(stocke).fournisseur, 'openai');
  assert.doesNotMatch(stocke, /sk-essai/);
  await page.screenshot({ path: join(captures, 'ia-parametres-fr.png') });
  assert.deepEqual(erreurs, []);
  await page.close();
});
