/*
 * Edits the ouvrage library kept in a Valeur state: ouvrages by id under "ouvrages", their order
 * under "ordreOuvrages", and each ouvrage's lines in "lignes". Each function returns a new state,
 * or the given one when the ouvrage or line is not found. Crew members are turned into time
 * quantities from the output rate and hours per day. `recalculerEquipe` folds those quantities
 * into lines flagged "equipe", leaving manual lines alone. New ids always come from the supplied
 * generator.
 */
#include "pricing/ouvrages.hpp"

#include "core/nombres.hpp"
#include "pricing/commun.hpp"
#include "takeoff/unites.hpp"

#include <algorithm>
#include <map>

namespace ovrelia {
namespace {

// Returns `etat` itself when the stored ouvrage already equals the new one, so an edit that
// changes nothing keeps the same state.
Valeur avecOuvrage(const Valeur& etat, std::string_view id, const Valeur& ouvrage) {
  const Valeur* actuel = etat["ouvrages"].trouver(id);
  if (actuel && actuel->memeValeur(ouvrage)) return etat;
  return etat.avec("ouvrages", etat["ouvrages"].avec(id, ouvrage));
}

// Linear search by "id"; `npos` when absent.
std::size_t indexLigne(const Valeur& lignes, std::string_view id) {
  const auto& e = lignes.elements();
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (texteDe(e[i], "id") == id) return i;
  }
  return std::string::npos;
}

Valeur ligneVide(const std::string& id) {
  return Valeur::objet(
      {{"id", Valeur(id)}, {"ressourceId", Valeur()}, {"quantite", Valeur("")}, {"perte", Valeur("")}});
}

// A decimal greater than zero, or the message "<libellé> invalide : <valeur>".
std::optional<Decimal> strictementPositif(std::string_view texte, const char* libelle, std::string& message) {
  auto v = lireDecimalOuRien(texte);
  if (!v || v->sign() <= 0) {
    message = std::string(libelle) + " invalide : " + std::string(texte);
    return std::nullopt;
  }
  return v;
}

}  // namespace

Creee creerOuvrage(const Valeur& etat, const GenerateurId& nouvelId, const Valeur& champs) {
  // The code counts the ordered ouvrages plus one, padded to 3 digits: with 4 ouvrages the next is
  // "OUV-005", and past 999 there is no padding.
  std::string numero = std::to_string(etat["ordreOuvrages"].elements().size() + 1);
  if (numero.size() < 3) numero.insert(0, 3 - numero.size(), '0');
  std::string id = nouvelId();
  Valeur o = Valeur::objet(
      {{"id", Valeur(id)}, {"code", Valeur("OUV-" + numero)}, {"designation", Valeur("")}, {"unite", Valeur("")}});
  // `champs` cannot set the id or the lines, and a new ouvrage always starts with no lines.
  o = fusionnerChamps(o, champs, {"id", "lignes"}).avec("lignes", Valeur::tableau());
  return {id, avecOuvrage(etat, id, o).avec("ordreOuvrages", etat["ordreOuvrages"].ajoute(Valeur(id)))};
}

Valeur modifierOuvrage(const Valeur& etat, std::string_view id, const Valeur& champs) {
  const Valeur* o = etat["ouvrages"].trouver(id);
  if (!o) return etat;
  return avecOuvrage(etat, id, fusionnerChamps(*o, champs));
}

