/*
 * Asks an AI analyser for the cost breakdown of one ouvrage and checks what it proposes.
 * composerOuvrage bounds every request field by character count and writes the catalogue of
 * resources as text lines. It sends that text, the ouvrage description and the fixed instructions
 * to the analyser, then parses the reply as JSON. controlerComposition then normalises each
 * proposed line and checks it against the catalogue identifiers and the number format. A line that
 * fails a check is kept and carries alert codes.
 */
#include "ia/composition.hpp"

#include <regex>
#include <set>

#include "http/erreur_api.hpp"
#include "takeoff/unites.hpp"

namespace ovrelia::service {
namespace {

using nlohmann::json;

// Fixed French instructions sent with every composition request; the fields they ask for
// (ressourceId, nouvelle, quantite, perte, justification, hypotheses) are the ones
// controlerComposition reads back.
const char* const kConsignes =
    R"ovr(Tu es métreur-économiste du bâtiment et des travaux publics, en Afrique de l'Ouest francophone.
On te donne un ouvrage (désignation, unité) et le catalogue de ressources d'une entreprise.
Propose le sous-détail de prix de cet ouvrage pour UNE unité d'ouvrage : matériaux, main-d'œuvre, matériel.

Règles :
- Utilise en priorité les ressources du catalogue : renseigne alors "ressourceId" avec leur identifiant exact et laisse "nouvelle" à null.
- Si une ressource indispensable manque au catalogue, propose-la dans "nouvelle" (désignation courte, nature, unité) avec "ressourceId" à null.
- "quantite" est la quantité de ressource, dans l'unité de la ressource, pour une unité d'ouvrage. Écriture décimale à point, sans unité ni espace (ex. "0.35").
- "perte" est un pourcentage de perte ou de chute, décimal à point ("5" pour 5 %, "0" sans perte). Pas de perte sur la main-d'œuvre et le matériel.
- Convertis les dosages : un béton dosé à 350 kg de ciment par m³ demande 0.35 t de ciment par m³ si le ciment est en tonnes, 7 sacs de 50 kg s'il est en sacs.
- Main-d'œuvre et matériel : temps unitaires réalistes (heures ou jours par unité d'ouvrage), selon l'unité de la ressource.
- "justification" : une phrase courte (dosage, ratio, rendement retenu).
- "hypotheses" : ce que tu as supposé faute de précision (dosage, épaisseur, granulométrie, rendement).
- Ne donne aucun prix. N'invente pas d'identifiant. Pas plus de 15 lignes.
- Écris justifications et hypothèses dans la langue demandée.)ovr";

// Trims space, tab, CR and LF from both ends; a string made only of these gives empty.
std::string nettoye(std::string s) {
  const auto d = s.find_first_not_of(" \t\r\n");
  if (d == std::string::npos) return {};
  return s.substr(d, s.find_last_not_of(" \t\r\n") - d + 1);
}

