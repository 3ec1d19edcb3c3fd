/*
 * Creates an affaire only after every check passes: the fields are completed from the settings and
 * checked, then the library and the template, and the template's take-off is built before anything
 * is written. A refusal returns an empty id with a code and the field at fault, and leaves the
 * workspace untouched. On success the affaire, its take-off, a differing VAT rate and the library
 * assignment are written in that order, none of them as an undo step.
 */
#include "workspace/creation.hpp"

#include "core/pays.hpp"
#include "pricing/coefficient_k.hpp"
#include "pricing/ressources.hpp"
#include "takeoff/catalogue.hpp"
#include "takeoff/metre.hpp"
#include "workspace/registre.hpp"

namespace ovrelia {
namespace {

// A refusal carries an empty id so callers can tell it from a created affaire.
CreationReglee refus(const char* code, std::string champ) { return {"", RefusCreation{code, std::move(champ)}}; }

// No translation function when translations is not an object; otherwise a missing, non-text or
// empty entry gives nullopt.
TraductionLot traductionDe(const Valeur& traductions) {
  if (!traductions.estObjet()) return nullptr;
  return [traductions](const std::string& cle) -> std::optional<std::string> {
    const Valeur& v = traductions[cle];
    if (v.estTexte() && !v.texte().empty()) return std::string(v.texte());
    return std::nullopt;
  };
}

// The company template `id`'s structure, or null when there is none.
const Valeur* structureEntreprise(Espace& e, std::string_view id) {
  // Returns the racines of the first company template with this id, as a pointer into the modeles
  // store's state.
  for (const Valeur& m : e.magasin("modeles").etat()["modeles"].elements()) {
    if (texteDe(m, "id") == id) return &m["racines"];
  }
  return nullptr;
}

}  // namespace

CreationReglee creerAffaireReglee(Espace& e, const Valeur& champsDonnes, std::optional<std::string_view> bibliotheque,
                                  const Valeur& modele) {
  const Valeur& parametres = e.magasin("parametres").etat();
  Valeur champs = champsDonnes.estObjet() ? champsDonnes : Valeur::objet();
  // Without a text country, the company's country from the settings is used.
  if (!champs["pays"].estTexte()) champs = champs.avec("pays", parametres["entreprise"]["pays"]);
  std::string pays(champs["pays"].texte());
  auto devisePays = deviseDuPays(pays);
  // The currency is filled in only when it is null and the country has one; a currency that was
  // given is kept.
  if (champs["devise"].estNull() && devisePays) champs = champs.avec("devise", Valeur(*devisePays));
  // Fields in the record's order; an unknown country before the currency it would have given.
  auto champ = champInvalide(champs);
  // Name, client and country errors come first, then an unknown country, then the remaining
  // fields, so an unknown country is reported before a bad currency or date.
  if (champ && (*champ == "nom" || *champ == "client" || *champ == "pays")) return refus("champInvalide", *champ);
  if (!devisePays) return refus("paysInconnu", "pays");
  if (champ) return refus("champInvalide", *champ);

  const Valeur& ressources = e.magasin("ressources").etat()["etat"];
  // A library is checked only when one is given.
  if (bibliotheque && !ressources["bibliotheques"].contient(*bibliotheque))
    return refus("bibliothequeInconnue", "bibliotheque");

  // The template is checked and its take-off built before anything is written.
  const Valeur* structure = nullptr;
  const Modele* catalogue = nullptr;
  std::vector<std::string> corps;
  // A null template leaves the take-off null, so no take-off is set up below. Otherwise a text
  // entreprise selects a company template, and a catalogue key selects a catalogue template whose
  // non-text bodies are skipped; techniques needs at least one body.
  if (!modele.estNull()) {
    if (modele["entreprise"].estTexte()) {
      structure = structureEntreprise(e, modele["entreprise"].texte());
      if (!structure) return refus("modeleInconnu", "modele");
    } else {
      catalogue = modele["cle"].estTexte() ? modeleDe(modele["cle"].texte()) : nullptr;
      if (!catalogue) return refus("modeleInconnu", "modele");
      for (const Valeur& c : modele["corps"].elements()) {
        if (c.estTexte()) corps.emplace_back(c.texte());
      }
      if (catalogue->cle == "techniques" && corps.empty()) return refus("corpsRequis", "corps");
    }
  }

  const GenerateurId& nouvelId = e.ports().nouvelId;
  Valeur metre;
  if (structure) metre = construireDepuisStructure(*structure, nouvelId);
  if (catalogue) metre = construireModele(catalogue->cle, corps, traductionDe(modele["traductions"]), nouvelId);

  // The first write, reached only after every refusal above.
  std::string id = e.creerAffaire(champs);
  if (!metre.estNull()) e.initialiserMetre(id, metre);

  // Settings made at birth are no undo steps.
  PackPays pack = packDuPays(pays, *devisePays);
  // VAT is written only when the country's pack has a rate that differs from the settings' tva.
  if (pack.tva && *pack.tva != texteDe(parametres, "tva")) {
    std::string tva = *pack.tva;
    e.ecrireHorsHistorique("prix", id, [&](const Valeur& p) { return fixerTva(p, tva); });
  }
  // The library assignment is always written, even when no library was given.
  e.ecrireRessourcesHorsHistorique([&](const Valeur& s) { return attribuerBibliotheque(s, id, bibliotheque); });
  return {id, std::nullopt};
}

}  // namespace ovrelia
