/*
 * Reads and edits the pricing record of each poste inside an affaire's prices, and compares
 * compositions. A poste either follows the lines of its linked ouvrage or holds its own
 * composition copied from them; empreinteOrigine stores a fingerprint of the ouvrage's lines taken
 * at copy time, so nouvelleVersion can later tell that the ouvrage changed. Every edit goes
 * through modifierTarification, which lays the changed fields over the current record and writes
 * it back only when something differs, returning the same prices record otherwise.
 */
#include "pricing/tarification.hpp"

#include "pricing/commun.hpp"

#include <map>

namespace ovrelia {
namespace {

// Null when ouvrageId is not text or names no entry in ouvrages, which covers both "no ouvrage"
// and a deleted one.
const Valeur* ouvrageLie(const Valeur& tarification, const Valeur& ouvrages) {
  const Valeur& id = tarification["ouvrageId"];
  return id.estTexte() ? ouvrages.trouver(id.texte()) : nullptr;
}

Valeur avecTarification(const Valeur& prixAffaire, std::string_view posteId, const Valeur& avant, const Valeur& apres) {
  // When nothing changed, the very same prices record is returned, so a no-op edit leaves it
  // untouched.
  if (apres.memeValeur(avant) || apres == avant) return prixAffaire;
  // Missing or non-object postes start from an empty object.
  const Valeur& postes = prixAffaire["postes"].estObjet() ? prixAffaire["postes"] : Valeur::objet();
  return prixAffaire.avec("postes", postes.avec(posteId, apres));
}

// Key of a line in a comparison: its resource, "#", and how many earlier lines share that resource.
std::vector<std::pair<std::string, const Valeur*>> cles(const Valeur& lignes) {
  std::map<std::string, int> rangs;
  std::vector<std::pair<std::string, const Valeur*>> out;
  for (const Valeur& l : lignes.elements()) {
    std::string rid = l["ressourceId"].estTexte() ? std::string(l["ressourceId"].texte()) : std::string("null");
    int rang = rangs[rid]++;
    out.emplace_back(rid + "#" + std::to_string(rang), &l);
  }
  return out;
}

}  // namespace

Valeur tarificationParDefaut() {
  return Valeur::objet({{"source", Valeur("ouvrage")},
                        {"ouvrageId", Valeur()},
                        {"composition", Valeur()},
                        {"empreinteOrigine", Valeur()},
                        {"debourse", Valeur("")},
                        {"benefice", Valeur("")}});
}

// Laying the record over the defaults fills every field a stored record lacks.
Valeur tarificationPoste(const Valeur& prixAffaire, std::string_view posteId) {
  const Valeur* r = prixAffaire["postes"].trouver(posteId);
  if (!r) return tarificationParDefaut();
  return fusionnerChamps(tarificationParDefaut(), *r, {});
}

Valeur modifierTarification(const Valeur& prixAffaire, std::string_view posteId, const Valeur& champs) {
  Valeur avant = tarificationPoste(prixAffaire, posteId);
  Valeur apres = fusionnerChamps(avant, champs, {});
  // A caller that passes origine sets it explicitly, so it is kept as given.
  if (!champs.contient("origine")) {
    // A dry cost taken from a priced file no longer holds once its source changes.
    for (const char* champ : {"debourse", "source", "ouvrageId"}) {
      if (!(apres[champ] == avant[champ])) {
        apres = apres.sans("origine");
        break;
      }
    }
  }
  return avecTarification(prixAffaire, posteId, avant, apres);
}

// Clearing composition and empreinteOrigine makes the poste follow the new ouvrage's lines instead
// of an earlier copy.
Valeur lierOuvrage(const Valeur& prixAffaire, std::string_view posteId, std::string_view ouvrageId) {
  return modifierTarification(prixAffaire, posteId,
                              Valeur::objet({{"source", Valeur("ouvrage")},
                                             {"ouvrageId", Valeur(ouvrageId)},
                                             {"composition", Valeur()},
                                             {"empreinteOrigine", Valeur()}}));
}

Valeur modifierComposition(const Valeur& prixAffaire, std::string_view posteId, const Valeur& ouvrages,
                           const TransformationLignes& transformation) {
  Valeur avant = tarificationPoste(prixAffaire, posteId);
  Valeur apres;
  // A poste that already owns a composition is transformed in place, and the record changes only
  // if the result differs.
  if (avant["composition"].estTableau()) {
    apres = avecSiDifferent(avant, "composition", transformation(avant["composition"]));
  } else if (const Valeur* o = ouvrageLie(avant, ouvrages)) {
    Valeur copie = transformation((*o)["lignes"]);
    // A transformation that changes nothing makes no copy, so the poste keeps following its
    // ouvrage.
    if (copie == (*o)["lignes"]) return prixAffaire;
    // The fingerprint of the ouvrage's lines at copy time is what nouvelleVersion compares against
    // later.
    apres = avant.avec("composition", copie).avec("empreinteOrigine", Valeur(empreinte((*o)["lignes"])));
  } else {
    return prixAffaire;
  }
  return avecTarification(prixAffaire, posteId, avant, apres);
}

Valeur reprendreOuvrage(const Valeur& prixAffaire, std::string_view posteId) {
  // A poste with no stored record has nothing to clear.
  if (!prixAffaire["postes"].contient(posteId)) return prixAffaire;
  return modifierTarification(prixAffaire, posteId,
                              Valeur::objet({{"composition", Valeur()}, {"empreinteOrigine", Valeur()}}));
}

// Accepts the current ouvrage version by refreshing the fingerprint while keeping the own
// composition, so nouvelleVersion becomes false.
Valeur garderVersion(const Valeur& prixAffaire, std::string_view posteId, const Valeur& ouvrages) {
  Valeur t = tarificationPoste(prixAffaire, posteId);
  const Valeur* o = ouvrageLie(t, ouvrages);
  if (!t["composition"].estTableau() || !o) return prixAffaire;
  return modifierTarification(prixAffaire, posteId,
                              Valeur::objet({{"empreinteOrigine", Valeur(empreinte((*o)["lignes"]))}}));
}

std::string etatLien(const Valeur& t, const Valeur& ouvrages) {
  // An own composition wins over the link, even when the ouvrage was deleted.
  if (t["composition"].estTableau()) return "modifie";
  if (!t["ouvrageId"].estTexte()) return "sans_ouvrage";
  return ouvrageLie(t, ouvrages) ? "lie" : "ouvrage_supprime";
}

Valeur compositionEffective(const Valeur& t, const Valeur& ouvrages) {
  if (t["composition"].estTableau()) return t["composition"];
  if (const Valeur* o = ouvrageLie(t, ouvrages))
    return (*o)["lignes"].estTableau() ? (*o)["lignes"] : Valeur::tableau();
  return Valeur::tableau();
}

bool nouvelleVersion(const Valeur& t, const Valeur& ouvrages) {
  const Valeur* o = ouvrageLie(t, ouvrages);
  if (!t["composition"].estTableau() || !o) return false;
  return texteDe(t, "empreinteOrigine") != empreinte((*o)["lignes"]);
}

// Only resource, quantity and loss, in line order, enter the fingerprint; other line fields do not
// change it.
std::string empreinte(const Valeur& lignes) {
  std::vector<Valeur> triplets;
  for (const Valeur& l : lignes.elements())
    triplets.push_back(Valeur::tableau({l["ressourceId"], l["quantite"], l["perte"]}));
  return Valeur::tableau(std::move(triplets)).enJson();
}

std::vector<DifferenceLigne> comparerCompositions(const Valeur& miennes, const Valeur& leurs) {
  auto m = cles(miennes);
  auto l = cles(leurs);
  auto chercher = [](const auto& liste, const std::string& cle) -> const Valeur* {
    for (const auto& [c, v] : liste) {
      if (c == cle) return v;
    }
    return nullptr;
  };
  std::vector<DifferenceLigne> out;
  // Lines of miennes come first, in their order: "retiree" when the key is absent from leurs,
  // "modifiee" when quantity or loss differs as numbers; the lines only in leurs follow as
  // "ajoutee".
  for (const auto& [cle, mienne] : m) {
    const Valeur* leur = chercher(l, cle);
    if (!leur) {
      out.push_back({"retiree", cle, *mienne, Valeur()});
    } else if (texteNombre((*mienne)["quantite"]) != texteNombre((*leur)["quantite"]) ||
               texteNombre((*mienne)["perte"]) != texteNombre((*leur)["perte"])) {
      out.push_back({"modifiee", cle, *mienne, *leur});
    }
  }
  for (const auto& [cle, leur] : l) {
    if (!chercher(m, cle)) out.push_back({"ajoutee", cle, Valeur(), *leur});
  }
  return out;
}

}  // namespace ovrelia
