/*
 * Builds the execution budget of a won affaire and the lists around it. budgetParLot walks the
 * priced tree once. It multiplies each poste's frozen dry cost by its quantity and spreads the
 * result over cost categories for each root lot. lignesBudget merges that map with the recorded
 * real costs into display lines, which indicateurs totals against the contract amount. Each
 * category slot is an optional, and an empty slot means nothing was recorded; that is how empty
 * groups and lines are dropped.
 */
#include "execution/budget.hpp"

#include "core/messages.hpp"
#include "core/nombres.hpp"
#include "pricing/chiffrage.hpp"
#include "pricing/commun.hpp"
#include "pricing/tarification.hpp"

#include <algorithm>
#include <unordered_map>

namespace ovrelia {
namespace {

// Zero amounts are dropped, so a slot exists only once something non-zero landed in it.
// budgetParLot relies on this to erase groups left empty.
void ajouter(MontantsParCategorie& m, int categorie, const Decimal& montant) {
  if (montant.isZero()) return;
  auto& c = m[static_cast<std::size_t>(categorie)];
  c = c ? *c + montant : montant;
}

// The nature shares of a composition in the order the natures first appear
// (sum of the nature's lines / total); empty when the total is zero.
std::vector<std::pair<int, Decimal>> partsOrdonnees(const Valeur& lignes, const ResultatComposition& cout,
                                                    const Valeur& ressources) {
  std::vector<std::pair<int, Decimal>> parts;
  if (cout.total.isZero()) return parts;
  const auto& e = lignes.elements();
  // Composition lines and costed lines are paired by position, up to the shorter list. A line
  // without an amount or without a resource id adds nothing.
  for (std::size_t i = 0; i < e.size() && i < cout.lignes.size(); ++i) {
    if (!cout.lignes[i].montant || !e[i]["ressourceId"].estTexte()) continue;
    int n = rangCategorie(texteDe(ressources["ressources"][e[i]["ressourceId"].texte()], "nature"));
    // Only ranks 0 to 3 (materiau to sous_traitance) take a share. A resource of any other or
    // unknown nature is left out, so the shares may add up to less than 1.
    if (n < 0 || n > 3) continue;
    auto it = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == n; });
    if (it == parts.end()) parts.emplace_back(n, *cout.lignes[i].montant);
    else it->second += *cout.lignes[i].montant;
  }
  // E.g. lines of 60 materiau and 40 main_oeuvre over a total of 100 give (0, 0.6) then (1, 0.4).
  for (auto& [n, somme] : parts) somme = somme / cout.total;
  return parts;
}

}  // namespace

int rangCategorie(std::string_view categorie) {
  for (std::size_t i = 0; i < kCategoriesBudget.size(); ++i)
    if (categorie == kCategoriesBudget[i]) return static_cast<int>(i);
  return -1;
}

