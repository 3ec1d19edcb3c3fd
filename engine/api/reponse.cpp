#include "api/reponse.hpp"

#include "api/arguments.hpp"

namespace ovrelia {

Valeur parametresEnValeur(const Parametres& p) {
  std::vector<Membre> membres;
  for (const auto& [nom, valeur] : p) membres.emplace_back(nom, Valeur(valeur));
  return Valeur::objet(std::move(membres));
}

std::string echec(const char* type, const std::exception& e) {
  std::string_view message = e.what();
  const auto* codee = dynamic_cast<const AvecCode*>(&e);
  Message m = codee ? codee->detail() : decoder(message);
  return Valeur::objet({{"ok", Valeur(false)},
                        {"erreur", Valeur::objet({{"type", Valeur(type)},
                                                  {"code", Valeur(m.code)},
                                                  {"parametres", parametresEnValeur(m.parametres)},
                                                  {"message", Valeur(message)}})}})
      .enJson();
}

Valeur lireArguments(const std::string& argumentsJson) {
  Valeur args = argumentsJson.empty() ? Valeur::objet() : Valeur::depuisJson(argumentsJson);
  if (!args.estObjet()) throw ArgumentInvalide("argument.pasUnObjet");
  return args;
}

}  // namespace ovrelia
