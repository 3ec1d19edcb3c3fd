// Progress statements (situations) of a won affaire: the document of an
// affaire (settings, revision formula, situations in number order), its pure
// operations, and the computation of every statement from the typed
// cumulative progress, the contract quantities and the frozen prices.
//
// Amounts are never stored: each statement is computed again from its
// entries. So that a statement handed to the client keeps its figures, the
// settings and the formula lock as soon as one situation has left `brouillon`.
#pragma once

#include "core/decimal.hpp"
#include "core/messages.hpp"
#include "core/valeur.hpp"
#include "execution/revision.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

// --- The document -----------------------------------------------------------

// Statuses in their order.
inline constexpr const char* kStatutsSituation[] = {"brouillon", "soumise", "validee", "payee"};

// Appends situation number last + 1, unless the last one is still `brouillon`.
Valeur nouvelleSituation(const Valeur& document, std::string_view id, std::string_view date);
// Lays `champs` (date, coefficientRevision, indices) over the situation, only while it is `brouillon`.
Valeur modifierSituation(const Valeur& document, std::string_view id, const Valeur& champs);
// `mode` "quantite" or "pourcent"; a blank text removes the poste's entry.
Valeur saisirCumul(const Valeur& document, std::string_view situation, std::string_view poste, std::string_view mode,
                   std::string_view texte);
// One step forward, or back from `soumise` to `brouillon` for the last situation.
Valeur changerStatutSituation(const Valeur& document, std::string_view id, std::string_view statut);
// Removes the last situation when it is `brouillon`.
Valeur supprimerDerniere(const Valeur& document);

// True once a situation has left `brouillon`: the settings and the formula are then kept as billed.
bool reglagesVerrouilles(const Valeur& document);
// `champ`: avance, tauxRemboursement or tauxRetenue. Refuses (DonneeInvalide)
// a locked document and a negative or unreadable percentage. Changing the
// advance carries the repayment rate along when the two were equal.
Valeur modifierReglage(const Valeur& document, std::string_view champ, std::string_view valeur);
// The formula as typed (codes trimmed and upper-cased, numbers with their first
// comma as a point and no blanks); null removes it. Refused when locked.
Valeur fixerFormule(const Valeur& document, const Valeur& formule);

// A typed number made plain: blanks dropped, the first comma as a point.
std::string nombreNormalise(std::string_view texte);

// --- The computation --------------------------------------------------------

struct PosteMarche {
  std::string id;
  std::optional<Decimal> quantite;  // the contract quantity
  std::optional<Decimal> pu;        // selling unit price before tax
};

struct PosteSituation {
  Decimal cumul;
  Decimal periode;
  Decimal montantCumul;
  Decimal montantPeriode;
  bool depassement = false;  // cumulative beyond the contract quantity
  bool recul = false;        // cumulative below the previous one
};

struct ResultatSituation {
  std::vector<PosteSituation> postes;  // in the order of the postes given
  Decimal montantCumul;
  Decimal montantPrecedent;
  Decimal montantPeriode;
  bool plafonnee = false;
  CoefficientRevision coefficient;
  Decimal revision;
  Decimal remboursementAvance;
  Decimal retenue;
  Decimal baseTva;
  Decimal tva;
  Decimal netAPayer;
};

struct CalculSituations {
  bool disponible = false;
  Message erreur;  // why not, when not
  Decimal avance;
  std::vector<ResultatSituation> situations;
};

// Every situation of the document in order, each starting from the previous
// one's cumulative quantities. `marche` none: the contract amount is unknown.
CalculSituations calculerSituations(const Valeur& document, const std::vector<PosteMarche>& postes,
                                    const std::optional<Decimal>& marche, std::string_view tauxTva, int decimales);

// A situation's figures as JSON; with `postes`, the per-poste results too (by poste id).
Valeur resultatEnValeur(const ResultatSituation& r, const std::vector<PosteMarche>* postes);

}  // namespace ovrelia
