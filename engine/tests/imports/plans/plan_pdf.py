#!/usr/bin/python3
"""Writes a small PDF plan: one landscape page of 600 x 400 units with a title
block reading "ECHELLE 1:50" and a rectangle of 144 x 72 units whose lower left
corner is at (100, 100) from the page's top left (2.54 m x 1.27 m at 1:50)."""
import sys

from reportlab.pdfgen import canvas

LARGEUR, HAUTEUR = 600, 400


def main(chemin: str) -> None:
    c = canvas.Canvas(chemin, pagesize=(LARGEUR, HAUTEUR))
    c.setTitle("Plan de test")
    c.setLineWidth(1.5)
    # reportlab counts y from the bottom: the rectangle spans y 100..172 from the top.
    c.rect(100, HAUTEUR - 172, 144, 72)
    c.setFont("Helvetica", 10)
    c.drawString(420, 40, "REZ-DE-CHAUSSEE")
    c.drawString(420, 26, "ECHELLE 1:50")
    c.drawString(420, 12, "Indice B du 1/12/2024")
    c.showPage()
    c.save()


if __name__ == "__main__":
    main(sys.argv[1])
