// The peer: ExcelJS writing the same library workbook (both sheets, headers,
// widths, header style, the same cells) from the engine's rows read once.
//   node bench/ressources/courir-exceljs.mjs DONNEES.json --tours N [--sortie FICHIER.xlsx]
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { racineDuDepot, statistiques } from '../metre/commun.mjs';

const ExcelJS = createRequire(join(racineDuDepot, 'app', 'package.json'))('exceljs');
const args = process.argv.slice(2);
const option = (nom, defaut) => (args.includes(nom) ? args[args.indexOf(nom) + 1] : defaut);
const d = JSON.parse(readFileSync(args[0], 'utf8'));
const NATURES = { materiau: 'Matériau', main_oeuvre: "Main-d'œuvre", materiel: 'Matériel', sous_traitance: 'Sous-traitance' };

function feuille(wb, nom, colonnes) {
  const ws = wb.addWorksheet(nom, { views: [{ state: 'frozen', ySplit: 1 }] });
  ws.columns = colonnes.map(([header, width]) => ({ header, width }));
  ws.getRow(1).eachCell((c) => {
    c.font = { bold: true, color: { argb: 'FFFFFFFF' } };
    c.fill = { type: 'pattern', pattern: 'solid', fgColor: { argb: 'FF1B365D' } };
  });
  return ws;
}

async function classeur() {
  const wb = new ExcelJS.Workbook();
  wb.creator = 'OVRELIA';
  const r = feuille(wb, 'Bibliothèque de prix', [
    ['Code', 14], ['Désignation', 42], ['Famille', 24], ['Nature', 16], ['Unité', 10], [`Prix HT (${d.devise})`, 18], ['Dernière MAJ', 16], ['Ouvrages liés', 14],
  ]);
  for (const l of d.lignes) {
    r.addRow([l.code, l.designation, l.famille, NATURES[l.nature], l.unite, l.prix === null ? null : Number(l.prix), (l.majLe ?? '').slice(0, 10), l.ouvrages.length]);
  }
  const o = feuille(wb, 'Ouvrages (Sous-détails)', [['Code', 14], ["Désignation de l'ouvrage", 48], ['Unité', 10], ['Nb intrants', 13], [`Déboursé Sec HT (${d.devise})`, 24]]);
  for (const x of d.ouvrages) o.addRow([x.code, x.designation, x.unite, x.lignes, Math.round(Number(x.total) * 100) / 100]);
  return wb.xlsx.writeBuffer();
}

const temps = [];
let octets;
for (let i = 0; i < Number(option('--tours', 5)); i++) {
  const debut = performance.now();
  octets = await classeur();
  temps.push(performance.now() - debut);
}
if (option('--sortie', null)) writeFileSync(option('--sortie'), Buffer.from(octets));
console.log(JSON.stringify({ mesure: statistiques(temps), octets: octets.byteLength }));