std::optional<Creee> dupliquerOuvrage(const Valeur& etat, std::string_view id, const GenerateurId& nouvelId,
                                      std::string_view suffixe) {
  const Valeur* o = etat["ouvrages"].trouver(id);
  if (!o) return std::nullopt;
  std::string nid = nouvelId();
  // Every copied line and crew member gets a fresh id, so the copy shares none with the original.
  auto nouveauxIds = [&](const Valeur& liste) {
    std::vector<Valeur> copie;
    for (const Valeur& l : liste.elements()) copie.push_back(l.avec("id", Valeur(nouvelId())));
    return Valeur::tableau(std::move(copie));
  };
  // The suffix follows a space, and trimming drops that space when the suffix is empty.
  std::string designation = std::string(texteDe(*o, "designation")) + " " + std::string(suffixe);
  Valeur copie = o->avec("id", Valeur(nid))
                     .avec("designation", Valeur(trimmed(designation)))
                     .avec("lignes", nouveauxIds((*o)["lignes"]));
  if (o->contient("equipe")) copie = copie.avec("equipe", nouveauxIds((*o)["equipe"]));
  const Valeur& ordre = etat["ordreOuvrages"];
  std::size_t i = indexDansListe(ordre, id);
  // The copy is placed right after the original, or at the end when the original is not in the
  // order.
  Valeur nouvelOrdre = i == std::string::npos ? ordre.ajoute(Valeur(nid)) : ordre.insere(i + 1, Valeur(nid));
  return Creee{nid, avecOuvrage(etat, nid, copie).avec("ordreOuvrages", nouvelOrdre)};
}

Valeur supprimerOuvrage(const Valeur& etat, std::string_view id) {
  // Removes the ouvrage from both the map and the order.
  if (!etat["ouvrages"].contient(id)) return etat;
  return etat.avec("ouvrages", etat["ouvrages"].sans(id))
      .avec("ordreOuvrages", retirerDeListe(etat["ordreOuvrages"], id));
}

std::optional<Creee> ajouterLigne(const Valeur& etat, std::string_view ouvrage, const GenerateurId& nouvelId,
                                  std::optional<std::string_view> apres) {
  const Valeur* o = etat["ouvrages"].trouver(ouvrage);
  if (!o) return std::nullopt;
  std::string id = nouvelId();
  const Valeur& lignes = (*o)["lignes"];
  // The new line goes after `apres` when that line is found, and at the end otherwise.
  std::size_t i = apres ? indexLigne(lignes, *apres) : std::string::npos;
  Valeur nouvelles = i == std::string::npos ? lignes.ajoute(ligneVide(id)) : lignes.insere(i + 1, ligneVide(id));
  return Creee{id, avecOuvrage(etat, ouvrage, o->avec("lignes", nouvelles))};
}

Valeur modifierLigne(const Valeur& etat, std::string_view ouvrage, std::string_view ligne, const Valeur& champs) {
  const Valeur* o = etat["ouvrages"].trouver(ouvrage);
  if (!o) return etat;
  const Valeur& lignes = (*o)["lignes"];
  std::size_t i = indexLigne(lignes, ligne);
  if (i == std::string::npos) return etat;
  return avecOuvrage(etat, ouvrage,
                     o->avec("lignes", lignes.avecElement(i, fusionnerChamps(lignes.elements()[i], champs))));
}

Valeur supprimerLigne(const Valeur& etat, std::string_view ouvrage, std::string_view ligne) {
  const Valeur* o = etat["ouvrages"].trouver(ouvrage);
  if (!o) return etat;
  std::size_t i = indexLigne((*o)["lignes"], ligne);
  if (i == std::string::npos) return etat;
  return avecOuvrage(etat, ouvrage, o->avec("lignes", (*o)["lignes"].retire(i)));
}

