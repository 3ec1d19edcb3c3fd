#!/usr/bin/python3
"""A price library's workbook read back by real readers, and the rise simulation from the tool.

Builds a workspace with `ovrelia demo`, writes its library with `ovrelia
export-bibliotheque`, then checks with openpyxl the sheets, headers, widths,
header style and rows against the workspace, and has LibreOffice Calc (headless,
private profile) open and save it again with the same values. Then runs
`ovrelia simulation` with a 10 % cement rise on the demonstration affaire.
Usage: bibliotheque_lue.py OVRELIA_BINARY WORK_FOLDER
"""
import json
import os
import shutil
import subprocess
import sys
from decimal import Decimal

import openpyxl

OVRELIA, TRAVAIL = sys.argv[1], sys.argv[2]
erreurs = []


def verifier(condition, message):
    if not condition:
        erreurs.append(message)


def ovrelia(*args, code=0):
    r = subprocess.run([OVRELIA, *args], capture_output=True, text=True, timeout=120)
    if r.returncode != code:
        sys.exit(f"ovrelia {' '.join(args)}: {r.returncode} {r.stderr}")
    return r.stdout.strip()


def relire_par_libreoffice(chemin):
    profil = os.path.join(TRAVAIL, "profil-lo")
    sortie = os.path.join(TRAVAIL, "relu")
    os.makedirs(sortie, exist_ok=True)
    r = subprocess.run(["soffice", f"-env:UserInstallation=file://{profil}", "--headless", "--norestore",
                        "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", sortie, chemin],
                       capture_output=True, text=True, timeout=300)
    resultat = os.path.join(sortie, os.path.basename(chemin))
    if r.returncode != 0 or not os.path.exists(resultat):
        sys.exit(f"soffice: {r.returncode} {r.stdout} {r.stderr}")
    return resultat


def main():
    shutil.rmtree(TRAVAIL, ignore_errors=True)
    os.makedirs(TRAVAIL)
    espace_chemin = os.path.join(TRAVAIL, "espace.json")
    ovrelia("demo", "--espace", espace_chemin, "--date", "2026-12-14")
    espace = json.load(open(espace_chemin, encoding="utf-8"))
    etat = json.loads(espace["ovrelia.ressources.prototype"])["state"]["etat"]
    biblio_id = etat["ordreBibliotheques"][0]
    biblio = etat["bibliotheques"][biblio_id]
    biblio["nom"] = "Mercuriale CI — Abidjan"
    espace["ovrelia.ressources.prototype"] = json.dumps({"state": {"etat": etat}}, ensure_ascii=False)
    json.dump(espace, open(espace_chemin, "w", encoding="utf-8"), ensure_ascii=False)

    classeur = os.path.join(TRAVAIL, "bibliotheque.xlsx")
    nom = ovrelia("export-bibliotheque", "--espace", espace_chemin, "--bibliotheque", biblio_id, "--sortie", classeur)
    verifier(nom == "ovrelia-mercuriale-ci-abidjan-xof.xlsx", f"nom de fichier : {nom}")
    ovrelia("export-bibliotheque", "--espace", espace_chemin, "--bibliotheque", "absente", "--sortie",
            os.path.join(TRAVAIL, "x.xlsx"), code=1)
    verifier(not os.path.exists(os.path.join(TRAVAIL, "x.xlsx")), "un échec laisse un fichier")

    for chemin, lecteur in ((classeur, "openpyxl"), (relire_par_libreoffice(classeur), "LibreOffice")):
        wb = openpyxl.load_workbook(chemin)
        verifier(wb.sheetnames == ["Bibliothèque de prix", "Ouvrages (Sous-détails)"], f"{lecteur} : feuilles {wb.sheetnames}")
        r = wb["Bibliothèque de prix"]
        entetes = [c.value for c in r[1]]
        verifier(entetes == ["Code", "Désignation", "Famille", "Nature", "Unité", "Prix HT (XOF)", "Dernière MAJ",
                             "Ouvrages liés"], f"{lecteur} : en-têtes {entetes}")
        ids = etat["ordreRessources"]
        verifier(r.max_row == len(ids) + 1, f"{lecteur} : {r.max_row - 1} lignes pour {len(ids)} ressources")
        for i, rid in enumerate(ids):
            ligne = [c.value for c in r[i + 2]]
            res = etat["ressources"][rid]
            prix = biblio["prix"].get(rid)
            verifier(ligne[0] == res["code"] and ligne[1] == res["designation"], f"{lecteur} : ligne {i + 2} {ligne}")
            if prix:
                verifier(Decimal(str(ligne[5])) == Decimal(prix["valeur"]), f"{lecteur} : prix {ligne[5]} != {prix['valeur']}")
                verifier(ligne[6] == prix["majLe"][:10], f"{lecteur} : date {ligne[6]}")
        o = wb["Ouvrages (Sous-détails)"]
        verifier(o.max_row == len(etat["ordreOuvrages"]) + 1, f"{lecteur} : ouvrages {o.max_row - 1}")
        verifier(all(isinstance(c.value, (int, float)) for c in o["E"][1:]), f"{lecteur} : déboursés non numériques")
        if lecteur == "openpyxl":
            # Stored with the writer's padding: 14 characters read 14.71.
            verifier(int(r.column_dimensions["A"].width) == 14 and int(r.column_dimensions["B"].width) == 42,
                     f"largeurs {r.column_dimensions['A'].width} {r.column_dimensions['B'].width}")
            entete = r["A1"]
            verifier(entete.font.bold and entete.font.color.rgb.endswith("FFFFFF"), "en-tête : gras blanc")
            verifier(entete.fill.fgColor.rgb.endswith("1B365D"), f"en-tête : fond {entete.fill.fgColor.rgb}")
            verifier(wb.properties.creator == "OVRELIA", f"auteur {wb.properties.creator}")

    regles = os.path.join(TRAVAIL, "regles.json")
    json.dump([{"nature": "materiau", "mot": "ciment", "pourcent": "10"}], open(regles, "w", encoding="utf-8"))
    lignes = json.loads(ovrelia("simulation", "--espace", espace_chemin, "--regles", regles))
    verifier(len(lignes) == 1 and lignes[0]["groupe"] == "etude", f"simulation : {lignes}")
    if lignes:
        l = lignes[0]
        verifier(Decimal(l["surcout"]) > 0, f"surcoût {l['surcout']}")
        verifier(Decimal(l["totalApres"]) > Decimal(l["totalAvant"]), "le total ne monte pas")
        verifier(Decimal(l["ecart"]) == Decimal(l["totalApres"]) - Decimal(l["totalAvant"]), "écart")
    json.dump([{"nature": "toutes", "mot": "", "pourcent": "-"}], open(regles, "w", encoding="utf-8"))
    verifier(json.loads(ovrelia("simulation", "--espace", espace_chemin, "--regles", regles)) == [],
             "un pourcentage illisible compte comme vide")
    open(regles, "w").write("{pas du json")
    ovrelia("simulation", "--espace", espace_chemin, "--regles", regles, code=2)

    if erreurs:
        sys.exit("\n".join(erreurs))
    print("classeur de bibliothèque et simulation : OK")


main()
