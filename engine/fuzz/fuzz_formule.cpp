// Formulas of a measurement line. Bad input must end as an error message,
// never as another exception or a memory fault; and the short 128-bit path
// must give exactly what the general decimal evaluator gives whenever it
// answers at all.
#include "core/calc_error.hpp"
#include "core/formule.hpp"
#include "core/formule_courte.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace ovrelia;

namespace {

[[noreturn]] void echec(std::string_view formule, const char* quoi, const std::string& a, const std::string& b) {
  std::fprintf(stderr, "%s\nformule: [%.*s]\n  %s\n  %s\n", quoi, static_cast<int>(formule.size()), formule.data(),
               a.c_str(), b.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t taille) {
  const std::string_view formule(reinterpret_cast<const char*>(data), taille);

  std::string erreurGenerale;
  const auto generale = evaluerFormuleGenerale(formule, erreurGenerale);
  if (!generale && erreurGenerale.empty()) echec(formule, "failure without a message", "", "");

  if (const auto courte = evaluerFormuleCourte(formule)) {
    if (!generale) echec(formule, "short path answers, general path refuses", courte->toString(), erreurGenerale);
    if (!(*courte == *generale) || courte->toString() != generale->toString()) {
      echec(formule, "short and general paths differ", courte->toString(), generale->toString());
    }
    Decimal dans;
    if (!evaluerFormuleCourteDans(formule, dans)) echec(formule, "evaluerFormuleCourteDans refuses", "", "");
    if (dans.toString() != courte->toString())
      echec(formule, "evaluerFormuleCourteDans differs", dans.toString(), courte->toString());
    Decimal deduction;
    if (!evaluerFormuleCourteDans(formule, deduction, true) || !(deduction == -courte->abs())) {
      echec(formule, "deduction is not -|value|", deduction.toString(), courte->toString());
    }
  }

  // The throwing form agrees with the one that reports.
  std::string erreur;
  const auto valeur = evaluerFormule(formule, erreur);
  try {
    const Decimal lancee = evaluerFormule(formule);
    if (!valeur || lancee.toString() != valeur->toString())
      echec(formule, "throwing form differs", lancee.toString(), erreur);
  } catch (const CalcError& e) {
    if (valeur) echec(formule, "throwing form fails", e.what(), valeur->toString());
  }
  if (valeur.has_value() != generale.has_value())
    echec(formule, "evaluerFormule and the general path disagree", erreur, erreurGenerale);
  return 0;
}