// Turns a decimal comma into a point so that "0,35" becomes "0.35" and matches the number pattern.
std::string pointDecimal(std::string s) {
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so "é", two bytes, counts as
// one character and the bounds are in characters, not bytes.
std::size_t caracteres(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Returns a reference into `o`, so the caller must keep `o` alive while using it; a missing field,
// a non-string or a length outside [min, max] throws demandeInvalide naming the field.
const std::string& texteBorne(const json& o, const char* champ, std::size_t min, std::size_t max) {
  if (!o.is_object() || !o.contains(champ) || !o[champ].is_string()) throw demandeInvalide(champ);
  const std::string& t = o[champ].get_ref<const std::string&>();
  const std::size_t n = caracteres(t);
  if (n < min || n > max) throw demandeInvalide(champ);
  return t;
}

}  // namespace

// Keeps at most 20 lines; each result line has ressourceId or nouvelle (the other null), quantite,
// perte, justification and an alertes array.
json controlerComposition(const json& lignes, const json& ressources) {
  std::set<std::string> connues;
  for (const json& r : ressources) connues.insert(r["id"].get<std::string>());
  static const std::regex nombre(R"(^[0-9]+(\.[0-9]+)?$)");
  json resultat = json::array();
  if (!lignes.is_array()) return resultat;
  for (const json& x : lignes) {
    if (resultat.size() >= 20) break;
    json alertes = json::array();
    json l = {{"ressourceId", nullptr}, {"nouvelle", nullptr}};
    // A quantity is trimmed and comma-converted but otherwise kept as text, so no floating-point
    // rounding touches it.
    const std::string quantite = pointDecimal(nettoye(x.value("quantite", "")));
    // An empty loss becomes "0"; a trailing percent is cut and retrimmed, so "5 %" gives "5".
    std::string perte = pointDecimal(nettoye(x.value("perte", "")));
    if (perte.empty()) perte = "0";
    if (!perte.empty() && perte.back() == '%') perte = nettoye(perte.substr(0, perte.size() - 1));
    // An identifier absent from the catalogue is dropped with ressource_inconnue, and the line
    // then falls through to the nouvelle check, so it can carry both alerts.
    if (x.contains("ressourceId") && x["ressourceId"].is_string()) {
      if (connues.count(x["ressourceId"].get<std::string>())) l["ressourceId"] = x["ressourceId"];
      else alertes.push_back("ressource_inconnue");
    }
    if (l["ressourceId"].is_null()) {
      const json n = x.contains("nouvelle") ? x["nouvelle"] : json();
      const std::string designation = n.is_object() ? nettoye(n.value("designation", "")) : "";
      const std::string unite = n.is_object() ? nettoye(n.value("unite", "")) : "";
      if (designation.empty() || unite.empty()) {
        alertes.push_back("nouvelle_incomplete");
      } else {
        // The nature defaults to materiau and the unit is stored as the code normaliserUnite
        // gives.
        l["nouvelle"] = {{"designation", designation},
                         {"nature", n.value("nature", "materiau")},
                         {"unite", normaliserUnite(unite).code}};
      }
    }
    // The pattern alone accepts "0" or "0.00"; the extra test requires a digit other than zero, so
    // "0.35" passes and "0.0" is quantite_invalide.
    const bool quantiteLue =
        std::regex_match(quantite, nombre) && quantite.find_first_not_of("0.") != std::string::npos;
    if (!quantiteLue) alertes.push_back("quantite_invalide");
    // Unlike the quantity, a loss of zero is valid.
    if (!std::regex_match(perte, nombre)) alertes.push_back("perte_invalide");
    // Invalid values are still returned as written, next to their alerts.
    l["quantite"] = quantite;
    l["perte"] = perte;
    l["justification"] = x.value("justification", "");
    l["alertes"] = alertes;
    resultat.push_back(l);
  }
  return resultat;
}

json composerOuvrage(const json& demande, Analyseur& analyseur) {
  if (!demande.is_object()) throw demandeInvalide();
  const std::string& designation = texteBorne(demande, "designation", 3, 500);
  const std::string& unite = texteBorne(demande, "unite", 0, 20);
  // Optional: absent means empty, but if present it must be a string of at most 1000 characters.
  const std::string precisions = demande.contains("precisions") ? texteBorne(demande, "precisions", 0, 1000) : "";
  std::string langue = demande.value("langue", "fr");
  // Any other language falls back to French without an error.
  if (langue != "fr" && langue != "en" && langue != "ar") langue = "fr";
  // The resource list is required even when empty and is capped at 3000 entries.
  if (!demande.contains("ressources") || !demande["ressources"].is_array() || demande["ressources"].size() > 3000)
    throw demandeInvalide("ressources");
  json ressources = json::array();
  std::string catalogue = "Catalogue (identifiant | code | d\xC3\xA9signation | nature | unit\xC3\xA9) :";
  for (const json& r : demande["ressources"]) {
    const std::string& id = texteBorne(r, "id", 1, 64);
    const std::string& code = texteBorne(r, "code", 0, 64);
    const std::string& des = texteBorne(r, "designation", 0, 300);
    const std::string& nature = texteBorne(r, "nature", 0, 32);
    const std::string& u = texteBorne(r, "unite", 0, 20);
    catalogue += "\n" + id + " | " + code + " | " + des + " | " + nature + " | " + u;
    // Only the identifier is kept, as that is all controlerComposition checks.
    ressources.push_back({{"id", id}});
  }
  // An empty catalogue is stated explicitly so the model proposes only new resources.
  if (ressources.empty()) catalogue += "\n(vide)";
  std::string contenu = "Ouvrage : " + designation + "\nUnit\xC3\xA9 de l'ouvrage : " +
                        (nettoye(unite).empty() ? std::string("non pr\xC3\xA9"
                                                              "cis\xC3\xA9"
                                                              "e")
                                                : unite);
  if (!nettoye(precisions).empty())
    contenu +=
        "\nPr\xC3\xA9"
        "cisions : " +
        precisions;
  contenu += "\nLangue des justifications : " + langue;
  // The instructions, the catalogue text and the ouvrage text go to the analyser tagged
  // "composition"; provider failures propagate from here.
  const ReponseAnalyseur r = analyseur.analyser({kConsignes, catalogue, contenu, "composition", {}});
  const json reponse = json::parse(r.resultat.enJson());
  return {{"modele", analyseur.description()},
          {"hypotheses", reponse["hypotheses"]},
          {"lignes", controlerComposition(reponse["lignes"], ressources)}};
}

}  // namespace ovrelia::service
