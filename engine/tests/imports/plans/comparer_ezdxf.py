#!/usr/bin/python3
"""Reads every DXF drawing of the corpus and of the fixtures with `ovrelia dxf`
and compares its per-layer totals with those computed from ezdxf's reading of
the same file (within 1e-6 relative). Arguments: the ovrelia tool, then folders."""
import json
import math
import subprocess
import sys
from collections import defaultdict
from pathlib import Path

import ezdxf
from ezdxf import recover
from ezdxf.math import bulge_to_arc

TOLERANCE = 1e-6


def polyligne(points, ferme):
    """Length and signed area of (x, y, bulge) vertices: ezdxf's arc of each bulge."""
    n = len(points)
    longueur = surface = 0.0
    if n < 2:
        return 0.0, 0.0
    for i in range(n if ferme else n - 1):
        x1, y1, b = points[i]
        x2, y2, _ = points[(i + 1) % n]
        corde = math.hypot(x2 - x1, y2 - y1)
        surface += (x1 * y2 - x2 * y1) / 2
        if b and corde > 0:
            _, debut, fin, rayon = bulge_to_arc((x1, y1), (x2, y2), b)
            theta = (fin - debut) % (2 * math.pi) or 2 * math.pi
            longueur += rayon * theta
            surface += math.copysign(1, b) * rayon * rayon / 2 * (theta - math.sin(theta))
        else:
            longueur += corde
    return longueur, surface


def arc_points(c, r, debut, fin, sens):
    if not sens:
        debut, fin = -debut, -fin
    balayage = math.fmod(fin - debut, 360.0)
    if balayage <= 0:
        balayage += 360
    n = max(2, math.ceil(balayage / 10))
    return [(c[0] + r * math.cos(math.radians(debut + balayage * k / n)),
             c[1] + r * math.sin(math.radians(debut + balayage * k / n)), 0) for k in range(n)]


def surface_hachure(h):
    chemins = []
    for p in h.paths:
        if p.type == ezdxf.entities.BoundaryPathType.POLYLINE:
            sommets = [(v[0], v[1], v[2] if len(v) > 2 else 0) for v in p.vertices]
        else:
            sommets = []
            for e in p.edges:
                t = e.type.name
                if t == "LINE":
                    sommets.append((e.start[0], e.start[1], 0))
                elif t == "ARC":
                    sommets += arc_points(e.center, e.radius, e.start_angle, e.end_angle, e.ccw)
                elif t == "ELLIPSE":
                    ratio, d, f = e.ratio, e.start_angle, e.end_angle
                    bal = math.fmod(f - d, 360.0)
                    bal = bal + 360 if bal <= 0 else bal
                    mx, my = e.major_axis[0], e.major_axis[1]
                    for k in range(36):
                        a = math.radians(d + bal * k / 36)
                        sommets.append((e.center[0] + mx * math.cos(a) - ratio * my * math.sin(a),
                                        e.center[1] + my * math.cos(a) + ratio * mx * math.sin(a), 0))
                elif t == "SPLINE":
                    sommets += [(q[0], q[1], 0) for q in e.control_points]
        if len(sommets) >= 3:
            chemins.append([abs(polyligne(sommets, True)[1]), bool(p.path_type_flags & (1 | 16))])
    if not chemins:
        return 0.0
    if not any(x for _, x in chemins):
        max(chemins, key=lambda c: c[0])[1] = True
    return max(0.0, sum(s for s, x in chemins if x) - sum(s for s, x in chemins if not x))


