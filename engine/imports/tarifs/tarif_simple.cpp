/*
 * Reads a supplier price sheet without AI and compares it with one price library. detecterEntete
 * picks the header row and its columns by matching normalised cell text against each field's
 * words. lireTarif turns the following rows into lines that have a non-negative numeric price.
 * rapprocherRessources matches each line with at most one catalogue resource, and comparerTarif
 * classifies and sorts the price changes. appliquerTarif writes the chosen lines into a copy of
 * the state, read through its ressources, ordreRessources and bibliotheques members.
 */
#include "imports/tarifs/tarif_simple.hpp"

#include "core/decimal.hpp"
#include "core/nombres.hpp"
#include "core/texte.hpp"
#include "imports/analyse.hpp"
#include "imports/valeurs.hpp"
#include "pricing/ressources.hpp"
#include "pricing/similarite.hpp"
#include "takeoff/unites.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace ovrelia {

namespace {

struct MotsChamp {
  const char* champ;
  std::vector<std::string> mots;
};

// In the order cells are tried against them.
const std::vector<MotsChamp>& motsEntete() {
  // Order matters: champNomme returns the first field with a fitting word, so "article
  // designation" goes to designation even though it also starts with the code word "article".
  static const std::vector<MotsChamp> m = {
      {"prix",
       {"prix", "pu", "prix unitaire", "tarif", "prix ht", "pu ht", "price", "unit price",
        "\xD8\xA7\xD9\x84\xD8\xB3\xD8\xB9\xD8\xB1"}},
      {"unite", {"u", "unite", "unit", "conditionnement", "\xD8\xA7\xD9\x84\xD9\x88\xD8\xAD\xD8\xAF\xD8\xA9"}},
      {"designation",
       {"designation", "libelle", "description", "produit", "article designation", "intitule",
        "\xD8\xA7\xD9\x84\xD8\xA8\xD9\x8A\xD8\xA7\xD9\x86", "\xD8\xA7\xD9\x84\xD9\x88\xD8\xB5\xD9\x81"}},
      {"code",
       {"code", "ref", "reference", "article", "art", "n", "no", "n\xC2\xB0", "\xD8\xB1\xD9\x85\xD8\xB2",
        "\xD8\xA7\xD9\x84\xD9\x85\xD8\xB1\xD8\xAC\xD8\xB9"}},
  };
  return m;
}

// Length in characters, for the "longer than 3" rule.
std::size_t caracteres(std::string_view s) {
  std::size_t n = 0;
  // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), so multi-byte words are
  // measured in characters.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

const char* champNomme(const std::string& cellule) {
  if (cellule.empty()) return nullptr;
  for (const MotsChamp& c : motsEntete())
    for (const std::string& mot : c.mots) {
      if (cellule == mot) return c.champ;
      // A cell also fits a word it starts with when the word is followed by a space or has more
      // than 3 characters: "u ht" fits "u" and "designations" fits "designation", but "puissance"
      // does not fit "pu".
      if (cellule.size() > mot.size() && cellule.compare(0, mot.size(), mot) == 0 &&
          (cellule[mot.size()] == ' ' || caracteres(mot) > 3))
        return c.champ;
    }
  return nullptr;
}

std::optional<int>* colonneDe(EnteteTarif& e, std::string_view champ) {
  if (champ == "code") return &e.code;
  if (champ == "designation") return &e.designation;
  if (champ == "unite") return &e.unite;
  // Any name other than code, designation or unite maps to prix.
  return &e.prix;
}

const Cellule* cellule(const LigneLue& l, std::optional<int> colonne) {
  // Null for an absent column, a column past the row's end, or an empty cell slot.
  if (!colonne || *colonne < 0 || static_cast<std::size_t>(*colonne) >= l.cellules.size()) return nullptr;
  const auto& c = l.cellules[static_cast<std::size_t>(*colonne)];
  return c ? &*c : nullptr;
}

std::string texteDe(const LigneLue& l, std::optional<int> colonne) {
  const Cellule* c = cellule(l, colonne);
  return c ? std::string(trimSpaces(c->v)) : std::string();
}

std::string majuscules(std::string_view s) {
  // Only ASCII a–z are upper-cased after trimming, so codes compare case-insensitively for ASCII
  // letters only.
  std::string r(trimSpaces(s));
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string texteChamp(const Valeur& v, const char* nom) {
  const Valeur* x = v.trouver(nom);
  return x && x->estTexte() ? std::string(x->texte()) : std::string();
}

std::optional<std::string> prixDans(const Valeur& etat, std::string_view bibliotheque, const std::string& ressource) {
  // The price is found at bibliotheques[bibliotheque].prix[ressource].valeur; a missing level, or
  // a valeur that is empty or not text, means no price.
  const Valeur* b = etat["bibliotheques"].trouver(bibliotheque);
  if (!b) return std::nullopt;
  const Valeur* p = (*b)["prix"].trouver(ressource);
  if (!p) return std::nullopt;
  const Valeur* v = p->trouver("valeur");
  if (!v || !v->estTexte() || v->texte().empty()) return std::nullopt;
  return std::string(v->texte());
}

int rang(const LigneComparee& l) {
  // Sort rank: alerted lines first, then rises and falls, sans_prix, nouvelle, and inchange last.
  if (l.alerte) return 0;
  if (l.statut == "hausse" || l.statut == "baisse") return 1;
  if (l.statut == "sans_prix") return 2;
  if (l.statut == "nouvelle") return 3;
  return 4;
}

}  // namespace

std::string normaliserEntete(std::string_view texte) {
  // Where normaliser leaves the text unchanged, "  pu   (ht):" becomes "pu ht". Punctuation is
  // dropped and whitespace runs become one space. A space is written only before a following
  // character, and only once r has content, so no leading or trailing blank remains.
  const std::string n = normaliser(texte);
  std::string r;
  bool blanc = false;
  for (char c : n) {
    if (c == '.' || c == ':' || c == '(' || c == ')') continue;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      blanc = !r.empty();
      continue;
    }
    if (blanc) r += ' ';
    blanc = false;
    r += c;
  }
  return r;
}

EnteteTarif detecterEntete(const FeuilleLue& feuille) {
  EnteteTarif meilleur;
  int champsMeilleur = 0;
  const std::size_t n = std::min<std::size_t>(40, feuille.lignes.size());
  for (std::size_t i = 0; i < n; ++i) {
    EnteteTarif e;
    e.ligne = static_cast<int>(i);
    const LigneLue& l = feuille.lignes[i];
    for (std::size_t c = 0; c < l.cellules.size(); ++c) {
      if (!l.cellules[c]) continue;
      const char* champ = champNomme(normaliserEntete(l.cellules[c]->v));
      if (!champ) continue;
      std::optional<int>* col = colonneDe(e, champ);
      // The first cell naming a field keeps its column; later cells naming the same field are
      // ignored.
      if (!*col) *col = static_cast<int>(c);
    }
    // Only the first 40 rows are tried. A row counts only with both designation and prix, and
    // scores 2 plus 1 each for code and unite. The strict > keeps the earliest of equal rows; when
    // no row counts, the default with ligne -1 and no columns is returned.
    if (!e.designation || !e.prix) continue;
    const int champs = 2 + (e.code ? 1 : 0) + (e.unite ? 1 : 0);
    if (champs > champsMeilleur) {
      meilleur = e;
      champsMeilleur = champs;
    }
  }
  return meilleur;
}

std::vector<LigneTarif> lireTarif(const FeuilleLue& feuille, const EnteteTarif& entete) {
  std::vector<LigneTarif> lignes;
  // This also covers the ligne -1 default, since it has no columns.
  if (!entete.designation || !entete.prix) return lignes;
  for (std::size_t i = static_cast<std::size_t>(std::max(0, entete.ligne + 1)); i < feuille.lignes.size(); ++i) {
    const LigneLue& l = feuille.lignes[i];
    const std::string designation = texteDe(l, entete.designation);
    if (designation.empty()) continue;
    const Cellule* p = cellule(l, entete.prix);
    const ValeurLue prix = lireValeur(p ? std::optional<std::string_view>(p->v) : std::nullopt);
    // Rows without a designation, or with a price that lireValeur does not read as a number, are
    // skipped; negative prices are skipped too, but zero is kept.
    if (prix.genre != GenreValeur::Nombre) continue;
    const Decimal montant = decimalStrict(prix.valeur);
    if (montant.isNegative()) continue;
    lignes.push_back(
        {static_cast<int>(i), texteDe(l, entete.code), designation, texteDe(l, entete.unite), montant.toString()});
  }
  return lignes;
}

std::vector<Rapprochement> rapprocherRessources(const Valeur& etat, const std::vector<LigneTarif>& lignes) {
  struct Res {
    std::string id, code, designationNormalisee, unite;  // unite: its normalised code
    std::size_t nbMots = 0;
  };
  std::vector<Res> catalogue;
  std::unordered_map<std::string, std::vector<std::size_t>> index;  // word -> resources holding it
  std::unordered_map<std::string, std::size_t> parCode;             // the last resource of each code
  for (const Valeur& idv : etat["ordreRessources"].elements()) {
    const Valeur* r = etat["ressources"].trouver(idv.texte());
    // The catalogue follows ordreRessources; ids missing from ressources are skipped.
    if (!r) continue;
    Res x{std::string(idv.texte()), majuscules(texteChamp(*r, "code")), normaliserEntete(texteChamp(*r, "designation")),
          normaliserUnite(texteChamp(*r, "unite")).code};
    const std::vector<std::string> mots = motsDesignation(texteChamp(*r, "designation"));
    const std::set<std::string> uniques(mots.begin(), mots.end());
    x.nbMots = uniques.size();
    // Each resource is listed once per distinct word, matching nbMots, which counts distinct
    // words.
    for (const std::string& m : uniques) index[m].push_back(catalogue.size());
    // With duplicate codes, the last resource in order holds the code.
    if (!x.code.empty()) parCode[x.code] = catalogue.size();
    catalogue.push_back(std::move(x));
  }
  // pris marks resources already given to a line, so the first line to reach a resource keeps it.
  std::vector<bool> pris(catalogue.size(), false);
  std::vector<Rapprochement> resultat;
  resultat.reserve(lignes.size());
  // communs is all zero between lines, because each touched entry is reset after scoring.
  std::vector<std::size_t> communs(catalogue.size(), 0);
  std::vector<std::size_t> touches;
  for (const LigneTarif& l : lignes) {
    Rapprochement r;
    const std::string code = majuscules(l.code);
    if (!code.empty()) {
      auto c = parCode.find(code);
      // A code match needs equal upper-cased codes and a free resource; a taken resource falls
      // through to the word match.
      if (c != parCode.end() && !pris[c->second]) {
        pris[c->second] = true;
        resultat.push_back({catalogue[c->second].id, "code"});
        continue;
      }
    }
    // Words shared with each resource, counted through the index: only resources with a common word are scored.
    const std::vector<std::string> mots = motsDesignation(l.designation);
    const std::set<std::string> uniques(mots.begin(), mots.end());
    touches.clear();
    for (const std::string& m : uniques) {
      auto it = index.find(m);
      if (it == index.end()) continue;
      for (std::size_t k : it->second) {
        if (pris[k]) continue;
        if (communs[k]++ == 0) touches.push_back(k);
      }
    }
    std::optional<std::size_t> meilleur;
    double scoreMeilleur = 0;
    // Units normalised once per line and per resource: the same penalty as similariteDesignation.
    const std::string uniteLigne = normaliserUnite(l.unite).code;
    for (std::size_t k : touches) {
      const double c = static_cast<double>(communs[k]);
      const bool autreUnite = !uniteLigne.empty() && !catalogue[k].unite.empty() && uniteLigne != catalogue[k].unite;
      // The score is the Jaccard index of distinct words, cut to 40 % when both units are known
      // and differ. E.g. line {beton, dose, 350} against resource {beton, dose} gives 2 / (3 + 2 −
      // 2) ≈ 0.67, a match; with another unit it gives 0.27, which is none.
      const double score =
          c / (static_cast<double>(uniques.size() + catalogue[k].nbMots) - c) * (autreUnite ? 0.4 : 1.0);
      // Ties keep the catalogue order.
      if (score > scoreMeilleur || (score == scoreMeilleur && meilleur && k < *meilleur)) {
        scoreMeilleur = score;
        meilleur = k;
      }
      communs[k] = 0;
    }
    // Below 0.5 the line stays unmatched, with no ressourceId and an empty par.
    if (meilleur && scoreMeilleur >= 0.5) {
      const Res& x = catalogue[*meilleur];
      pris[*meilleur] = true;
      const bool unitesCompatibles = uniteLigne.empty() || x.unite.empty() || uniteLigne == x.unite;
      // identique needs equal normalised designations and units that are empty or equal; any other
      // match is designation.
      r = {x.id, normaliserEntete(l.designation) == x.designationNormalisee && unitesCompatibles ? "identique"
                                                                                                 : "designation"};
    }
    resultat.push_back(std::move(r));
  }
  return resultat;
}

std::vector<LigneComparee> comparerTarif(const Valeur& etat, std::string_view bibliotheque,
                                         const std::vector<LigneTarif>& lignes, int seuil) {
  const std::vector<Rapprochement> rapprochements = rapprocherRessources(etat, lignes);
  struct Triee {
    LigneComparee l;
    Decimal ecartAbsolu;
  };
  std::vector<Triee> t;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    Triee x{{lignes[i], rapprochements[i], "nouvelle", std::nullopt, std::nullopt, false}, Decimal(0)};
    LigneComparee& c = x.l;
    if (c.rapprochement.ressourceId) {
      c.ancien = prixDans(etat, bibliotheque, *c.rapprochement.ressourceId);
      if (!c.ancien) {
        c.statut = "sans_prix";
      } else {
        const Decimal ancien = decimalStrict(*c.ancien), nouveau = decimalStrict(c.ligne.prix);
        // With an old price of zero there is no percentage, so neither ecart nor alerte is set.
        if (ancien.isZero()) {
          // A price appearing where the library had 0 is a rise, without a percentage.
          c.statut = nouveau.isZero() ? "inchange" : "hausse";
        } else {
          // Old 10 and new 12.5 give 25, a hausse, which alerts with the default seuil of 20 since
          // 25 > 20; exactly 20 would not alert.
          const Decimal ecart = (nouveau - ancien) / ancien * Decimal(100);
          c.statut = ecart.isZero() ? "inchange" : ecart.isNegative() ? "baisse" : "hausse";
          // ecart is rounded text for display, while ecartAbsolu keeps the exact value for
          // sorting.
          c.ecart = ecart.roundToPlaces(1).toString();
          x.ecartAbsolu = ecart.abs();
          c.alerte = x.ecartAbsolu > Decimal(seuil);
        }
      }
    }
    t.push_back(std::move(x));
  }
  // Within a rank, the larger absolute change comes first; equal keys, such as lines without
  // ecart, keep the list's order.
  std::stable_sort(t.begin(), t.end(), [](const Triee& a, const Triee& b) {
    const int ra = rang(a.l), rb = rang(b.l);
    if (ra != rb) return ra < rb;
    return a.ecartAbsolu > b.ecartAbsolu;
  });
  std::vector<LigneComparee> r;
  r.reserve(t.size());
  for (Triee& x : t) r.push_back(std::move(x.l));
  return r;
}

