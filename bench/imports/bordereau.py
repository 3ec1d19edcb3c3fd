#!/usr/bin/python3
"""Writes a 20 000-row x 12-column bill (lots of 49 postes with subtotals,
amounts as formulas with cached values) to the path given."""
import sys

import xlsxwriter

chemin = sys.argv[1]
wb = xlsxwriter.Workbook(chemin, {"constant_memory": True})
ws = wb.add_worksheet("DQE")
gras = wb.add_format({"bold": True, "bg_color": "#D9D9D9"})
ws.write_row(0, 0, ["N°", "Désignation", "Unité", "Quantité", "Prix unitaire", "Montant", "Observations",
                    "Réf. CCTP", "Niveau", "Zone", "Phase", "Code analytique"])
r = 1
lot = 0
unites = ["m²", "m3", "ml", "u", "kg", "ff"]
while r < 20000:
    lot += 1
    ws.write_row(r, 0, [str(lot), f"LOT {lot} - OUVRAGES DIVERS"], gras)
    r += 1
    somme = 0
    debut = r
    for p in range(1, 48):
        if r >= 19999:
            break
        q, pu = (p * 7) % 300 + 1.5, (p * 1300) % 90000 + 500
        ws.write_row(r, 0, [f"{lot}.{p}", f"Poste {lot}.{p} : béton, maçonnerie, enduit ou peinture selon plans",
                            unites[p % 6]])
        ws.write_number(r, 3, q)
        ws.write_number(r, 4, pu)
        ws.write_formula(r, 5, f"=D{r + 1}*E{r + 1}", None, q * pu)
        ws.write_row(r, 6, ["voir plan", f"Art. {p}", "RDC", "A", "1", f"C{lot:03d}{p:02d}"])
        somme += q * pu
        r += 1
    ws.write(r, 1, f"TOTAL LOT {lot}")
    ws.write_formula(r, 5, f"=SUM(F{debut + 1}:F{r})", None, somme)
    r += 1
wb.close()
