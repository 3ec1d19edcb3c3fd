/*
 * Takes snapshots of a priced DQE and compares two of them poste by poste. instantane records the
 * currency, the total and each poste's quantity, unit price and amount as decimal texts. comparer
 * matches the lines of two snapshots by id and reports for each the two sides, the gaps and a
 * status, while summing both totals. Values are read back through lire, so anything that is not a
 * strict decimal text counts as missing. Gaps in price and amount, and the overall difference, are
 * given only when both snapshots share a currency.
 */
#include "documents/versions.hpp"

#include "core/nombres.hpp"
#include "pricing/chiffrage.hpp"

#include <unordered_map>

namespace ovrelia {
namespace {

Valeur texteOuNull(const std::optional<Decimal>& d) { return d ? Valeur(d->toString()) : Valeur(); }

// Snapshot values are the system's own decimal texts; anything else reads as missing.
std::optional<Decimal> lire(const Valeur& v) {
  // Only texts are parsed, and any exception from decimalStrict is turned into a missing value.
  if (!v.estTexte()) return std::nullopt;
  try {
    return decimalStrict(v.texte());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The gap runs from a to b: a quantity of 10 then 12 gives 2. If either side is missing, the gap
// is missing, not zero.
std::optional<Decimal> ecart(const std::optional<Decimal>& a, const std::optional<Decimal>& b) {
  if (!a || !b) return std::nullopt;
  return *b - *a;
}

bool nulOuAbsent(const std::optional<Decimal>& d) { return !d || d->isZero(); }

// A side of a comparison line: its figures only, the poste's identity being the line's.
Valeur chiffresDe(const Valeur& ligne) {
  return Valeur::objet({{"quantite", ligne["quantite"]}, {"pu", ligne["pu"]}, {"montant", ligne["montant"]}});
}

}  // namespace

std::optional<Valeur> instantane(const Chiffrage& c) {
  const TotauxDqe& t = c.dqe();
  // An unavailable DQE, or one with no postes, gives no snapshot, so every snapshot made here
  // carries a real total.
  if (!t.disponible || t.postes == 0) return std::nullopt;
  std::vector<Valeur> lignes;
  lignes.reserve(static_cast<std::size_t>(t.postes));
  // Lots are skipped, so a snapshot lists only postes, in tree order. A poste's figures stay null
  // where they are missing.
  for (const LigneArbre& l : c.arbre()) {
    if (l.lot) continue;
    const PosteChiffre& p = *l.poste;
    lignes.push_back(Valeur::objet({{"id", Valeur(p.id)},
                                    {"code", Valeur(texteDe(p.noeud, "code"))},
                                    {"designation", Valeur(texteDe(p.noeud, "designation"))},
                                    {"unite", Valeur(texteDe(p.noeud, "unite"))},
                                    {"quantite", texteOuNull(p.quantite.quantite)},
                                    {"pu", p.calcul.prix ? Valeur(p.calcul.prix->pu.toString()) : Valeur()},
                                    {"montant", texteOuNull(p.montant)}}));
  }
  return Valeur::objet({{"devise", Valeur(t.devise)},
                        {"totalHt", Valeur(t.totalHt.toString())},
                        {"lignes", Valeur::tableau(std::move(lignes))}});
}

// Returns a snapshot with no lines and a zero total in the given currency, shaped like the ones
// instantane makes.
Valeur instantaneVide(std::string_view devise) {
  return Valeur::objet({{"devise", Valeur(devise)}, {"totalHt", Valeur("0")}, {"lignes", Valeur::tableau()}});
}

Valeur comparer(const Valeur& a, const Valeur& b, bool seulementEcarts) {
  std::string_view deviseA = texteDe(a, "devise");
  std::string_view deviseB = texteDe(b, "devise");
  bool memeDevise = deviseA == deviseB;
  const Valeur& lignesA = a["lignes"];
  const Valeur& lignesB = b["lignes"];
  // The keys are views into a's texts and stay valid for this call. If an id appears twice in a,
  // emplace keeps the first line.
  std::unordered_map<std::string_view, const Valeur*> parIdA;
  if (lignesA.estTableau()) {
    for (const Valeur& l : lignesA.elements()) parIdA.emplace(texteDe(l, "id"), &l);
  }
  std::unordered_map<std::string_view, bool> vusDansB;

  Decimal totalA(0);
  Decimal totalB(0);
  std::vector<Valeur> lignes;
  long long identiques = 0;
  const Valeur zero("0");
  // Handles one poste; la or lb is null when the poste exists on one side only. cote takes b's
  // identity when b is present, so a renamed poste shows its new code and designation.
  auto ligne = [&](const Valeur* la, const Valeur* lb) {
    const Valeur& cote = lb ? *lb : *la;
    // Most postes are unchanged between two versions: equal texts need one reading, no subtraction.
    auto memeTexte = [&](const char* champ) {
      const Valeur& x = (*la)[champ];
      const Valeur& y = (*lb)[champ];
      return x.estTexte() && y.estTexte() && x.texte() == y.texte() && lire(x);
    };
    // memeTexte dereferences both sides, so la and lb are tested before it is called. This fast
    // path needs equal, readable texts in one currency, and it adds the single amount to both
    // totals.
    if (la && lb && memeDevise && memeTexte("quantite") && memeTexte("pu") && memeTexte("montant")) {
      Decimal m = *lire((*la)["montant"]);
      totalA = totalA + m;
      totalB = totalB + m;
      ++identiques;
      if (seulementEcarts) return;
      lignes.push_back(Valeur::objet({{"id", Valeur(texteDe(cote, "id"))},
                                      {"code", Valeur(texteDe(cote, "code"))},
                                      {"designation", Valeur(texteDe(cote, "designation"))},
                                      {"unite", Valeur(texteDe(cote, "unite"))},
                                      {"a", chiffresDe(*la)},
                                      {"b", chiffresDe(*lb)},
                                      {"ecartQuantite", zero},
                                      {"ecartPu", zero},
                                      {"ecartMontant", zero},
                                      {"statut", Valeur("identique")}}));
      return;
    }
    auto qa = la ? lire((*la)["quantite"]) : std::nullopt;
    auto qb = lb ? lire((*lb)["quantite"]) : std::nullopt;
    auto pa = la ? lire((*la)["pu"]) : std::nullopt;
    auto pb = lb ? lire((*lb)["pu"]) : std::nullopt;
    // A missing or unreadable amount counts as 0 in the totals.
    Decimal ma = la ? lire((*la)["montant"]).value_or(Decimal(0)) : Decimal(0);
    Decimal mb = lb ? lire((*lb)["montant"]).value_or(Decimal(0)) : Decimal(0);
    totalA = totalA + ma;
    totalB = totalB + mb;
    auto eq = ecart(qa, qb);
    std::optional<Decimal> ep;
    std::optional<Decimal> em;
    // Across currencies the price and amount gaps stay null, since subtracting them would mix
    // units.
    if (memeDevise) {
      ep = ecart(pa, pb);
      em = mb - ma;
    }
    const char* statut = "identique";
    if (!la) statut = "ajoute";
    else if (!lb) statut = "retire";
    else if (memeDevise ? !(em->isZero() && nulOuAbsent(eq) && nulOuAbsent(ep))
                        : !(nulOuAbsent(eq) && ma == mb && (pa && pb ? *pa == *pb : true)))
      statut = "modifie";
    if (statut == std::string_view("identique")) {
      ++identiques;
      if (seulementEcarts) return;
    }
    lignes.push_back(Valeur::objet({{"id", Valeur(texteDe(cote, "id"))},
                                    {"code", Valeur(texteDe(cote, "code"))},
                                    {"designation", Valeur(texteDe(cote, "designation"))},
                                    {"unite", Valeur(texteDe(cote, "unite"))},
                                    {"a", la ? chiffresDe(*la) : Valeur()},
                                    {"b", lb ? chiffresDe(*lb) : Valeur()},
                                    {"ecartQuantite", texteOuNull(eq)},
                                    {"ecartPu", texteOuNull(ep)},
                                    {"ecartMontant", texteOuNull(em)},
                                    {"statut", Valeur(statut)}}));
  };
  // b's order drives the output, and postes of a that are missing from b follow at the end as
  // retire.
  if (lignesB.estTableau()) {
    for (const Valeur& lb : lignesB.elements()) {
      std::string_view id = texteDe(lb, "id");
      vusDansB[id] = true;
      auto it = parIdA.find(id);
      ligne(it == parIdA.end() ? nullptr : it->second, &lb);
    }
  }
  if (lignesA.estTableau()) {
    for (const Valeur& la : lignesA.elements()) {
      if (!vusDansB.count(texteDe(la, "id"))) ligne(&la, nullptr);
    }
  }
  std::optional<Decimal> difference;
  std::optional<Decimal> pourcent;
  if (memeDevise) {
    difference = totalB - totalA;
    // The percentage is taken against a's total, to one decimal: totals of 200 and 230 give a
    // difference of 30 and 15 percent. There is none when a's total is zero or the currencies
    // differ.
    if (!totalA.isZero()) pourcent = arrondirDecimales(*difference * Decimal(100) / totalA, 1);
  }
  return Valeur::objet({{"lignes", Valeur::tableau(std::move(lignes))},
                        {"totalA", Valeur(totalA.toString())},
                        {"totalB", Valeur(totalB.toString())},
                        {"identiques", Valeur::entier(identiques)},
                        {"ecart", texteOuNull(difference)},
                        {"pourcent", texteOuNull(pourcent)},
                        {"deviseA", Valeur(deviseA)},
                        {"deviseB", Valeur(deviseB)},
                        {"memeDevise", Valeur(memeDevise)}});
}

}  // namespace ovrelia
