/*
 * Builds the parts of the JSON answer envelope: the failure object, the parsed arguments, and
 * base64 text for binary results. echec takes its code and parameters from the exception when it
 * carries them, and otherwise decodes them from the message text. Both paths give the same
 * ok:false object, serialized to JSON.
 */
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
  // dynamic_cast gives null when the exception does not derive from AvecCode, which sends the
  // message through decoder instead.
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
  // An empty string stands for an empty object; a JSON array or number parses but is refused by
  // the check below.
  Valeur args = argumentsJson.empty() ? Valeur::objet() : Valeur::depuisJson(argumentsJson);
  if (!args.estObjet()) throw ArgumentInvalide("argument.pasUnObjet");
  return args;
}

std::string base64(const std::string& octets) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  r.reserve((octets.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto o = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(octets[k])); };
  // Each full group of three bytes yields four symbols; e.g. with five bytes the loop encodes
  // bytes 0 to 2, stops at i = 3, and leaves two bytes for the tail.
  for (; i + 2 < octets.size(); i += 3) {
    unsigned n = o(i) << 16 | o(i + 1) << 8 | o(i + 2);
    r += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], kAlphabet[n & 63]};
  }
  // One leftover byte yields two symbols plus "==", two leftover bytes yield three plus "=", and
  // none adds nothing.
  if (i + 1 == octets.size()) {
    unsigned n = o(i) << 16;
    r += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], '=', '='};
  } else if (i + 2 == octets.size()) {
    unsigned n = o(i) << 16 | o(i + 1) << 8;
    r += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
  }
  return r;
}

}  // namespace ovrelia
