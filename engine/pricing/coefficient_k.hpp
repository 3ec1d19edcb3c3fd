// Coefficient K and selling prices: the five percentages (site overheads on
// the dry cost; general and administrative costs, contingencies and profit
// on the selling price), where a poste takes each of them from, the exact
// selling price and its rounding to the company step, the totals of the
// pricing screen, the detailed site overheads, and the freezing of prices.
#pragma once

#include "core/decimal.hpp"
#include "core/nombres.hpp"
#include "core/valeur.hpp"
#include "pricing/debourse.hpp"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovrelia {

// fraisChantier (FC), fraisGeneraux (FG), fraisAdministratifs (FA), aleas (A), benefice (B): always in this order.
inline constexpr std::array<const char*, 5> kChampsK = {"fraisChantier", "fraisGeneraux", "fraisAdministratifs",
                                                        "aleas", "benefice"};
inline constexpr std::size_t kBenefice = 4;

struct PourcentsK {
  std::array<std::string, 5> valeurs;
  Valeur enValeur() const;
  static PourcentsK depuis(const Valeur& objet);  // missing fields read as empty
  std::string cle() const;                        // the five texts joined, for caches
};

struct KEffectif {
  PourcentsK pourcents;
  std::string origineBenefice;  // "poste", "lot", "projet", "entreprise"
  std::string lotSource;        // the lot, for origin "lot"
  Valeur enValeur() const;
  static KEffectif depuis(const Valeur& objet);
};

using FractionsK = std::array<Decimal, 5>;

struct TermesK {
  Decimal numerateur;
  Decimal denominateur;
  Decimal k;      // numerateur / denominateur, never rounded
  Decimal marge;  // 1 - 1/K
};

struct ResultatPrix {
  Decimal k;
  Decimal numerateur;
  Decimal denominateur;
  Decimal puExact;
  Decimal pu;  // rounded to the company step
  Decimal marge;
};

// An empty K (no percentages, no origin), shared by every CalculPoste made before its K is known.
const std::shared_ptr<const KEffectif>& kVide();

struct CalculPoste {
  std::optional<Decimal> debourse;
  int lignesEnErreur = 0;
  // Shared: the postes under one lot have the same.
  std::shared_ptr<const KEffectif> k = kVide();
  // Shared: postes of one ouvrage and one K have the same.
  std::shared_ptr<const ResultatPrix> prix;
  bool kImpossible = false;
  bool beneficeNegatif = false;
};

// Company values overlaid by the affaire's own (an empty text follows the company).
PourcentsK kProjet(const Valeur& kEntreprise, const Valeur& prixAffaire);
// Finds a node of the take-off by id; a caller pricing many postes passes its own index.
using TrouverNoeud = std::function<const Valeur*(std::string_view)>;
KEffectif kEffectif(const Valeur& prixAffaire, const Valeur& metre, std::string_view noeudId, const Valeur& kEntreprise,
                    const TrouverNoeud& trouver = {});
// The two halves of kEffectif for a poste, for a caller pricing many postes
// with the affaire-level K computed once: the K of its own profit (none when
// empty), else the K its parent gives, which all postes under one lot share.
std::optional<KEffectif> kPropre(const PourcentsK& projet, const Valeur& tarification);
KEffectif kDuParent(const Valeur& prixAffaire, std::string_view parent, const PourcentsK& projet,
                    const TrouverNoeud& trouver);
// Percent / 100, empty read as 0; an unreadable text raises CalcError.
FractionsK fractionsK(const PourcentsK& pourcents);
// Raises CalcError "<champ> ne peut pas être négatif" or the denominator message.
TermesK termesK(const FractionsK& f);
Decimal valeurK(const FractionsK& f);
Decimal margeK(const Decimal& k);
ResultatPrix prixVente(const Decimal& debourse, const TermesK& termes, const ReglageArrondi& arrondi);
ResultatPrix prixVente(const Decimal& debourse, const FractionsK& f, const ReglageArrondi& arrondi);
ReglageArrondi arrondiDe(const Valeur& arrondi);

// Selling price of a poste from its dry cost and effective K; the frozen
// record when the affaire's prices are frozen.
CalculPoste calculPoste(const Valeur& prixAffaire, std::string_view posteId, const Valeur& metre,
                        const Valeur& kEntreprise, CalculDebourse& debourse, const ReglageArrondi& arrondi);
// The price part of calculPoste once the dry cost and K are known
// (`beneficeNegatif` excepted: see the function of that name).
void completerPrix(CalculPoste& c, const std::optional<TermesK>& termes, const ReglageArrondi& arrondi);
bool beneficeNegatif(const KEffectif& k);

struct TotauxPrix {
  int postes = 0;
  int chiffres = 0;
  Decimal debourse;  // sum of quantity x dry cost
  Decimal vente;     // sum of quantity x rounded unit price
};
struct QuantiteEtCalcul {
  std::optional<Decimal> quantite;
  const CalculPoste* calcul = nullptr;
};
TotauxPrix totauxPrix(const std::vector<QuantiteEtCalcul>& postes);

// "Travailler au K global": the profit giving exactly the target K.
Decimal beneficePourK(const Decimal& kCible, const FractionsK& f);

// Detailed site overheads.
Decimal montantMoyen(const Valeur& ligne);
struct TotalMoyens {
  Decimal total;
  int lignesEnErreur = 0;
  std::optional<Decimal> pourcent;  // of the affaire's dry cost, 2 decimals
};
TotalMoyens totalMoyens(const Valeur& lignes, const std::optional<Decimal>& debourseAffaire);

// VAT rate in force: the frozen one, else the affaire's, else the company's.
std::string tvaEnVigueur(const Valeur& prixAffaire, std::string_view tvaEntreprise);

// Setters on the affaire's pricing record (none removes the override).
Valeur fixerK(const Valeur& prixAffaire, std::string_view champ, std::optional<std::string_view> valeur);
Valeur fixerBeneficeLot(const Valeur& prixAffaire, std::string_view lot, std::string_view valeur);
Valeur fixerMajoration(const Valeur& prixAffaire, std::optional<std::string_view> valeur);
Valeur fixerTva(const Valeur& prixAffaire, std::optional<std::string_view> valeur);
Valeur fixerMoyens(const Valeur& prixAffaire, const Valeur& lignes);

// Freezing: every poste's live dry cost and K kept in `gel` with the rounding,
// the VAT in force, the affaire-level K and the library's description.
Valeur figerPrix(const Valeur& prixAffaire, const Valeur& metre, const Valeur& parametres, CalculDebourse& debourse,
                 std::string_view horodatage, const Valeur* bibliotheque);
Valeur libererPrix(const Valeur& prixAffaire);

}  // namespace ovrelia
