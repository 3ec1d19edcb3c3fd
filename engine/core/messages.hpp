// The engine's error and diagnostic messages as stable codes with parameters.
// Every failure the engine raises carries its code (AvecCode) and a French
// wording of it (its what(), what the command-line tool prints); screens word
// the code in the interface language. The table in messages.cpp is the whole
// list: one code, one French wording with {placeholders} naming its parameters.
#pragma once

#include <stdexcept>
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

// What every failure of the engine carries beside its French message (its
// `what()`): the code and the parameters the page words it from.
class AvecCode {
 public:
  const Message& detail() const noexcept { return detail_; }

 protected:
  explicit AvecCode(Message detail) : detail_(std::move(detail)) {}

 private:
  Message detail_;
};

// The French wording of `code` with its parameters filled in; the code itself when unknown.
std::string formuler(std::string_view code, const Parametres& parametres = {});

// The code and parameters of a French message worded by the engine, for the
// readers that report by text on their fast paths (a formula, a typed number,
// a take-off line's result): the wording of the table it matches, the most
// specific when several do. Anything else is "erreur.autre" with the text as {message}.
Message decoder(std::string_view francais);

// Input the engine refuses: a malformed document, an argument of the wrong kind.
class DonneeInvalide : public std::invalid_argument, public AvecCode {
 public:
  DonneeInvalide(const char* code, Parametres parametres)
      : std::invalid_argument(formuler(code, parametres)), AvecCode({code, std::move(parametres)}) {}
};

}  // namespace ovrelia
