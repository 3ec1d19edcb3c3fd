/*
 * Checks, evaluates and applies the price revision formula stored in a document. validerFormule
 * collects every error code without stopping at the first one. appliquerFormule refuses a formula
 * that fails that check, then evaluates a + Σ b × I / I0 with a situation's indices.
 * coefficientDeRevision chooses between the hand-typed coefficient, the formula's result and a
 * fallback of "1", and records which one in its state.
 */
#include "execution/revision.hpp"

#include "core/calc_error.hpp"
#include "core/nombres.hpp"

#include <algorithm>
#include <map>

namespace ovrelia {
namespace {

std::string_view texteOuVide(const Valeur& v) { return v.estTexte() ? v.texte() : std::string_view(); }

// Index codes are short Latin codes (BT01, TP02): ASCII letters are enough.
std::string majuscules(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A typed number that must be there and not be negative.
std::optional<Decimal> positif(const Valeur& v) {
  // A blank text has no value, so it is refused like an unreadable or negative one.
  NombreLu lu = lireNombreSaisi(texteOuVide(v));
  if (!lu.erreur.empty() || !lu.valeur || lu.valeur->isNegative()) return std::nullopt;
  return lu.valeur;
}

std::string codeIndice(const Valeur& v) { return majuscules(std::string(trimmed(texteOuVide(v)))); }

void ajouterUneFois(std::vector<std::string>& erreurs, const char* code) {
  if (std::find(erreurs.begin(), erreurs.end(), code) == erreurs.end()) erreurs.emplace_back(code);
}

}  // namespace

bool formuleRenseignee(const Valeur& formule) {
  if (!formule.estObjet()) return false;
  bool termes = formule["termes"].estTableau() && !formule["termes"].elements().empty();
  return termes || !trimmed(texteOuVide(formule["fixe"])).empty();
}

VerificationFormule validerFormule(const Valeur& formule) {
  VerificationFormule v;
  auto fixe = positif(formule["fixe"]);
  if (!fixe) ajouterUneFois(v.erreurs, "nombre_invalide");
  std::optional<Decimal> somme = fixe;
  std::vector<std::string> vus;
  const Valeur& termes = formule["termes"];
  if (termes.estTableau()) {
    for (const Valeur& t : termes.elements()) {
      // "bt01" and "BT01 " are the same code here and raise code_double.
      std::string code = codeIndice(t["code"]);
      if (code.empty()) ajouterUneFois(v.erreurs, "code_vide");
      else if (std::find(vus.begin(), vus.end(), code) != vus.end()) ajouterUneFois(v.erreurs, "code_double");
      else vus.push_back(code);
      auto b = positif(t["coefficient"]);
      if (!b) ajouterUneFois(v.erreurs, "nombre_invalide");
      // Once any part is unreadable the sum is unknown, and the somme check below is skipped.
      somme = somme && b ? std::optional<Decimal>(*somme + *b) : std::nullopt;
      auto base = positif(t["base"]);
      if (!base) ajouterUneFois(v.erreurs, "nombre_invalide");
      else if (base->isZero()) ajouterUneFois(v.erreurs, "base_nulle");
    }
  }
  // E.g. a fixed part of 0.15 with one coefficient of 0.85 sums to exactly 1.
  if (somme && *somme != Decimal(1)) ajouterUneFois(v.erreurs, "somme");
  v.somme = somme;
  return v;
}

Decimal appliquerFormule(const Valeur& formule, const Valeur& indices, int decimales) {
  VerificationFormule v = validerFormule(formule);
  if (!v.erreurs.empty()) {
    std::string codes;
    for (const std::string& e : v.erreurs) codes += (codes.empty() ? "" : ", ") + e;
    throw CalcError("revision.formuleInvalide", {{"codes", codes}});
  }
  // Index keys are normalised like the formula's codes; when two keys normalise alike, the first
  // one is kept.
  std::map<std::string, const Valeur*, std::less<>> duMois;
  if (indices.estObjet()) {
    indices.pourChaqueMembre([&](const std::string& code, const Valeur& valeur) {
      duMois.emplace(majuscules(std::string(trimmed(code))), &valeur);
    });
  }
  // Validation has passed, so the fixed part, each coefficient and each base read as non-negative
  // and each base is non-zero.
  Decimal c = *positif(formule["fixe"]);
  for (const Valeur& t : formule["termes"].elements()) {
    std::string code = codeIndice(t["code"]);
    auto trouve = duMois.find(code);
    std::optional<Decimal> i = trouve == duMois.end() ? std::nullopt : positif(*trouve->second);
    if (!i) throw CalcError("revision.indiceManquant", {{"code", code}});
    // Fixe 0.15, BT01 with coefficient 0.85 and base 100, and a month index of 110 give 0.15 +
    // 0.85 × 110 / 100 = 1.085, or 1.0850 at four places.
    c += *positif(t["coefficient"]) * *i / *positif(t["base"]);
  }
  return arrondirDecimales(c, decimales);
}

CoefficientRevision coefficientDeRevision(const Valeur& document, const Valeur& situation) {
  const Valeur& formule = document["formule"];
  if (!formuleRenseignee(formule)) {
    std::string_view saisi = trimmed(texteOuVide(situation["coefficientRevision"]));
    // The typed coefficient is passed on trimmed but not read, and blank means 1.
    return {"manuel", saisi.empty() ? "1" : std::string(saisi)};
  }
  if (!validerFormule(formule).erreurs.empty()) return {"formule_invalide", "1"};
  try {
    return {"formule", appliquerFormule(formule, situation["indices"]).toString()};
  } catch (const CalcError&) {
    // A missing or unreadable index for any term falls back to 1.
    return {"indices_manquants", "1"};
  }
}

}  // namespace ovrelia
