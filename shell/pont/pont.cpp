/*
 * Parses one JSON message from the page and matches its commande against a fixed table of six
 * entries. Each entry maps to a read, a write or an erase of one account in the credential store.
 * Every outcome, including malformed JSON, unknown names, bad arguments and exceptions from the
 * store, becomes a JSON answer built by succes or echec. So traiter returns text and lets none of
 * the exceptions it catches escape.
 */
#include "pont/pont.hpp"

#include <array>
#include <nlohmann/json.hpp>

namespace ovrelia::bureau {

namespace {

using nlohmann::json;

enum class Action { lire, ecrire, effacer };

struct Commande {
  std::string_view nom;
  std::string_view compte;
  Action action;
  std::string_view argument;  // the text argument of a write, empty otherwise
};

// Each account has one command per action. Only writes name an argument, and its value must be a
// string.
constexpr std::array<Commande, 6> commandes{{
    {"jeton_lire", compteSession, Action::lire, ""},
    {"jeton_ecrire", compteSession, Action::ecrire, "jeton"},
    {"jeton_effacer", compteSession, Action::effacer, ""},
    {"ia_lire", compteIa, Action::lire, ""},
    {"ia_ecrire", compteIa, Action::ecrire, "config"},
    {"ia_effacer", compteIa, Action::effacer, ""},
}};

std::string succes(json valeur) { return json{{"ok", true}, {"valeur", std::move(valeur)}}.dump(); }

std::string echec(std::string_view texte) {
  // Store errors may carry bytes that are not UTF-8; they must not break the answer.
  return json{{"ok", false}, {"erreur", texte}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string Pont::traiter(std::string_view message) const {
  // Parsing without exceptions yields a discarded value on bad or empty input, which then fails
  // is_object.
  const json demande = json::parse(message, nullptr, false);
  if (!demande.is_object() || !demande.contains("commande") || !demande["commande"].is_string()) {
    return echec("message du pont illisible");
  }
  const std::string nom = demande["commande"].get<std::string>();
  const Commande* commande = nullptr;
  for (const auto& c : commandes) {
    if (c.nom == nom) commande = &c;
  }
  if (commande == nullptr) return echec("commande inconnue : " + nom);

  json arguments = json::object();
  // A missing or null arguments field counts as an empty object, so {"commande":"jeton_lire"}
  // alone is accepted.
  if (demande.contains("arguments") && !demande["arguments"].is_null()) arguments = demande["arguments"];
  if (!arguments.is_object()) return echec("commande " + nom + " : les arguments doivent être nommés");

  std::string texte;
  if (!commande->argument.empty()) {
    const std::string cle(commande->argument);
    if (!arguments.contains(cle) || !arguments[cle].is_string()) {
      return echec("commande " + nom + " : argument « " + cle + " » manquant ou non textuel");
    }
    texte = arguments[cle].get<std::string>();
  }

  try {
    switch (commande->action) {
      case Action::lire: {
        const auto valeur = magasin_.lire(commande->compte);
        // A missing entry answers {"ok":true,"valeur":null}, the same shape as a successful write
        // or erase.
        return succes(valeur ? json(*valeur) : json(nullptr));
      }
      case Action::ecrire: magasin_.ecrire(commande->compte, texte); return succes(nullptr);
      case Action::effacer: magasin_.effacer(commande->compte); return succes(nullptr);
    }
  } catch (const ErreurMagasin& e) {
    return echec(e.what());
  } catch (const std::exception& e) {
    return echec(e.what());
  }
  return echec("commande " + nom + " : action inconnue");
}

}  // namespace ovrelia::bureau
