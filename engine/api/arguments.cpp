/*
 * Readers that pull one typed argument out of a parsed JSON object, throwing ArgumentInvalide with
 * a code and the argument's name when it is wrong. champ is the required form; texteOuRien and
 * indexPositif read through the indexing operator, so absent and null are handled alike.
 */
#include "api/arguments.hpp"

#include "core/decimal.hpp"

namespace ovrelia {

const Valeur& champ(const Valeur& args, const char* nom) {
  const Valeur* v = args.trouver(nom);
  if (!v) throw ArgumentInvalide("argument.manquant", {{"nom", nom}});
  return *v;
}

std::string texte(const Valeur& args, const char* nom) {
  const Valeur& v = champ(args, nom);
  if (!v.estTexte()) throw ArgumentInvalide("argument.texteAttendu", {{"nom", nom}});
  return std::string(v.texte());
}

std::optional<std::string> texteOuRien(const Valeur& args, const char* nom) {
  const Valeur& v = args[nom];
  if (v.estNull()) return std::nullopt;
  if (!v.estTexte()) throw ArgumentInvalide("argument.texteAttendu", {{"nom", nom}});
  return std::string(v.texte());
}

// Non-numbers get Decimal(-1) only so that d holds a value; the check below refuses them anyway.
// The bound is inclusive: 1000000 and -1000000 pass, 1000001 is refused. The accepted integer is
// converted back through its decimal text.
long long entier(const Valeur& args, const char* nom) {
  const Valeur& v = champ(args, nom);
  Decimal d;
  try {
    d = v.estNombre() ? Decimal::parse(v.texte()) : Decimal(-1);
  } catch (const std::exception&) {
  }
  if (!v.estNombre() || !d.isInteger() || d.abs() > Decimal(1'000'000)) {
    throw ArgumentInvalide("argument.nonEntier", {{"nom", nom}});
  }
  return std::stoll(d.toString());
}

// Only bare digit strings pass: "-1", "1.5" or "1e3" are refused. At most 9 digits keeps the value
// under 1 000 000 000, well within stoul's range. A null with no default reaches the check and is
// refused.
std::size_t indexPositif(const Valeur& args, const char* nom, std::optional<std::size_t> defaut) {
  const Valeur& v = args[nom];
  if (v.estNull() && defaut) return *defaut;
  std::string_view t = v.texte();
  if (!v.estNombre() || t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) {
    throw ArgumentInvalide("argument.entierPositifAttendu", {{"nom", nom}});
  }
  return static_cast<std::size_t>(std::stoul(std::string(t)));
}

std::vector<std::string> textes(const Valeur& liste) {
  std::vector<std::string> out;
  for (const Valeur& v : liste.elements()) out.push_back(std::string(v.texte()));
  return out;
}

}  // namespace ovrelia
