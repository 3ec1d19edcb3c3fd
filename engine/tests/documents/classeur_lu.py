#!/usr/bin/python3
"""The DQE workbook read back by real readers.

Builds a workspace with `ovrelia demo`, adds a sub-lot, a poste at the root and
texts that read like formulas, writes the workbook with `ovrelia classeur` in
XOF and in EUR, then:
- LibreOffice Calc (headless, private profile) recalculates every formula and
  each result must equal the cached value the engine wrote;
- openpyxl checks the sheet, merges, frozen panes, page set-up, formats and
  that the formula-looking texts are text cells.
Usage: classeur_lu.py OVRELIA_BINARY WORK_FOLDER
"""
import json
import os
import shutil
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET
from decimal import Decimal

import openpyxl

OVRELIA, TRAVAIL = sys.argv[1], sys.argv[2]
NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
erreurs = []


def verifier(condition, message):
    if not condition:
        erreurs.append(message)


def ovrelia(*args):
    r = subprocess.run([OVRELIA, *args], capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        sys.exit(f"ovrelia {' '.join(args)}: {r.returncode} {r.stderr}")
    return r.stdout.strip()


def magasin(espace, nom):
    return json.loads(espace[f"ovrelia.{nom}.prototype"])


def ranger(espace, nom, valeur):
    espace[f"ovrelia.{nom}.prototype"] = json.dumps(valeur, ensure_ascii=False)


def preparer(chemin, devise):
    ovrelia("demo", "--espace", chemin, "--date", "2026-12-14")
    espace = json.load(open(chemin, encoding="utf-8"))
    registre = magasin(espace, "affaires")
    affaire = next(iter(registre["state"]["affaires"]))
    registre["state"]["affaires"][affaire]["client"] = "=Mairie"
    ranger(espace, "affaires", registre)

    metres = magasin(espace, "metre")
    m = metres["state"]["metres"][affaire]
    premier = m["enfants"]["racine"][0]
    poste = lambda i, parent, code, designation, q, **x: {
        "id": i, "parent": parent, "type": "poste", "code": code, "designation": designation,
        "unite": "m²", "quantiteSaisie": q, "origine": "saisie", "referencePlan": "", "note": "", **x}
    m["noeuds"]["sl"] = {"id": "sl", "parent": premier, "type": "lot", "code": "1.9", "designation": "+Sous-lot"}
    m["noeuds"]["p-sl"] = poste("p-sl", "sl", "1.9.1", "=SUM(1,2)", "12.5", prestation="pose")
    m["noeuds"]["p-r"] = poste("p-r", "racine", "-9", "@Poste à la racine", "3.333", natureQuantite="forfaitaire")
    m["enfants"][premier] = m["enfants"].get(premier, []) + ["sl"]
    m["enfants"]["sl"] = ["p-sl"]
    m["enfants"]["p-sl"] = []
    m["enfants"]["p-r"] = []
    m["enfants"]["racine"].append("p-r")
    ranger(espace, "metre", metres)

    prix = magasin(espace, "prix")
    for p, d in (("p-sl", "1000.44"), ("p-r", "777.77")):
        prix["state"]["projets"][affaire]["postes"][p] = {"source": "direct", "debourse": d, "benefice": ""}
    ranger(espace, "prix", prix)

    ressources = magasin(espace, "ressources")
    for b in ressources["state"]["etat"]["bibliotheques"].values():
        b["devise"] = devise
    ranger(espace, "ressources", ressources)
    json.dump(espace, open(chemin, "w", encoding="utf-8"), ensure_ascii=False)
    return affaire


def cellules_formules(chemin):
    """(reference, formula, cached value) of every formula cell, read from the sheet's XML."""
    with zipfile.ZipFile(chemin) as z:
        feuille = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    out = []
    for c in feuille.iterfind(".//m:c", NS):
        f = c.find("m:f", NS)
        if f is not None:
            v = c.find("m:v", NS)
            out.append((c.get("r"), f.text, v.text if v is not None else None))
    return out


def recalculer(chemin, dossier):
    """The workbook recalculated by LibreOffice, saved again as .xlsx (values of its own)."""
    profil = os.path.join(dossier, "profil-lo")
    sortie = os.path.join(dossier, "recalcule")
    os.makedirs(sortie, exist_ok=True)
    # Recalculate on load, always: otherwise Calc keeps the cached values it reads.
    registre = os.path.join(profil, "user", "registrymodifications.xcu")
    os.makedirs(os.path.dirname(registre), exist_ok=True)
    with open(registre, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                'xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
                '<item oor:path="/org.openoffice.Office.Calc/Formula/Load">'
                '<prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>\n'
                '<item oor:path="/org.openoffice.Office.Calc/Formula/Load">'
                '<prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>\n'
                '</oor:items>\n')
    r = subprocess.run(["soffice", f"-env:UserInstallation=file://{profil}", "--headless", "--norestore",
                        "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", sortie, chemin],
                       capture_output=True, text=True, timeout=300)
    resultat = os.path.join(sortie, os.path.basename(chemin))
    if r.returncode != 0 or not os.path.exists(resultat):
        sys.exit(f"soffice: {r.returncode} {r.stdout} {r.stderr}")
    return resultat


def verifier_classeur(devise, decimales):
    dossier = os.path.join(TRAVAIL, devise)
    shutil.rmtree(dossier, ignore_errors=True)
    os.makedirs(dossier)
    espace = os.path.join(dossier, "espace.json")
    affaire = preparer(espace, devise)
    chemin = os.path.join(dossier, "dqe.xlsx")
    nom = ovrelia("classeur", "--espace", espace, "--affaire", affaire, "--sortie", chemin)
    verifier(nom == "DQE Démonstration — Bâtiment R+1 à Yamoussoukro.xlsx", f"{devise}: file name {nom!r}")

    # LibreOffice's results against the engine's cached values.
    formules = cellules_formules(chemin)
    verifier(len(formules) > 20, f"{devise}: {len(formules)} formulas")
    calc = openpyxl.load_workbook(recalculer(chemin, dossier), data_only=True).active
    for ref, formule, cache in formules:
        verifier(cache is not None, f"{devise} {ref}: no cached value")
        recalcule = calc[ref].value
        if cache is None or recalcule is None:
            verifier(False, f"{devise} {ref} {formule}: LibreOffice gives {recalcule!r}")
            continue
        ecart = abs(Decimal(str(recalcule)) - Decimal(cache))
        verifier(ecart < Decimal("0.000001"), f"{devise} {ref} {formule}: engine {cache}, LibreOffice {recalcule}")

    # The workbook as openpyxl reads it.
    wb = openpyxl.load_workbook(chemin)
    ws = wb.active
    verifier(wb.sheetnames == ["DQE"], f"{devise}: sheets {wb.sheetnames}")
    verifier(wb.properties.creator == "OVRELIA", f"{devise}: creator {wb.properties.creator}")
    verifier(ws.freeze_panes == "A9", f"{devise}: frozen {ws.freeze_panes}")
    verifier(ws.page_setup.paperSize in (9, "9"), f"{devise}: paper {ws.page_setup.paperSize}")
    verifier(ws.page_setup.fitToHeight in (0, "0"), f"{devise}: fit to height {ws.page_setup.fitToHeight}")
    verifier(ws.print_title_rows == "$8:$8", f"{devise}: repeated rows {ws.print_title_rows}")
    verifier(ws.column_dimensions["G"].hidden, f"{devise}: column G not hidden")
    fusions = sorted(str(r) for r in ws.merged_cells.ranges)
    verifier("A4:F4" in fusions and len(fusions) == 2, f"{devise}: merges {fusions}")
    monnaie = "#,##0" if decimales == 0 else "#,##0." + "0" * decimales
    verifier(ws["F8"].value == f"Montant HT ({devise})", f"{devise}: F8 {ws['F8'].value}")
    textes = {c.value: c for row in ws.iter_rows() for c in row if isinstance(c.value, str)}
    for t in ("=SUM(1,2) (pose seule)", "@Poste à la racine (forfaitaire (qf))", "+Sous-lot", "-9", "=Mairie"):
        c = textes.get(t)
        verifier(c is not None and c.data_type == "s", f"{devise}: {t!r} is not a text cell")
    postes = [c for c in ws["F"] if isinstance(c.value, str) and c.value.startswith("=ROUND(D")]
    verifier(postes and all(c.number_format == monnaie for c in postes), f"{devise}: amount format")
    verifier(all(ws[f"D{c.row}"].number_format == "#,##0.00##" for c in postes), f"{devise}: quantity format")
    phrase = [v for v in textes if v.startswith("Arrêté le présent devis à la somme de ")]
    verifier(len(phrase) == 1, f"{devise}: sentence in words {phrase}")
    # The root poste counts in the total but has no recap row.
    verifier(not any(ws[f"A{c.row}"].value == "-9" and c.value.startswith("=F") for c in ws["F"]
                     if isinstance(c.value, str)), f"{devise}: root poste in the recap")


def verifier_echec():
    """A DQE that cannot be computed: a coded error, and no file under the final name or beside it."""
    dossier = os.path.join(TRAVAIL, "echec")
    shutil.rmtree(dossier, ignore_errors=True)
    os.makedirs(dossier)
    chemin = os.path.join(dossier, "espace.json")
    affaire = preparer(chemin, "XOF")
    espace = json.load(open(chemin, encoding="utf-8"))
    metres = magasin(espace, "metre")
    metres["state"]["metres"][affaire]["noeuds"]["p-r"]["quantiteSaisie"] = "-3"
    ranger(espace, "metre", metres)
    json.dump(espace, open(chemin, "w", encoding="utf-8"), ensure_ascii=False)
    r = subprocess.run([OVRELIA, "classeur", "--espace", chemin, "--affaire", affaire, "--sortie",
                        os.path.join(dossier, "dqe.xlsx")], capture_output=True, text=True, timeout=120)
    verifier(r.returncode == 1 and "(dqe.quantiteNegative)" in r.stderr, f"negative quantity: {r.returncode} {r.stderr}")
    verifier(sorted(os.listdir(dossier)) == ["espace.json"], f"files left: {os.listdir(dossier)}")


verifier_echec()
verifier_classeur("XOF", 0)
verifier_classeur("EUR", 2)
if erreurs:
    print("\n".join(erreurs))
    sys.exit(1)
print("classeur relu : formules recalculées égales, structure conforme")
