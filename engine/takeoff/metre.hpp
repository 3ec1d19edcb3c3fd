// The take-off (`metre`): lots, postes and lignes held in two maps of an
// immutable value, `noeuds` (id to record) and `enfants` (parent id to the
// ordered child ids, "racine" being the invisible root).
//
// Every operation returns a new take-off sharing all untouched records and
// child lists with the old one, or the very same value when it has nothing to
// do; the store relies on that identity to skip empty undo steps.
#pragma once

#include "core/messages.hpp"

#include "core/valeur.hpp"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

inline constexpr std::string_view kRacine = "racine";

using GenerateurId = std::function<std::string()>;

// A refused structural operation ("Un lot ne peut pas être placé ici", "Noeud inconnu : …").
class ErreurMetre : public std::runtime_error, public AvecCode {
 public:
  ErreurMetre(const char* code, Parametres parametres)
      : std::runtime_error(formuler(code, parametres)), AvecCode({code, std::move(parametres)}) {}
};

Valeur metreVide();

const Valeur* noeudDe(const Valeur& metre, std::string_view id);
std::string_view typeDe(const Valeur& noeud);  // "lot", "poste", "ligne"
const std::vector<Valeur>& enfantsDe(const Valeur& metre, std::string_view parent);
std::vector<const Valeur*> lignesDuPoste(const Valeur& metre, std::string_view posteId);

bool peutPlacer(const Valeur& metre, std::string_view type, std::string_view parent);
Valeur inserer(const Valeur& metre, const Valeur& noeud, std::size_t index);

struct Position {
  std::string parent;
  std::size_t index = 0;
};
Position localiser(const Valeur& metre, std::string_view id);

std::string codeSuivant(const Valeur& metre, std::string_view parent, std::size_t index);

// Records with their defaults, then the given fields laid over them.
Valeur nouveauLot(std::string_view id, std::string_view parent, const Valeur& champs = Valeur::objet());
Valeur nouveauPoste(std::string_view id, std::string_view parent, const Valeur& champs = Valeur::objet());
Valeur nouvelleLigne(std::string_view id, std::string_view parent, const Valeur& champs = Valeur::objet());

struct Ajout {
  std::string id;
  Valeur metre;
};
Ajout ajouterLot(const Valeur& metre, std::optional<std::string_view> selection, const GenerateurId& nouvelId);
Ajout ajouterPoste(const Valeur& metre, std::optional<std::string_view> selection, const GenerateurId& nouvelId);
std::optional<Ajout> ajouterLigneMetre(const Valeur& metre, std::optional<std::string_view> selection,
                                       const GenerateurId& nouvelId, bool deduction = false);

std::vector<std::string> descendants(const Valeur& metre, std::string_view id);
Valeur supprimerNoeud(const Valeur& metre, std::string_view id);
// A pasted block over a poste's lignes: the field changes of the lignes it
// covers, then one new ligne at the end of `poste` for each row left over
// (its fields given). One transformation, hence one undo step.
Valeur collerLignes(const Valeur& metre, std::string_view poste, const Valeur& changements, const Valeur& nouvelles,
                    const GenerateurId& nouvelId);
std::optional<Ajout> dupliquerNoeud(const Valeur& metre, std::string_view id, const GenerateurId& nouvelId);
Valeur deplacer(const Valeur& metre, std::string_view id, int pas);
Valeur indenter(const Valeur& metre, std::string_view id);
Valeur desindenter(const Valeur& metre, std::string_view id);

// `changements`: an array of { id, champs }. A poste whose quantiteSaisie
// changes gets origine "saisie" unless the same change gives its origine.
Valeur modifierChamps(const Valeur& metre, const Valeur& changements);

struct LigneSommaire {
  std::string id;
  std::string type;
  int profondeur = 0;
  const Valeur* noeud = nullptr;
};
std::vector<LigneSommaire> sommaire(const Valeur& metre);

Valeur extraireStructure(const Valeur& metre, bool inclurePostes);
Valeur construireDepuisStructure(const Valeur& racines, const GenerateurId& nouvelId);

struct CompteStructure {
  int lots = 0;
  int postes = 0;
};
CompteStructure compterStructure(const Valeur& racines);

// Checks that a value read from outside has the shape of a take-off; throws
// std::invalid_argument with a readable message otherwise.
void verifierMetre(const Valeur& metre);

}  // namespace ovrelia
