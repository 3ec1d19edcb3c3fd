#!/usr/bin/python3
"""Writes an A1 landscape PDF plan (841 x 594 mm) dense like an architect's
ground floor: a grid of rooms with double-line walls, door swings, hatching
and labels, about 40 000 strokes."""
import math
import sys

from reportlab.lib.pagesizes import A1, landscape
from reportlab.pdfgen import canvas


def main(chemin: str) -> None:
    largeur, hauteur = landscape(A1)
    c = canvas.Canvas(chemin, pagesize=(largeur, hauteur))
    c.setLineWidth(0.4)
    pas = 60
    for i in range(int(largeur // pas)):
        for j in range(int(hauteur // pas) - 1):
            x, y = 20 + i * pas, 40 + j * pas
            c.rect(x, y, pas - 4, pas - 4)
            c.rect(x + 2, y + 2, pas - 8, pas - 8)
            for k in range(6):  # hatching
                c.line(x + 4 + k * 8, y + 4, x + 4, y + 4 + k * 8)
            c.arc(x + 4, y + 4, x + 24, y + 24, 0, 90)
            c.setFont("Helvetica", 4)
            c.drawString(x + 6, y + pas - 14, f"P{i}.{j}")
    c.setFont("Helvetica", 14)
    c.drawString(largeur - 300, 20, "PLAN RDC - ECHELLE 1:100")
    c.showPage()
    c.save()


if __name__ == "__main__":
    main(sys.argv[1])
