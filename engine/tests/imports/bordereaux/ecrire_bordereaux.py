#!/usr/bin/python3
"""Writes the French bill fixtures of the import tests (run from this folder):
dqe_lots.xlsx, a DQE with lots, subtotals, a formula quantity, a hidden sheet and
a copy; bordereau.docx, a bill as a word-processor table with bold and shaded
rows; presentation_libre.xlsx, a bill without the usual column titles."""
from decimal import Decimal

import docx
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
import xlsxwriter

LOTS = [
    ("I", "TERRASSEMENTS", [
        ("1.1", "Décapage de la terre végétale", "m²", "250", "450", None),
        ("1.2", "Fouilles en rigole", "m3", "2*3.5*0.2+4*1.2", "6500", None),
    ]),
    ("II", "GROS ŒUVRE", [
        ("2.1", "Béton de propreté dosé à 150 kg/m3", "m3", "4,5", "85000", None),
        ("2.2", "Maçonnerie d'agglos de 15 cm", "m²", "120", "9500", None),
        ("2.3", "Chaînages", "ml", "PM", "7500", None),
    ]),
]


def valeur(q):
    if q == "PM":
        return None
    if any(c in q for c in "*+"):
        return Decimal(str(eval(q)))  # the fixture's own constant formulas
    return Decimal(q.replace(",", "."))


def classeur():
    wb = xlsxwriter.Workbook("dqe_lots.xlsx")
    gras = wb.add_format({"bold": True})
    titre = wb.add_format({"bold": True, "bg_color": "#D9D9D9"})
    ws = wb.add_worksheet("DQE")
    ws.write_row(0, 0, ["DEVIS QUANTITATIF ET ESTIMATIF — Construction d'un magasin"], gras)
    ws.write_row(2, 0, ["N°", "Désignation", "Unité", "Quantité", "Prix unitaire", "Montant"], gras)
    r = 3
    total = Decimal(0)
    for code, nom, postes in LOTS:
        ws.write(r, 0, code, titre)
        ws.write(r, 1, nom, titre)
        debut = r + 1
        r += 1
        sous = Decimal(0)
        for pc, designation, unite, q, pu, _ in postes:
            ws.write(r, 0, pc)
            ws.write(r, 1, designation)
            ws.write(r, 2, unite)
            v = valeur(q)
            if v is None:
                ws.write(r, 3, q)
            elif any(c in q for c in "*+"):
                ws.write_formula(r, 3, "=" + q, None, float(v))
            else:
                ws.write_number(r, 3, float(v))
            ws.write_number(r, 4, float(pu))
            m = (v or Decimal(0)) * Decimal(pu)
            ws.write_formula(r, 5, f"=D{r + 1}*E{r + 1}", None, float(m))
            sous += m
            r += 1
        ws.write(r, 1, f"TOTAL {nom}", gras)
        ws.write_formula(r, 5, f"=SUM(F{debut + 1}:F{r})", gras, float(sous))
        total += sous
        r += 2
    ws.write(r, 1, "TOTAL HTVA", gras)
    ws.write_number(r, 5, float(total), gras)
    ws.write(r + 1, 1, "TVA 18 %", gras)
    ws.write_number(r + 1, 5, float(total * Decimal("0.18")), gras)
    ws.write(r + 2, 1, "TOTAL TTC", gras)
    ws.write_number(r + 2, 5, float(total * Decimal("1.18")), gras)
    ancien = wb.add_worksheet("Ancien DQE")
    ancien.write_row(0, 0, ["N°", "Désignation", "Unité", "Quantité"])
    ancien.hide()
    copie = wb.add_worksheet("DQE (2)")
    copie.write_row(0, 0, ["N°", "Désignation", "Unité", "Quantité"])
    wb.close()


def libre():
    wb = xlsxwriter.Workbook("presentation_libre.xlsx")
    ws = wb.add_worksheet("Bordereau")
    ws.write_row(0, 0, ["Réf", "Ouvrage", "U", "Qté", "PU"])
    lignes = [
        ("A", "VOIRIE", "", "", ""),
        ("A1", "Couche de fondation", "m3", "320", "18000"),
        ("A2", "Bordures T2", "ml", "410", "6500"),
        ("B", "ASSAINISSEMENT", "", "", ""),
        ("B1", "Caniveau 50x50", "ml", "150", "42000"),
    ]
    for i, l in enumerate(lignes, start=1):
        ws.write_row(i, 0, l)
    wb.close()


def ombrer(cellule, couleur):
    shd = OxmlElement("w:shd")
    shd.set(qn("w:val"), "clear")
    shd.set(qn("w:fill"), couleur)
    cellule._tc.get_or_add_tcPr().append(shd)


def document():
    d = docx.Document()
    d.add_paragraph("BORDEREAU DES PRIX — DÉTAIL QUANTITATIF")
    t = d.add_table(rows=0, cols=6)
    for texte in ["N°", "Désignation", "Unité", "Quantité", "P.U.", "Montant"]:
        pass
    entete = t.add_row().cells
    for c, texte in zip(entete, ["N°", "Désignation", "Unité", "Quantité", "P.U.", "Montant"]):
        c.paragraphs[0].add_run(texte).bold = True
    for code, nom, postes in LOTS:
        ligne = t.add_row().cells
        for c, texte in zip(ligne, [code, nom]):
            c.paragraphs[0].add_run(texte).bold = True
            ombrer(c, "D9D9D9")
        for pc, designation, unite, q, pu, _ in postes:
            v = valeur(q)
            m = "" if v is None else f"{(v * Decimal(pu)).normalize():f}"
            for c, texte in zip(t.add_row().cells, [pc, designation, unite, q if v is None or "*" not in q else f"{v}", pu, m]):
                c.text = texte
    d.save("bordereau.docx")


classeur()
libre()
document()
