// Stateless reckoners: numbers, formulas, units, take-off quantities, amounts in words.
#include "api/arguments.hpp"
#include "api/registre_operations.hpp"
#include "core/formule.hpp"
#include "core/messages.hpp"
#include "core/nombres.hpp"
#include "core/vecteurs_decimaux.hpp"
#include "documents/en_lettres.hpp"
#include "takeoff/calcul_json.hpp"
#include "takeoff/metre.hpp"
#include "takeoff/quantites.hpp"
#include "takeoff/unites.hpp"

namespace ovrelia {
namespace {

// Turns an absent decimal into null and a present one into its text, so a reckoner that cannot
// read its input answers null instead of a number.
Valeur decimalOuRien(const std::optional<Decimal>& d) { return d ? Valeur(d->toString()) : Valeur(); }

// Each dimension becomes its name through nomDimension, kept in the order given.
Valeur dimensionsEnValeur(const std::vector<Dimension>& dims) {
  std::vector<Valeur> out;
  for (Dimension d : dims) out.emplace_back(nomDimension(d));
  return Valeur::tableau(std::move(out));
}

Valeur textesEnValeur(const std::vector<std::string>& liste) {
  std::vector<Valeur> out(liste.begin(), liste.end());
  return Valeur::tableau(std::move(out));
}

}  // namespace

// Registers each reckoner under its operation name; every handler here takes only the argument
// object and returns a Valeur, never touching a workspace.
void enregistrerCalcul(RegistreOperations& r) {
  // The page words every code of this table in its three languages.
  r.ajouter("messages.liste", [](const Valeur&) {
    // Each entry carries only the message code and its French wording.
    std::vector<Valeur> out;
    for (const ModeleMessage& m : tableDesMessages()) {
      out.push_back(Valeur::objet({{"code", Valeur(m.code)}, {"francais", Valeur(m.francais)}}));
    }
    return Valeur::tableau(std::move(out));
  });
  // The result is the decimal's own text form, not the text as typed.
  r.ajouter("decimalStrict", [](const Valeur& a) { return Valeur(decimalStrict(texte(a, "texte")).toString()); });
  // A missing "texte" passes no text at all; the answer is null whenever nombreSaisi yields no
  // number.
  r.ajouter("nombreSaisi", [](const Valeur& a) { return decimalOuRien(nombreSaisi(vue(texteOuRien(a, "texte")))); });
  r.ajouter("arrondirDecimales", [](const Valeur& a) {
    // "decimales" may come as text, as a number or as anything else; text and numbers pass their
    // text, any other value passes its JSON, so arrondirDecimales judges it as sent.
    const Valeur& d = champ(a, "decimales");
    Decimal v = decimalStrict(texte(a, "valeur"));
    return Valeur(arrondirDecimales(v, d.estTexte() || d.estNombre() ? d.texte() : d.enJson()).toString());
  });
  r.ajouter("arrondirAuPas", [](const Valeur& a) {
    // The direction defaults to "proche" when "sens" is not given.
    ReglageArrondi reglage{texte(a, "pas"), texteOuRien(a, "sens").value_or("proche")};
    return Valeur(arrondirAuPas(decimalStrict(texte(a, "valeur")), reglage).toString());
  });
  // Null when the text gives no percentage.
  r.ajouter("pourcentage", [](const Valeur& a) { return decimalOuRien(pourcentage(vue(texteOuRien(a, "texte")))); });
  // Both sides may be missing; the answer is null whenever ecartPourcent yields no value.
  r.ajouter("ecartPourcent", [](const Valeur& a) {
    return decimalOuRien(ecartPourcent(vue(texteOuRien(a, "nouveau")), vue(texteOuRien(a, "reference"))));
  });
  r.ajouter("evaluerFormule", [](const Valeur& a) { return Valeur(evaluerFormule(texte(a, "formule")).toString()); });
  r.ajouter("normaliserUnite", [](const Valeur& a) {
    // Answers the unit's code together with whether it is a known unit.
    UniteNormalisee u = normaliserUnite(texte(a, "texte"));
    return Valeur::objet({{"code", Valeur(u.code)}, {"connue", Valeur(u.connue)}});
  });
  r.ajouter("dimensionsDeUnite", [](const Valeur& a) {
    // A missing text is read as the empty string.
    return dimensionsEnValeur(dimensionsDeUnite(texteOuRien(a, "texte").value_or("")));
  });
  r.ajouter("tableDesUnites", [](const Valeur&) {
    std::vector<Valeur> out;
    for (const Unite& u : tableDesUnites()) {
      out.push_back(Valeur::objet({{"code", Valeur(u.code)},
                                   {"groupe", Valeur(u.groupe)},
                                   {"dimensions", dimensionsEnValeur(u.dimensions)},
                                   {"alias", textesEnValeur(u.alias)}}));
    }
    return Valeur::tableau(std::move(out));
  });
  r.ajouter("quantiteLigne", [](const Valeur& a) {
    // The unit defaults to the empty string.
    return resultatLigneEnValeur(quantiteLigne(champ(a, "ligne"), texteOuRien(a, "unite").value_or("")));
  });
  r.ajouter("quantitePoste", [](const Valeur& a) {
    // The pointers address the argument's own elements, so they stay valid for the whole
    // quantitePoste call.
    std::vector<const Valeur*> lignes;
    for (const Valeur& l : champ(a, "lignes").elements()) lignes.push_back(&l);
    return resultatPosteEnValeur(quantitePoste(champ(a, "poste"), lignes));
  });
  r.ajouter("calculerMetre", [](const Valeur& a) {
    // The take-off is checked first, and only then are its quantities computed.
    verifierMetre(champ(a, "metre"));
    return calculMetreEnValeur(calculerMetre(champ(a, "metre")));
  });
  r.ajouter("dimensionsDeLigne", [](const Valeur& a) {
    // Null when dimensionsDeLigne gives nothing for that ligne id.
    auto dims = dimensionsDeLigne(champ(a, "metre"), texte(a, "ligne"));
    return dims ? dimensionsEnValeur(*dims) : Valeur();
  });
  r.ajouter("enLettres", [](const Valeur& a) {
    // The language defaults to "fr".
    return Valeur(enLettres(decimalStrict(texte(a, "nombre")), texteOuRien(a, "langue").value_or("fr")));
  });
  r.ajouter("montantEnLettres", [](const Valeur& a) {
    // The number of decimals is narrowed to int, and the document kind defaults to "devis"; null
    // when no phrase can be formed.
    auto phrase = montantEnLettres(decimalStrict(texte(a, "montant")), texte(a, "devise"),
                                   static_cast<int>(entier(a, "decimales")), texte(a, "langue"),
                                   texteOuRien(a, "piece").value_or("devis"));
    return phrase ? Valeur(*phrase) : Valeur();
  });
  r.ajouter("vecteurDecimal", [](const Valeur& a) {
    // "b" and "digits" default to empty text when absent.
    return Valeur(executerVecteurDecimal(texte(a, "op"), texte(a, "a"), texteOuRien(a, "b").value_or(""),
                                         texteOuRien(a, "digits").value_or(""), texte(a, "rounding")));
  });
}

}  // namespace ovrelia
