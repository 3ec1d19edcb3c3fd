#!/usr/bin/python3
"""The import operations through `ovrelia espace --corps`: the French DQE read
by rules and merged into an affaire's take-off in one undo step, then the
manual assistant on a layout the rules miss. Usage: operations_import.py OVRELIA DOSSIER"""
import json
import os
import subprocess
import sys

ovrelia, dossier = sys.argv[1], sys.argv[2]
ici = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bordereaux")
os.makedirs(dossier, exist_ok=True)
espace = os.path.join(dossier, "espace.json")
if os.path.exists(espace):
    os.remove(espace)


def appel(operation, args=None, corps=None, code=0):
    cmd = [ovrelia, "espace", espace, operation, json.dumps(args or {}), "--ids", "imp"]
    if corps:
        cmd += ["--corps", os.path.join(ici, corps)]
    r = subprocess.run(cmd, capture_output=True, text=True)
    assert r.returncode == code, (operation, r.returncode, r.stderr)
    return json.loads(r.stdout) if code == 0 else r.stderr


def sommaire(affaire):
    return [(l["type"], l["profondeur"], l["noeud"]["code"]) for l in appel("metre.sommaire", {"affaire": affaire})]


affaire = subprocess.run([ovrelia, "demo", "--espace", espace, "--date", "2026-12-14"], capture_output=True,
                         text=True, check=True).stdout.split()[-1]
avant = sommaire(affaire)
assert avant, "the demonstration take-off is not empty"

r = appel("import.analyser", corps="dqe_lots.xlsx")
assert r["format"] == "xlsx" and [f["nom"] for f in r["feuilles"]] == ["DQE", "Ancien DQE", "DQE (2)"]
p = r["proposition"]
assert p["totalDocument"]["statut"] == "ok", p["totalDocument"]
elements = p["elements"]
ids = [e["id"] for e in elements]
# The undo history lives in one process: merge, look, undo and look again in one script.
script = os.path.join(dossier, "script.json")
with open(script, "w") as f:
    json.dump([["import.fusionner", {"affaire": affaire, "elements": elements, "retenus": ids, "mode": "ajouter"}],
               ["metre.sommaire", {"affaire": affaire}],
               ["annuler", {"magasin": "metre", "affaire": affaire}],
               ["metre.sommaire", {"affaire": affaire}]], f)
r = subprocess.run([ovrelia, "espace", espace, "--script", script, "--ids", "imp"], capture_output=True, text=True)
assert r.returncode == 0, r.stderr
fusion, apres, annule, retour = [json.loads(l) for l in r.stdout.splitlines()]
assert fusion["applique"] and len(fusion["postes"]) == 5, fusion
apres = [(l["type"], l["profondeur"], l["noeud"]["code"]) for l in apres]
assert apres[: len(avant)] == avant and apres[len(avant):] == [
    ("lot", 0, "I"), ("poste", 1, "1.1"), ("poste", 1, "1.2"),
    ("lot", 0, "II"), ("poste", 1, "2.1"), ("poste", 1, "2.2"), ("poste", 1, "2.3")], apres[len(avant):]
assert annule is True
assert [(l["type"], l["profondeur"], l["noeud"]["code"]) for l in retour] == avant, "one undo step removes the import"

# A file that is not a bill, and a workbook the rules cannot read as a DQE.
assert "Format non pris en charge : inconnu" in appel("import.analyser", corps="ecrire_bordereaux.py", code=1)
feuilles = appel("import.manuel.lire", corps="presentation_libre.xlsx")
c = feuilles[0]["correspondance"]
assert c["ligne"] == 0 and c["colonnes"] == {"code": 0, "designation": 1, "unite": 2, "quantite": 3}, c
classees = appel("import.manuel.classer", {"feuille": 0, "correspondance": c}, corps="presentation_libre.xlsx")
assert classees["resume"] == {"lots": 2, "postes": 3, "ignores": 0, "alertes": 0}, classees["resume"]
appel("import.manuel.fusionner", {"affaire": affaire, "rangees": classees["rangees"], "mode": "remplacer"})
assert sommaire(affaire) == [("lot", 0, "A"), ("poste", 1, "A1"), ("poste", 1, "A2"), ("lot", 0, "B"),
                             ("poste", 1, "B1")], sommaire(affaire)
print("ok")
