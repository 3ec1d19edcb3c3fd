/*
 * Runs the manual import assistant in stages. lireClasseurAssistant turns an XLSX workbook into
 * dense per-sheet grids of cell text. detecterEntete picks a header row and its code, designation,
 * unit and quantity columns, and classerLignes classifies the rows below that header.
 * fusionnerRangees then inserts those rows into the take-off, nesting lots by dotted numbering.
 * The Correspondance passed between the stages holds 0-based grid indexes, and the two ...EnValeur
 * functions turn the header choice and the rows into Valeur records.
 */
#include "imports/manuel.hpp"

#include "core/messages.hpp"
#include "core/nombres.hpp"
#include "core/texte.hpp"
#include "imports/analyse.hpp"
#include "imports/format.hpp"
#include "imports/lecture_xlsx.hpp"
#include "takeoff/unites.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ovrelia {

namespace {

// Spreadsheet error texts; a cell holding one is left blank in the grid rather than shown.
bool texteDErreur(std::string_view v) {
  static const char* const erreurs[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                        "#NAME?", "#NUM!",   "#N/A",    "#GETTING_DATA"};
  return std::any_of(std::begin(erreurs), std::end(erreurs), [&](const char* e) { return v == e; });
}

// Accents removed, lower case, the characters . : ( ) removed, blanks made one, trimmed.
std::string normaliserMot(std::string_view texte) {
  std::string s;
  for (char c : normaliser(texte))
    if (c != '.' && c != ':' && c != '(' && c != ')') s += c;
  return blancsReduits(s);
}

// Matches when t equals mot, or when mot is followed by a space ("unite de mesure" for "unite").
// Keywords longer than three characters also match any text that starts with them ("numerotation"
// for "numero"), so "nombre" does not match "no".
bool correspond(const std::string& t, std::string_view mot) {
  if (t == mot) return true;
  if (t.size() > mot.size() && t.compare(0, mot.size(), mot) == 0 && t[mot.size()] == ' ') return true;
  return mot.size() > 3 && t.compare(0, mot.size(), mot) == 0;
}

enum class Champ { Quantite, Unite, Designation, Code, Aucun };

// The index of the matching list is cast to Champ, so the lists must keep the enum's order. The
// first match wins, so a cell that matches both a quantity word and a unit word counts as a
// quantity.
Champ champDe(const std::string& cellule) {
  const std::string t = normaliserMot(cellule);
  if (t.empty()) return Champ::Aucun;
  static const std::vector<std::vector<std::string_view>> mots = {
      {"qte", "quantite", "quantites", "qty", "quantity", "quantities",
       "\xD8\xA7\xD9\x84\xD9\x83\xD9\x85\xD9\x8A\xD8\xA9"},
      {"u", "unite", "unit", "units", "\xD8\xA7\xD9\x84\xD9\x88\xD8\xAD\xD8\xAF\xD8\xA9"},
      {"designation", "designations", "libelle", "description", "ouvrage", "nature des travaux", "intitule",
       "\xD8\xA7\xD9\x84\xD8\xA8\xD9\x8A\xD8\xA7\xD9\x86", "\xD8\xA7\xD9\x84\xD9\x88\xD8\xB5\xD9\x81"},
      {"n", "no", "n\xC2\xB0", "num", "numero", "item", "ref", "reference", "art", "article", "prix n",
       "\xD8\xB1\xD9\x82\xD9\x85"},
  };
  for (std::size_t champ = 0; champ < mots.size(); ++champ)
    for (std::string_view m : mots[champ])
      if (correspond(t, m)) return static_cast<Champ>(champ);
  return Champ::Aucun;
}

// "tva 20%" matches "tva" as a whole word, but "tvaux" does not.
bool motEntier(const std::string& n, std::string_view mot) {
  return n.compare(0, mot.size(), mot) == 0 &&
         (n.size() == mot.size() || !std::isalnum(static_cast<unsigned char>(n[mot.size()])));
}

// Accepts digit groups joined by single dots, with one final dot allowed. "1", "1.2" and "1.2."
// pass; ".1", "1..2", "1a" and a blank code do not.
bool codeNumerique(std::string_view code) {
  code = trimSpaces(code);
  if (code.empty()) return false;
  bool chiffreAttendu = true;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c >= '0' && c <= '9') chiffreAttendu = false;
    else if (c == '.' && !chiffreAttendu) chiffreAttendu = true;
    else return false;
  }
  return !chiffreAttendu || code.back() == '.';
}

// Trims the code and drops one final dot, so "1." and "1" give the same prefix when lots are
// nested.
std::string sansPointFinal(std::string_view code) {
  code = trimSpaces(code);
  if (!code.empty() && code.back() == '.') code.remove_suffix(1);
  return std::string(code);
}

}  // namespace

