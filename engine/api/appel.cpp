#include "api/appel.hpp"

#include "core/calc_error.hpp"
#include "core/formule.hpp"
#include "core/nombres.hpp"
#include "core/vecteurs_decimaux.hpp"
#include "documents/en_lettres.hpp"
#include "takeoff/calcul_json.hpp"
#include "takeoff/quantites.hpp"
#include "takeoff/unites.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <unordered_map>

namespace ovrelia {
namespace {

using nlohmann::json;

class ArgumentInvalide : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

const json& champ(const json& args, const char* nom) {
  auto it = args.find(nom);
  if (it == args.end()) throw ArgumentInvalide(std::string("argument manquant : ") + nom);
  return *it;
}

std::string texte(const json& args, const char* nom) {
  const json& v = champ(args, nom);
  if (!v.is_string()) throw ArgumentInvalide(std::string("argument non textuel : ") + nom);
  return v.get<std::string>();
}

std::optional<std::string> texteOuRien(const json& args, const char* nom) {
  auto it = args.find(nom);
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw ArgumentInvalide(std::string("argument non textuel : ") + nom);
  return it->get<std::string>();
}

json decimalOuRien(const std::optional<Decimal>& d) { return d ? json(d->toString()) : json(nullptr); }

std::optional<std::string_view> vue(const std::optional<std::string>& s) {
  return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

json dimensionsEnJson(const std::vector<Dimension>& dims) {
  json out = json::array();
  for (Dimension d : dims) out.push_back(nomDimension(d));
  return out;
}

using Operation = std::function<json(const json&)>;

const std::unordered_map<std::string, Operation>& operations() {
  static const std::unordered_map<std::string, Operation> table = {
      {"decimalStrict", [](const json& a) { return json(decimalStrict(texte(a, "texte")).toString()); }},
      {"nombreSaisi", [](const json& a) { return decimalOuRien(nombreSaisi(vue(texteOuRien(a, "texte")))); }},
      {"arrondirDecimales",
       [](const json& a) {
         const json& d = champ(a, "decimales");
         Decimal v = decimalStrict(texte(a, "valeur"));
         if (d.is_number_integer()) return json(arrondirDecimales(v, d.get<long long>()).toString());
         return json(arrondirDecimales(v, d.is_string() ? d.get<std::string>() : d.dump()).toString());
       }},
      {"arrondirAuPas",
       [](const json& a) {
         ReglageArrondi r{texte(a, "pas"), texteOuRien(a, "sens").value_or("proche")};
         return json(arrondirAuPas(decimalStrict(texte(a, "valeur")), r).toString());
       }},
      {"pourcentage", [](const json& a) { return decimalOuRien(pourcentage(vue(texteOuRien(a, "texte")))); }},
      {"ecartPourcent",
       [](const json& a) {
         return decimalOuRien(ecartPourcent(vue(texteOuRien(a, "nouveau")), vue(texteOuRien(a, "reference"))));
       }},
      {"evaluerFormule", [](const json& a) { return json(evaluerFormule(texte(a, "formule")).toString()); }},
      {"normaliserUnite",
       [](const json& a) {
         UniteNormalisee u = normaliserUnite(texte(a, "texte"));
         return json{{"code", u.code}, {"connue", u.connue}};
       }},
      {"dimensionsDeUnite",
       [](const json& a) { return dimensionsEnJson(dimensionsDeUnite(texteOuRien(a, "texte").value_or(""))); }},
      {"tableDesUnites",
       [](const json&) {
         json out = json::array();
         for (const Unite& u : tableDesUnites()) {
           out.push_back({{"code", u.code}, {"groupe", u.groupe}, {"dimensions", dimensionsEnJson(u.dimensions)},
                          {"alias", u.alias}});
         }
         return out;
       }},
      {"quantiteLigne",
       [](const json& a) {
         Noeud ligne = noeudDepuisJson(texteOuRien(champ(a, "ligne"), "id").value_or(""), champ(a, "ligne"));
         return resultatLigneEnJson(quantiteLigne(ligne, texteOuRien(a, "unite").value_or("")));
       }},
      {"quantitePoste",
       [](const json& a) {
         Noeud poste = noeudDepuisJson(texteOuRien(champ(a, "poste"), "id").value_or(""), champ(a, "poste"));
         std::vector<Noeud> lignes;
         for (const json& l : champ(a, "lignes")) lignes.push_back(noeudDepuisJson(texteOuRien(l, "id").value_or(""), l));
         std::vector<const Noeud*> refs;
         for (const Noeud& l : lignes) refs.push_back(&l);
         return resultatPosteEnJson(quantitePoste(poste, refs));
       }},
      {"calculerMetre", [](const json& a) { return calculMetreEnJson(calculerMetre(metreDepuisJson(champ(a, "metre")))); }},
      {"dimensionsDeLigne",
       [](const json& a) {
         auto dims = dimensionsDeLigne(metreDepuisJson(champ(a, "metre")), texte(a, "ligne"));
         return dims ? dimensionsEnJson(*dims) : json(nullptr);
       }},
      {"enLettres",
       [](const json& a) { return json(enLettres(decimalStrict(texte(a, "nombre")), texteOuRien(a, "langue").value_or("fr"))); }},
      {"montantEnLettres",
       [](const json& a) {
         const json& d = champ(a, "decimales");
         if (!d.is_number_integer()) throw ArgumentInvalide("argument non entier : decimales");
         auto phrase = montantEnLettres(decimalStrict(texte(a, "montant")), texte(a, "devise"), d.get<int>(),
                                        texte(a, "langue"));
         return phrase ? json(*phrase) : json(nullptr);
       }},
      {"vecteurDecimal",
       [](const json& a) {
         return json(executerVecteurDecimal(texte(a, "op"), texte(a, "a"), texteOuRien(a, "b").value_or(""),
                                            texteOuRien(a, "digits").value_or(""), texte(a, "rounding")));
       }},
  };
  return table;
}

// Text typed by users may hold broken UTF-8: never let that abort an answer.
std::string enTexte(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string echec(const char* type, const std::string& message) {
  return enTexte(json{{"ok", false}, {"erreur", {{"type", type}, {"message", message}}}});
}

}  // namespace

std::string appeler(const std::string& operation, const std::string& argumentsJson) {
  auto it = operations().find(operation);
  if (it == operations().end()) return echec("ArgumentInvalide", "opération inconnue : " + operation);
  try {
    json args = argumentsJson.empty() ? json::object() : json::parse(argumentsJson);
    if (!args.is_object()) return echec("ArgumentInvalide", "les arguments doivent être un objet JSON");
    return enTexte(json{{"ok", true}, {"resultat", it->second(args)}});
  } catch (const CalcError& e) {
    return echec("CalcError", e.what());
  } catch (const std::exception& e) {
    return echec("ArgumentInvalide", e.what());
  }
}

}  // namespace ovrelia
