// Reading a DXF drawing (text form) into a plan: header, block names, block
// definitions for the preview, model-space entities with their measures.
#pragma once

#include "imports/dxf/plan.hpp"

#include <string>
#include <string_view>

namespace ovrelia::dxf {

// The file's bytes read. Throws DonneeInvalide: dxf.binaire, dxf.tropGrand,
// dxf.codeGroupe {ligne}, dxf.sansSection, dxf.compteInvalide {type, ligne}.
PlanDxf lirePlan(std::string octets);

// The same from text already decoded to UTF-8.
PlanDxf lirePlanTexte(std::string_view texte);

// The text of a TEXT or MTEXT with its formatting codes removed.
std::string nettoyerTexte(std::string_view brut);

}  // namespace ovrelia::dxf
