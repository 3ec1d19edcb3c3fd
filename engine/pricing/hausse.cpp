/*
 * Works out what a price rise would do to each affaire. Rules are matched against a resource once
 * and cached by resource id, and the first applicable rule wins. `ressourcesMajorees` builds a
 * raised copy of library prices and project overrides. `surcoutHausse` sums the extra dry cost of
 * every detailed poste from its composition. `SimulationHausse::simuler` runs these in order for
 * each listed affaire: it keeps a real and a raised `Chiffrage` per affaire id in `affaires_`
 * between calls and prunes the ids that are no longer listed. Valeur edits are made with `avec`
 * and reassigned rather than changed in place.
 */
#include "pricing/hausse.hpp"

#include "core/nombres.hpp"
#include "core/texte.hpp"
#include "pricing/commun.hpp"
#include "pricing/tarification.hpp"

#include <unordered_map>

namespace ovrelia {
namespace {

// Reads the member through `texteNombre`, so a JSON number is kept by its text like a string would
// be.
std::string texteMembre(const Valeur& objet, std::string_view nom) { return std::string(texteNombre(objet[nom])); }

// The percent of each resource under the rules, read once per resource.
class PourcentsParRessource {
 public:
  // Keeps references to the record's "ressources" member and to the rules, so both must outlive
  // this object.
  PourcentsParRessource(const Valeur& ressources, const std::vector<RegleHausse>& regles)
      : ressources_(ressources["ressources"]), regles_(regles) {}
  // Matches the resource at most once per id; later calls read `memo_`. An id absent from the
  // record, or a resource no rule fits, is cached as none. The returned reference stays valid
  // because inserting into an unordered_map never moves existing elements.
  const std::optional<Decimal>& de(std::string_view id) {
    auto it = memo_.find(id);
    if (it != memo_.end()) return it->second;
    const Valeur* r = ressources_.trouver(id);
    std::optional<Decimal> p = r ? regleApplicable(regles_, *r) : std::nullopt;
    return memo_.emplace(std::string(id), std::move(p)).first->second;
  }

