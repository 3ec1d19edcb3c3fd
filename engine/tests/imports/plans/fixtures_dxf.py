#!/usr/bin/python3
"""Writes the DXF drawings the public corpus lacks into the given folder:
a hatch with an island, inserts of a dynamic block's anonymous copies, a binary
DXF, an R12 file with accented layer names and no code page in its header."""
import sys
from pathlib import Path

import ezdxf


def hachure_ilot(dossier: Path) -> None:
    doc = ezdxf.new("R2010")
    doc.header["$INSUNITS"] = 6
    msp = doc.modelspace()
    h = msp.add_hatch(dxfattribs={"layer": "SOL"})
    h.paths.add_polyline_path([(0, 0), (10, 0), (10, 10), (0, 10)], is_closed=True, flags=1)
    h.paths.add_polyline_path([(4, 4), (6, 4), (6, 6), (4, 6)], is_closed=True, flags=0)
    # The same room's outline: not suggested beside its hatch.
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 10), (0, 10)], close=True, dxfattribs={"layer": "SOL"})
    # A bulged outline: bottom side a half circle outside the rectangle.
    msp.add_lwpolyline([(20, 0, 0, 0, 1), (24, 0), (24, 3), (20, 3)], format="xyseb", close=True,
                       dxfattribs={"layer": "POTEAUX"})
    msp.add_line((0, 20), (5000, 20), dxfattribs={"layer": "MURS"})
    doc.saveas(dossier / "hachure_ilot.dxf")


def bloc_dynamique(dossier: Path) -> None:
    doc = ezdxf.new("R2010")
    doc.header["$INSUNITS"] = 4
    doc.appids.new("AcDbBlockRepBTag")
    p90 = doc.blocks.new("P90")
    p90.add_line((0, 0), (900, 0))
    p90.add_arc((0, 0), 900, 0, 90)
    msp = doc.modelspace()
    for x in (0, 3000):
        copie = doc.blocks.new_anonymous_block("U")
        copie.add_line((0, 0), (900, 0))
        copie.block_record.set_xdata("AcDbBlockRepBTag", [(1070, 1), (1005, p90.block_record_handle)])
        msp.add_blockref(copie.name, (x, 0), dxfattribs={"layer": "PORTES"})
    msp.add_blockref("P90", (6000, 0), dxfattribs={"layer": "PORTES", "rotation": 90})
    doc.saveas(dossier / "bloc_dynamique.dxf")


def binaire(dossier: Path) -> None:
    doc = ezdxf.new("R2010")
    doc.modelspace().add_line((0, 0), (1, 1))
    doc.saveas(dossier / "binaire.dxf", fmt="bin")


def r12_accents(dossier: Path) -> None:
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    for nom, y in (("MAÇONNERIE", 0), ("Fenêtres", 10), ("Cloisons légères", 20)):
        doc.layers.add(nom)
        msp.add_line((0, y), (4, y), dxfattribs={"layer": nom})
    chemin = dossier / "r12_accents.dxf"
    doc.saveas(chemin, encoding="cp1252")
    # Old writers leave the code page out: the reader must still keep the accents.
    lignes = chemin.read_bytes().split(b"\r\n") if b"\r\n" in chemin.read_bytes() else chemin.read_bytes().split(b"\n")
    sortie = []
    i = 0
    while i < len(lignes):
        if lignes[i].strip() == b"$DWGCODEPAGE":
            i += 3
            sortie.pop()  # its group code 9
            continue
        sortie.append(lignes[i])
        i += 1
    chemin.write_bytes(b"\n".join(sortie))


if __name__ == "__main__":
    dossier = Path(sys.argv[1])
    dossier.mkdir(parents=True, exist_ok=True)
    for f in (hachure_ilot, bloc_dynamique, binaire, r12_accents):
        f(dossier)