def totaux_ezdxf(chemin):
    # The recovering reader: some public samples have tables the strict one refuses.
    doc, _ = recover.readfile(chemin)
    anonymes = {}
    poignees = {br.dxf.handle.upper(): br.dxf.name for br in doc.block_records}
    for br in doc.block_records:
        if br.dxf.name.startswith("*") and br.has_xdata("AcDbBlockRepBTag"):
            for code, valeur in br.get_xdata("AcDbBlockRepBTag"):
                if code == 1005:
                    source = poignees.get(str(valeur).upper(), "")
                    if source and not source.startswith("*"):
                        anonymes[br.dxf.name] = source
    t = defaultdict(lambda: {"longueurOuverte": 0.0, "surfaceContours": 0.0, "perimetreContours": 0.0,
                             "surfaceHachures": 0.0, "blocs": defaultdict(int)})
    for e in doc.modelspace():
        if e.dxf.hasattr("paperspace") and e.dxf.paperspace == 1:
            continue
        calque = (e.dxf.layer or "").strip() or "0"
        genre = e.dxftype()
        c = t[calque]
        if genre == "LINE":
            c["longueurOuverte"] += math.dist(tuple(e.dxf.start)[:2], tuple(e.dxf.end)[:2])
        elif genre in ("LWPOLYLINE", "POLYLINE"):
            if genre == "POLYLINE":
                if e.is_poly_face_mesh or e.is_polygon_mesh:
                    continue
                points = [(v.dxf.location[0], v.dxf.location[1], v.dxf.bulge) for v in e.vertices]
                ferme = e.is_closed
            else:
                points = [(x, y, b) for x, y, _, _, b in e.get_points("xyseb")]
                ferme = e.closed
            longueur, surface = polyligne(points, ferme)
            if ferme:
                c["perimetreContours"] += longueur
                c["surfaceContours"] += abs(surface)
            else:
                c["longueurOuverte"] += longueur
        elif genre == "CIRCLE":
            r = abs(e.dxf.radius)
            c["perimetreContours"] += 2 * math.pi * r
            c["surfaceContours"] += math.pi * r * r
        elif genre == "ARC":
            balayage = math.fmod(e.dxf.end_angle - e.dxf.start_angle, 360.0)
            balayage = balayage + 360 if balayage <= 0 else balayage
            c["longueurOuverte"] += e.dxf.radius * math.radians(balayage)
        elif genre == "ELLIPSE":
            a = math.hypot(e.dxf.major_axis[0], e.dxf.major_axis[1])
            b = a * e.dxf.ratio
            bal = math.fmod(e.dxf.end_param - e.dxf.start_param, 2 * math.pi)
            bal = bal + 2 * math.pi if bal <= 0 else bal
            h = ((a - b) / (a + b)) ** 2
            c["longueurOuverte"] += math.pi * (a + b) * (1 + 3 * h / (10 + math.sqrt(4 - 3 * h))) * bal / (2 * math.pi)
        elif genre == "SPLINE":
            pts = e.fit_points if len(e.fit_points) else e.control_points
            c["longueurOuverte"] += polyligne([(p[0], p[1], 0) for p in pts], e.closed)[0]
        elif genre == "HATCH":
            c["surfaceHachures"] += surface_hachure(e)
        elif genre == "INSERT":
            nom = anonymes.get(e.dxf.name, e.dxf.name)
            c["blocs"][nom] += max(1, e.dxf.column_count) * max(1, e.dxf.row_count)
    return {k: v for k, v in t.items() if any((v["longueurOuverte"], v["surfaceContours"], v["perimetreContours"],
                                                v["surfaceHachures"], v["blocs"]))}


def proche(a, b):
    return abs(a - b) <= TOLERANCE * max(abs(a), abs(b), 1e-9)


def comparer(outil, chemin):
    sortie = subprocess.run([outil, "dxf", str(chemin)], capture_output=True, check=True, text=True).stdout
    nous = {c["nom"]: c for c in json.loads(sortie)["calques"]}
    ecarts = []
    try:
        attendus = totaux_ezdxf(str(chemin))
    except ezdxf.DXFError as e:
        # Nothing to compare with; ours must still have read it (check=True above).
        print(f"   ezdxf {ezdxf.__version__} ne lit pas {chemin.name} ({e}) : lu sans erreur, non comparé")
        return ecarts
    for calque, attendu in attendus.items():
        lu = nous.get(calque)
        if lu is None:
            ecarts.append(f"{calque}: calque absent")
            continue
        for champ in ("longueurOuverte", "surfaceContours", "perimetreContours", "surfaceHachures"):
            if not proche(lu[champ], attendu[champ]):
                ecarts.append(f"{calque}.{champ}: {lu[champ]} au lieu de {attendu[champ]}")
        if dict(attendu["blocs"]) != lu["blocs"]:
            ecarts.append(f"{calque}.blocs: {lu['blocs']} au lieu de {dict(attendu['blocs'])}")
    return ecarts


def main():
    outil, dossiers = sys.argv[1], sys.argv[2:]
    echecs = 0
    for dossier in dossiers:
        for chemin in sorted(Path(dossier).iterdir()):
            if chemin.suffix.lower() != ".dxf":
                continue
            if chemin.name == "binaire.dxf":
                r = subprocess.run([outil, "dxf", str(chemin)], capture_output=True, text=True)
                ok = r.returncode == 2 and "DXF binaire" in r.stderr
                print(f"{'ok' if ok else 'ÉCHEC'} {chemin.name}: refusé comme binaire")
                echecs += not ok
                continue
            ecarts = comparer(outil, chemin)
            print(f"{'ok' if not ecarts else 'ÉCHEC'} {chemin.name}")
            for e in ecarts:
                print("   ", e)
            echecs += bool(ecarts)
    sys.exit(1 if echecs else 0)


if __name__ == "__main__":
    main()
