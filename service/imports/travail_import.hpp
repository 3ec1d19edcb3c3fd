#pragma once
// The analysis of one uploaded file: read by the engine, analysed by the AI in
// two passes, assembled into the import proposal. Failures become the job's
// error code and message.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "imports/analyse.hpp"

namespace ovrelia::service {

struct EchecImport : std::runtime_error {
  EchecImport(std::string code, const std::string& message) : std::runtime_error(message), code(std::move(code)) {}
  std::string code;
};

// The job's result fields as a JSON object text: `resultat` (the proposal) and
// `analyse`. Throws EchecImport.
std::string analyserFichier(std::string_view octets, Analyseur& analyseur, std::size_t tailleBloc,
                            const std::function<void(std::size_t, std::size_t)>& avancement);

}  // namespace ovrelia::service
