/*
 * Parses one Office part with pugixml inside the caller's buffer, so `texte` must outlive the
 * returned node; a parse failure becomes import.fichierIllisible naming the part.
 */
#include "imports/xml.hpp"

#include "core/messages.hpp"

namespace ovrelia::xml {

pugi::xml_node analyser(pugi::xml_document& doc, std::string& texte, const char* partie) {
  const pugi::xml_parse_result r = doc.load_buffer_inplace(
      texte.data(), texte.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
  if (!r) throw DonneeInvalide("import.fichierIllisible", {{"detail", std::string(partie) + " : " + r.description()}});
  return doc.document_element();
}

}  // namespace ovrelia::xml