// A non-XLSX input, any DonneeInvalide thrown by lireXlsx and a workbook with no sheet all end in
// the single code import.lectureManuelle. Other exception types pass through unchanged.
std::vector<FeuilleAssistant> lireClasseurAssistant(std::string_view octets) {
  if (detecterFormat(octets) != FormatFichier::Xlsx) throw DonneeInvalide("import.lectureManuelle", {});
  DocumentLu d;
  try {
    d = lireXlsx(octets);
  } catch (const DonneeInvalide&) {
    throw DonneeInvalide("import.lectureManuelle", {});
  }
  if (d.feuilles.empty()) throw DonneeInvalide("import.lectureManuelle", {});
  std::vector<FeuilleAssistant> feuilles;
  for (const FeuilleLue& f : d.feuilles) {
    FeuilleAssistant a;
    a.nom = f.nom;
    // Every row up to the last one with a cell (a declared dimension is never believed), at most 60 columns.
    const int dernier = f.lignes.empty() ? 0 : f.lignes.back().n;
    // Makes one row for each sheet row from 1 to the last row read, each nbColonnes wide. With
    // rows 2 and 5 read, five rows are made and indexes 0, 2 and 3 stay empty.
    a.lignes.assign(static_cast<std::size_t>(dernier),
                    LigneAssistant{std::vector<std::string>(static_cast<std::size_t>(f.nbColonnes)), false});
    for (const LigneLue& l : f.lignes) {
      // Row numbers are 1-based, and each must lie in 1..dernier.
      LigneAssistant& r = a.lignes[static_cast<std::size_t>(l.n - 1)];
      for (std::size_t c = 0; c < l.cellules.size(); ++c) {
        if (!l.cellules[c] || texteDErreur(l.cellules[c]->v)) continue;
        r.cellules[c] = l.cellules[c]->v;
        // A row is bold only if a bold cell in it holds text.
        r.gras = r.gras || (l.cellules[c]->gras && !l.cellules[c]->v.empty());
      }
    }
    feuilles.push_back(std::move(a));
  }
  return feuilles;
}

// Scans the first 40 rows, keeping the first column found for each field. A row needs a
// designation and at least two fields, because meilleurCompte starts at 1, and on a tie the
// earlier row is kept. With no such row, ligne stays -1 and no column is set.
Correspondance detecterEntete(const std::vector<LigneAssistant>& lignes) {
  Correspondance meilleure;
  int meilleurCompte = 1;
  for (std::size_t i = 0; i < lignes.size() && i < 40; ++i) {
    Correspondance c;
    c.ligne = static_cast<int>(i);
    int compte = 0;
    for (std::size_t col = 0; col < lignes[i].cellules.size(); ++col) {
      std::optional<int>* champ = nullptr;
      switch (champDe(lignes[i].cellules[col])) {
        case Champ::Quantite: champ = &c.quantite; break;
        case Champ::Unite: champ = &c.unite; break;
        case Champ::Designation: champ = &c.designation; break;
        case Champ::Code: champ = &c.code; break;
        case Champ::Aucun: break;
      }
      if (champ && !*champ) {
        *champ = static_cast<int>(col);
        ++compte;
      }
    }
    if (c.designation && compte > meilleurCompte) {
      meilleure = c;
      meilleurCompte = compte;
    }
  }
  return meilleure;
}

// Starts just below the header, or at row 0 when ligne is -1, and sets source to the 0-based grid
// index. Rows with neither a code nor a designation are dropped.
std::vector<RangeeAssistant> classerLignes(const std::vector<LigneAssistant>& lignes, const Correspondance& c) {
  std::vector<RangeeAssistant> rangees;
  auto cellule = [](const LigneAssistant& l, std::optional<int> col) {
    if (!col || *col < 0 || static_cast<std::size_t>(*col) >= l.cellules.size()) return std::string();
    return std::string(trimSpaces(l.cellules[static_cast<std::size_t>(*col)]));
  };
  const int premiere = std::max(c.ligne + 1, 0);
  for (auto i = static_cast<std::size_t>(premiere); i < lignes.size(); ++i) {
    RangeeAssistant r;
    r.source = static_cast<int>(i);
    r.code = cellule(lignes[i], c.code);
    r.designation = cellule(lignes[i], c.designation);
    r.unite = cellule(lignes[i], c.unite);
    const std::string quantite = cellule(lignes[i], c.quantite);
    if (r.code.empty() && r.designation.empty()) continue;
    const std::string n = normaliser(r.designation);
    // Totals are recognised from the designation alone: a leading tva or ttc word, or one of the
    // leading phrases below.
    bool total = motEntier(n, "tva") || motEntier(n, "ttc");
    for (const char* d :
         {"total", "sous total", "sous-total", "soustotal", "montant", "report", "a reporter", "total ttc"})
      total = total || n.compare(0, std::strlen(d), d) == 0;
    if (total) {
      r.type = "ignore";
    } else if (!r.unite.empty() || !quantite.empty()) {
      r.type = "poste";
      std::string sansBlancs;
      // Drops the blanks inside the quantity, so "1 250" is read as "1250".
      for (std::size_t p = 0; p < quantite.size();) {
        const std::size_t avant = p;
        const char32_t cp = nextCodePoint(quantite, p);
        if (!isSpace(cp) && cp != 0xA0 && cp != 0x202F) sansBlancs.append(quantite, avant, p - avant);
      }
      if (!sansBlancs.empty()) {
        const NombreLu lu = lireNombreSaisi(sansBlancs);
        if (lu.valeur) r.quantite = lu.valeur->toString();
        else r.alerte = "quantite_illisible";
      }
      // A missing unit is flagged only when the quantity raised no alert.
      if (!r.alerte && r.unite.empty()) r.alerte = "sans_unite";
    } else {
      r.type = "lot";
    }
    rangees.push_back(std::move(r));
  }
  return rangees;
}

