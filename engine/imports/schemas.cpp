/*
 * Builds JSON schema values for three record shapes ("document", "lignes", "composition") from a
 * few small builders, and checks a parsed record against them. Every object made by enregistrement
 * lists all its fields as required and forbids any other field. Every nullable field is an anyOf
 * of the field's own schema followed by null. verifierEnregistrement checks composition records by
 * walking the schema with verifier. It passes the other two shapes to documentDepuisValeur and
 * lignesDepuisValeur, discarding their results so that only their throwing counts.
 */
#include "imports/schemas.hpp"

#include "core/messages.hpp"
#include "imports/analyse.hpp"

#include <stdexcept>
#include <string>

namespace ovrelia {

namespace {

using Champs = std::vector<Membre>;

// A schema with only a type keyword, e.g. type("boolean") gives {"type":"boolean"}.
Valeur type(const char* nom) { return Valeur::objet({{"type", nom}}); }
Valeur texte() { return type("string"); }
Valeur entier() {
  // Integers carry explicit minimum and maximum bounds, passed as number text through
  // Valeur::nombre.
  return Valeur::objet({{"type", "integer"},
                        {"minimum", Valeur::nombre("-9007199254740991")},
                        {"maximum", Valeur::nombre("9007199254740991")}});
}
// The field's schema comes first and null second; verifier relies on this order.
Valeur ouNull(Valeur v) { return Valeur::objet({{"anyOf", Valeur::tableau({std::move(v), type("null")})}}); }
Valeur liste(Valeur elements) { return Valeur::objet({{"type", "array"}, {"items", std::move(elements)}}); }
Valeur enumeration(std::initializer_list<const char*> valeurs) {
  std::vector<Valeur> v;
  for (const char* x : valeurs) v.emplace_back(x);
  return Valeur::objet({{"type", "string"}, {"enum", Valeur::tableau(std::move(v))}});
}
Valeur enregistrement(Champs champs) {
  // The field names become required, in the order given, and additionalProperties false rejects
  // any other name, so a record must carry exactly these fields.
  std::vector<Valeur> requis;
  for (const auto& c : champs) requis.emplace_back(c.first);
  return Valeur::objet({{"type", "object"},
                        {"properties", Valeur::objet(std::move(champs))},
                        {"required", Valeur::tableau(std::move(requis))},
                        {"additionalProperties", false}});
}

Valeur schemaDocument() {
  Valeur feuille = enregistrement(
      {{"index", entier()},
       {"role", enumeration({"dqe", "recapitulatif", "sous_detail", "metre", "couverture", "obsolete", "autre"})},
       {"importer", type("boolean")},
       {"raison", texte()}});
  Valeur colonnes = enregistrement({{"feuille", entier()},
                                    {"ligneEntete", ouNull(entier())},
                                    {"code", ouNull(texte())},
                                    {"designation", ouNull(texte())},
                                    {"unite", ouNull(texte())},
                                    {"quantite", ouNull(texte())},
                                    {"pu", ouNull(texte())},
                                    {"montant", ouNull(texte())},
                                    {"raisonQuantite", texte()}});
  return enregistrement({{"feuilles", liste(std::move(feuille))},
                         {"colonnes", liste(std::move(colonnes))},
                         {"devise", ouNull(texte())},
                         {"tauxTva", ouNull(texte())},
                         {"multiplicateur", ouNull(texte())},
                         {"remarques", liste(texte())}});
}

Valeur schemaLignes() {
  Valeur valeurs =
      enregistrement({{"quantite", ouNull(texte())}, {"pu", ouNull(texte())}, {"montant", ouNull(texte())}});
  Valeur ligne = enregistrement(
      {{"feuille", entier()},
       {"ligne", entier()},
       {"type", enumeration({"lot", "titre", "poste", "reference", "total", "recapitulatif", "ignorer"})},
       {"parent", ouNull(entier())},
       {"code", ouNull(texte())},
       {"designation", texte()},
       {"unite", ouNull(texte())},
       {"confiance", type("number")},
       {"remarque", ouNull(texte())},
       {"valeurs", ouNull(std::move(valeurs))}});
  return enregistrement({{"lignes", liste(std::move(ligne))}});
}

Valeur schemaComposition() {
  // Both ressourceId and nouvelle are nullable; nothing here requires exactly one of them per
  // line.
  Valeur nouvelle = enregistrement({{"designation", texte()},
                                    {"nature", enumeration({"materiau", "main_oeuvre", "materiel", "sous_traitance"})},
                                    {"unite", texte()}});
  Valeur ligne = enregistrement({{"ressourceId", ouNull(texte())},
                                 {"nouvelle", ouNull(std::move(nouvelle))},
                                 {"quantite", texte()},
                                 {"perte", texte()},
                                 {"justification", texte()}});
  return enregistrement({{"hypotheses", liste(texte())}, {"lignes", liste(std::move(ligne))}});
}

// Marked noreturn, so a caller may go on to dereference a pointer once its failed test has been
// passed to this function.
[[noreturn]] void invalide(const std::string& detail) {
  throw DonneeInvalide("import.enregistrementInvalide", {{"detail", detail}});
}

// A value against the schemas written above: objects with exactly their
// fields, texts, lists, enumerations and nullable fields.
void verifier(const Valeur& schema, const Valeur& v, const std::string& ou) {
  // A null value satisfies any anyOf; any other value is checked against the first alternative
  // only, which is the field's own schema as ouNull builds it.
  if (const Valeur* choix = schema.trouver("anyOf")) {
    if (v.estNull()) return;
    verifier(choix->elements()[0], v, ou);
    return;
  }
  // Types other than object, array and string, such as integer, number or boolean, pass here
  // without any check on the value.
  const std::string_view t = schema["type"].texte();
  if (t == "object") {
    if (!v.estObjet()) invalide(ou + " n'est pas un objet");
    for (const Valeur& nom : schema["required"].elements())
      if (!v.contient(nom.texte())) invalide(std::string(ou).append(" : champ ").append(nom.texte()).append(" absent"));
    for (const std::string& nom : v.noms()) {
      const Valeur* sous = schema["properties"].trouver(nom);
      if (!sous) invalide(std::string(ou).append(" : champ inattendu ").append(nom));
      // The path grows at each step: a field adds ".name" and an array element adds "[]", giving
      // paths such as composition.lignes[].quantite.
      verifier(*sous, v[nom], std::string(ou).append(".").append(nom));
    }
  } else if (t == "array") {
    if (!v.estTableau()) invalide(ou + " n'est pas une liste");
    for (const Valeur& x : v.elements()) verifier(schema["items"], x, ou + "[]");
  } else if (t == "string") {
    if (!v.estTexte()) invalide(ou + " n'est pas un texte");
    if (const Valeur* valeurs = schema.trouver("enum")) {
      // An enum accepts only an exact text match; without an enum, any string passes.
      for (const Valeur& x : valeurs->elements())
        if (x.texte() == v.texte()) return;
      invalide(std::string(ou).append(" : valeur inattendue ").append(v.texte()));
    }
  }
}

}  // namespace

Valeur schemaJson(std::string_view forme) {
  if (forme == "document") return schemaDocument();
  if (forme == "lignes") return schemaLignes();
  if (forme == "composition") return schemaComposition();
  throw std::invalid_argument("forme d'enregistrement inconnue : " + std::string(forme));
}

void verifierEnregistrement(std::string_view forme, const Valeur& v) {
  if (forme == "document") documentDepuisValeur(v);
  else if (forme == "lignes") lignesDepuisValeur(v);
  else if (forme == "composition") verifier(schemaComposition(), v, "composition");
  else throw std::invalid_argument("forme d'enregistrement inconnue : " + std::string(forme));
}

}  // namespace ovrelia
