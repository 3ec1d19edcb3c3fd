// pugixml helpers for Office files, whose elements may carry any namespace
// prefix (x:row as well as row): elements are matched by their local name.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace ovrelia::xml {

inline std::string_view local(const char* nom) {
  std::string_view n = nom;
  const std::size_t deux = n.find(':');
  return deux == std::string_view::npos ? n : n.substr(deux + 1);
}
inline bool est(pugi::xml_node n, std::string_view nom) {
  return n.type() == pugi::node_element && local(n.name()) == nom;
}

inline pugi::xml_node enfant(pugi::xml_node parent, std::string_view nom) {
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
    if (est(n, nom)) return n;
  return {};
}

// An attribute by local name (r:id as well as id).
inline pugi::xml_attribute attribut(pugi::xml_node n, std::string_view nom) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
    if (local(a.name()) == nom) return a;
  return {};
}

// Parses a whole part held in `texte` (modified in place); throws import.fichierIllisible when it is not XML.
pugi::xml_node analyser(pugi::xml_document& doc, std::string& texte, const char* partie);

}  // namespace ovrelia::xml
