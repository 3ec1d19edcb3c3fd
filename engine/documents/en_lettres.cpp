/*
 * Spells whole numbers in French or English words and builds the closing sentence that states an
 * amount in words. French groups go through deuxChiffresFr and troisChiffresFr. These apply the
 * French rules for 70 to 99, the "et un" forms and the plural s of cents and quatre-vingts.
 * entierFr splits off billions, milliards and millions, then thousands, then the rest. English
 * follows the same shape through troisChiffresEn and entierEn. montantEnLettres spells the whole
 * part and the rounded fraction separately, names the currency and wraps them in the sentence of a
 * quote or a statement.
 */
#include "documents/en_lettres.hpp"

#include "core/calc_error.hpp"

#include <array>
#include <vector>

namespace ovrelia {
namespace {

const std::array<const char*, 20> kUnitesFr = {
    "zéro", "un",   "deux",  "trois",  "quatre",   "cinq",   "six",   "sept",     "huit",     "neuf",
    "dix",  "onze", "douze", "treize", "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
// The tens stop at soixante because 70 to 99 are built from soixante and quatre-vingt.
const std::array<const char*, 7> kDizainesFr = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};

const std::array<const char*, 20> kUnitesEn = {
    "zero", "one",    "two",    "three",    "four",     "five",    "six",     "seven",     "eight",    "nine",
    "ten",  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
const std::array<const char*, 10> kDizainesEn = {"",      "",      "twenty",  "thirty", "forty",
                                                 "fifty", "sixty", "seventy", "eighty", "ninety"};

// Empty parts are skipped, so a zero group adds no extra blank.
std::string joindre(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out.push_back(' ');
    out += p;
  }
  return out;
}

// 1 to 99; `final` tells whether nothing follows in the group.
std::string deuxChiffresFr(int n, bool final) {
  if (n < 20) return kUnitesFr[n];
  // 71 alone joins with et. 61 is built below as soixante et un, while 72 to 79 become soixante-
  // followed by 12 to 19; for example, 75 gives soixante-quinze.
  if (n == 71) return "soixante et onze";
  if (n >= 70 && n < 80) return std::string("soixante-") + kUnitesFr[n - 60];
  // This test comes before the one for 80, so 90 to 99 read quatre-vingt- followed by 10 to 19;
  // for example, 97 gives quatre-vingt-dix-sept.
  if (n >= 90) return std::string("quatre-vingt-") + kUnitesFr[n - 80];
  // Only a closing 80 takes the s. 80 alone is quatre-vingts, but 80 000 is quatre-vingt mille,
  // because thousands pass final as false.
  if (n == 80) return final ? "quatre-vingts" : "quatre-vingt";
  if (n > 80) return std::string("quatre-vingt-") + kUnitesFr[n - 80];
  int dizaine = n / 10, unite = n % 10;
  if (unite == 0) return kDizainesFr[dizaine];
  // Tens ending in 1 from 21 to 61 take et; for example, 31 gives trente et un.
  if (unite == 1) return std::string(kDizainesFr[dizaine]) + " et un";
  return std::string(kDizainesFr[dizaine]) + "-" + kUnitesFr[unite];
}

// 0 to 999; zero gives nothing.
std::string troisChiffresFr(int n, bool final) {
  int c = n / 100, r = n % 100;
  std::vector<std::string> parts;
  if (c == 1) parts.push_back("cent");
  else if (c > 1) parts.push_back(std::string(kUnitesFr[c]) + (r == 0 && final ? " cents" : " cent"));
  if (r != 0) parts.push_back(deuxChiffresFr(r, final));
  return joindre(parts);
}

std::string entierFr(const BigInt& nombre) {
  if (nombre.is_zero()) return "zéro";
  struct Echelle {
    const char* nom;
    BigInt valeur;
  };
  static const std::array<Echelle, 3> echelles = {{{"billion", BigInt(1'000'000'000'000LL)},
                                                   {"milliard", BigInt(1'000'000'000LL)},
                                                   {"million", BigInt(1'000'000LL)}}};
  BigInt n = nombre;
  std::vector<std::string> parts;
  // Each scale takes its quotient and keeps the remainder. A quotient of 1000 or more can occur
  // only at the billion step, and it is spelled by recursion: 2 000 billions reads deux mille
  // billions. Scale names take an s from 2 upward.
  for (const Echelle& e : echelles) {
    BigInt q = n / e.valeur;
    if (q > 0) {
      std::string mots = q >= 1000 ? entierFr(q) : troisChiffresFr(static_cast<int>(q), true);
      parts.push_back(mots + " " + e.nom + (q > 1 ? "s" : ""));
    }
    n %= e.valeur;
  }
  // After the scales n is below a million, so both casts fit an int. One thousand is mille alone,
  // never un mille; for example, 1 080 gives mille quatre-vingts.
  int milliers = static_cast<int>(n / 1000);
  if (milliers == 1) parts.push_back("mille");
  else if (milliers > 1) parts.push_back(troisChiffresFr(milliers, false) + " mille");
  int reste = static_cast<int>(n % 1000);
  if (reste != 0) parts.push_back(troisChiffresFr(reste, true));
  return joindre(parts);
}

std::string troisChiffresEn(int n) {
  int c = n / 100, r = n % 100;
  std::vector<std::string> parts;
  if (c > 0) parts.push_back(std::string(kUnitesEn[c]) + " hundred");
  if (r != 0) {
    if (r < 20) parts.push_back(kUnitesEn[r]);
    else if (r % 10 == 0) parts.push_back(kDizainesEn[r / 10]);
    else parts.push_back(std::string(kDizainesEn[r / 10]) + "-" + kUnitesEn[r % 10]);
  }
  return joindre(parts);
}

std::string entierEn(const BigInt& nombre) {
  if (nombre.is_zero()) return "zero";
  struct Scale {
    const char* name;
    BigInt value;
  };
  static const std::array<Scale, 4> scales = {{{"trillion", BigInt(1'000'000'000'000LL)},
                                               {"billion", BigInt(1'000'000'000LL)},
                                               {"million", BigInt(1'000'000LL)},
                                               {"thousand", BigInt(1000)}}};
  BigInt n = nombre;
  std::vector<std::string> parts;
  for (const Scale& s : scales) {
    BigInt q = n / s.value;
    // Only trillions can reach 1000 here, because each step leaves a remainder below its scale.
    // English scale words take no plural.
    if (q > 0) parts.push_back((q >= 1000 ? entierEn(q) : troisChiffresEn(static_cast<int>(q))) + " " + s.name);
    n %= s.value;
  }
  if (n != 0) parts.push_back(troisChiffresEn(static_cast<int>(n)));
  return joindre(parts);
}

std::string nomDevise(std::string_view code, bool francais) {
  struct Nom {
    const char* code;
    const char* fr;
    const char* en;
  };
  static const std::array<Nom, 6> noms = {{{"XOF", "francs CFA", "CFA francs"},
                                           {"XAF", "francs CFA", "CFA francs"},
                                           {"EUR", "euros", "euros"},
                                           {"USD", "dollars américains", "US dollars"},
                                           {"MAD", "dirhams", "dirhams"},
                                           {"GNF", "francs guinéens", "Guinean francs"}}};
  for (const Nom& n : noms) {
    if (code == n.code) return francais ? n.fr : n.en;
  }
  // An unknown currency code is printed as it stands.
  return std::string(code);
}

}  // namespace

std::string enLettres(const Decimal& nombre, std::string_view langue) {
  // This is the single guard for every spelling function above: the value must be an integer at
  // zero or more.
  if (nombre.isNegative() || !nombre.isInteger()) throw CalcError("lettres.entierPositif", {});
  BigInt n = nombre.integerPart();
  return langue == "fr" ? entierFr(n) : entierEn(n);
}

std::optional<std::string> montantEnLettres(const Decimal& montant, std::string_view devise, int decimales,
                                            std::string_view langue, std::string_view piece) {
  // Any other interface language, such as ar, gets no sentence.
  if (langue != "fr" && langue != "en") return std::nullopt;
  const bool francais = langue == "fr";
  // A negative amount reaches enLettres unchanged and raises CalcError there.
  Decimal entier = montant.trunc();
  std::string texte = enLettres(entier, langue) + " " + nomDevise(devise, francais);
  if (decimales > 0) {
    // The fraction is scaled by ten to the power decimales and rounded to a whole number. For
    // example, 1250.75 with 2 decimales splits into 1250 and 75, which read mille deux cent
    // cinquante euros et soixante-quinze centimes. A zero fraction adds nothing.
    Decimal centimes = ((montant - entier) * Decimal::parse("1e" + std::to_string(decimales))).roundToPlaces(0);
    if (!centimes.isZero()) {
      texte += (francais ? " et " : " and ") + enLettres(centimes, langue) + (francais ? " centimes" : " cents");
    }
  }
  // Any piece other than decompte gets the quote sentence.
  if (piece == "decompte")
    return francais ? "Arrêté le présent décompte à la somme de " + texte + "."
                    : "This statement amounts to " + texte + ".";
  return francais ? "Arrêté le présent devis à la somme de " + texte + "." : "This quote amounts to " + texte + ".";
}

}  // namespace ovrelia
