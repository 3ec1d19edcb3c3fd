// Turning a simple quantity formula into measurement lines: a sum of signed
// products of numbers, each product one line.
#include "core/decimal.hpp"
#include "core/nombres.hpp"
#include "imports/assemblage.hpp"
#include "takeoff/unites.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ovrelia {

namespace {

// Cap on how many signed products a formula may expand into. Each joining step checks it, so
// nested brackets such as (1+2)*(3+4)*(5+6) cannot multiply the number of lines without bound.
constexpr std::size_t kProduitsMax = 60;

// One product of the expanded sum: a sign of +1 or -1 and its number tokens. The tokens stay as
// text so each line can show its factors.
struct Produit {
  int signe = 1;
  std::vector<std::string> facteurs;
};
using Somme = std::vector<Produit>;

// Recursive-descent parser over the tokens, with i the next token to read. expression, terme and
// facteur each return the expanded sum of what they consumed, or nothing on a syntax error or when
// the cap is passed.
struct Lecteur {
  std::vector<std::string> jetons;
  std::size_t i = 0;

  bool est(char c) const { return i < jetons.size() && jetons[i].size() == 1 && jetons[i][0] == c; }

  // Leading signs fold together, so "--3" gives signe = 1, which then multiplies every product of
  // the first term. Each later term brings its own sign: "2*3-4" gives {+[2,3], -[4]}.
  std::optional<Somme> expression() {
    int signe = 1;
    while (est('+') || est('-')) signe *= jetons[i++][0] == '-' ? -1 : 1;
    auto somme = terme();
    if (!somme) return std::nullopt;
    for (Produit& p : *somme) p.signe *= signe;
    while (est('+') || est('-')) {
      const int s = jetons[i++][0] == '-' ? -1 : 1;
      auto t = terme();
      if (!t) return std::nullopt;
      for (Produit& p : *t) {
        p.signe *= s;
        somme->push_back(std::move(p));
      }
      if (somme->size() > kProduitsMax) return std::nullopt;
    }
    return somme;
  }

  // Multiplication distributes: (a+b)*c becomes a*c + b*c, with each left product joined to each
  // right one and their signs multiplied. Any division refuses the whole formula, because a
  // quotient is not a product of factors.
  std::optional<Somme> terme() {
    auto gauche = facteur();
    if (!gauche) return std::nullopt;
    while (est('*') || est('/')) {
      if (est('/')) return std::nullopt;
      ++i;
      auto droite = facteur();
      // The size is checked before the cross product is built. For example, 3 terms times 21 terms
      // gives 63, which is over 60, so the formula is refused.
      if (!droite || gauche->size() * droite->size() > kProduitsMax) return std::nullopt;
      Somme produit;
      for (const Produit& a : *gauche)
        for (const Produit& b : *droite) {
          Produit p{a.signe * b.signe, a.facteurs};
          p.facteurs.insert(p.facteurs.end(), b.facteurs.begin(), b.facteurs.end());
          produit.push_back(std::move(p));
        }
      gauche = std::move(produit);
    }
    if (est('/')) return std::nullopt;
    return gauche;
  }

  // A factor is a bracketed expression, a signed factor or a single number token. Running out of
  // tokens, or finding a closing bracket or an operator here, is an error.
  std::optional<Somme> facteur() {
    if (i >= jetons.size()) return std::nullopt;
    if (est('(')) {
      ++i;
      auto e = expression();
      if (!e || !est(')')) return std::nullopt;
      ++i;
      return e;
    }
    if (est('+') || est('-')) {
      const int s = jetons[i++][0] == '-' ? -1 : 1;
      auto f = facteur();
      if (!f) return std::nullopt;
      for (Produit& p : *f) p.signe *= s;
      return f;
    }
    if (est(')') || est('*') || est('/')) return std::nullopt;
    // The token is a number from jetons, since every other one-character token was handled above.
    return Somme{Produit{1, {jetons[i++]}}};
  }
};

// Splits the formula into one-character operator tokens and number tokens. A leading "=" is
// dropped, blanks are skipped, and any other character refuses the formula. A comma or a point
// both become ".", and "5." or "." alone is refused.
std::optional<std::vector<std::string>> jetons(std::string_view f) {
  if (!f.empty() && f[0] == '=') f.remove_prefix(1);
  std::vector<std::string> j;
  for (std::size_t i = 0; i < f.size();) {
    const char c = f[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
    } else if (std::string_view("+-*/()").find(c) != std::string_view::npos) {
      j.emplace_back(1, c);
      ++i;
    } else if ((c >= '0' && c <= '9') || c == '.' || c == ',') {
      std::string n;
      while (i < f.size() && f[i] >= '0' && f[i] <= '9') n += f[i++];
      if (i < f.size() && (f[i] == '.' || f[i] == ',')) {
        n += '.';
        ++i;
        const std::size_t avant = n.size();
        while (i < f.size() && f[i] >= '0' && f[i] <= '9') n += f[i++];
        if (n.size() == avant) return std::nullopt;  // a point with no digit after it
      }
      // n is never empty here. A separator with no digit after it has already returned, so ",5"
      // becomes ".5" and then "0.5".
      if (n[0] == '.') n.insert(n.begin(), '0');
      j.push_back(n);
    } else {
      return std::nullopt;
    }
  }
  return j;
}

}  // namespace