BudgetParLot budgetParLot(Chiffrage& c) {
  BudgetParLot budget;
  const EntreesChiffrage& e = c.entrees();
  const Valeur& gel = e.prix["gel"];
  if (!gel.estObjet()) return budget;
  const Valeur& ouvrages = e.ressources["ouvrages"];
  // Many postes follow one library ouvrage: its shares are worked out once.
  std::unordered_map<std::string, std::vector<std::pair<int, Decimal>>> partsParOuvrage;
  // A poste belongs to the depth-0 lot whose rows end before `fin`. Postes at depth 0, or past the
  // current root lot's range, fall into "racine".
  std::string racineCourante = "racine";
  std::size_t finRacine = 0;
  for (std::size_t i = 0; i < c.arbre().size(); ++i) {
    const LigneArbre& l = c.arbre()[i];
    if (l.lot) {
      if (l.profondeur == 0) racineCourante = l.id, finRacine = l.fin;
      continue;
    }
    std::string groupe = l.profondeur == 0 || i >= finRacine ? "racine" : racineCourante;
    const PosteChiffre& p = *l.poste;
    const Valeur& fige = gel["postes"][p.id];
    auto debourse = lireDecimalOuRien(texteNombre(fige["debourse"]));
    // Without a readable frozen dry cost or a quantity, the poste adds nothing.
    if (!debourse || !p.quantite.quantite) continue;
    Decimal montant = *debourse * *p.quantite.quantite;
    MontantsParCategorie& m = budget[groupe];
    std::string_view source = texteDe(p.tarification, "source");
    if (source == "sous_traitance") {
      ajouter(m, 3, montant);
    } else if (source == "direct") {
      ajouter(m, 5, montant);
    } else {
      const Valeur& oid = p.tarification["ouvrageId"];
      // A poste that follows a library ouvrage with no composition array of its own is split by
      // that ouvrage's lines, cached by its id. Any other poste is split by its effective
      // composition costed at project prices.
      const bool duCatalogue =
          !p.tarification["composition"].estTableau() && oid.estTexte() && ouvrages.contient(oid.texte());
      std::vector<std::pair<int, Decimal>> propres;
      const std::vector<std::pair<int, Decimal>>* trouvees = &propres;
      if (duCatalogue) {
        auto [it, nouveau] = partsParOuvrage.try_emplace(std::string(oid.texte()));
        if (nouveau) {
          const Valeur& ouvrage = ouvrages[oid.texte()];
          it->second = partsOrdonnees(ouvrage["lignes"], c.debourse().ouvrage(oid.texte(), ouvrage), e.ressources);
        }
        trouvees = &it->second;
      } else {
        Valeur lignes = compositionEffective(p.tarification, ouvrages);
        if (!lignes.elements().empty())
          propres = partsOrdonnees(lignes, coutComposition(lignes, c.prixProjet()), e.ressources);
      }
      const auto& parts = *trouvees;
      // No share at all (zero total, or no resource of a split nature) leaves the whole amount in
      // non_ventile.
      if (parts.empty()) {
        ajouter(m, 5, montant);
      } else {
        Decimal reparti;
        // Every share but the last is applied, and the last nature takes what remains, including
        // any part left out of the shares. So the parts add up exactly: 1000 with shares 0.6 and
        // 0.4 gives 600, then 1000 − 600 = 400.
        for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
          Decimal part = montant * parts[k].second;
          reparti += part;
          ajouter(m, parts[k].first, part);
        }
        ajouter(m, parts.back().first, montant - reparti);
      }
    }
    // Site costs come on top of the dry cost: a frozen fraisChantier of 5 on 1000 adds 50 to
    // frais_chantier.
    auto fc = lireDecimalOuRien(texteNombre(fige["k"]["pourcents"]["fraisChantier"]));
    if (fc) ajouter(m, 4, montant * *fc / Decimal(100));
    // budget[groupe] above created the group; if this poste left every slot empty, the group is
    // dropped again.
    if (std::all_of(m.begin(), m.end(), [](const auto& x) { return !x; })) budget.erase(groupe);
  }
  return budget;
}

std::vector<LigneBudget> lignesBudget(const BudgetParLot& budget, const Valeur& couts) {
  std::map<std::string, std::array<std::optional<Decimal>, 6>, std::less<>> reels;
  // Real costs are summed per group and category. A cost with an unknown category or an unreadable
  // amount is skipped, and a blank lotId counts as "racine" to meet the budget's groups.
  if (couts.estTableau()) {
    for (const Valeur& cout : couts.elements()) {
      int n = rangCategorie(texteDe(cout, "categorie"));
      auto m = lireDecimalOuRien(texteNombre(cout["montant"]));
      if (n < 0 || !m) continue;
      std::string lot(texteDe(cout, "lotId"));
      if (lot.empty()) lot = "racine";
      auto& r = reels[lot][static_cast<std::size_t>(n)];
      r = r ? *r + *m : *m;
    }
  }
  std::vector<LigneBudget> lignes;
  // One line per category in display order, skipping categories empty on both sides; a missing
  // side reads as 0.
  auto groupe = [&](const std::string& lot) {
    auto b = budget.find(lot);
    auto r = reels.find(lot);
    for (std::size_t k = 0; k < kCategoriesBudget.size(); ++k) {
      const std::optional<Decimal>* vb = b == budget.end() ? nullptr : &b->second[k];
      const std::optional<Decimal>* vr = r == reels.end() ? nullptr : &r->second[k];
      if ((!vb || !*vb) && (!vr || !*vr)) continue;
      lignes.push_back({lot, static_cast<int>(k), vb && *vb ? **vb : Decimal(0), vr && *vr ? **vr : Decimal(0)});
    }
  };
  // Budget groups come first in key order, then the groups that only have real costs.
  for (const auto& [lot, _] : budget) groupe(lot);
  for (const auto& [lot, _] : reels)
    if (!budget.count(lot)) groupe(lot);
  return lignes;
}