// Remplacer starts from an empty take-off; the other modes start from depart. pile holds the open
// lots, innermost last, and each row is appended after its parent's existing children.
Valeur fusionnerRangees(const Valeur& depart, const std::vector<RangeeAssistant>& rangees, ModeImport mode,
                        const GenerateurId& nouvelId) {
  Valeur metre = mode == ModeImport::Remplacer ? metreVide() : depart;
  struct Ouvert {
    std::string id, code;
  };
  std::vector<Ouvert> pile;
  // Closes open lots whose numeric code is not a dotted prefix of code. With lots 1 and 1.2 open,
  // code 1.3 closes 1.2 and nests under 1. A non-numeric code on top of the pile stops the
  // closing, so numbered rows under a lettered lot stay inside it.
  auto fermerPour = [&](const std::string& code) {
    const std::string c = sansPointFinal(code);
    while (!pile.empty() && codeNumerique(pile.back().code) && c.rfind(sansPointFinal(pile.back().code) + ".", 0) != 0)
      pile.pop_back();
  };
  for (const RangeeAssistant& r : rangees) {
    if (r.type == "ignore") continue;
    if (r.type == "lot") {
      // A lot with a non-numeric code closes every open lot and goes to the root. A poste with
      // such a code joins the current lot.
      if (codeNumerique(r.code)) fermerPour(r.code);
      else pile.clear();
    } else if (codeNumerique(r.code)) {
      fermerPour(r.code);
    }
    const std::string parent = pile.empty() ? std::string(kRacine) : pile.back().id;
    const std::string id = nouvelId();
    const std::size_t fin = enfantsDe(metre, parent).size();
    if (r.type == "lot") {
      metre = inserer(metre, nouveauLot(id, parent, Valeur::objet({{"code", r.code}, {"designation", r.designation}})),
                      fin);
      pile.push_back({id, std::string(trimSpaces(r.code))});
    } else {
      // The unit is stored as the code from normaliserUnite, and the quantity as typed text, empty
      // when none was read.
      metre = inserer(metre,
                      nouveauPoste(id, parent,
                                   Valeur::objet({{"code", r.code},
                                                  {"designation", r.designation},
                                                  {"unite", normaliserUnite(r.unite).code},
                                                  {"quantiteSaisie", r.quantite.value_or("")},
                                                  {"origine", "importee"}})),
                      fin);
    }
  }
  return metre;
}

// A field with no column is written as a null value, and ligne may be -1.
Valeur correspondanceEnValeur(const Correspondance& c) {
  auto col = [](std::optional<int> x) { return x ? Valeur::entier(*x) : Valeur(); };
  return Valeur::objet({{"ligne", Valeur::entier(c.ligne)},
                        {"colonnes", Valeur::objet({{"code", col(c.code)},
                                                    {"designation", col(c.designation)},
                                                    {"unite", col(c.unite)},
                                                    {"quantite", col(c.quantite)}})}});
}

Valeur rangeesEnValeur(const std::vector<RangeeAssistant>& rangees) {
  std::vector<Valeur> v;
  for (const RangeeAssistant& r : rangees) {
    std::vector<Membre> m = {{"source", Valeur::entier(r.source)},
                             {"code", r.code},
                             {"designation", r.designation},
                             {"unite", r.unite},
                             {"type", r.type},
                             {"quantite", r.quantite ? Valeur(*r.quantite) : Valeur()}};
    // The alerte key is added only when an alert was set.
    if (r.alerte) m.emplace_back("alerte", *r.alerte);
    v.push_back(Valeur::objet(std::move(m)));
  }
  return Valeur::tableau(std::move(v));
}

}  // namespace ovrelia