bool retenueParDefaut(const LigneComparee& l) {
  // Kept by default: nouvelle, sans_prix, and code or identique matches that changed without an
  // alert.
  return l.statut != "inchange" && !l.alerte && l.rapprochement.par != "designation";
}

Valeur appliquerTarif(const Valeur& etat, std::string_view bibliotheque, const std::vector<LigneComparee>& retenues,
                      std::string_view natureNouvelles, const GenerateurId& nouvelId, std::string_view horodatage) {
  // Each step replaces s, leaving the caller's state untouched.
  Valeur s = etat;
  for (const LigneComparee& l : retenues) {
    if (l.statut == "inchange") continue;
    std::string id;
    // A matched resource is reused only while it still exists in s; otherwise a new one is
    // created.
    if (l.rapprochement.ressourceId && s["ressources"].contient(*l.rapprochement.ressourceId)) {
      id = *l.rapprochement.ressourceId;
    } else {
      const UniteNormalisee u = normaliserUnite(l.ligne.unite);
      std::vector<Membre> champs = {{"designation", Valeur(l.ligne.designation)},
                                    {"nature", Valeur(natureNouvelles)},
                                    {"unite", Valeur(u.connue ? u.code : l.ligne.unite)}};
      const std::string code = majuscules(l.ligne.code);
      bool libre = !code.empty();
      // s includes resources created earlier in this call, so when two list lines share a code,
      // only the first one gets it.
      s["ressources"].pourChaqueMembre([&](const std::string&, const Valeur& r) {
        if (libre && majuscules(texteChamp(r, "code")) == code) libre = false;
      });
      if (libre) champs.emplace_back("code", Valeur(std::string(trimSpaces(l.ligne.code))));
      Creee c = ajouterRessource(s, nouvelId, Valeur::objet(std::move(champs)));
      s = c.etat;
      id = c.id;
    }
    s = fixerPrix(s, bibliotheque, id, l.ligne.prix, horodatage, "tarif");
  }
  return s;
}

