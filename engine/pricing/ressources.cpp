/*
 * Edits the company record's resources, price libraries, per-affaire price overrides and library
 * assignments. Each operation takes the whole state and returns a new one; when nothing applies or
 * nothing changes, it returns the state as given. A resource's price for an affaire comes first
 * from that affaire's override. Failing that, it comes from the library assigned to the affaire,
 * or else from the default library, which is the first existing id in ordreBibliotheques. Library
 * prices carry a bounded history of earlier values. Libraries whose origin is of type ovrelia and
 * mode suivie are refused by fixerPrix, reviserPrix and library-targeted proposals.
 */
#include "pricing/ressources.hpp"

#include "core/decimal.hpp"
#include "core/nombres.hpp"
#include "pricing/commun.hpp"

#include <algorithm>

namespace ovrelia {
namespace {

// Number of earlier prices kept in a price entry's historique; the oldest are dropped first.
constexpr std::size_t kHistoriqueMax = 23;

// Replaces a single member of the object stored under champ and leaves the rest of the state as it
// is.
Valeur avecMembre(const Valeur& etat, const char* champ, std::string_view id, const Valeur& v) {
  return etat.avec(champ, etat[champ].avec(id, v));
}

}  // namespace

const std::vector<std::string>& naturesRessource() {
  static const std::vector<std::string> n = {"materiau", "main_oeuvre", "materiel", "sous_traitance"};
  return n;
}

std::string prefixeNature(std::string_view nature) {
  if (nature == "main_oeuvre") return "MO";
  if (nature == "materiel") return "MTL";
  if (nature == "sous_traitance") return "ST";
  // Any unknown nature falls back to MAT, in line with ajouterRessource's fallback to materiau.
  return "MAT";
}

const std::vector<std::string>& famillesRessource() {
  static const std::vector<std::string> f = {"Liants & Bétons", "Granulats & Terres",     "Aciers & Coffrages",
                                             "Maçonnerie",      "Revêtements & Peinture", "Plomberie & Électricité",
                                             "Main-d'œuvre",    "Matériel & Engins",      "Sous-traitance"};
  return f;
}

// Only codes made of the prefix followed by digits count; the next code is the largest number plus
// one, padded to three digits. Example: MO-007 and MO-12 give MO-013; no match gives MO-001;
// MO-999 gives MO-1000. Codes such as MO- or MO-1a are ignored.
std::string codeRessourceSuivant(const Valeur& etat, std::string_view nature) {
  std::string prefixe = prefixeNature(nature) + "-";
  BigInt plusGrand = 0;
  etat["ressources"].pourChaqueMembre([&](const std::string&, const Valeur& r) {
    std::string_view code = texteDe(r, "code");
    if (code.size() <= prefixe.size() || code.substr(0, prefixe.size()) != prefixe) return;
    std::string_view chiffres = code.substr(prefixe.size());
    if (chiffres.find_first_not_of("0123456789") != std::string_view::npos) return;
    // Leading zeros stripped: the big-integer reader would take them for octal.
    std::size_t debut = chiffres.find_first_not_of('0');
    // A digit run made only of zeros reads as 0.
    BigInt n{debut == std::string_view::npos ? std::string("0") : std::string(chiffres.substr(debut))};
    if (n > plusGrand) plusGrand = n;
  });
  std::string suivant = BigInt(plusGrand + 1).str();
  if (suivant.size() < 3) suivant.insert(0, 3 - suivant.size(), '0');
  return prefixe + suivant;
}

Creee ajouterRessource(const Valeur& etat, const GenerateurId& nouvelId, const Valeur& champs,
                       std::optional<std::string_view> apres) {
  std::string nature(texteDe(champs, "nature"));
  const auto& natures = naturesRessource();
  // The nature is checked before the code is built, so the code prefix and the stored nature
  // agree.
  if (std::find(natures.begin(), natures.end(), nature) == natures.end()) nature = "materiau";
  std::string id = nouvelId();
  Valeur r = Valeur::objet({{"id", Valeur(id)},
                            {"code", Valeur(codeRessourceSuivant(etat, nature))},
                            {"designation", Valeur("")},
                            {"unite", Valeur("")}});
  // The checked nature is set after the merge, so champs cannot leave an unknown nature in the
  // record.
  r = fusionnerChamps(r, champs).avec("nature", Valeur(nature));
  const Valeur& ordre = etat["ordreRessources"];
  // The new id goes right after apres when that id is in the order list; otherwise it is appended
  // at the end.
  std::size_t i = apres ? indexDansListe(ordre, *apres) : std::string::npos;
  Valeur nouvelOrdre = i == std::string::npos ? ordre.ajoute(Valeur(id)) : ordre.insere(i + 1, Valeur(id));
  return {id, avecMembre(etat, "ressources", id, r).avec("ordreRessources", nouvelOrdre)};
}

Valeur modifierRessource(const Valeur& etat, std::string_view id, const Valeur& champs) {
  const Valeur* r = etat["ressources"].trouver(id);
  if (!r) return etat;
  Valeur nouveau = fusionnerChamps(*r, champs);
  // An edit that changes nothing returns the state as it was given.
  if (nouveau.memeValeur(*r)) return etat;
  return avecMembre(etat, "ressources", id, nouveau);
}

// Walks the ouvrages in ordreOuvrages order and lists each one at most once, because the search
// stops at the first matching line.
std::vector<std::string> ouvragesUtilisant(const Valeur& etat, std::string_view ressourceId) {
  std::vector<std::string> out;
  for (const Valeur& idv : etat["ordreOuvrages"].elements()) {
    const Valeur* o = etat["ouvrages"].trouver(idv.texte());
    if (!o) continue;
    for (const Valeur& l : (*o)["lignes"].elements()) {
      if (l["ressourceId"].estTexte() && l["ressourceId"].texte() == ressourceId) {
        out.push_back(std::string(idv.texte()));
        break;
      }
    }
  }
  return out;
}

Valeur supprimerRessource(const Valeur& etat, std::string_view id) {
  // An unknown resource, or one still used by an ouvrage line, is left in place. Otherwise its
  // prices are also removed from every library and from every affaire's overrides.
  if (!etat["ressources"].contient(id) || !ouvragesUtilisant(etat, id).empty()) return etat;
  Valeur r = etat.avec("ressources", etat["ressources"].sans(id))
                 .avec("ordreRessources", retirerDeListe(etat["ordreRessources"], id));
  Valeur bibliotheques = r["bibliotheques"];
  r["bibliotheques"].pourChaqueMembre([&](const std::string& bid, const Valeur& b) {
    if (b["prix"].contient(id)) bibliotheques = bibliotheques.avec(bid, b.avec("prix", b["prix"].sans(id)));
  });
  Valeur surcharges = r["surcharges"];
  r["surcharges"].pourChaqueMembre([&](const std::string& aid, const Valeur& s) {
    if (s.contient(id)) surcharges = surcharges.avec(aid, s.sans(id));
  });
  return r.avec("bibliotheques", bibliotheques).avec("surcharges", surcharges);
}

// Three cases. A blank value deletes the price. A value equal to the stored one only refreshes
// majLe and keeps the source and history. A new value writes a fresh entry and pushes the old
// value, its date and any source into historique.
Valeur fixerPrix(const Valeur& etat, std::string_view bibliotheque, std::string_view ressource, std::string_view valeur,
                 std::string_view horodatage, std::string_view source) {
  const Valeur* b = etat["bibliotheques"].trouver(bibliotheque);
  if (!b || !estModifiable(*b)) return etat;
  const Valeur& prix = (*b)["prix"];
  const Valeur* actuel = prix.trouver(ressource);
  Valeur nouveauPrix;
  if (trimmed(valeur).empty()) {
    if (!actuel) return etat;
    nouveauPrix = prix.sans(ressource);
  } else if (actuel && texteNombre((*actuel)["valeur"]) == valeur) {
    nouveauPrix = prix.avec(ressource, actuel->avec("majLe", Valeur(horodatage)));
  } else {
    std::vector<Membre> entree{{"valeur", Valeur(valeur)}, {"majLe", Valeur(horodatage)}, {"source", Valeur(source)}};
    if (actuel) {
      std::vector<Valeur> historique = (*actuel)["historique"].elements();
      std::vector<Membre> ancien{{"valeur", (*actuel)["valeur"]}, {"date", (*actuel)["majLe"]}};
      if (actuel->contient("source")) ancien.emplace_back("source", (*actuel)["source"]);
      historique.push_back(Valeur::objet(std::move(ancien)));
      // Keeps only the newest kHistoriqueMax entries; with 24 entries, the first, oldest one is
      // erased.
      if (historique.size() > kHistoriqueMax) {
        historique.erase(historique.begin(), historique.end() - static_cast<std::ptrdiff_t>(kHistoriqueMax));
      }
      entree.emplace_back("historique", Valeur::tableau(std::move(historique)));
    }
    nouveauPrix = prix.avec(ressource, Valeur::objet(std::move(entree)));
  }
  // Covers writes that change nothing, so the state is returned as given.
  if (nouveauPrix.memeValeur(prix)) return etat;
  return avecMembre(etat, "bibliotheques", bibliotheque, b->avec("prix", nouveauPrix));
}

std::optional<Decimal> pourcentRevision(std::string_view pourcent) {
  auto p = pourcentSigne(pourcent);
  // Zero is refused because it would change nothing, and -100 or below because it would bring
  // prices to zero or less. Example: "5" gives 5 and "-100" gives none.
  if (!p || p->isZero() || *p <= Decimal(-100)) return std::nullopt;
  return p;
}

std::optional<Decimal> prixRevise(const Valeur& entree, const Decimal& pourcent, std::string_view devise) {
  auto ancien = lireDecimalOuRien(texteNombre(entree["valeur"]));
  if (!ancien) return std::nullopt;
  // XOF and XAF prices round to whole units and every other currency to 2 decimals. Example: 1000
  // XOF at +2.5 gives 1025.
  long long decimales = devise == "XOF" || devise == "XAF" ? 0 : 2;
  Decimal nouveau = arrondirDecimales(*ancien * (Decimal(1) + pourcent / Decimal(100)), decimales);
  // A price that comes out at or below zero after rounding is skipped rather than stored.
  if (nouveau.sign() <= 0) return std::nullopt;
  return nouveau;
}

Valeur reviserPrix(const Valeur& etat, std::string_view bibliotheque, const std::vector<std::string>& ressources,
                   std::string_view pourcent, std::string_view horodatage) {
  const Valeur* b = etat["bibliotheques"].trouver(bibliotheque);
  if (!b || !estModifiable(*b)) return etat;
  auto p = pourcentRevision(pourcent);
  if (!p) return etat;
  std::string_view devise = texteDe(*b, "devise");
  Valeur r = etat;
  // Each revision goes through fixerPrix on the running state, so it writes history with source
  // saisie. Ids without a price, or with an unreadable one, are skipped.
  for (const std::string& id : ressources) {
    const Valeur* entree = r["bibliotheques"][bibliotheque]["prix"].trouver(id);
    if (!entree) continue;
    auto nouveau = prixRevise(*entree, *p, devise);
    if (!nouveau) continue;
    r = fixerPrix(r, bibliotheque, id, nouveau->toString(), horodatage, "saisie");
  }
  return r;
}

Creee creerBibliotheque(const Valeur& etat, const GenerateurId& nouvelId, const Valeur& champs) {
  std::string id = nouvelId();
  Valeur b = Valeur::objet({{"id", Valeur(id)},
                            {"nom", Valeur("")},
                            {"zone", Valeur("")},
                            {"devise", Valeur(kDeviseBibliothequeParDefaut)},
                            {"periode", Valeur("")}});
  // Prices are reset to an empty object after the merge, so champs cannot bring prices into a new
  // library.
  b = fusionnerChamps(b, champs).avec("prix", Valeur::objet());
  return {id, avecMembre(etat, "bibliotheques", id, b)
                  .avec("ordreBibliotheques", etat["ordreBibliotheques"].ajoute(Valeur(id)))};
}

std::optional<Creee> dupliquerBibliotheque(const Valeur& etat, std::string_view id, const GenerateurId& nouvelId,
                                           std::string_view nouveauNom) {
  const Valeur* b = etat["bibliotheques"].trouver(id);
  if (!b) return std::nullopt;
  std::string nid = nouvelId();
  // The copy keeps every other member, including prices, history and origine, and is placed right
  // after the original in the order list.
  Valeur copie = b->avec("id", Valeur(nid)).avec("nom", Valeur(nouveauNom));
  const Valeur& ordre = etat["ordreBibliotheques"];
  std::size_t i = indexDansListe(ordre, id);
  Valeur nouvelOrdre = i == std::string::npos ? ordre.ajoute(Valeur(nid)) : ordre.insere(i + 1, Valeur(nid));
  return Creee{nid, avecMembre(etat, "bibliotheques", nid, copie).avec("ordreBibliotheques", nouvelOrdre)};
}

Valeur modifierBibliotheque(const Valeur& etat, std::string_view id, const Valeur& champs) {
  const Valeur* b = etat["bibliotheques"].trouver(id);
  if (!b) return etat;
  Valeur nouveau = fusionnerChamps(*b, champs);
  return nouveau.memeValeur(*b) ? etat : avecMembre(etat, "bibliotheques", id, nouveau);
}

std::optional<std::string> bibliothequeParDefaut(const Valeur& etat) {
  for (const Valeur& idv : etat["ordreBibliotheques"].elements()) {
    if (idv.estTexte() && etat["bibliotheques"].contient(idv.texte())) return std::string(idv.texte());
  }
  return std::nullopt;
}

// Makes id the default by moving it to the front of the order list. Affaires listed in affaires
// that had no assignment are first pinned to the old default, so their prices do not move.
// Affaires already assigned are untouched.
Valeur definirParDefaut(const Valeur& etat, std::string_view id, const std::vector<std::string>& affaires) {
  if (!etat["bibliotheques"].contient(id)) return etat;
  auto defaut = bibliothequeParDefaut(etat);
  if (defaut && *defaut == id) return etat;
  Valeur affectations = etat["affectations"].estObjet() ? etat["affectations"] : Valeur::objet();
  if (defaut) {
    // Affaires that followed the old default keep it explicitly.
    for (const std::string& a : affaires) {
      if (!affectations.contient(a)) affectations = affectations.avec(a, Valeur(*defaut));
    }
  }
  Valeur ordre = retirerDeListe(etat["ordreBibliotheques"], id).insere(0, Valeur(id));
  return etat.avec("affectations", affectations).avec("ordreBibliotheques", ordre);
}

std::optional<std::string> bibliothequeDuProjet(const Valeur& etat, std::string_view affaire) {
  // An assignment to a library that no longer exists gives no library, with no fallback to the
  // default.
  if (const Valeur* a = etat["affectations"].trouver(affaire)) {
    if (a->estTexte() && etat["bibliotheques"].contient(a->texte())) return std::string(a->texte());
    return std::nullopt;
  }
  return bibliothequeParDefaut(etat);
}

std::vector<std::string> projetsUtilisant(const Valeur& etat, std::string_view id,
                                          const std::vector<std::string>& affaires) {
  std::vector<std::string> out;
  for (const std::string& a : affaires) {
    auto b = bibliothequeDuProjet(etat, a);
    if (b && *b == id) out.push_back(a);
  }
  return out;
}

std::optional<std::string> raisonSuppression(const Valeur& etat, std::string_view id,
                                             const std::vector<std::string>& affaires) {
  // Returns the reason a deletion is refused: derniere when the order list holds one id or fewer,
  // utilisee when an affaire resolves to this library. An empty result means deletion is allowed.
  if (etat["ordreBibliotheques"].elements().size() <= 1) return "derniere";
  if (!projetsUtilisant(etat, id, affaires).empty()) return "utilisee";
  return std::nullopt;
}

Valeur supprimerBibliotheque(const Valeur& etat, std::string_view id, const std::vector<std::string>& affaires) {
  if (!etat["bibliotheques"].contient(id) || raisonSuppression(etat, id, affaires)) return etat;
  Valeur r = etat.avec("bibliotheques", etat["bibliotheques"].sans(id))
                 .avec("ordreBibliotheques", retirerDeListe(etat["ordreBibliotheques"], id));
  Valeur affectations = r["affectations"];
  // Assignments to the deleted library are removed, so those affaires fall back to the default.
  r["affectations"].pourChaqueMembre([&](const std::string& a, const Valeur& b) {
    if (b.estTexte() && b.texte() == id) affectations = affectations.sans(a);
  });
  r = r.avec("affectations", affectations);
  // An active library that was deleted is replaced by the new default, or by null when no library
  // remains.
  if (r["bibliothequeActive"].estTexte() && r["bibliothequeActive"].texte() == id) {
    auto premiere = bibliothequeParDefaut(r);
    r = r.avec("bibliothequeActive", premiere ? Valeur(*premiere) : Valeur());
  }
  return r;
}

Valeur attribuerBibliotheque(const Valeur& etat, std::string_view affaire,
                             std::optional<std::string_view> bibliotheque) {
  // An unknown library id is refused; a missing one is passed on as null.
  if (bibliotheque && !etat["bibliotheques"].contient(*bibliotheque)) return etat;
  Valeur affectations = etat["affectations"].estObjet() ? etat["affectations"] : Valeur::objet();
  Valeur nouvelles = avecSiDifferent(affectations, affaire, bibliotheque ? Valeur(*bibliotheque) : Valeur());
  return nouvelles.memeValeur(etat["affectations"]) ? etat : etat.avec("affectations", nouvelles);
}

Valeur fixerSurcharge(const Valeur& etat, std::string_view affaire, std::string_view ressource,
                      std::string_view valeur) {
  const Valeur& surcharges = etat["surcharges"];
  Valeur duProjet = surcharges[affaire].estObjet() ? surcharges[affaire] : Valeur::objet();
  // A blank value removes the override. An affaire left with no overrides loses its entry, so
  // surcharges keeps no empty objects.
  Valeur nouveau =
      trimmed(valeur).empty() ? duProjet.sans(ressource) : avecSiDifferent(duProjet, ressource, Valeur(valeur));
  if (nouveau.memeValeur(duProjet)) return etat;
  Valeur s = surcharges.estObjet() ? surcharges : Valeur::objet();
  return etat.avec("surcharges", nouveau.nombreDeMembres() == 0 ? s.sans(affaire) : s.avec(affaire, nouveau));
}

std::optional<PrixTrouve> prixRessource(const Valeur& etat, std::string_view affaire, std::string_view ressource) {
  // The affaire's override wins over its library; the second field tells which one answered.
  std::string_view propre = texteNombre(etat["surcharges"][affaire][ressource]);
  if (!propre.empty()) return PrixTrouve{std::string(propre), "surcharge"};
  auto b = bibliothequeDuProjet(etat, affaire);
  if (!b) return std::nullopt;
  const Valeur* entree = etat["bibliotheques"][*b]["prix"].trouver(ressource);
  if (!entree) return std::nullopt;
  return PrixTrouve{std::string(texteNombre((*entree)["valeur"])), "bibliotheque"};
}

Valeur originePrix(const Valeur& etat, std::string_view affaire, std::string_view ressource) {
  std::string_view propre = texteNombre(etat["surcharges"][affaire][ressource]);
  // Uses the same precedence as prixRessource but describes the origin; a library price with no
  // source is reported as saisie.
  if (!propre.empty()) return Valeur::objet({{"type", Valeur("projet")}, {"valeur", Valeur(propre)}});
  auto b = bibliothequeDuProjet(etat, affaire);
  if (!b) return Valeur();
  const Valeur* entree = etat["bibliotheques"][*b]["prix"].trouver(ressource);
  if (!entree) return Valeur();
  std::string_view source = texteDe(*entree, "source");
  return Valeur::objet({{"type", Valeur("bibliotheque")},
                        {"valeur", Valeur(texteNombre((*entree)["valeur"]))},
                        {"bibliotheque", Valeur(*b)},
                        {"majLe", (*entree)["majLe"]},
                        {"source", Valeur(source.empty() ? std::string_view("saisie") : source)}});
}

// Looks among the other libraries with the same currency for the entry with the latest majLe.
Valeur dernierPrixAilleurs(const Valeur& etat, std::string_view ressource, std::string_view devise,
                           std::string_view bibliothequeAIgnorer) {
  const Valeur* meilleure = nullptr;
  std::string meilleureId;
  for (const Valeur& idv : etat["ordreBibliotheques"].elements()) {
    if (idv.texte() == bibliothequeAIgnorer) continue;
    const Valeur* b = etat["bibliotheques"].trouver(idv.texte());
    if (!b || texteDe(*b, "devise") != devise) continue;
    const Valeur* entree = (*b)["prix"].trouver(ressource);
    if (!entree) continue;
    // majLe values are compared as text, and the strict comparison keeps the earlier library in
    // the order on a tie.
    if (!meilleure || texteDe(*entree, "majLe") > texteDe(*meilleure, "majLe")) {
      meilleure = entree;
      meilleureId = idv.texte();
    }
  }
  if (!meilleure) return Valeur();
  std::string_view source = texteDe(*meilleure, "source");
  return Valeur::objet({{"valeur", Valeur(texteNombre((*meilleure)["valeur"]))},
                        {"bibliotheque", Valeur(meilleureId)},
                        {"majLe", (*meilleure)["majLe"]},
                        {"source", Valeur(source.empty() ? std::string_view("saisie") : source)}});
}

Valeur appliquerPropositions(const Valeur& etat, std::string_view affaire, std::string_view cible, const Valeur& items,
                             std::string_view horodatage) {
  Valeur r = etat;
  for (const Valeur& item : items.elements()) {
    std::string_view ressource = texteDe(item, "ressourceId");
    std::string_view valeur = texteNombre(item["valeur"]);
    // A cible other than projet or bibliotheque changes nothing. For bibliotheque, the library is
    // resolved again from the running state for each item.
    if (cible == "projet") {
      r = fixerSurcharge(r, affaire, ressource, valeur);
    } else if (cible == "bibliotheque") {
      auto b = bibliothequeDuProjet(r, affaire);
      if (!b || !estModifiable(r["bibliotheques"][*b])) continue;
      std::string_view source = texteDe(item, "source");
      r = fixerPrix(r, *b, ressource, valeur, horodatage, source.empty() ? std::string_view("saisie") : source);
    }
  }
  return r;
}

Creee ressourceDepuisReference(const Valeur& etat, const GenerateurId& nouvelId, const Valeur& item,
                               std::string_view bibliotheque, std::string_view horodatage) {
  Creee c = ajouterRessource(etat, nouvelId,
                             Valeur::objet({{"designation", Valeur(texteDe(item, "designation"))},
                                            {"nature", Valeur(texteDe(item, "nature"))},
                                            {"unite", Valeur(texteDe(item, "unite"))}}));
  const Valeur* b = c.etat["bibliotheques"].trouver(bibliotheque);
  const Valeur& reference = item["reference"];
  // The median becomes the new resource's price only when the library exists and the reference has
  // the same currency.
  if (b && reference.estObjet() && texteDe(reference, "devise") == texteDe(*b, "devise")) {
    try {
      // The median may come as a JSON number with an exponent: written back in plain form.
      Decimal mediane = Decimal::parse(trimmed(texteNombre(reference["mediane"])));
      c.etat = fixerPrix(c.etat, bibliotheque, c.id, mediane.toString(), horodatage, "reference");
    } catch (const std::exception&) {
    }
  }
  return c;
}

Couverture couverture(const Valeur& etat, const Valeur& bibliotheque) {
  Couverture c;
  const Valeur& prix = bibliotheque["prix"];
  for (const Valeur& idv : etat["ordreRessources"].elements()) {
    // total counts every id in the resource order, and renseignes counts those this library
    // prices. The oldest and newest majLe are compared as text.
    ++c.total;
    const Valeur* entree = prix.trouver(idv.texte());
    if (!entree) continue;
    ++c.renseignes;
    std::string maj(texteDe(*entree, "majLe"));
    if (!c.plusAncien || maj < *c.plusAncien) c.plusAncien = maj;
    if (!c.plusRecent || maj > *c.plusRecent) c.plusRecent = maj;
  }
  return c;
}

Propositions bibliothequesProposees(const Valeur& etat) {
  Propositions p;
  for (const Valeur& id : etat["ordreBibliotheques"].elements()) {
    const Valeur* b = etat["bibliotheques"].trouver(id.texte());
    if (!b) continue;
    const Valeur& devise = (*b)["devise"];
    p.choix.push_back({std::string(id.texte()), std::string(texteDe(*b, "nom")),
                       devise.estTexte() ? std::string(devise.texte()) : kDeviseBibliothequeParDefaut,
                       typeBibliotheque(*b), couverture(etat, *b)});
  }
  // The first library is preselected only when it prices at least one resource.
  if (!p.choix.empty() && p.choix.front().couverture.renseignes > 0) p.preselection = p.choix.front().id;
  return p;
}

std::string typeBibliotheque(const Valeur& bibliotheque) {
  std::string_view type = texteDe(bibliotheque["origine"], "type");
  // A library whose origin has no type counts as entreprise.
  return type.empty() ? "entreprise" : std::string(type);
}

bool estModifiable(const Valeur& bibliotheque) {
  const Valeur& origine = bibliotheque["origine"];
  return !(texteDe(origine, "type") == "ovrelia" && texteDe(origine, "mode") == "suivie");
}

}  // namespace ovrelia