 private:
  const Valeur& ressources_;
  const std::vector<RegleHausse>& regles_;
  // The transparent hasher with `std::equal_to<>` lets `find` take the `string_view` without
  // building a string first.
  std::unordered_map<std::string, std::optional<Decimal>, HacherTexte, std::equal_to<>> memo_;
};

// value x (1 + p / 100), or none when the value cannot be read.
std::optional<std::string> majore(std::string_view valeur, const Decimal& p) {
  // Example: value "120" with p = 8 gives 120 × (1 + 0.08) = 129.6. Unreadable text gives none, so
  // callers keep the original.
  auto v = lireDecimalOuRien(valeur);
  if (!v) return std::nullopt;
  return (*v * (Decimal(1) + p / Decimal(100))).toString();
}

}  // namespace

// The stored history comes first and the current price last, with `majLe` as its date. A
// non-object entry yields an empty array, and `source` is kept only when it is non-empty text.
Valeur serieHistorique(const Valeur& entree) {
  if (!entree.estObjet()) return Valeur::tableau();
  std::vector<Valeur> points;
  auto point = [&](const Valeur& valeur, const Valeur& date, const Valeur& source) {
    Valeur p = Valeur::objet({{"valeur", Valeur(texteNombre(valeur))}, {"date", Valeur(texteNombre(date))}});
    if (source.estTexte() && !source.texte().empty()) p = p.avec("source", source);
    points.push_back(std::move(p));
  };
  for (const Valeur& h : entree["historique"].elements()) point(h["valeur"], h["date"], h["source"]);
  point(entree["valeur"], entree["majLe"], entree["source"]);
  // An over-long stored history keeps its newest points.
  if (points.size() > 24) points.erase(points.begin(), points.end() - 24);
  return Valeur::tableau(std::move(points));
}

std::optional<Decimal> pourcentRegle(std::string_view texte) { return pourcentSigne(texte); }

// Rules are tried in list order. A rule applies when its percent is readable, its nature is
// "toutes" or the resource's nature, and its word (if any) occurs in the accent-stripped "code
// designation" text. A resource without a nature is treated as "materiau".
std::optional<Decimal> regleApplicable(const std::vector<RegleHausse>& regles, const Valeur& ressource) {
  std::string nature(texteDe(ressource, "nature"));
  if (nature.empty()) nature = "materiau";
  std::optional<std::string> texteRessource;
  for (const RegleHausse& r : regles) {
    auto p = pourcentRegle(r.pourcent);
    // An unreadable percent skips only this rule, so a later rule can still apply.
    if (!p) continue;
    if (r.nature != "toutes" && r.nature != nature) continue;
    std::string mot = sansAccents(trimSpaces(r.mot));
    if (!mot.empty()) {
      // The resource text is built lazily, only when the first rule with a word is reached, and
      // reused for the remaining rules.
      if (!texteRessource)
        texteRessource =
            sansAccents(std::string(texteDe(ressource, "code")) + " " + std::string(texteDe(ressource, "designation")));
      if (texteRessource->find(mot) == std::string::npos) continue;
    }
    // A rule with a zero percent still wins here; callers then treat that resource as not raised.
    return p;
  }
  return std::nullopt;
}

std::string majorerPourcent(std::string_view valeur, std::string_view pourcent) {
  auto p = pourcentRegle(pourcent);
  // A zero or unreadable percent, like an unreadable value further on, returns the input text
  // untouched, so its formatting is kept.
  if (!p || p->isZero()) return std::string(valeur);
  return majore(valeur, *p).value_or(std::string(valeur));
}

// Library prices are objects whose entries carry a "valeur"; project overrides map a resource id
// straight to a price text. Both are keyed by resource id, which is how `pourcents.de` finds the
// rule.
Valeur ressourcesMajorees(const Valeur& ressources, const std::vector<RegleHausse>& regles) {
  PourcentsParRessource pourcents(ressources, regles);
  // Raises the value of each entry of `prix` (an entry object, or a bare price text for overrides).
  auto majorerPrix = [&](const Valeur& prix, bool entrees) {
    // Rebuilt in one pass: laying thousands of members one by one over the object would copy it each time.
    std::vector<Membre> membres;
    membres.reserve(prix.nombreDeMembres());
    bool change = false;
    prix.pourChaqueMembre([&](const std::string& id, const Valeur& v) {
      // A resource priced in several libraries or overrides is matched only once, thanks to the
      // cache.
      const auto& p = pourcents.de(id);
      auto nouveau = p && !p->isZero() ? majore(texteNombre(entrees ? v["valeur"] : v), *p) : std::nullopt;
      if (!nouveau) {
        membres.emplace_back(id, v);
        return;
      }
      change = true;
      membres.emplace_back(id, entrees ? v.avec("valeur", Valeur(*nouveau)) : Valeur(*nouveau));
    });
    // When no entry changed, `prix` is returned as it was instead of a rebuilt object.
    return change ? Valeur::objet(std::move(membres)) : prix;
  };
  Valeur bibliotheques = ressources["bibliotheques"];
  ressources["bibliotheques"].pourChaqueMembre([&](const std::string& id, const Valeur& b) {
    // Libraries whose "prix" is not an object are left out of the raising.
    if (b["prix"].estObjet()) bibliotheques = bibliotheques.avec(id, b.avec("prix", majorerPrix(b["prix"], true)));
  });
  Valeur surcharges = ressources["surcharges"];
  ressources["surcharges"].pourChaqueMembre([&](const std::string& affaire, const Valeur& s) {
    if (s.estObjet()) surcharges = surcharges.avec(affaire, majorerPrix(s, false));
  });
  Valeur r = ressources.avec("bibliotheques", bibliotheques);
  // "surcharges" is written back only when the record already holds an object there, so a record
  // without overrides does not gain one.
  return ressources["surcharges"].estObjet() ? r.avec("surcharges", surcharges) : r;
}

// Postes priced from an ouvrage with a non-empty composition and a quantity are raised. All
// others, lots aside, are counted in `nonDetailles`. The per-unit rise × quantity is added to
// `surcout`.
SurcoutHausse surcoutHausse(Chiffrage& chiffrage, const std::vector<RegleHausse>& regles) {
  const EntreesChiffrage& in = chiffrage.entrees();
  PourcentsParRessource pourcents(in.ressources, regles);
  PrixProjet& prix = chiffrage.prixProjet();
  const Valeur& ouvrages = in.ressources["ouvrages"];
  SurcoutHausse s;
  std::vector<LigneACouter> lignes;
  // The increase per unit of each ouvrage followed as it stands, computed once: most postes share one.
  std::unordered_map<std::string, Decimal, HacherTexte, std::equal_to<>> parOuvrage;
  // Reuses the `lignes` buffer across calls. Lines without a resource id, without an applicable
  // rule, or without a project price are left out.
  auto haussePour = [&](const Valeur& composition) {
    lignes.clear();
    for (const Valeur& ligne : composition.elements()) {
      std::string_view id = texteDe(ligne, "ressourceId");
      if (id.empty()) continue;
      const auto& p = pourcents.de(id);
      if (!p) continue;
      const auto& pu = prix.decimal(id);
      if (!pu) continue;
      // The line's price becomes the increase alone.
      lignes.push_back({texteNombre(ligne["quantite"]), texteNombre(ligne["perte"]), *pu * *p / Decimal(100), true});
    }
    return lignes.empty() ? Decimal(0) : debourseComposition(lignes).total;
  };
  for (const LigneArbre& l : chiffrage.arbre()) {
    if (l.lot || !l.poste) continue;
    Valeur tarif = tarificationPoste(in.prix, l.id);
    // Only a poste that follows its ouvrage as it stands can share the cached per-unit rise. A
    // poste holding its own composition is computed every time.
    const bool parOuvrageSeul = texteDe(tarif, "source") == "ouvrage" && !tarif["composition"].estTableau();
    Valeur composition = texteDe(tarif, "source") == "ouvrage" ? compositionEffective(tarif, ouvrages) : Valeur();
    const auto& quantite = l.poste->quantite.quantite;
    // Counted as not detailed when the source is not "ouvrage", the composition is missing or
    // empty, or the poste has no quantity.
    if (!composition.estTableau() || composition.elements().empty() || !quantite) {
      ++s.nonDetailles;
      continue;
    }
    Decimal parUnite;
    if (parOuvrageSeul) {
      std::string_view oid = texteDe(tarif, "ouvrageId");
      auto it = parOuvrage.find(oid);
      // The cache is keyed by `ouvrageId`, so later postes on the same ouvrage reuse the first
      // result.
      if (it == parOuvrage.end()) it = parOuvrage.emplace(std::string(oid), haussePour(composition)).first;
      parUnite = it->second;
    } else {
      parUnite = haussePour(composition);
    }
    // Example: a per-unit rise of 2.5 on a quantity of 40 adds 100.
    if (!parUnite.isZero()) s.surcout += parUnite * *quantite;
  }
  return s;
}

// An empty group means the affaire gets no simulation row.
std::string groupeSimulation(std::string_view statut) {
  if (statut == "brouillon") return "etude";
  if (statut == "remise" || statut == "gagnee" || statut == "execution") return "fige";
  return "";
}

Valeur simulerHausse(const std::vector<AffaireSimulee>& affaires, const std::vector<RegleHausse>& regles) {
  SimulationHausse s;
  return s.simuler(affaires, regles);
}

Valeur SimulationHausse::simuler(const std::vector<AffaireSimulee>& affaires, const std::vector<RegleHausse>& regles) {
  bool uneRegle = false;
  // Only readability matters here: a rule at 0 % still counts.
  for (const RegleHausse& r : regles) uneRegle = uneRegle || pourcentRegle(r.pourcent).has_value();
  if (!uneRegle) return Valeur::tableau();
  // Affaires gone from the list take their computations with them.
  for (auto it = affaires_.begin(); it != affaires_.end();) {
    bool present = false;
    for (const AffaireSimulee& a : affaires) present = present || a.id == it->first;
    // `erase` returns the following iterator, so the loop goes on without skipping.
    it = present ? std::next(it) : affaires_.erase(it);
  }
  // Built once, from the first studied affaire's resources, then reused for the next studied
  // affaires.
  std::optional<Valeur> majorees;
  std::vector<Valeur> lignes;
  for (const AffaireSimulee& a : affaires) {
    std::string groupe = groupeSimulation(a.statut);
    // Affaires with no group, or whose take-off is not an object, get no row.
    if (groupe.empty() || !a.entrees.metre.estObjet()) continue;
    auto& calculs = affaires_[a.id];
    // The cache entry is created on first use and kept for later calls while the affaire stays
    // listed.
    if (!calculs) calculs = std::make_unique<Calculs>();
    Chiffrage& reel = calculs->reel;
    reel.actualiser(a.entrees);
    const TotauxDqe& t = reel.dqe();
    Valeur avant = t.disponible ? Valeur(t.totalHt.toString()) : Valeur();
    Valeur apres;
    // Only "etude" affaires get a raised total; "fige" ones keep `apres` null.
    if (groupe == "etude") {
      if (!majorees) majorees = ressourcesMajorees(a.entrees.ressources, regles);
      EntreesChiffrage hausse = a.entrees;
      hausse.ressources = *majorees;
      calculs->majore.actualiser(hausse);
      if (calculs->majore.dqe().disponible) apres = Valeur(calculs->majore.dqe().totalHt.toString());
    }
    // The extra cost is computed from the real take-off for both groups.
    SurcoutHausse s = surcoutHausse(reel, regles);
    // What the page shows beside the totals, computed here on the exact figures.
    Valeur ecart =
        !apres.estNull() && t.disponible ? Valeur((decimalStrict(apres.texte()) - t.totalHt).toString()) : Valeur();
    // Example: a surcout of 150 on a total of 10000 gives 1.5. A zero total yields null instead of
    // dividing by zero.
    Valeur part = t.disponible && !t.totalHt.isZero()
                      ? Valeur(arrondirDecimales(s.surcout / t.totalHt * Decimal(100), 1).toString())
                      : Valeur();
    // The DQE's currency is used when it has one; otherwise the currency is taken from the prices.
    std::string devise = t.devise.empty() ? deviseDesPrix(a.entrees.ressources, a.id, a.entrees.parametres) : t.devise;
    lignes.push_back(Valeur::objet({{"affaire", Valeur(a.id)},
                                    {"nom", Valeur(a.nom)},
                                    {"statut", Valeur(a.statut)},
                                    {"groupe", Valeur(groupe)},
                                    {"devise", Valeur(devise)},
                                    {"decimales", Valeur::entier(t.decimales)},
                                    {"totalAvant", avant},
                                    {"totalApres", apres},
                                    {"surcout", Valeur(s.surcout.toString())},
                                    {"ecart", ecart},
                                    {"part", part},
                                    {"postesHorsCalcul", Valeur::entier(s.nonDetailles)}}));
  }
  return Valeur::tableau(std::move(lignes));
}

// A blank nature becomes "toutes". The word and percent are kept as read; `pourcentRegle` judges
// the percent later.
std::vector<RegleHausse> reglesDepuis(const Valeur& liste) {
  std::vector<RegleHausse> regles;
  for (const Valeur& r : liste.elements()) {
    RegleHausse x{texteMembre(r, "nature"), texteMembre(r, "mot"), texteMembre(r, "pourcent")};
    if (x.nature.empty()) x.nature = "toutes";
    regles.push_back(std::move(x));
  }
  return regles;
}

}  // namespace ovrelia