// One entry per crew member, in crew order. The rate falls back to `rendementParDefaut` when
// blank. Unit h gives nombre × hours per day / rate; unit j gives nombre / rate. Example: 2
// workers, unit h, 8 hours, rate 20 → 0.8.
std::vector<QuantiteMembre> quantitesEquipe(const Valeur& etat, const Valeur& ouvrage, std::string_view heuresParJour,
                                            std::optional<std::string_view> rendementParDefaut) {
  std::vector<QuantiteMembre> out;
  std::string_view rendement = texteNombre(ouvrage["rendement"]);
  if (trimmed(rendement).empty() && rendementParDefaut) rendement = *rendementParDefaut;
  bool sansRendement = trimmed(rendement).empty();
  for (const Valeur& m : ouvrage["equipe"].elements()) {
    QuantiteMembre q;
    q.membreId = texteDe(m, "id");
    // A member without a resource id gets only its `membreId`, with no message.
    if (!m["ressourceId"].estTexte()) {
      out.push_back(q);
      continue;
    }
    q.ressourceId = m["ressourceId"].texte();
    // Without a rate no quantity is computed and no message is set.
    if (sansRendement) {
      out.push_back(q);
      continue;
    }
    const UniteNormalisee normalisee = normaliserUnite(texteDe(etat["ressources"][q.ressourceId], "unite"));
    const std::string& unite = normalisee.code;
    std::optional<Decimal> facteur;
    if (unite == "h") {
      facteur = strictementPositif(heuresParJour, "Heures par jour", q.message);
    } else if (unite == "j") {
      facteur = Decimal(1);
    } else {
      q.message = "Unité de temps attendue (h ou j) : " + unite;
    }
    if (facteur) {
      auto nombre = strictementPositif(texteNombre(m["nombre"]), "Nombre", q.message);
      // The rate is checked only when the number is valid, so the message names the first invalid
      // value.
      auto r = nombre ? strictementPositif(rendement, "Rendement", q.message) : std::nullopt;
      if (nombre && r) q.quantite = *nombre * *facteur / *r;
    }
    out.push_back(q);
  }
  return out;
}

// Sums members per resource, writes the total into the first line of that resource and flags it
// "equipe". Further lines of that resource and flagged lines whose resource is no longer computed
// are dropped. Resources without any line get new ones at the end.
Valeur recalculerEquipe(const Valeur& etat, std::string_view ouvrage, std::string_view heuresParJour,
                        const GenerateurId& nouvelId) {
  const Valeur* o = etat["ouvrages"].trouver(ouvrage);
  if (!o) return etat;
  // Members of one resource add up; the running sum is kept to 6 decimals.
  std::vector<std::string> ordre;
  std::map<std::string, Decimal, std::less<>> calculees;
  for (const QuantiteMembre& q : quantitesEquipe(etat, *o, heuresParJour)) {
    if (!q.quantite) continue;
    auto it = calculees.find(q.ressourceId);
    if (it == calculees.end()) {
      ordre.push_back(q.ressourceId);
      // Example: members of 0.1234567 and 0.2 give 0.123457, then 0.323457.
      calculees.emplace(q.ressourceId, arrondirDecimales(*q.quantite, 6));
    } else {
      it->second = arrondirDecimales(it->second + *q.quantite, 6);
    }
  }
  std::vector<Valeur> lignes;
  std::vector<std::string> placees;
  for (const Valeur& l : (*o)["lignes"].elements()) {
    std::string_view rid =
        l["ressourceId"].estTexte() ? std::string_view(l["ressourceId"].texte()) : std::string_view();
    auto it = rid.empty() ? calculees.end() : calculees.find(rid);
    if (it != calculees.end()) {
      // A second line of an already placed resource is dropped.
      if (std::find(placees.begin(), placees.end(), rid) != placees.end()) continue;
      placees.emplace_back(rid);
      lignes.push_back(
          avecSiDifferent(avecSiDifferent(l, "quantite", Valeur(it->second.toString())), "equipe", Valeur(true)));
    } else if (!l["equipe"].booleen()) {
      lignes.push_back(l);
    }
  }
  // New lines follow the order in which resources first appear among the members.
  for (const std::string& rid : ordre) {
    if (std::find(placees.begin(), placees.end(), rid) != placees.end()) continue;
    lignes.push_back(Valeur::objet({{"id", Valeur(nouvelId())},
                                    {"ressourceId", Valeur(rid)},
                                    {"quantite", Valeur(calculees.find(rid)->second.toString())},
                                    {"perte", Valeur("")},
                                    {"equipe", Valeur(true)}}));
  }
  return avecOuvrage(etat, ouvrage, avecSiDifferent(*o, "lignes", Valeur::tableau(std::move(lignes))));
}