Indicateurs indicateurs(const std::vector<LigneBudget>& lignes, const std::optional<Decimal>& marche) {
  Indicateurs x;
  x.marche = marche;
  for (const LigneBudget& l : lignes) {
    x.budget += l.budget;
    x.reel += l.reel;
    // Budget 100 with real 80 projects 100; with real 130 it projects 130.
    x.projete += std::max(l.reel, l.budget);
  }
  // Without a contract amount there is no margin to show (not minus the budget).
  if (marche) {
    x.margePrevue = *marche - x.budget;
    x.margeProjetee = *marche - x.projete;
  }
  return x;
}

std::optional<std::string> montantCout(std::string_view texte) {
  std::string s;
  for (char c : texte)
    if (c != ' ' && c != '\t') s += c;
  // "1 234,50" becomes "1234.50". A second separator stays in the decimal part and fails the digit
  // check below.
  if (auto v = s.find(','); v != std::string::npos) s[v] = '.';
  std::size_t point = s.find('.');
  std::string_view entier = std::string_view(s).substr(0, point);
  std::string_view decimales = point == std::string::npos ? std::string_view() : std::string_view(s).substr(point + 1);
  auto chiffres = [](std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // When a point is present, both sides must be non-empty digits, so ",5", "12." and "1.2.3" are
  // refused. The result is returned as the decimal reader prints it.
  if (!chiffres(entier) || (point != std::string::npos && !chiffres(decimales))) return std::nullopt;
  return lireDecimalOuRien(s)->toString();
}

Valeur ajouterCout(const Valeur& couts, const Valeur& cout) {
  // Checks run label, amount, category, then date, so the first failing check is the one raised.
  std::string libelle(trimmed(texteDe(cout, "libelle")));
  if (libelle.empty()) throw DonneeInvalide("couts.libelleVide", {});
  auto montant = montantCout(texteDe(cout, "montant"));
  if (!montant) throw DonneeInvalide("couts.montantInvalide", {{"texte", std::string(texteDe(cout, "montant"))}});
  int n = rangCategorie(texteDe(cout, "categorie"));
  // Rank 5 is non_ventile, which the budget uses for unsplit amounts.
  if (n < 0 || n == 5)
    throw DonneeInvalide("couts.categorieInconnue", {{"categorie", std::string(texteDe(cout, "categorie"))}});
  std::string_view date = texteDe(cout, "date");
  // Only the YYYY-MM-DD shape is checked.
  bool dateLue = date.size() == 10 && date[4] == '-' && date[7] == '-' &&
                 std::all_of(date.begin(), date.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
  if (!dateLue) throw DonneeInvalide("couts.dateInvalide", {});
  // The id is kept as given and a blank lot is stored as "racine".
  Valeur record =
      Valeur::objet({{"id", cout["id"]},
                     {"date", Valeur(date)},
                     {"libelle", Valeur(libelle)},
                     {"reference", Valeur(trimmed(texteDe(cout, "reference")))},
                     {"montant", Valeur(*montant)},
                     {"categorie", Valeur(kCategoriesBudget[static_cast<std::size_t>(n)])},
                     {"lotId", Valeur(texteDe(cout, "lotId").empty() ? "racine" : texteDe(cout, "lotId"))}});
  return (couts.estTableau() ? couts : Valeur::tableau()).ajoute(std::move(record));
}

Valeur supprimerCout(const Valeur& couts, std::string_view id) {
  // Removes the first cost with that id. An unknown id or a non-array list returns the list as it
  // was.
  if (!couts.estTableau()) return couts;
  const auto& e = couts.elements();
  for (std::size_t i = 0; i < e.size(); ++i)
    if (texteDe(e[i], "id") == id) return couts.retire(i);
  return couts;
}

}  // namespace ovrelia
