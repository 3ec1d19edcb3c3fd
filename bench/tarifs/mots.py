"""The designations of the matching benchmark, shared by the catalogue (lancer.mjs
writes the same from mots.json) and the price list: resource k is made of
words chosen from k alone, so a list line k names catalogue resource k."""
import json
import os

with open(os.path.join(os.path.dirname(__file__), "mots.json"), encoding="utf-8") as f:
    MOTS = json.load(f)


def designation(k):
    m = MOTS
    return (
        f"{m['produits'][k % len(m['produits'])]} {m['matieres'][(k // 7) % len(m['matieres'])]} "
        f"{m['tailles'][(k // 31) % len(m['tailles'])]} {m['usages'][(k // 97) % len(m['usages'])]}",
        m["unites"][k % len(m["unites"])],
    )