bool erreurUnite(std::string_view nouveau, std::string_view actuel) {
  // Signs are ignored, and a zero price is never a unit error.
  const Decimal a = decimalStrict(nouveau).abs(), b = decimalStrict(actuel).abs();
  if (a.isZero() || b.isZero()) return false;
  const Decimal ratio = a > b ? a / b : b / a;
  for (int facteur : {10, 20, 25, 40, 50, 100, 1000})
    if ((ratio / Decimal(facteur) - Decimal(1)).abs() < decimalStrict("0.15")) return true;
  return false;
}

Valeur enteteEnValeur(const EnteteTarif& e) {
  auto col = [](std::optional<int> c) { return c ? Valeur::entier(*c) : Valeur(); };
  return Valeur::objet({{"ligne", Valeur::entier(e.ligne)},
                        {"colonnes", Valeur::objet({{"code", col(e.code)},
                                                    {"designation", col(e.designation)},
                                                    {"unite", col(e.unite)},
                                                    {"prix", col(e.prix)}})}});
}

Valeur ligneEnValeur(const LigneTarif& l) {
  return Valeur::objet({{"source", Valeur::entier(l.source)},
                        {"code", Valeur(l.code)},
                        {"designation", Valeur(l.designation)},
                        {"unite", Valeur(l.unite)},
                        {"prix", Valeur(l.prix)}});
}

Valeur lignesEnValeur(const std::vector<LigneTarif>& lignes) {
  std::vector<Valeur> v;
  v.reserve(lignes.size());
  for (const LigneTarif& l : lignes) v.push_back(ligneEnValeur(l));
  return Valeur::tableau(std::move(v));
}

Valeur comparaisonEnValeur(const std::vector<LigneComparee>& lignes) {
  std::vector<Valeur> v;
  v.reserve(lignes.size());
  auto opt = [](const std::optional<std::string>& t) { return t ? Valeur(*t) : Valeur(); };
  for (const LigneComparee& l : lignes)
    v.push_back(Valeur::objet({{"ligne", ligneEnValeur(l.ligne)},
                               {"ressourceId", opt(l.rapprochement.ressourceId)},
                               {"par", l.rapprochement.par.empty() ? Valeur() : Valeur(l.rapprochement.par)},
                               {"statut", Valeur(l.statut)},
                               {"ancien", opt(l.ancien)},
                               {"ecart", opt(l.ecart)},
                               {"alerte", Valeur(l.alerte)},
                               {"retenue", Valeur(retenueParDefaut(l))}}));
  return Valeur::tableau(std::move(v));
}

}  // namespace ovrelia
