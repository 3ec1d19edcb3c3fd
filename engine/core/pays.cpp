/*
 * Holds two fixed reference tables, each built once on first use and returned by reference:
 * countries with their currency codes, and a smaller set of country packs. A pack gives a
 * currency, a VAT rate kept as text, a document kind, the legal identifiers required and a source
 * note. Every lookup is a linear scan with an exact, case-sensitive match on the code. Each of the
 * five packs uses the same currency as its country's row in the country table.
 */
#include "core/pays.hpp"

namespace ovrelia {

const std::vector<Pays>& listeDesPays() {
  // A function-local static is initialised once, on the first call, and lives until the program
  // ends, so callers may keep the returned reference.
  static const std::vector<Pays> pays = {
      {"CI", "XOF"}, {"SN", "XOF"}, {"ML", "XOF"}, {"BF", "XOF"}, {"BJ", "XOF"}, {"TG", "XOF"}, {"NE", "XOF"},
      {"GW", "XOF"}, {"CM", "XAF"}, {"GA", "XAF"}, {"CG", "XAF"}, {"TD", "XAF"}, {"CF", "XAF"}, {"GQ", "XAF"},
      {"GN", "GNF"}, {"CD", "CDF"}, {"MR", "MRU"}, {"GH", "GHS"}, {"NG", "NGN"}, {"MA", "MAD"}, {"DZ", "DZD"},
      {"TN", "TND"}, {"EG", "EGP"}, {"SA", "SAR"}, {"AE", "AED"}, {"QA", "QAR"}, {"FR", "EUR"}, {"BE", "EUR"},
      {"CH", "CHF"}, {"CA", "CAD"}, {"US", "USD"},
  };
  return pays;
}

std::optional<std::string> deviseDuPays(std::string_view code) {
  for (const Pays& p : listeDesPays()) {
    // The first matching row wins; a code absent from the table, the empty code included, yields
    // std::nullopt.
    if (p.code == code) return p.devise;
  }
  return std::nullopt;
}

namespace {

const std::vector<PackPays>& packs() {
  static const std::vector<PackPays> liste = {
      {"CI",
       "XOF",
       "18",
       "dqe",
       {"RCCM", "NCC"},
       std::nullopt,
       "Code général des impôts de Côte d'Ivoire (TVA, taux normal) ; RCCM (OHADA) et numéro de compte contribuable "
       "(DGI). Vérifié le 20/10/2026."},
      {"CM",
       "XAF",
       "19.25",
       "dqe",
       {"RCCM", "NIU"},
       std::nullopt,
       "Code général des impôts du Cameroun (TVA 17,5 % + CAC) ; RCCM (OHADA) et numéro d'identifiant unique. Vérifié "
       "le 20/10/2026."},
      {"FR",
       "EUR",
       "20",
       "dpgf",
       {"SIRET", "RCS", "TVA intracom."},
       std::nullopt,
       "Code général des impôts (TVA, taux normal ; taux réduits des travaux de rénovation non gérés) ; SIRET, RCS et "
       "numéro de TVA intracommunautaire. Vérifié le 20/10/2026."},
      {"MA",
       "MAD",
       "20",
       "dqe",
       {"RC", "IF", "ICE", "Patente"},
       std::nullopt,
       "Code général des impôts du Maroc (TVA, taux normal) ; registre du commerce, identifiant fiscal, ICE et taxe "
       "professionnelle. Vérifié le 20/10/2026."},
      {"SN",
       "XOF",
       "18",
       "dqe",
       {"RCCM", "NINEA"},
       std::nullopt,
       "Code général des impôts du Sénégal (TVA, taux normal) ; RCCM (OHADA) et NINEA. Vérifié le 20/10/2026."},
  };
  return liste;
}

}  // namespace

PackPays packDuPays(std::string_view code, std::string_view deviseRepli) {
  for (const PackPays& p : packs()) {
    if (p.code == code) return p;
  }
  // An unknown code gets a pack with an empty code, the caller's currency, no VAT rate, the "dqe"
  // document and no identifiers; aUnPack tells a caller beforehand whether it will get this
  // fallback.
  return PackPays{"",           std::string(deviseRepli),        std::nullopt, "dqe", {},
                  std::nullopt, "Aucun pack : valeurs à saisir."};
}

bool aUnPack(std::string_view code) {
  for (const PackPays& p : packs()) {
    if (p.code == code) return true;
  }
  return false;
}

}  // namespace ovrelia
