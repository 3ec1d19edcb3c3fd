#!/usr/bin/python3
"""Building models through the tool: `ovrelia ifc` on the corpus beam (web-ifc
through node when the page's packages are installed: the exact profile volume
wins over the mesh's), untrusted files refused with a message, and the model
operations of `ovrelia espace`: read, proposed, merged in one undo step.
Usage: operations_ifc.py OVRELIA DOSSIER CORPUS"""
import json
import os
import subprocess
import sys

ovrelia, dossier, corpus = sys.argv[1], sys.argv[2], sys.argv[3]
ici = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ifc")
os.makedirs(dossier, exist_ok=True)

poutre = os.path.join(corpus, "ifc", "beam-extruded-solid.ifc")
r = subprocess.run([ovrelia, "ifc", poutre], capture_output=True, text=True, timeout=600)
assert r.returncode == 0, r.stderr
sortie = json.loads(r.stdout)
assert sortie["schema"] == "IFC4" and sortie["projet"] == "Grasshopper Project", sortie
assert sortie["elementsLus"] == 1 and sortie["elementsDecomposes"] == 0 and sortie["elementsReperes"] == 0
[p] = sortie["postes"]
# IPE600 × 10 m: 0.155986 m³ from the profile; a mesh draws the fillets as chamfers (about 4 % more).
assert p["unite"] == "m³" and p["quantite"] == "0.156" and p["geometrie"] == ["profil"], p
assert p["alertes"] == ["quantite_geometrie"] and p["source"] is None, p
assert [(l["element"], l["calcul"]) for l in p["lignes"]] == [("IFCBEAM", "profil")], p["lignes"]

maison = os.path.join(ici, "maison-ifc2x3-mm.ifc")
r = subprocess.run([ovrelia, "ifc", maison, "--sans-maillage"], capture_output=True, text=True)
assert r.returncode == 0, r.stderr
sortie = json.loads(r.stdout)
assert [e["nom"] for e in sortie["etages"]] == ["RDC", "R+1", "Combles"], sortie["etages"]
assert [(p["designation"], p["quantite"]) for p in sortie["postes"]][:1] == [("Maçonnerie – ép. 20 cm", "25")]

# Untrusted files: a message and exit code 1, never a crash.
mauvais = {
    "bonjour.ifc": b"hello",
    "autre.ifc": b"ISO-10303-21;HEADER;FILE_SCHEMA(('AP214'));ENDSEC;DATA;ENDSEC;",
    "tronque.ifc": b"ISO-10303-21;HEADER;FILE_SCHEMA(('IFC4'));ENDSEC;DATA;#1=IFCWALL('a',$,",
    "profond.ifc": b"ISO-10303-21;HEADER;FILE_SCHEMA(('IFC4'));ENDSEC;DATA;#1=IFCWALL(" + b"(" * 200000 + b");",
}
for nom, octets in mauvais.items():
    chemin = os.path.join(dossier, nom)
    with open(chemin, "wb") as f:
        f.write(octets)
    r = subprocess.run([ovrelia, "ifc", chemin, "--sans-maillage"], capture_output=True, text=True, timeout=60)
    assert r.returncode == 1 and "maquette" in r.stderr, (nom, r.returncode, r.stderr)

espace = os.path.join(dossier, "espace.json")
if os.path.exists(espace):
    os.remove(espace)
affaire = subprocess.run([ovrelia, "demo", "--espace", espace, "--date", "2026-12-14"], capture_output=True,
                         text=True, check=True).stdout.split()[-1]


def appel(operation, args, corps=None):
    cmd = [ovrelia, "espace", espace, operation, json.dumps(args), "--ids", "ifc"]
    if corps:
        cmd += ["--corps", corps]
    r = subprocess.run(cmd, capture_output=True, text=True)
    assert r.returncode == 0, (operation, r.stderr)
    return json.loads(r.stdout)


modele = appel("ifc.lire", {}, corps=maison)
assert modele == {"schema": "IFC2X3", "projet": "Maison Crème", "elements": 12,
                  "etages": [{"nom": "RDC", "elevation": "0"}, {"nom": "R+1", "elevation": "3"},
                             {"nom": "Combles", "elevation": None}]}, modele
# Measured figures that are not decimals are ignored, never a failure.
proposition = appel("ifc.proposer", {"maillages": {"20": {"volume": "beaucoup"}, "x": {}}}, corps=maison)
cles = [p["cle"] for p in proposition["postes"] if p["retenuParDefaut"]]
avant = appel("metre.sommaire", {"affaire": affaire})
script = os.path.join(dossier, "script.json")
with open(script, "w") as f:
    json.dump([["ifc.fusionner", {"affaire": affaire, "proposition": proposition, "retenus": cles[:2],
                                  "mode": "ajouter", "textes": {"lots": {"gros_oeuvre": "Structural works"}}}],
               ["metre.sommaire", {"affaire": affaire}],
               ["annuler", {"magasin": "metre", "affaire": affaire}],
               ["metre.sommaire", {"affaire": affaire}]], f)
r = subprocess.run([ovrelia, "espace", espace, "--script", script, "--ids", "ifc"], capture_output=True, text=True)
assert r.returncode == 0, r.stderr
fusion, apres, annule, retour = [json.loads(l) for l in r.stdout.splitlines()]
assert fusion["applique"] and sorted(fusion["postes"]) == sorted(cles[:2]), fusion
nouveaux = [(l["type"], l["noeud"]["designation"]) for l in apres[len(avant):] if l["type"] != "ligne"]
assert nouveaux == [("lot", "Structural works"), ("poste", "Maçonnerie – ép. 20 cm"), ("lot", "Charpente – couverture"),
                    ("poste", "Couverture")], nouveaux
assert annule is True and retour == avant, "one undo step removes the import"
print("ok")
