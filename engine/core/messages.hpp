// The engine's error and diagnostic messages as stable codes with parameters.
// The engine still words them in French (the `message` beside every code, the
// command-line tool); screens in other languages word the code themselves.
// The table in messages.cpp is the whole list: one code, one French wording
// with {placeholders} naming its parameters.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovrelia {

using Parametres = std::vector<std::pair<std::string, std::string>>;

struct Message {
  std::string code;
  Parametres parametres;
};

struct ModeleMessage {
  const char* code;
  const char* francais;  // with {nom} for each parameter
};

const std::vector<ModeleMessage>& tableDesMessages();

// The French wording of `code` with its parameters filled in; the code itself when unknown.
std::string formuler(std::string_view code, const Parametres& parametres = {});

// The code and parameters of a French message worded by the engine: the
// wording of the table it matches, the most specific when several do.
// Anything else is "erreur.autre" with the text as {message}.
Message decoder(std::string_view francais);

}  // namespace ovrelia
