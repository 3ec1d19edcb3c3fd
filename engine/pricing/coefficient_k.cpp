/*
 * Computes the coefficient K and selling prices for one affaire. kProjet overlays the affaire's
 * own percentages on the company's. kEffectif then picks each poste's profit: its own entry first,
 * else the nearest lot up its parent chain that has a profit, else the affaire or company value.
 * fractionsK, termesK and prixVente turn those percentages into an exact unit price and round it
 * to the step. calculPoste joins that price to the dry cost, or reads the `gel` record that
 * figerPrix writes when prices are frozen. The setters return the record untouched when nothing
 * changes.
 */
#include "pricing/coefficient_k.hpp"

#include "core/calc_error.hpp"
#include "pricing/commun.hpp"
#include "pricing/ressources.hpp"
#include "pricing/tarification.hpp"
#include "takeoff/metre.hpp"

namespace ovrelia {
namespace {

bool estChampK(std::string_view champ) {
  // Unknown field names are rejected here, so fixerK cannot add keys outside the five K
  // percentages.
  for (const char* c : kChampsK) {
    if (champ == c) return true;
  }
  return false;
}

// A text of only spaces counts as empty, so it falls through to the next source of the value.
std::string_view texteNonVide(const Valeur& v) {
  std::string_view t = texteNombre(v);
  return trimmed(t).empty() ? std::string_view() : t;
}

Valeur avecOuSans(const Valeur& objet, std::string_view nom, std::optional<std::string_view> valeur) {
  // No value or a blank one removes the key. Any other value is set only when it differs from what
  // is stored.
  if (!valeur || trimmed(*valeur).empty()) return objet.contient(nom) ? objet.sans(nom) : objet;
  return avecSiDifferent(objet, nom, Valeur(*valeur));
}

int entierDe(const Valeur& v) {
  std::string_view t = texteNombre(v);
  // Only plain digits are accepted: a sign, a decimal point or more than 9 characters reads as 0.
  // Nine digits always fit in an int, so std::stoi cannot overflow.
  if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  return std::stoi(std::string(t));
}

}  // namespace

Valeur PourcentsK::enValeur() const {
  std::vector<Membre> m;
  for (std::size_t i = 0; i < kChampsK.size(); ++i) m.emplace_back(kChampsK[i], Valeur(valeurs[i]));
  return Valeur::objet(std::move(m));
}

PourcentsK PourcentsK::depuis(const Valeur& objet) {
  PourcentsK p;
  for (std::size_t i = 0; i < kChampsK.size(); ++i) p.valeurs[i] = texteNombre(objet[kChampsK[i]]);
  return p;
}

std::string PourcentsK::cle() const {
  std::string c;
  for (const std::string& v : valeurs) {
    c += v;
    // The 0x1f separator keeps ("1","23") and ("12","3") apart as cache keys.
    c.push_back('\x1f');
  }
  return c;
}

Valeur KEffectif::enValeur() const {
  std::vector<Membre> m{{"pourcents", pourcents.enValeur()}, {"origineBenefice", Valeur(origineBenefice)}};
  if (!lotSource.empty()) m.emplace_back("lotSource", Valeur(lotSource));
  return Valeur::objet(std::move(m));
}

KEffectif KEffectif::depuis(const Valeur& objet) {
  KEffectif k;
  k.pourcents = PourcentsK::depuis(objet["pourcents"]);
  k.origineBenefice = texteDe(objet, "origineBenefice");
  k.lotSource = texteDe(objet, "lotSource");
  return k;
}

PourcentsK kProjet(const Valeur& kEntreprise, const Valeur& prixAffaire) {
  PourcentsK p;
  const Valeur& propre = prixAffaire["k"];
  for (std::size_t i = 0; i < kChampsK.size(); ++i) {
    std::string_view v = texteNonVide(propre[kChampsK[i]]);
    // Fields are overlaid one by one. For example, an affaire with only benefice set still takes
    // the other four fields from the company.
    p.valeurs[i] = v.empty() ? texteNombre(kEntreprise[kChampsK[i]]) : v;
  }
  return p;
}

const std::shared_ptr<const KEffectif>& kVide() {
  static const std::shared_ptr<const KEffectif> vide = std::make_shared<const KEffectif>();
  return vide;
}

std::optional<KEffectif> kPropre(const PourcentsK& projet, const Valeur& tarification) {
  std::string_view propre = texteNonVide(tarification["benefice"]);
  if (propre.empty()) return std::nullopt;
  KEffectif k;
  k.pourcents = projet;
  k.pourcents.valeurs[kBenefice] = propre;
  k.origineBenefice = "poste";
  return k;
}

KEffectif kDuParent(const Valeur& prixAffaire, std::string_view parent, const PourcentsK& projet,
                    const TrouverNoeud& trouver) {
  KEffectif k;
  k.pourcents = projet;
  const Valeur& lots = prixAffaire["beneficeLots"];
  std::string courant(parent);
  // Bounded walk: a malformed tree with a cycle cannot hold us here.
  for (int pas = 0; pas < 10000 && !courant.empty() && courant != kRacine; ++pas) {
    const Valeur* n = trouver(courant);
    if (!n) break;
    if (typeDe(*n) == "lot") {
      std::string_view b = texteNonVide(lots[courant]);
      if (!b.empty()) {
        k.pourcents.valeurs[kBenefice] = b;
        k.origineBenefice = "lot";
        k.lotSource = courant;
        return k;
      }
    }
    courant = texteDe(*n, "parent");
  }
  // No lot supplied a profit, so the projet percentages stand unchanged. Only their origin label
  // is decided here.
  k.origineBenefice = texteNonVide(prixAffaire["k"]["benefice"]).empty() ? "entreprise" : "projet";
  return k;
}

KEffectif kEffectif(const Valeur& prixAffaire, const Valeur& metre, std::string_view noeudId, const Valeur& kEntreprise,
                    const TrouverNoeud& trouver) {
  const TrouverNoeud chercher = trouver ? trouver : [&](std::string_view id) { return noeudDe(metre, id); };
  const PourcentsK projet = kProjet(kEntreprise, prixAffaire);
  const Valeur* noeud = chercher(noeudId);
  if (noeud && typeDe(*noeud) == "poste") {
    if (auto k = kPropre(projet, prixAffaire["postes"][noeudId])) return std::move(*k);
    // The poste's own profit comes first. Without it, the walk starts at the poste's parent.
    return kDuParent(prixAffaire, texteDe(*noeud, "parent"), projet, chercher);
  }
  // For a lot, the walk starts at the node itself, so its own beneficeLots entry applies. An id
  // that is not found starts no walk and gives the projet or entreprise origin.
  return kDuParent(prixAffaire, noeud ? noeudId : std::string_view(), projet, chercher);
}

FractionsK fractionsK(const PourcentsK& p) {
  FractionsK f;
  for (std::size_t i = 0; i < f.size(); ++i) {
    auto v = nombreSaisi(p.valeurs[i]);
    // An empty text gives no number and is read as 0%.
    f[i] = v ? *v / Decimal(100) : Decimal(0);
  }
  return f;
}

TermesK termesK(const FractionsK& f) {
  // Only the first four fields are checked. A negative profit is allowed and is reported through
  // beneficeNegatif instead.
  for (std::size_t i = 0; i < kBenefice; ++i) {
    if (f[i].isNegative()) throw CalcError("k.champNegatif", {{"champ", kChampsK[i]}});
  }
  TermesK t;
  // Example: FC 10, FG 8, FA 2, A 3, B 7 give a denominator of 1 - (0.08+0.02+0.03+0.07) = 0.80.
  // The numerator is 1.10, so K = 1.375 and the margin is 1 - 1/1.375 ≈ 0.2727.
  t.denominateur = Decimal(1) - (f[1] + f[2] + f[3] + f[4]);
  if (t.denominateur.sign() <= 0) throw CalcError("k.denominateur", {});
  t.numerateur = Decimal(1) + f[0];
  t.k = t.numerateur / t.denominateur;
  t.marge = Decimal(1) - Decimal(1) / t.k;
  return t;
}

Decimal valeurK(const FractionsK& f) { return termesK(f).k; }

Decimal margeK(const Decimal& k) { return Decimal(1) - Decimal(1) / k; }

// With the K of the example above, a dry cost of 100 gives puExact = 100 × 1.10 / 0.80 = 137.5.
// Only pu is rounded to the step.
ResultatPrix prixVente(const Decimal& debourse, const TermesK& t, const ReglageArrondi& arrondi) {
  ResultatPrix r;
  r.k = t.k;
  r.numerateur = t.numerateur;
  r.denominateur = t.denominateur;
  r.marge = t.marge;
  // One exact division, never a multiplication by a rounded K.
  r.puExact = debourse * t.numerateur / t.denominateur;
  r.pu = arrondirAuPas(r.puExact, arrondi);
  return r;
}

ResultatPrix prixVente(const Decimal& debourse, const FractionsK& f, const ReglageArrondi& arrondi) {
  return prixVente(debourse, termesK(f), arrondi);
}

ReglageArrondi arrondiDe(const Valeur& arrondi) {
  ReglageArrondi r;
  if (const Valeur* pas = arrondi.trouver("pas")) r.pas = texteNombre(*pas);
  if (arrondi["sens"].estTexte()) r.sens = arrondi["sens"].texte();
  return r;
}

bool beneficeNegatif(const KEffectif& k) {
  auto b = lireDecimalOuRien(k.pourcents.valeurs[kBenefice]);
  return b && b->isNegative();
}

void completerPrix(CalculPoste& c, const std::optional<TermesK>& termes, const ReglageArrondi& arrondi) {
  // The old price is cleared first, so a failed computation never leaves a stale price behind.
  c.prix.reset();
  if (!termes) {
    c.kImpossible = true;
    return;
  }
  try {
    if (c.debourse) c.prix = std::make_shared<const ResultatPrix>(prixVente(*c.debourse, *termes, arrondi));
    else arrondirAuPas(Decimal(0), arrondi);  // an unusable step is detected even without a dry cost
    c.kImpossible = false;
  } catch (const CalcError&) {
    c.kImpossible = true;
    c.prix.reset();
  }
}

namespace {

std::optional<TermesK> termesOuRien(const PourcentsK& p) {
  try {
    return termesK(fractionsK(p));
  } catch (const CalcError&) {
    return std::nullopt;
  }
}

}  // namespace

CalculPoste calculPoste(const Valeur& prixAffaire, std::string_view posteId, const Valeur& metre,
                        const Valeur& kEntreprise, CalculDebourse& debourse, const ReglageArrondi& arrondi) {
  CalculPoste c;
  const Valeur& gel = prixAffaire["gel"];
  // While prices are frozen, the dry cost, error count and K come only from the gel record, and
  // the rounding comes from gel as well; the arrondi argument is ignored.
  if (gel.estObjet()) {
    const Valeur& entree = gel["postes"][posteId];
    if (entree.estObjet()) {
      c.debourse = lireDecimalOuRien(texteNombre(entree["debourse"]));
      c.lignesEnErreur = entierDe(entree["lignesEnErreur"]);
      c.k = std::make_shared<const KEffectif>(KEffectif::depuis(entree["k"]));
    } else {
      // A poste missing from the frozen record has no dry cost, so it gets no price. Its empty
      // percentages read as 0, which gives K = 1.
      KEffectif k;
      k.origineBenefice = "projet";
      c.k = std::make_shared<const KEffectif>(std::move(k));
    }
    c.beneficeNegatif = beneficeNegatif(*c.k);
    completerPrix(c, termesOuRien(c.k->pourcents), arrondiDe(gel["arrondi"]));
    return c;
  }
  c.k = std::make_shared<const KEffectif>(kEffectif(prixAffaire, metre, posteId, kEntreprise));
  c.beneficeNegatif = beneficeNegatif(*c.k);
  Debourse d = debourse.debourseTarification(tarificationPoste(prixAffaire, posteId));
  c.debourse = d.debourse;
  c.lignesEnErreur = d.lignesEnErreur;
  completerPrix(c, termesOuRien(c.k->pourcents), arrondi);
  return c;
}

TotauxPrix totauxPrix(const std::vector<QuantiteEtCalcul>& postes) {
  TotauxPrix t;
  for (const QuantiteEtCalcul& p : postes) {
    ++t.postes;
    const CalculPoste& c = *p.calcul;
    // chiffres counts postes that have a price and no dry-cost line in error. The two sums take
    // only postes that have a quantity and a dry cost; vente also needs a price.
    if (c.prix && c.lignesEnErreur == 0) ++t.chiffres;
    if (p.quantite && c.debourse) t.debourse += *p.quantite * *c.debourse;
    // The rounded unit price is used here, so vente can differ from debourse × K by the rounding.
    if (p.quantite && c.debourse && c.prix) t.vente += *p.quantite * c.prix->pu;
  }
  return t;
}

Decimal beneficePourK(const Decimal& kCible, const FractionsK& f) {
  if (kCible.sign() <= 0) throw CalcError("k.nonPositif", {});
  // Solves K = (1+FC)/(1-FG-FA-A-B) for B. With the example fractions and a target K of 1.375: 1 -
  // 0.08 - 0.02 - 0.03 - 1.10/1.375 = 0.07, i.e. 7%.
  return Decimal(1) - f[1] - f[2] - f[3] - (Decimal(1) + f[0]) / kCible;
}

Decimal montantMoyen(const Valeur& ligne) {
  auto lire = [](const Valeur& v, bool requis) -> std::optional<Decimal> {
    std::string_view t = texteNombre(v);
    bool invalide = false;
    auto d = lireDecimal(t, invalide);
    if (invalide) throw CalcError("nombre.invalide", {{"valeur", std::string(t)}});
    if (!d && requis) throw CalcError("k.valeurManquante", {});
    if (d && d->isNegative()) throw CalcError("k.valeurNegative", {{"valeur", std::string(t)}});
    return d;
  };
  // A forfait line ignores its duration. Example: montant 500 and nombre 2 give 1000 as a forfait,
  // or 3000 with a duree of 3. A missing nombre counts as 1.
  bool forfait = texteDe(ligne, "mode") == "forfait";
  Decimal montant = *lire(ligne["montant"], true);
  Decimal nombre = lire(ligne["nombre"], false).value_or(Decimal(1));
  Decimal duree = forfait ? Decimal(1) : *lire(ligne["duree"], true);
  return montant * nombre * duree;
}

TotalMoyens totalMoyens(const Valeur& lignes, const std::optional<Decimal>& debourseAffaire) {
  TotalMoyens t;
  for (const Valeur& l : lignes.elements()) {
    try {
      t.total += montantMoyen(l);
    } catch (const CalcError&) {
      // A line that fails is counted and left out of the total. It does not stop the other lines.
      ++t.lignesEnErreur;
    }
  }
  // The percentage is given only against a positive dry cost. Example: 3000 against 60000 gives
  // 5.00.
  if (debourseAffaire && debourseAffaire->sign() > 0) {
    t.pourcent = arrondirDecimales(t.total / *debourseAffaire * Decimal(100), 2);
  }
  return t;
}

std::string tvaEnVigueur(const Valeur& prixAffaire, std::string_view tvaEntreprise) {
  const Valeur& gel = prixAffaire["gel"];
  // A frozen rate that is a text or a number takes precedence over both the affaire's and the
  // company's rates.
  if (gel.estObjet() && (gel["tva"].estTexte() || gel["tva"].estNombre())) return std::string(texteNombre(gel["tva"]));
  std::string_view propre = texteNonVide(prixAffaire["tva"]);
  return std::string(propre.empty() ? tvaEntreprise : propre);
}

Valeur fixerK(const Valeur& prixAffaire, std::string_view champ, std::optional<std::string_view> valeur) {
  if (!estChampK(champ)) return prixAffaire;
  // A missing or non-object k is treated as empty. When the result equals what is stored, the same
  // record is returned unchanged.
  const Valeur& k = prixAffaire["k"].estObjet() ? prixAffaire["k"] : Valeur::objet();
  Valeur nouveau = avecOuSans(k, champ, valeur);
  return nouveau.memeValeur(prixAffaire["k"]) ? prixAffaire : prixAffaire.avec("k", nouveau);
}

Valeur fixerBeneficeLot(const Valeur& prixAffaire, std::string_view lot, std::string_view valeur) {
  const Valeur& lots = prixAffaire["beneficeLots"].estObjet() ? prixAffaire["beneficeLots"] : Valeur::objet();
  // An empty text removes the lot's override, so the lot goes back to inheriting its profit.
  Valeur nouveau = avecOuSans(lots, lot, valeur);
  return nouveau.memeValeur(prixAffaire["beneficeLots"]) ? prixAffaire : prixAffaire.avec("beneficeLots", nouveau);
}

Valeur fixerMajoration(const Valeur& prixAffaire, std::optional<std::string_view> valeur) {
  // "0" is a value of its own here: it switches the company surcharge off for this affaire.
  if (!valeur)
    return prixAffaire.contient("majorationMateriaux") ? prixAffaire.sans("majorationMateriaux") : prixAffaire;
  // Only a missing value removes the key. Any given text, even blank, is stored.
  return avecSiDifferent(prixAffaire, "majorationMateriaux", Valeur(*valeur));
}

Valeur fixerTva(const Valeur& prixAffaire, std::optional<std::string_view> valeur) {
  return avecOuSans(prixAffaire, "tva", valeur);
}

Valeur fixerMoyens(const Valeur& prixAffaire, const Valeur& lignes) {
  return avecSiDifferent(prixAffaire, "moyens", lignes);
}

Valeur figerPrix(const Valeur& prixAffaire, const Valeur& metre, const Valeur& parametres, CalculDebourse& debourse,
                 std::string_view horodatage, const Valeur* bibliotheque) {
  // Any previous freeze is removed first, so calculPoste and tvaEnVigueur compute live values
  // instead of rereading the old frozen ones.
  Valeur base = prixAffaire.contient("gel") ? prixAffaire.sans("gel") : prixAffaire;
  ReglageArrondi arrondi = arrondiDe(parametres["arrondi"]);
  std::vector<Membre> postes;
  metre["noeuds"].pourChaqueMembre([&](const std::string& id, const Valeur& noeud) {
    if (typeDe(noeud) != "poste") return;
    CalculPoste c = calculPoste(base, id, metre, parametres["k"], debourse, arrondi);
    // The dry cost is stored as text, or as null when it cannot be computed. The frozen branch of
    // calculPoste reads it back through lireDecimalOuRien.
    postes.emplace_back(id, Valeur::objet({{"debourse", c.debourse ? Valeur(c.debourse->toString()) : Valeur()},
                                           {"lignesEnErreur", Valeur::entier(c.lignesEnErreur)},
                                           {"k", c.k->enValeur()}}));
  });
  std::vector<Membre> gel{{"date", Valeur(horodatage)},
                          {"arrondi", parametres["arrondi"]},
                          {"tva", Valeur(tvaEnVigueur(base, texteNombre(parametres["tva"])))},
                          {"kProjet", kProjet(parametres["k"], base).enValeur()},
                          {"postes", Valeur::objet(std::move(postes))}};
  // The library description is added only when a library is passed.
  if (bibliotheque) {
    gel.emplace_back("bibliotheque", Valeur::objet({{"nom", (*bibliotheque)["nom"]},
                                                    {"periode", (*bibliotheque)["periode"]},
                                                    {"zone", (*bibliotheque)["zone"]},
                                                    {"type", Valeur(typeBibliotheque(*bibliotheque))}}));
  }
  return base.avec("gel", Valeur::objet(std::move(gel)));
}

Valeur libererPrix(const Valeur& prixAffaire) {
  return prixAffaire.contient("gel") ? prixAffaire.sans("gel") : prixAffaire;
}

}  // namespace ovrelia