// Accepts the formula only when its expanded sum equals the entered quantity. Each signed product
// then becomes one measurement line, and a negative product is marked as a deduction.
std::optional<std::vector<LigneDeveloppee>> developperFormule(std::string_view formule, std::string_view unite,
                                                              std::string_view quantite) {
  if (formule.empty() || quantite.empty()) return std::nullopt;
  const auto j = jetons(formule);
  if (!j || j->empty()) return std::nullopt;
  Lecteur l{*j};
  const auto somme = l.expression();
  if (!somme || l.i != l.jetons.size() || somme->size() > kProduitsMax) return std::nullopt;
  // A lone positive number has nothing to develop, so "=12" gives nothing. "-12" and "3*4" are
  // still turned into lines.
  if (somme->size() == 1 && (*somme)[0].facteurs.size() == 1 && (*somme)[0].signe == 1) return std::nullopt;
  Decimal total(0);
  for (const Produit& p : *somme) {
    Decimal x(p.signe);
    for (const std::string& f : p.facteurs) x = x * decimalStrict(f);
    total = total + x;
  }
  const auto q = nombreSaisi(quantite);
  // Both sides are rounded to 6 decimals before comparing, so tiny decimal noise in the entered
  // quantity does not reject a matching formula.
  if (!q || !(arrondirDecimales(total, 6) == arrondirDecimales(*q, 6))) return std::nullopt;
  // The unit's dimensions decide where the factors go. For an area with two dimensions, "2*3*4"
  // puts 2 in nombre and 3 and 4 into the dimension fields, in the unit's order. "3*4" fills only
  // the dimensions, and any other factor count goes to formule.
  const std::vector<Dimension>& dimensions = dimensionsDeUnite(unite);
  std::vector<LigneDeveloppee> lignes;
  for (const Produit& p : *somme) {
    LigneDeveloppee d;
    d.deduction = p.signe < 0;
    std::vector<std::string> f;
    // Each factor is rewritten through its Decimal's own text form, so the lines show normalised
    // numbers rather than the typed tokens.
    for (const std::string& x : p.facteurs) f.push_back(decimalStrict(x).toString());
    std::size_t premier = 0;
    if (!dimensions.empty() && f.size() == dimensions.size() + 1) d.nombre = f[premier++];
    if (!dimensions.empty() && f.size() - premier == dimensions.size()) {
      for (std::size_t k = 0; k < dimensions.size(); ++k) {
        std::string& champ = dimensions[k] == Dimension::Longueur  ? d.longueur
                             : dimensions[k] == Dimension::Largeur ? d.largeur
                                                                   : d.hauteur;
        champ = f[premier + k];
      }
    } else {
      d.nombre.clear();
      // Factors are joined with "*", for example "2*3*4*5" when the count fits neither layout.
      for (std::size_t k = 0; k < f.size(); ++k) d.formule += (k ? "*" : "") + f[k];
    }
    lignes.push_back(std::move(d));
  }
  return lignes;
}

// Each line becomes an object with the six fields nombre, longueur, largeur, hauteur, formule and
// deduction, and the lines together form one array value.
Valeur lignesDeveloppeesEnValeur(const std::vector<LigneDeveloppee>& lignes) {
  std::vector<Valeur> v;
  for (const LigneDeveloppee& l : lignes)
    v.push_back(Valeur::objet({{"nombre", l.nombre},
                               {"longueur", l.longueur},
                               {"largeur", l.largeur},
                               {"hauteur", l.hauteur},
                               {"formule", l.formule},
                               {"deduction", l.deduction}}));
  return Valeur::tableau(std::move(v));
}

}  // namespace ovrelia
