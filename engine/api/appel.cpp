#include "api/appel.hpp"

#include "core/calc_error.hpp"
#include "core/formule.hpp"
#include "core/nombres.hpp"
#include "core/vecteurs_decimaux.hpp"
#include "documents/en_lettres.hpp"
#include "core/valeur.hpp"
#include "takeoff/calcul_json.hpp"
#include "takeoff/metre.hpp"
#include "takeoff/quantites.hpp"
#include "takeoff/unites.hpp"


#include <functional>
#include <stdexcept>
#include <unordered_map>

namespace ovrelia {
namespace {

class ArgumentInvalide : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

const Valeur& champ(const Valeur& args, const char* nom) {
  const Valeur* v = args.trouver(nom);
  if (!v) throw ArgumentInvalide(std::string("argument manquant : ") + nom);
  return *v;
}

std::string texte(const Valeur& args, const char* nom) {
  const Valeur& v = champ(args, nom);
  if (!v.estTexte()) throw ArgumentInvalide(std::string("argument non textuel : ") + nom);
  return std::string(v.texte());
}

std::optional<std::string> texteOuRien(const Valeur& args, const char* nom) {
  const Valeur* v = args.trouver(nom);
  if (!v || v->estNull()) return std::nullopt;
  if (!v->estTexte()) throw ArgumentInvalide(std::string("argument non textuel : ") + nom);
  return std::string(v->texte());
}

long long entier(const Valeur& args, const char* nom) {
  const Valeur& v = champ(args, nom);
  Decimal d;
  try {
    d = v.estNombre() ? Decimal::parse(v.texte()) : Decimal(-1);
  } catch (const std::exception&) {
  }
  if (!v.estNombre() || !d.isInteger() || d.abs() > Decimal(1'000'000)) {
    throw ArgumentInvalide(std::string("argument non entier : ") + nom);
  }
  return std::stoll(d.toString());
}

Valeur decimalOuRien(const std::optional<Decimal>& d) { return d ? Valeur(d->toString()) : Valeur(); }

std::optional<std::string_view> vue(const std::optional<std::string>& s) {
  return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

Valeur dimensionsEnValeur(const std::vector<Dimension>& dims) {
  std::vector<Valeur> out;
  for (Dimension d : dims) out.emplace_back(nomDimension(d));
  return Valeur::tableau(std::move(out));
}

Valeur textes(const std::vector<std::string>& liste) {
  std::vector<Valeur> out(liste.begin(), liste.end());
  return Valeur::tableau(std::move(out));
}

using Operation = std::function<Valeur(const Valeur&)>;

const std::unordered_map<std::string, Operation>& operations() {
  static const std::unordered_map<std::string, Operation> table = {
      {"decimalStrict", [](const Valeur& a) { return Valeur(decimalStrict(texte(a, "texte")).toString()); }},
      {"nombreSaisi", [](const Valeur& a) { return decimalOuRien(nombreSaisi(vue(texteOuRien(a, "texte")))); }},
      {"arrondirDecimales",
       [](const Valeur& a) {
         const Valeur& d = champ(a, "decimales");
         Decimal v = decimalStrict(texte(a, "valeur"));
         return Valeur(arrondirDecimales(v, d.estTexte() || d.estNombre() ? d.texte() : d.enJson()).toString());
       }},
      {"arrondirAuPas",
       [](const Valeur& a) {
         ReglageArrondi r{texte(a, "pas"), texteOuRien(a, "sens").value_or("proche")};
         return Valeur(arrondirAuPas(decimalStrict(texte(a, "valeur")), r).toString());
       }},
      {"pourcentage", [](const Valeur& a) { return decimalOuRien(pourcentage(vue(texteOuRien(a, "texte")))); }},
      {"ecartPourcent",
       [](const Valeur& a) {
         return decimalOuRien(ecartPourcent(vue(texteOuRien(a, "nouveau")), vue(texteOuRien(a, "reference"))));
       }},
      {"evaluerFormule", [](const Valeur& a) { return Valeur(evaluerFormule(texte(a, "formule")).toString()); }},
      {"normaliserUnite",
       [](const Valeur& a) {
         UniteNormalisee u = normaliserUnite(texte(a, "texte"));
         return Valeur::objet({{"code", Valeur(u.code)}, {"connue", Valeur(u.connue)}});
       }},
      {"dimensionsDeUnite",
       [](const Valeur& a) { return dimensionsEnValeur(dimensionsDeUnite(texteOuRien(a, "texte").value_or(""))); }},
      {"tableDesUnites",
       [](const Valeur&) {
         std::vector<Valeur> out;
         for (const Unite& u : tableDesUnites()) {
           out.push_back(Valeur::objet({{"code", Valeur(u.code)},
                                        {"groupe", Valeur(u.groupe)},
                                        {"dimensions", dimensionsEnValeur(u.dimensions)},
                                        {"alias", textes(u.alias)}}));
         }
         return Valeur::tableau(std::move(out));
       }},
      {"quantiteLigne",
       [](const Valeur& a) {
         return resultatLigneEnValeur(quantiteLigne(champ(a, "ligne"), texteOuRien(a, "unite").value_or("")));
       }},
      {"quantitePoste",
       [](const Valeur& a) {
         std::vector<const Valeur*> lignes;
         for (const Valeur& l : champ(a, "lignes").elements()) lignes.push_back(&l);
         return resultatPosteEnValeur(quantitePoste(champ(a, "poste"), lignes));
       }},
      {"calculerMetre",
       [](const Valeur& a) {
         verifierMetre(champ(a, "metre"));
         return calculMetreEnValeur(calculerMetre(champ(a, "metre")));
       }},
      {"dimensionsDeLigne",
       [](const Valeur& a) {
         auto dims = dimensionsDeLigne(champ(a, "metre"), texte(a, "ligne"));
         return dims ? dimensionsEnValeur(*dims) : Valeur();
       }},
      {"enLettres",
       [](const Valeur& a) {
         return Valeur(enLettres(decimalStrict(texte(a, "nombre")), texteOuRien(a, "langue").value_or("fr")));
       }},
      {"montantEnLettres",
       [](const Valeur& a) {
         auto phrase = montantEnLettres(decimalStrict(texte(a, "montant")), texte(a, "devise"),
                                        static_cast<int>(entier(a, "decimales")), texte(a, "langue"));
         return phrase ? Valeur(*phrase) : Valeur();
       }},
      {"vecteurDecimal",
       [](const Valeur& a) {
         return Valeur(executerVecteurDecimal(texte(a, "op"), texte(a, "a"), texteOuRien(a, "b").value_or(""),
                                              texteOuRien(a, "digits").value_or(""), texte(a, "rounding")));
       }},
  };
  return table;
}

std::string echec(const char* type, const std::string& message) {
  return Valeur::objet({{"ok", Valeur(false)},
                        {"erreur", Valeur::objet({{"type", Valeur(type)}, {"message", Valeur(message)}})}})
      .enJson();
}

}  // namespace

std::string appeler(const std::string& operation, const std::string& argumentsJson) {
  auto it = operations().find(operation);
  if (it == operations().end()) return echec("ArgumentInvalide", "opération inconnue : " + operation);
  try {
    Valeur args = argumentsJson.empty() ? Valeur::objet() : Valeur::depuisJson(argumentsJson);
    if (!args.estObjet()) return echec("ArgumentInvalide", "les arguments doivent être un objet JSON");
    return Valeur::objet({{"ok", Valeur(true)}, {"resultat", it->second(args)}}).enJson();
  } catch (const CalcError& e) {
    return echec("CalcError", e.what());
  } catch (const std::exception& e) {
    return echec("ArgumentInvalide", e.what());
  }
}

}  // namespace ovrelia
