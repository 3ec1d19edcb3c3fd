#!/usr/bin/python3
"""Writes the price list of the matching benchmark: build/bench/tarif-5000.xlsx,
5 000 lines whose designations come from the same word lists as the
benchmark's catalogue (bench/tarifs/lancer.mjs), a fifth of them with a code."""
import os
import random
import sys

import xlsxwriter

sys.path.insert(0, os.path.dirname(__file__))
from mots import designation  # noqa: E402

sortie = sys.argv[1]
hasard = random.Random(4500)
classeur = xlsxwriter.Workbook(sortie)
feuille = classeur.add_worksheet("Tarif")
for c, t in enumerate(["Code", "Désignation", "Unité", "Prix HT"]):
    feuille.write(0, c, t)
for i in range(5000):
    k = hasard.randrange(6000)
    d, u = designation(k)
    if i % 5 == 0:
        feuille.write_string(i + 1, 0, f"B{k:05d}")
    feuille.write_string(i + 1, 1, d)
    feuille.write_string(i + 1, 2, u)
    feuille.write_string(i + 1, 3, f"{hasard.randrange(500, 250000)} ")
classeur.close()
