#include "http/garde_requete.hpp"

#include <charconv>

namespace ovrelia::service {
namespace {

std::string minuscules(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool estEcriture(const std::string& m) { return m == "POST" || m == "PUT" || m == "DELETE" || m == "PATCH"; }

// application/json, with or without parameters (charset).
bool typeJson(const std::string& type) {
  std::string t = minuscules(type.substr(0, type.find(';')));
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  return t == "application/json";
}

bool typeFormulaire(const std::string& type) {
  std::string t = minuscules(type.substr(0, type.find(';')));
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  return t == "multipart/form-data";
}

bool estTeleversement(const std::string& methode, const std::string& chemin) {
  return methode == "POST" && (chemin == "/imports" || chemin.rfind("/imports?", 0) == 0);
}

}  // namespace

std::size_t limiteDuCorps(const Reglages& r, const std::string& methode, const std::string& chemin) {
  if (estTeleversement(methode, chemin)) return r.limiteImports;
  return (methode == "PUT" && chemin.rfind("/documents/", 0) == 0) ? r.limiteDocuments : r.limiteOrdinaire;
}

std::optional<ErreurApi> refusAvantCorps(const Reglages& r, const httplib::Request& req) {
  // A compressed body is inflated by the HTTP library without bound: refused.
  if (req.has_header("Content-Encoding") && minuscules(req.get_header_value("Content-Encoding")) != "identity")
    return ErreurApi{415, "encodage_refuse", std::nullopt};
  // Without a length, the limit could only be checked once read.
  if (req.has_header("Transfer-Encoding")) return ErreurApi{411, "longueur_requise", std::nullopt};
  std::size_t longueur = 0;
  if (req.has_header("Content-Length")) {
    const std::string t = req.get_header_value("Content-Length");
    auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), longueur);
    if (t.empty() || ec != std::errc() || fin != t.data() + t.size()) return demandeInvalide();
    if (longueur > limiteDuCorps(r, req.method, req.path)) return ErreurApi{413, "trop_volumineux", std::nullopt};
  }
  if (!estEcriture(req.method)) return std::nullopt;

  // A browser names the page a write comes from; only the admitted pages may
  // write. Clients outside a browser send no Origin, and hold the session as a
  // Bearer token, which no other site can make a browser send.
  const bool avecOrigine = req.has_header("Origin");
  if (avecOrigine && !r.origineAdmise(req.get_header_value("Origin")))
    return ErreurApi{403, "origine_refusee", std::nullopt};
  const bool parCookie = !req.has_header("Authorization") && req.has_header("Cookie");
  if (parCookie && !avecOrigine) return ErreurApi{403, "origine_refusee", std::nullopt};
  // A form or a "simple" cross-site request cannot send application/json without a preflight.
  // An upload is a form; the origin checks above already stand for it.
  const bool formulaireAdmis =
      estTeleversement(req.method, req.path) && typeFormulaire(req.get_header_value("Content-Type"));
  if (longueur > 0 && !typeJson(req.get_header_value("Content-Type")) && !formulaireAdmis)
    return ErreurApi{415, "json_attendu", std::nullopt};
  return std::nullopt;
}

}  // namespace ovrelia::service
