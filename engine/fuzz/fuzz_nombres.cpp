// Typed numbers and percentages. The input is split on newlines into the
// factors of a product: each is read by `nombreSaisi` (none, a value, or
// CalcError, nothing else), by the reader without exceptions (the same
// answer), and the short product, when it answers, equals the decimal one.
#include "core/calc_error.hpp"
#include "core/nombres.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace ovrelia;

namespace {

[[noreturn]] void echec(const char* quoi, std::string_view texte, const std::string& a, const std::string& b) {
  std::fprintf(stderr, "%s\ntexte: [%.*s]\n  %s\n  %s\n", quoi, static_cast<int>(texte.size()), texte.data(), a.c_str(),
               b.c_str());
  std::abort();
}

// Turns a CalcError into `refuse` with no value, so a refused text can be told apart from one read
// as no number; any other exception escapes and ends the run as a crash.
std::optional<Decimal> saisi(std::string_view texte, bool& refuse) {
  refuse = false;
  try {
    return nombreSaisi(texte);
  } catch (const CalcError&) {
    refuse = true;
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t taille) {
  const std::string_view entree(reinterpret_cast<const char*>(data), taille);
  std::vector<std::string_view> facteurs;
  // Splits on every newline and keeps empty pieces: "2\n\n3" gives the three factors "2", "" and
  // "3", and input with no newline at all gives one factor.
  for (std::size_t debut = 0;;) {
    const std::size_t fin = entree.find('\n', debut);
    facteurs.push_back(entree.substr(debut, fin == std::string_view::npos ? std::string_view::npos : fin - debut));
    if (fin == std::string_view::npos) break;
    debut = fin + 1;
  }

  // Product of every factor that reads as a value; `produitLu` turns false once any factor gives
  // none or is refused, and from then on the short product must not answer.
  Decimal produit = 1;
  bool produitLu = true;
  for (const std::string_view texte : facteurs) {
    bool refuse = false;
    const auto valeur = saisi(texte, refuse);
    const NombreLu lu = lireNombreSaisi(texte);
    // Both readers must refuse together, give a value together, and write the same digits when
    // they do.
    if (refuse != !lu.erreur.empty() || valeur.has_value() != lu.valeur.has_value() ||
        (valeur && valeur->toString() != lu.valeur->toString())) {
      echec("nombreSaisi and lireNombreSaisi disagree", texte, valeur ? valeur->toString() : "-", lu.erreur);
    }
    if (valeur) {
      // What is written reads back to the same value.
      const std::string ecrit = valeur->toString();
      if (!(decimalStrict(ecrit) == *valeur)) echec("toString does not read back", texte, ecrit, "");
      produit = produit * *valeur;
    } else {
      produitLu = false;
    }
    if (const auto court = lireNombreCourt(texte)) {
      if (!valeur) echec("short reader accepts what nombreSaisi does not", texte, "", lu.erreur);
      // The value rebuilt from the short reader's sign, coefficient and count of decimals must
      // equal what nombreSaisi gave for the same text.
      const Decimal attendu = Decimal::depuisCourt(court->negatif, court->coefficient, -court->decimales);
      if (!(attendu == *valeur)) echec("short reader differs", texte, attendu.toString(), valeur->toString());
    }
    bool pourcentRefuse = false;
    std::optional<Decimal> taux;
    try {
      taux = pourcentage(texte);
    } catch (const CalcError&) {
      pourcentRefuse = true;
    }
    // A percentage must be refused exactly when the plain number is, and must give a value exactly
    // when it does; the two values are not compared.
    if (pourcentRefuse != refuse || taux.has_value() != valeur.has_value()) {
      echec("pourcentage and nombreSaisi disagree", texte, taux ? taux->toString() : "-", "");
    }
    // On the raw text, decimalStrict only has to return or throw CalcError; its result is not
    // checked.
    try {
      const Decimal strict = decimalStrict(texte);
      (void)strict;
    } catch (const CalcError&) {
    }
  }

  // The short product runs over all factors at once; whenever it answers, it must equal the
  // decimal product built above.
  if (const auto court = produitSaisiCourt(facteurs.data(), facteurs.size())) {
    if (!produitLu) echec("short product of an unreadable factor", entree, court->toString(), "");
    if (!(*court == produit)) echec("short product differs", entree, court->toString(), produit.toString());
  }
  return 0;
}
