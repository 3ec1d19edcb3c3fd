/*
 * Small typed accessors over a STEP instance's attribute list, each answering none when the index
 * is past the end or the value is of another kind. A parser turns a STEP real into an exact
 * Decimal without passing through a double.
 */
#include "imports/ifc/lecture_step.hpp"

namespace ovrelia {

const ValeurStep* attribut(const InstanceStep& i, std::size_t n) {
  return n < i.attributs.size() ? &i.attributs[n] : nullptr;
}

std::optional<std::string> texteAttribut(const InstanceStep& i, std::size_t n) {
  const ValeurStep* v = attribut(i, n);
  // A typed value such as IFCLABEL('x') is unwrapped to its first member before the check.
  if (v && v->sorte == ValeurStep::Sorte::Type && !v->liste.empty()) v = &v->liste[0];
  if (!v || v->sorte != ValeurStep::Sorte::Texte || v->v.empty()) return std::nullopt;
  return v->v;
}

std::optional<std::uint64_t> refAttribut(const InstanceStep& i, std::size_t n) {
  const ValeurStep* v = attribut(i, n);
  if (!v || v->sorte != ValeurStep::Sorte::Ref) return std::nullopt;
  return v->ref;
}

std::vector<std::uint64_t> refsAttribut(const InstanceStep& i, std::size_t n) {
  std::vector<std::uint64_t> r;
  const ValeurStep* v = attribut(i, n);
  if (!v) return r;
  // One reference gives a one-element list; a list gives its reference members and skips anything
  // else, and nested lists are not followed.
  if (v->sorte == ValeurStep::Sorte::Ref) r.push_back(v->ref);
  for (const ValeurStep& x : v->liste)
    if (v->sorte == ValeurStep::Sorte::Liste && x.sorte == ValeurStep::Sorte::Ref) r.push_back(x.ref);
  return r;
}

std::optional<std::string> enumAttribut(const InstanceStep& i, std::size_t n) {
  const ValeurStep* v = attribut(i, n);
  if (!v || v->sorte != ValeurStep::Sorte::Enum) return std::nullopt;
  return v->v;
}

std::optional<Decimal> nombreDe(const ValeurStep* v) {
  if (v && v->sorte == ValeurStep::Sorte::Type && !v->liste.empty()) v = &v->liste[0];
  if (!v || v->sorte != ValeurStep::Sorte::Nombre) return std::nullopt;
  return decimalStep(v->v);
}

std::optional<Decimal> decimalStep(std::string_view t) {
  std::size_t p = 0;
  bool negatif = false;
  // Integer and fraction digits are gathered into one string, the exponent counting the fraction
  // digits: 1.25E2 gives 125 with exponent -2 + 2 = 0.
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) negatif = t[p++] == '-';
  std::string chiffres;
  long long exposant = 0;
  while (p < t.size() && t[p] >= '0' && t[p] <= '9') chiffres += t[p++];
  if (chiffres.empty()) return std::nullopt;
  if (p < t.size() && t[p] == '.') {
    ++p;
    while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
      chiffres += t[p++];
      --exposant;
    }
  }
  if (p < t.size() && (t[p] == 'E' || t[p] == 'e')) {
    ++p;
    bool eNeg = false;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) eNeg = t[p++] == '-';
    long long e = 0;
    std::size_t d = p;
    while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
      // More than seven exponent digits make the number unreadable.
      if (p - d > 6) return std::nullopt;
      e = e * 10 + (t[p++] - '0');
    }
    if (p == d) return std::nullopt;
    exposant += eNeg ? -e : e;
  }
  if (p != t.size()) return std::nullopt;
  const std::size_t premier = chiffres.find_first_not_of('0');
  if (premier == std::string::npos) return Decimal(0);
  chiffres.erase(0, premier);
  if (chiffres.size() > 60) {  // beyond the context's precision: drop what cannot count
    exposant += static_cast<long long>(chiffres.size() - 60);
    chiffres.resize(60);
  }
  // Lengths in any unit stay far within 1e±30: anything past is not a measure.
  if (exposant + static_cast<long long>(chiffres.size()) > 40 || exposant < -80) {
    // In this branch, a value below 10^-40 reads as 0; a too large one, or one past 80 fraction
    // places that is not that small, gives none.
    if (exposant + static_cast<long long>(chiffres.size()) < -40) return Decimal(0);
    return std::nullopt;
  }
  std::string texte = negatif ? "-" : "";
  if (exposant >= 0) {
    texte += chiffres + std::string(static_cast<std::size_t>(exposant), '0');
  } else {
    const auto fraction = static_cast<std::size_t>(-exposant);
    // Zeros are padded in front so at least one digit stays before the point: 0.005 is 5 with
    // exponent -3, padded to 0005, then cut into 0.005.
    if (chiffres.size() <= fraction) chiffres.insert(0, fraction - chiffres.size() + 1, '0');
    texte += chiffres.substr(0, chiffres.size() - fraction) + "." + chiffres.substr(chiffres.size() - fraction);
  }
  return Decimal::parse(texte).rounded();
}

}  // namespace ovrelia
