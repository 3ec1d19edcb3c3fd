#!/usr/bin/python3
"""Writes tarif_fournisseur.xlsx (run from this folder): a supplier's price list
with two title rows before its header, prices written as text with blanks and a
decimal comma, lines matching the demonstration library by code and by
designation, a new article, a price per 100 kg and lines without a price."""
import xlsxwriter

LIGNES = [
    ("MAT-001", "Ciment CPJ 45", "t", "98 000"),
    ("MAT-002", "Sable de lagune", "m³", "12 000"),
    ("MAT-003", "Gravier concassé 5/15", "m³", "16 500"),
    ("MAT-005", "Acier HA (les 100 kg)", "kg", "65 000"),
    ("", "Latérite", "m³", "7 000"),
    ("FR-12", "Fil recuit", "kg", "1 250,50"),
    ("", "Transport (sur devis)", "", "p.m."),
    ("", "", "", ""),
]

classeur = xlsxwriter.Workbook("tarif_fournisseur.xlsx")
feuille = classeur.add_worksheet("Tarif 2026")
gras = classeur.add_format({"bold": True})
feuille.write(0, 0, "QUINCAILLERIE DU PLATEAU", gras)
feuille.write(1, 0, "Tarif au 1er mars 2026, prix hors taxes en FCFA")
for c, titre in enumerate(["Réf.", "Désignation", "Unité", "Prix HT"]):
    feuille.write(2, c, titre, gras)
for r, ligne in enumerate(LIGNES, start=3):
    for c, v in enumerate(ligne):
        if v:
            feuille.write_string(r, c, v)
feuille.set_column(1, 1, 34)
classeur.close()
