#pragma once
// Reading and checking JSON request bodies. Any fault is thrown as an ErreurApi
// 400 `demande_invalide`, with the dotted name of the faulty field when known.
#include <nlohmann/json.hpp>
#include <string>

namespace ovrelia::service::entree {

nlohmann::json objet(const std::string& corps);

// A required text, trimmed, non-empty, at most `maximum` characters.
std::string texte(const nlohmann::json& o, const char* nom, const std::string& champ, std::size_t maximum = 200);
// A required e-mail address, trimmed and lower-cased.
std::string email(const nlohmann::json& o, const char* nom, const std::string& champ);
// A required new password of at least 10 characters, not a common one (`mot_de_passe_faible`);
// not trimmed: it is the user's secret as typed.
std::string motDePasse(const nlohmann::json& o, const char* nom, const std::string& champ);
std::string role(const nlohmann::json& o, const char* nom, const std::string& champ);
std::string codeMajuscules(const nlohmann::json& o, const char* nom, const std::string& champ, std::size_t longueur);
bool booleen(const nlohmann::json& o, const char* nom, const std::string& champ);

bool roleConnu(const std::string& role);
// The shape of the service's identifiers (lower-case UUID), for ids taken from a path.
bool identifiantValide(const std::string& id);
bool emailValide(const std::string& email);
std::size_t caracteres(const std::string& utf8);

}  // namespace ovrelia::service::entree
