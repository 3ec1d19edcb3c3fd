/*
 * Turns the analysis of a read bill into an import proposal, then writes that proposal out as a
 * Valeur. assembler sorts the classified lines by sheet and row. When several sheets are present
 * it adds one synthetic lot per sheet. It then builds an element for each lot, title or poste and
 * sets aside totals, recap lines, references and ignored rows. Poste numbers come from the sheet's
 * cells, or for a PDF from the text the model read. The later passes rely on every parent coming
 * before its children in the element list: they flag duplicate codes, sum subtotals backwards,
 * check lot and document totals, and decide which elements are acceptable.
 */
#include "imports/assemblage.hpp"

#include "core/decimal.hpp"
#include "core/nombres.hpp"
#include "core/texte.hpp"
#include "imports/valeurs.hpp"
#include "takeoff/unites.hpp"

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <unordered_map>

namespace ovrelia {

namespace {

// The tolerance is max(1, 0.01% of the file amount). For a file amount of 2 000 000 it is 200; for
// 5 000 it falls to the floor of 1.
bool proches(const Decimal& calcule, const Decimal& fichier) {
  const Decimal tolerance = std::max(Decimal(1), fichier.abs() * decimalStrict("0.0001"));
  return (calcule - fichier).abs() <= tolerance;
}

struct ValeurCellule {
  ValeurLue lue;
  std::optional<std::string> formule;
};

// The role column is chosen by pointer to member. The result is empty when the sheet has no column
// record, no column for that role, or no cell there.
ValeurCellule lireRole(const DocumentLu& document, const AnalyseDocument& analyse, int feuille, int ligne,
                       const std::optional<std::string> ColonnesFeuille::*role) {
  const ColonnesFeuille* c = analyse.colonnesDe(feuille);
  if (!c || !(c->*role)) return {};
  const Cellule* cellule = lireCellule(document, static_cast<std::size_t>(feuille), ligne, *(c->*role));
  if (!cellule) return {};
  return {lireValeur(std::string_view(cellule->v)), cellule->f};
}

// Only values read as numbers become a Decimal; pour-mémoire, unreadable or text values give
// nothing.
std::optional<Decimal> nombre(const ValeurLue& v) {
  if (v.genre != GenreValeur::Nombre) return std::nullopt;
  return decimalStrict(v.valeur);
}

// The file's amount wins. Otherwise the amount is quantity times unit price, e.g. 12 × 1500 =
// 18000. There is no amount when either of those is missing.
std::optional<Decimal> montantDe(const ElementImport& e) {
  if (e.montant) return decimalStrict(*e.montant);
  if (e.quantite && e.pu) return decimalStrict(*e.quantite) * decimalStrict(*e.pu);
  return std::nullopt;
}

ControleTotal controle(const Decimal& calcule, const std::optional<Decimal>& fichier) {
  ControleTotal c;
  c.calcule = calcule.toString();
  if (!fichier) return c;  // no total line, or an amount that does not read as a number
  c.fichier = fichier->toString();
  c.statut = proches(calcule, *fichier) ? "ok" : "ecart";
  return c;
}

}  // namespace

Proposition assembler(const DocumentLu& document, const Analyse& analyse, double seuil) {
  Proposition p;
  p.document = analyse.document;
  p.nonAnalysees = analyse.nonAnalysees;
  p.seuil = seuil;
  p.modele = analyse.modele;
  std::vector<LigneClassee> lignes = analyse.lignes;
  // The sort is stable, so a row classified twice keeps its original order. Its first
  // classification becomes the element and is also the one classees keeps.
  std::stable_sort(lignes.begin(), lignes.end(), [](const LigneClassee& a, const LigneClassee& b) {
    return std::tie(a.feuille, a.ligne) < std::tie(b.feuille, b.ligne);
  });
  std::set<int> feuilles;
  for (const LigneClassee& l : lignes) feuilles.insert(l.feuille);
  const bool plusieurs = feuilles.size() > 1;
  std::unordered_map<std::string, std::size_t> parId;
  auto ajouter = [&](ElementImport e) {
    parId[e.id] = p.elements.size();
    p.elements.push_back(std::move(e));
  };
  // With several sheets, each sheet gets a lot f<n> on row 0 that parents its rows. Row 0 keeps
  // that lot out of the lot-total search and out of the acceptability pass, so it stays
  // acceptable. A sheet index outside the read sheets is named Feuille n+1.
  if (plusieurs) {
    for (int f : feuilles) {
      ElementImport e;
      e.id = "f" + std::to_string(f);
      e.feuille = f;
      e.type = e.typeIA = "lot";
      e.designation = f >= 0 && static_cast<std::size_t>(f) < document.feuilles.size()
                          ? document.feuilles[static_cast<std::size_t>(f)].nom
                          : "Feuille " + std::to_string(f + 1);
      e.acceptable = true;
      e.totalLot = ControleTotal{};
      ajouter(std::move(e));
    }
  }
  auto idDe = [](int feuille, int ligne) { return std::to_string(feuille) + ":" + std::to_string(ligne); };
  std::map<std::pair<int, int>, const LigneClassee*> classees;
  for (const LigneClassee& l : lignes) classees.emplace(std::make_pair(l.feuille, l.ligne), &l);
  std::vector<const LigneClassee*> totaux;
  for (const LigneClassee& l : lignes) {
    // These rows never become elements. Total and recap lines are still kept for the lot and
    // document checks.
    if (l.type == "total" || l.type == "recapitulatif" || l.type == "ignorer" || l.type == "reference") {
      p.ecartees.push_back({l.feuille, l.ligne, l.type, l.designation});
      if (l.type == "total" || l.type == "recapitulatif") totaux.push_back(&l);
      continue;
    }
    const std::string id = idDe(l.feuille, l.ligne);
    if (parId.count(id)) continue;  // a row classified twice gives one element
    ElementImport e;
    e.id = id;
    e.feuille = l.feuille;
    e.ligne = l.ligne;
    e.typeIA = l.type;
    // Any type other than poste becomes a lot, titles included.
    e.type = l.type == "poste" ? "poste" : "lot";
    if (plusieurs) e.parent = "f" + std::to_string(l.feuille);
    // A parent is accepted only if it is an earlier row of the same sheet, classified as lot or
    // title, that already became an element. Otherwise the line stays under its sheet lot, or at
    // top level, and gets parent_invalide. This keeps parents ahead of children in elements.
    if (l.parent) {
      const auto parent = classees.find({l.feuille, *l.parent});
      const std::string idParent = idDe(l.feuille, *l.parent);
      if (parent != classees.end() && (parent->second->type == "lot" || parent->second->type == "titre") &&
          parId.count(idParent) && *l.parent < l.ligne) {
        e.parent = idParent;
      } else {
        e.alertes.emplace_back("parent_invalide");
      }
    }
    e.profondeur = e.parent ? p.elements[parId[*e.parent]].profondeur + 1 : 0;
    e.code = std::string(trimSpaces(l.code.value_or("")));
    e.designation = std::string(trimSpaces(l.designation));
    e.confiance = std::clamp(l.confiance, 0.0, 1.0);
    e.remarque = l.remarque;
    if (e.type == "poste") {
      std::string unite = l.unite.value_or("");
      // When the analysis gave no unit, the unit is read from the sheet's unit column.
      if (!l.unite) {
        const ColonnesFeuille* c = p.document.colonnesDe(l.feuille);
        if (c && c->unite)
          if (const Cellule* u = lireCellule(document, static_cast<std::size_t>(l.feuille), l.ligne, *c->unite))
            unite = u->v;
      }
      e.uniteLue = std::string(trimSpaces(unite));
      const UniteNormalisee n = normaliserUnite(e.uniteLue);
      e.unite = n.code;
      // An empty unit raises no alert; a non-empty unit the normaliser does not know does.
      if (!e.uniteLue.empty() && !n.connue) e.alertes.emplace_back("unite_inconnue");
      // A PDF has no cells: the model gave the numbers it read.
      const bool pdf = document.format == FormatFichier::Pdf;
      // The same role is read one of two ways: from the sheet's column cell, or for a PDF from the
      // line's matching text in valeurs, which has no formula.
      auto role = [&](const std::optional<std::string> ColonnesFeuille::*colonne,
                      const std::optional<std::string> ValeursLigne::*valeur) -> ValeurCellule {
        if (!pdf) return lireRole(document, p.document, l.feuille, l.ligne, colonne);
        if (!l.valeurs || !((*l.valeurs).*valeur)) return {};
        return {lireValeur(std::string_view(*((*l.valeurs).*valeur))), std::nullopt};
      };
      const ValeurCellule q = role(&ColonnesFeuille::quantite, &ValeursLigne::quantite);
      const ValeurCellule pu = role(&ColonnesFeuille::pu, &ValeursLigne::pu);
      const ValeurCellule m = role(&ColonnesFeuille::montant, &ValeursLigne::montant);
      if (q.lue.genre == GenreValeur::PourMemoire) e.alertes.emplace_back("pour_memoire");
      if (q.lue.genre == GenreValeur::Illisible) e.alertes.emplace_back("quantite_illisible");
      const auto quantite = nombre(q.lue), prix = nombre(pu.lue), montant = nombre(m.lue);
      if (quantite) e.quantite = quantite->toString();
      if (prix) e.pu = prix->toString();
      if (montant) e.montant = montant->toString();
      e.formuleQuantite = q.formule;
      // A priced line with no quantity, or a zero quantity, is flagged unless the quantity is pour
      // mémoire.
      if (prix && (!quantite || quantite->isZero()) && q.lue.genre != GenreValeur::PourMemoire)
        e.alertes.emplace_back("sans_quantite");
      // Example: 12 × 1500 = 18000 against a file amount of 18500 differs by 500. That is above
      // the tolerance of 1.85, so the line gets ecart_montant.
      if (quantite && prix && montant && !proches(*quantite * *prix, *montant)) e.alertes.emplace_back("ecart_montant");
    }
    ajouter(std::move(e));
  }
  // Duplicate codes under one parent.
  std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> codes;
  // Elements are grouped by (parent id or empty, code). Every member of a group of two or more
  // gets code_double. Empty codes are never grouped.
  for (std::size_t i = 0; i < p.elements.size(); ++i)
    if (!p.elements[i].code.empty()) codes[{p.elements[i].parent.value_or(""), p.elements[i].code}].push_back(i);
  for (const auto& [cle, groupe] : codes)
    if (groupe.size() > 1)
      for (std::size_t i : groupe) p.elements[i].alertes.emplace_back("code_double");

  // Subtotals: children come after their parent, so one backward pass sums every lot.
  std::vector<Decimal> sommes(p.elements.size(), Decimal(0));
  // Children sit at higher indices, so by the time index i is reached, all its children have
  // already added into sommes[i]. A poste contributes its amount or 0; a lot contributes its
  // accumulated sum.
  for (std::size_t i = p.elements.size(); i-- > 0;) {
    const ElementImport& e = p.elements[i];
    const Decimal propre = e.type == "poste" ? montantDe(e).value_or(Decimal(0)) : sommes[i];
    if (e.parent) sommes[parId[*e.parent]] = sommes[parId[*e.parent]] + propre;
  }
  Decimal totalPostes(0);
  for (const ElementImport& e : p.elements)
    if (e.type == "poste") totalPostes = totalPostes + montantDe(e).value_or(Decimal(0));
  auto montantFichier = [&](const LigneClassee& t) {
    return nombre(lireRole(document, p.document, t.feuille, t.ligne, &ColonnesFeuille::montant).lue);
  };
  for (std::size_t i = 0; i < p.elements.size(); ++i) {
    ElementImport& e = p.elements[i];
    if (e.type != "lot") continue;
    std::optional<Decimal> fichier;
    // Only lots on a real row look for a file total: the first total line of the same sheet whose
    // parent is this lot. Sheet lots, and lots without such a line, end with status absent but
    // keep their computed sum.
    if (e.ligne > 0)
      for (const LigneClassee* t : totaux)
        if (t->type == "total" && t->feuille == e.feuille && t->parent == e.ligne) {
          fichier = montantFichier(*t);
          break;
        }
    e.totalLot = controle(sommes[i], fichier);
  }
  // Document total: a total line without parent that is not a TTC or VAT line, preferably the one before tax.
  static const std::regex taxes("(^|[^a-z])(t\\.?t\\.?c|t\\.?v\\.?a)($|[^a-z])", std::regex::icase);
  static const std::regex horsTaxes("(^|[^a-z])(h\\.?t|hors|h\\.?t\\.?v\\.?a)($|[^a-z])", std::regex::icase);
  const LigneClassee* choisie = nullptr;
  // Designations are matched after normalisation. "total ht" or "montant htva" counts as before
  // tax and is taken at once. "total ttc" is skipped. A plain "total general" is kept only as a
  // fallback if no before-tax line follows.
  for (const LigneClassee* t : totaux) {
    if (t->parent) continue;
    const std::string n = normaliser(t->designation);
    const bool horsTaxe = std::regex_search(n, horsTaxes);
    if (std::regex_search(n, taxes) && !horsTaxe) continue;
    if (horsTaxe) {
      choisie = t;
      break;
    }
    if (!choisie) choisie = t;
  }
  p.totalDocument = controle(totalPostes, choisie ? montantFichier(*choisie) : std::nullopt);
  // Acceptability.
  for (ElementImport& e : p.elements) {
    // Sheet lots on row 0 are skipped and keep the acceptability they were built with.
    if (e.ligne == 0) continue;
    std::string gouvernant = "absent";
    // The governing check is the nearest lot total whose status is not absent. The search starts
    // at a lot itself, or at a poste's parent, and climbs through the ancestors. When none is
    // found, the document total decides. Example: confidence 0.95, seuil 0.9, no alerts, parent
    // absent and grandparent ecart gives not acceptable.
    for (const ElementImport* x = e.type == "lot" ? &e : (e.parent ? &p.elements[parId[*e.parent]] : nullptr); x;
         x = x->parent ? &p.elements[parId[*x->parent]] : nullptr) {
      if (x->totalLot && x->totalLot->statut != "absent") {
        gouvernant = x->totalLot->statut;
        break;
      }
    }
    const bool accord = gouvernant == "ok" || (gouvernant == "absent" && p.totalDocument.statut == "ok");
    e.acceptable = e.confiance >= seuil && e.alertes.empty() && accord;
  }
  return p;
}

namespace {

Valeur optionnel(const std::optional<std::string>& t) { return t ? Valeur(*t) : Valeur(); }

Valeur controleEnValeur(const ControleTotal& c) {
  return Valeur::objet({{"statut", c.statut}, {"calcule", c.calcule}, {"fichier", optionnel(c.fichier)}});
}

}  // namespace

// Confidence and threshold are written as number text with %g, so 0.85 stays "0.85". totalLot
// appears only on elements that have one.
Valeur propositionEnValeur(const Proposition& p) {
  std::vector<Valeur> elements, ecartees, non;
  for (const ElementImport& e : p.elements) {
    std::vector<Valeur> alertes(e.alertes.begin(), e.alertes.end());
    char confiance[32];
    std::snprintf(confiance, sizeof confiance, "%g", e.confiance);
    std::vector<Membre> m = {{"id", e.id},
                             {"feuille", Valeur::entier(e.feuille)},
                             {"ligne", Valeur::entier(e.ligne)},
                             {"type", e.type},
                             {"typeIA", e.typeIA},
                             {"parent", optionnel(e.parent)},
                             {"profondeur", Valeur::entier(e.profondeur)},
                             {"code", e.code},
                             {"designation", e.designation},
                             {"unite", e.unite},
                             {"uniteLue", e.uniteLue},
                             {"quantite", optionnel(e.quantite)},
                             {"pu", optionnel(e.pu)},
                             {"montant", optionnel(e.montant)},
                             {"formuleQuantite", optionnel(e.formuleQuantite)},
                             {"confiance", Valeur::nombre(confiance)},
                             {"remarque", optionnel(e.remarque)},
                             {"alertes", Valeur::tableau(std::move(alertes))},
                             {"acceptable", e.acceptable}};
    if (e.totalLot) m.emplace_back("totalLot", controleEnValeur(*e.totalLot));
    elements.push_back(Valeur::objet(std::move(m)));
  }
  for (const LigneEcartee& l : p.ecartees)
    ecartees.push_back(Valeur::objet({{"feuille", Valeur::entier(l.feuille)},
                                      {"ligne", Valeur::entier(l.ligne)},
                                      {"typeIA", l.typeIA},
                                      {"designation", l.designation}}));
  for (const auto& [f, l] : p.nonAnalysees)
    non.push_back(Valeur::objet({{"feuille", Valeur::entier(f)}, {"ligne", Valeur::entier(l)}}));
  char seuil[32];
  std::snprintf(seuil, sizeof seuil, "%g", p.seuil);
  return Valeur::objet({{"document", documentEnValeur(p.document)},
                        {"elements", Valeur::tableau(std::move(elements))},
                        {"ecartees", Valeur::tableau(std::move(ecartees))},
                        {"nonAnalysees", Valeur::tableau(std::move(non))},
                        {"totalDocument", controleEnValeur(p.totalDocument)},
                        {"seuil", Valeur::nombre(seuil)},
                        {"modele", p.modele}});
}

}  // namespace ovrelia
