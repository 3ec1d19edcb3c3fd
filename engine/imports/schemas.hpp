// The record shapes an analyser must answer, written as JSON schemas (draft
// 2020-12 without its `$schema` keyword) for the AI providers: every field
// required, no other field, nullable fields as `anyOf` with null.
#pragma once

#include "core/valeur.hpp"

#include <string_view>

namespace ovrelia {

// "document" (the first pass) or "lignes" (the line classification); throws
// std::invalid_argument for any other name.
Valeur schemaJson(std::string_view forme);

// Checks a record against its shape; throws DonneeInvalide
// import.enregistrementInvalide naming the first problem.
void verifierEnregistrement(std::string_view forme, const Valeur& v);

}  // namespace ovrelia