Valeur modifierEquipe(const Valeur& etat, std::string_view ouvrage, const Valeur& champs,
                      std::string_view heuresParJour, const GenerateurId& nouvelId) {
  const Valeur* o = etat["ouvrages"].trouver(ouvrage);
  if (!o) return etat;
  Valeur nouveau = *o;
  // Only "rendement" and "equipe" are taken from `champs`, and the lines are recalculated at once
  // with them.
  for (const char* champ : {"rendement", "equipe"}) {
    if (const Valeur* v = champs.trouver(champ)) nouveau = avecSiDifferent(nouveau, champ, *v);
  }
  return recalculerEquipe(avecOuvrage(etat, ouvrage, nouveau), ouvrage, heuresParJour, nouvelId);
}

Valeur recalculerToutesLesEquipes(const Valeur& etat, std::string_view heuresParJour, const GenerateurId& nouvelId) {
  Valeur r = etat;
  for (const Valeur& idv : etat["ordreOuvrages"].elements()) {
    const Valeur* o = etat["ouvrages"].trouver(idv.texte());
    // Ouvrages without a crew are skipped, so their lines flagged "equipe" are not removed.
    if (o && !(*o)["equipe"].elements().empty()) r = recalculerEquipe(r, idv.texte(), heuresParJour, nouvelId);
  }
  return r;
}

// A proposal with no resource id but a "nouvelle" object creates that resource first. Resources
// already in the crew are skipped, and each new line is marked with origine "ia". Mode "remplacer"
// drops existing lines except crew ones; any other mode keeps them and appends.
Valeur integrerComposition(const Valeur& etat, std::string_view ouvrage, const Valeur& proposees,
                           const GenerateurId& nouvelId, std::string_view mode) {
  if (!etat["ouvrages"].contient(ouvrage)) return etat;
  Valeur r = etat;
  std::vector<Valeur> nouvelles;
  const Valeur& equipe = etat["ouvrages"][ouvrage]["equipe"];
  auto dansEquipe = [&](std::string_view rid) {
    for (const Valeur& m : equipe.elements()) {
      if (m["ressourceId"].estTexte() && m["ressourceId"].texte() == rid) return true;
    }
    return false;
  };
  for (const Valeur& p : proposees.elements()) {
    std::string rid = p["ressourceId"].estTexte() ? std::string(p["ressourceId"].texte()) : std::string();
    if (rid.empty() && p["nouvelle"].estObjet()) {
      const Valeur& n = p["nouvelle"];
      Creee c = ajouterRessource(r, nouvelId,
                                 Valeur::objet({{"designation", Valeur(texteDe(n, "designation"))},
                                                {"nature", Valeur(texteDe(n, "nature"))},
                                                {"unite", Valeur(texteDe(n, "unite"))}}));
      r = c.etat;
      rid = c.id;
    }
    // A crew resource is skipped because `recalculerEquipe` owns its line.
    if (rid.empty() || dansEquipe(rid)) continue;
    // A loss of "0" is stored as an empty text.
    std::string_view perte = texteNombre(p["perte"]);
    nouvelles.push_back(Valeur::objet({{"id", Valeur(nouvelId())},
                                       {"ressourceId", Valeur(rid)},
                                       {"quantite", Valeur(texteNombre(p["quantite"]))},
                                       {"perte", Valeur(perte == "0" ? std::string_view() : perte)},
                                       {"origine", Valeur("ia")}}));
  }
  // Read from `r`, which may already hold resources created above.
  const Valeur& o = r["ouvrages"][ouvrage];
  std::vector<Valeur> lignes;
  for (const Valeur& l : o["lignes"].elements()) {
    if (mode != "remplacer" || l["equipe"].booleen()) lignes.push_back(l);
  }
  lignes.insert(lignes.end(), nouvelles.begin(), nouvelles.end());
  return avecOuvrage(r, ouvrage, avecSiDifferent(o, "lignes", Valeur::tableau(std::move(lignes))));
}

}  // namespace ovrelia
