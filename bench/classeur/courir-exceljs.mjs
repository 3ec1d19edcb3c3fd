// The peer: ExcelJS writing the same workbook from the engine's DQE rows
// (read once before timing): the same heading, cells, formats, ROUND and
// SUMIFS formulas with their results, recap, totals, merges, frozen panes
// and page set-up, to a buffer.
//   node bench/classeur/courir-exceljs.mjs DQE.json --tours N [--sortie FICHIER.xlsx]
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { racineDuDepot, statistiques } from "../metre/commun.mjs";

const ExcelJS = createRequire(join(racineDuDepot, "app", "package.json"))(
  "exceljs",
);
const args = process.argv.slice(2);
const option = (nom, defaut) =>
  args.includes(nom) ? args[args.indexOf(nom) + 1] : defaut;
const dqe = JSON.parse(readFileSync(args[0], "utf8"));

async function classeur() {
  const wb = new ExcelJS.Workbook();
  wb.creator = "OVRELIA";
  const ws = wb.addWorksheet("DQE", {
    views: [{ state: "frozen", ySplit: 8 }],
    pageSetup: {
      paperSize: 9,
      orientation: "portrait",
      fitToPage: true,
      fitToWidth: 1,
      fitToHeight: 0,
      printTitlesRow: "8:8",
    },
  });
  const monnaie = dqe.decimales
    ? `#,##0.${"0".repeat(dqe.decimales)}`
    : "#,##0";
  ws.columns = [11, 58, 8, 13, 16, 19, 4].map((width, i) => ({
    width,
    hidden: i === 6,
  }));
  ws.getCell("A1").value = "Entreprise";
  ws.getCell("A1").font = { bold: true, size: 14 };
  ws.mergeCells("A4:F4");
  ws.getCell("A4").value = "DEVIS QUANTITATIF ET ESTIMATIF";
  ws.getCell("A4").font = { bold: true, size: 13 };
  ws.getCell("A4").alignment = { horizontal: "center" };
  ws.getCell("A5").value = "Projet";
  ws.getCell("B5").value = "Banc";
  const entete = [
    "N° prix",
    "Désignation",
    "U",
    "Qté",
    `P.U. HT (${dqe.devise})`,
    `Montant HT (${dqe.devise})`,
  ];
  entete.forEach((t, i) => {
    const c = ws.getCell(8, i + 1);
    c.value = t;
    c.font = { bold: true };
    c.fill = {
      type: "pattern",
      pattern: "solid",
      fgColor: { argb: "FFD9D9D9" },
    };
    c.border = { top: { style: "thin" }, bottom: { style: "thin" } };
    c.alignment = { vertical: "middle", wrapText: true };
  });
  let r = 9;
  const ouverts = [];
  const recap = [];
  for (const l of dqe.lignes) {
    const ligne = ws.getRow(r);
    if (l.type === "lot") {
      ligne.getCell(1).value = l.code;
      ligne.getCell(2).value = l.designation;
      for (let c = 1; c <= 6; c++) {
        ligne.getCell(c).font = { bold: true };
        ligne.getCell(c).fill = {
          type: "pattern",
          pattern: "solid",
          fgColor: { argb: l.profondeur ? "FFF6F6F6" : "FFEDEDED" },
        };
      }
      ligne.getCell(2).alignment = { indent: l.profondeur, wrapText: true };
      ouverts.push(r);
    } else if (l.type === "poste") {
      ligne.getCell(1).value = l.code;
      ligne.getCell(2).value = l.designation;
      ligne.getCell(2).alignment = { indent: l.profondeur, wrapText: true };
      ligne.getCell(3).value = l.unite;
      if (l.quantite !== null) ligne.getCell(4).value = Number(l.quantite);
      ligne.getCell(4).numFmt = "#,##0.00##";
      if (l.prixUnitaire !== null)
        ligne.getCell(5).value = Number(l.prixUnitaire);
      ligne.getCell(5).numFmt = monnaie;
      if (l.montant !== null)
        ligne.getCell(6).value = {
          formula: `ROUND(D${r}*E${r},${dqe.decimales})`,
          result: Number(l.montant),
        };
      ligne.getCell(6).numFmt = monnaie;
      ligne.getCell(7).value = "P";
    } else {
      const debut = ouverts.pop();
      ligne.getCell(2).value =
        `Sous-total ${`${l.code} ${l.designation}`.trim()}`;
      ligne.getCell(2).font = { bold: true, italic: true };
      ligne.getCell(2).alignment = {
        horizontal: "right",
        indent: l.profondeur,
        wrapText: true,
      };
      ligne.getCell(6).value = {
        formula: `SUMIFS(F${debut}:F${r - 1},G${debut}:G${r - 1},"P")`,
        result: Number(l.montant ?? 0),
      };
      ligne.getCell(6).numFmt = monnaie;
      ligne.getCell(6).font = { bold: true, italic: true };
      ligne.getCell(6).border = { top: { style: "thin" } };
      if (l.profondeur === 0) recap.push([l, r]);
    }
    r++;
  }
  const derniere = r - 1;
  r++;
  ws.getCell(r++, 2).value = "Récapitulatif";
  for (const [l, ligne] of recap) {
    ws.getCell(r, 1).value = l.code;
    ws.getCell(r, 2).value = l.designation;
    ws.getCell(r, 6).value = {
      formula: `F${ligne}`,
      result: Number(l.montant ?? 0),
    };
    ws.getCell(r++, 6).numFmt = monnaie;
  }
  const ht = r;
  const totaux = [
    ["Total HT", `SUMIFS(F9:F${derniere},G9:G${derniere},"P")`, dqe.totalHt],
    [
      `TVA ${dqe.tauxTva} %`,
      `ROUND(F${ht}*${dqe.tauxTva}/100,${dqe.decimales})`,
      dqe.tva,
    ],
    ["Total TTC", `F${ht}+F${ht + 1}`, dqe.totalTtc],
  ];
  for (const [libelle, formula, result] of totaux) {
    ws.getCell(r, 2).value = libelle;
    ws.getCell(r, 2).font = { bold: true };
    const c = ws.getCell(r++, 6);
    c.value = { formula, result: Number(result) };
    c.numFmt = monnaie;
    c.font = { bold: true };
    c.border = { top: { style: "thin" } };
  }
  ws.mergeCells(`A${r + 1}:F${r + 1}`);
  ws.getCell(`A${r + 1}`).value = "Arrêté le présent devis à la somme de …";
  return wb.xlsx.writeBuffer();
}

const temps = [];
let octets;
for (let i = 0; i < Number(option("--tours", 10)); i++) {
  const debut = performance.now();
  octets = await classeur();
  temps.push(performance.now() - debut);
}
if (option("--sortie", null))
  writeFileSync(option("--sortie"), Buffer.from(octets));
console.log(
  JSON.stringify({ mesure: statistiques(temps), octets: octets.byteLength }),
);
