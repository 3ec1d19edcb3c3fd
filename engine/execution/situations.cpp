/*
 * Keeps a contract's progress statements (situations) in the document and computes what each one
 * bills. The editing functions return a new document, or the same one when the change is not
 * allowed or changes nothing. A new situation is added only when the last one is not a draft. Once
 * any situation leaves draft status, the settings and the revision formula are locked.
 * calculerSituations walks the situations in order, each starting from the previous per-poste
 * cumuls and the advance already repaid. It returns either every result or, on the first
 * CalcError, only the error.
 */
#include "execution/situations.hpp"

#include "core/calc_error.hpp"
#include "core/nombres.hpp"

#include <algorithm>
#include <cstring>

namespace ovrelia {
namespace {

std::string_view texteOuVide(const Valeur& v) { return v.estTexte() ? v.texte() : std::string_view(); }

// The static empty vector keeps the returned reference valid when there is no situation array.
const std::vector<Valeur>& liste(const Valeur& document) {
  static const std::vector<Valeur> vide;
  return document["situations"].estTableau() ? document["situations"].elements() : vide;
}

// Returns size_t(-1) when no situation has that id.
std::size_t indexDe(const Valeur& document, std::string_view id) {
  const auto& l = liste(document);
  for (std::size_t i = 0; i < l.size(); ++i)
    if (texteDe(l[i], "id") == id) return i;
  return static_cast<std::size_t>(-1);
}

// The order of kStatutsSituation is the ladder that changerStatutSituation climbs one step at a
// time.
int rangStatut(std::string_view statut) {
  for (int i = 0; i < 4; ++i)
    if (statut == kStatutsSituation[i]) return i;
  return -1;
}

Valeur remplacer(const Valeur& document, std::size_t i, Valeur situation) {
  return document.avec("situations", document["situations"].avecElement(i, std::move(situation)));
}

// Only the shape is checked; month and day ranges are not.
bool estDate(std::string_view d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (d[i] < '0' || d[i] > '9') return false;
  return true;
}

// A percentage of the settings: blank is 0; negative or unreadable is refused.
void exigerPositif(std::string_view texte) {
  // Blank reads as no value and no error, so it passes.
  NombreLu lu = lireNombreSaisi(texte);
  if (!lu.erreur.empty() || (lu.valeur && lu.valeur->isNegative()))
    throw DonneeInvalide("situations.nombrePositif", {});
}

void exigerDeverrouille(const Valeur& document) {
  if (reglagesVerrouilles(document)) throw DonneeInvalide("situations.reglagesVerrouilles", {});
}

}  // namespace

// Makes no check that the result is a number: "1 250,5" gives "1250.5".
std::string nombreNormalise(std::string_view texte) {
  std::string s;
  for (char c : texte)
    if (c != ' ' && c != '\t') s += c;
  if (auto v = s.find(','); v != std::string::npos) s[v] = '.';
  return s;
}

// --- The document -----------------------------------------------------------

Valeur nouvelleSituation(const Valeur& document, std::string_view id, std::string_view date) {
  const auto& l = liste(document);
  // A draft still open blocks a new situation, and the document comes back unchanged.
  if (!l.empty() && texteDe(l.back(), "statut") == "brouillon") return document;
  long long numero = 1;
  std::string coefficient = "1";
  if (!l.empty()) {
    // The number follows the last one's when that is a number (4 gives 5), otherwise the count
    // plus one. The coefficient is carried over from the last situation, or is "1" for the first.
    numero = static_cast<long long>(l.size()) + 1;
    if (l.back()["numero"].estNombre()) numero = std::stoll(l.back()["numero"].enJson()) + 1;
    std::string_view c = texteDe(l.back(), "coefficientRevision");
    if (!c.empty()) coefficient = c;
  }
  // Empty cumuls mean that, until entries are typed, every poste stays at the previous situation's
  // cumul in the computation.
  Valeur s = Valeur::objet({{"id", Valeur(id)},
                            {"numero", Valeur::entier(numero)},
                            {"date", Valeur(date)},
                            {"statut", Valeur("brouillon")},
                            {"cumuls", Valeur::objet()},
                            {"coefficientRevision", Valeur(coefficient)}});
  Valeur situations = document["situations"].estTableau() ? document["situations"] : Valeur::tableau();
  return document.avec("situations", situations.ajoute(std::move(s)));
}

Valeur modifierSituation(const Valeur& document, std::string_view id, const Valeur& champs) {
  std::size_t i = indexDe(document, id);
  if (i == static_cast<std::size_t>(-1)) return document;
  Valeur s = liste(document)[i];
  // Unknown ids, non-draft situations and non-object field sets change nothing; unknown field
  // names are ignored.
  if (texteDe(s, "statut") != "brouillon" || !champs.estObjet()) return document;
  Valeur nouveau = s;
  champs.pourChaqueMembre([&](const std::string& nom, const Valeur& v) {
    if (nom == "date") {
      // A throw here leaves the document as it was, since only the local copy has been changed.
      if (!v.estTexte() || !estDate(v.texte())) throw DonneeInvalide("situations.dateInvalide", {});
      nouveau = nouveau.avec(nom, v);
    } else if (nom == "coefficientRevision") {
      // An emptied coefficient means no revision.
      std::string c = nombreNormalise(texteOuVide(v));
      if (c.empty()) c = "1";
      exigerPositif(c);
      nouveau = nouveau.avec(nom, Valeur(c));
    } else if (nom == "indices") {
      // A non-object value skips only this field. Index values are normalised but not checked;
      // with a formula, an unreadable one later gives indices_manquants.
      if (!v.estObjet()) return;
      std::vector<Membre> indices;
      v.pourChaqueMembre([&](const std::string& code, const Valeur& valeur) {
        indices.emplace_back(code, Valeur(nombreNormalise(texteOuVide(valeur))));
      });
      nouveau = nouveau.avec(nom, Valeur::objet(std::move(indices)));
    } else if (nom == "cumuls") {
      if (v.estObjet()) nouveau = nouveau.avec(nom, v);
    }
  });
  // An edit that changes nothing returns the very same document.
  if (nouveau.memeValeur(s)) return document;
  return remplacer(document, i, std::move(nouveau));
}

Valeur saisirCumul(const Valeur& document, std::string_view situation, std::string_view poste, std::string_view mode,
                   std::string_view texte) {
  std::size_t i = indexDe(document, situation);
  if (i == static_cast<std::size_t>(-1)) return document;
  const Valeur& s = liste(document)[i];
  Valeur cumuls = s["cumuls"].estObjet() ? s["cumuls"] : Valeur::objet();
  std::string valeur(trimmed(texte));
  if (valeur.empty()) {
    // Clearing an entry that is absent changes nothing.
    if (!cumuls.contient(poste)) return document;
    cumuls = cumuls.sans(poste);
  } else {
    // The mode is checked before the draft check, so a bad mode throws even on a non-draft
    // situation. The value is stored trimmed and is only read by the computation.
    if (mode != "quantite" && mode != "pourcent")
      throw DonneeInvalide("situations.modeInconnu", {{"mode", std::string(mode)}});
    cumuls = cumuls.avec(poste, Valeur::objet({{"mode", Valeur(mode)}, {"valeur", Valeur(valeur)}}));
  }
  // Going through modifierSituation leaves a non-draft situation unchanged.
  return modifierSituation(document, situation, Valeur::objet({{"cumuls", cumuls}}));
}

Valeur changerStatutSituation(const Valeur& document, std::string_view id, std::string_view statut) {
  std::size_t i = indexDe(document, id);
  if (i == static_cast<std::size_t>(-1)) return document;
  const Valeur& s = liste(document)[i];
  int de = rangStatut(texteDe(s, "statut"));
  int vers = rangStatut(statut);
  if (de < 0 || vers < 0) return document;
  // A status may move one rank forward (0 to 1, never 0 to 2). The only move back is from rank 1
  // to rank 0, and only for the last situation.
  bool avance = vers == de + 1;
  bool retour = de == 1 && vers == 0 && i + 1 == liste(document).size();
  if (!avance && !retour) return document;
  return remplacer(document, i, s.avec("statut", Valeur(statut)));
}

Valeur supprimerDerniere(const Valeur& document) {
  const auto& l = liste(document);
  if (l.empty() || texteDe(l.back(), "statut") != "brouillon") return document;
  return document.avec("situations", document["situations"].retire(l.size() - 1));
}

bool reglagesVerrouilles(const Valeur& document) {
  for (const Valeur& s : liste(document))
    if (texteDe(s, "statut") != "brouillon") return true;
  return false;
}

Valeur modifierReglage(const Valeur& document, std::string_view champ, std::string_view texte) {
  if (champ != "avance" && champ != "tauxRemboursement" && champ != "tauxRetenue")
    throw DonneeInvalide("situations.reglageInconnu", {{"champ", std::string(champ)}});
  std::string valeur = nombreNormalise(texte);
  if (valeur.empty()) valeur = "0";
  exigerPositif(valeur);
  const Valeur& reglages = document["reglages"];
  // An unchanged value returns before the lock check, so saving the same value on a locked
  // document does not throw.
  if (texteDe(reglages, champ) == valeur) return document;
  exigerDeverrouille(document);
  // While the advance and the repayment rate are equal, the rate follows: both at 10, setting the
  // advance to 15 sets both to 15. With a repayment rate of 20, only the advance changes.
  Valeur r = reglages.avec(champ, Valeur(valeur));
  // By default the advance is repaid in full at 100 % of the works.
  if (champ == "avance" && texteDe(reglages, "avance") == texteDe(reglages, "tauxRemboursement"))
    r = r.avec("tauxRemboursement", Valeur(valeur));
  return document.avec("reglages", r);
}

Valeur fixerFormule(const Valeur& document, const Valeur& formule) {
  // A non-object formula leaves `nouvelle` null, which removes the stored formula. Otherwise codes
  // are trimmed and upper-cased and numbers normalised, unchecked.
  Valeur nouvelle;
  if (formule.estObjet()) {
    std::vector<Valeur> termes;
    if (formule["termes"].estTableau()) {
      for (const Valeur& t : formule["termes"].elements()) {
        std::string code(trimmed(texteOuVide(t["code"])));
        for (char& c : code)
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        termes.push_back(Valeur::objet({{"code", Valeur(code)},
                                        {"coefficient", Valeur(nombreNormalise(texteOuVide(t["coefficient"])))},
                                        {"base", Valeur(nombreNormalise(texteOuVide(t["base"])))}}));
      }
    }
    nouvelle = Valeur::objet({{"fixe", Valeur(nombreNormalise(texteOuVide(formule["fixe"])))},
                              {"termes", Valeur::tableau(std::move(termes))}});
  }
  const Valeur& actuelle = document["formule"];
  // The comparison comes before the lock check, so resubmitting the stored formula on a locked
  // document is accepted.
  if (nouvelle.memeValeur(actuelle)) return document;
  exigerDeverrouille(document);
  return nouvelle.estNull() ? document.sans("formule") : document.avec("formule", nouvelle);
}

// --- The computation --------------------------------------------------------

namespace {

// A text of the computation: blank is `siVide`; unreadable fails with `code`.
Decimal lire(std::string_view texte, const char* code, const Decimal& siVide = Decimal(0)) {
  NombreLu lu = lireNombreSaisi(texte);
  if (!lu.erreur.empty()) throw CalcError(code, {{"texte", std::string(texte)}});
  return lu.valeur ? *lu.valeur : siVide;
}

// Values shared by every situation of one computation. `postes` is a reference, so the context
// must not outlive the caller's list; `d` is the number of rounding decimals.
struct Contexte {
  const std::vector<PosteMarche>& postes;
  Decimal marche;
  Decimal avance;
  Decimal tauxRemboursement;
  Decimal tauxRetenue;
  Decimal tauxTva;
  int d;
};

Decimal arrondi(const Decimal& v, int d) { return arrondirDecimales(v, d); }

const Decimal& centieme() {
  static const Decimal c = Decimal::parse("0.01");
  return c;
}

// A short plain number the typed-number reader reads the same: digits, and
// digits after its one separator when it has one.
std::optional<NombreCourt> entreeCourte(std::string_view texte) {
  auto n = lireNombreCourt(texte);
  if (!n) return std::nullopt;
  const std::size_t sep = texte.find_first_of(".,");
  const std::size_t debut = texte.starts_with('-') ? 1 : 0;
  // A separator with no digit before it (after an optional minus) or none after it sends the text
  // to the typed-number reader: ".5", "-,5" and "5.".
  if (sep != std::string_view::npos && (sep == debut || sep + 1 == texte.size())) return std::nullopt;
  return n;
}

// `precedents`: the previous situation's per-poste results (empty for the first).
ResultatSituation calculerUne(const Contexte& x, const Valeur& document, const Valeur& situation,
                              const std::vector<PosteSituation>& precedents, const Decimal& rembourse) {
  ResultatSituation r;
  r.postes.resize(x.postes.size());
  const Valeur& cumuls = situation["cumuls"];
  const bool avecSaisies = cumuls.estObjet() && cumuls.nombreDeMembres() > 0;
  Decimal precedent;
  for (std::size_t i = 0; i < x.postes.size(); ++i) {
    const PosteMarche& p = x.postes[i];
    PosteSituation& s = r.postes[i];
    const Decimal zero;
    // Previous results line up with `postes` by index, since both come from the same list; the
    // first situation starts from zero.
    const Decimal& q = precedents.empty() ? zero : precedents[i].cumul;
    const Decimal& montantQ = precedents.empty() ? zero : precedents[i].montantCumul;
    const Valeur* saisie = avecSaisies ? cumuls.trouver(p.id) : nullptr;
    std::string_view valeur = saisie ? trimmed(texteDe(*saisie, "valeur")) : std::string_view();
    if (valeur.empty()) {
      // Without an entry the poste stays where it was: nothing to compute.
      s.cumul = q;
      s.montantCumul = montantQ;
    } else {
      const bool pourcent = texteDe(*saisie, "mode") == "pourcent";
      if (pourcent && !p.quantite) throw CalcError("situations.pourcentSansQuantite", {});
      // An entry is read once per statement and poste: a short plain number
      // (digits on both sides of its separator) is written directly, a
      // percentage as its hundredth; anything else takes the typed-number reader.
      Decimal v;
      auto court = entreeCourte(valeur);
      if (court) {
        // The exponent moves the point left by the entry's decimals, plus two for a percentage. So
        // "12,5" in percent is 125 × 10^-3 = 0.125, and on a quantity of 40 that gives a cumul of
        // 5. A zero is never marked negative.
        v = Decimal::depuisCourt(court->negatif && court->coefficient != 0, court->coefficient,
                                 -(court->decimales + (pourcent ? 2 : 0)));
      } else {
        v = lire(valeur, "situations.avancementInvalide");
        if (pourcent) v = v * centieme();
      }
      if (v.isNegative()) throw CalcError("situations.avancementInvalide", {{"texte", std::string(valeur)}});
      s.cumul = pourcent ? *p.quantite * v : v;
      // A poste without a unit price bills nothing.
      s.montantCumul = p.pu ? arrondi(s.cumul * *p.pu, x.d) : Decimal(0);
    }
    // Going beyond the contract quantity or back below the previous cumul only raises flags;
    // neither stops the computation.
    s.depassement = p.quantite && s.cumul > *p.quantite;
    s.recul = s.cumul < q;
    s.periode = s.cumul - q;
    s.montantPeriode = s.montantCumul - montantQ;
    r.montantCumul += s.montantCumul;
    precedent += montantQ;
  }
  if (r.montantCumul > x.marche) {
    r.montantCumul = x.marche;
    r.plafonnee = true;
  }
  // A statement after a capped one starts from what was billed, never beyond the contract.
  r.montantPrecedent = std::min(precedent, x.marche);
  // With a contract of 1000, a previous total of 1050 counts as 1000, and a new total of 1100 is
  // capped to 1000, so the period bills 0.
  r.montantPeriode = r.montantCumul - r.montantPrecedent;
  r.coefficient = coefficientDeRevision(document, situation);
  // A blank coefficient reads as 1. The revision is the period times (k − 1): 10 000 at 1.0850
  // gives 850.
  Decimal k = lire(r.coefficient.coefficient, "situations.coefficientInvalide", Decimal(1));
  if (k.isNegative()) throw CalcError("situations.coefficientInvalide", {{"texte", r.coefficient.coefficient}});
  r.revision = arrondi(r.montantPeriode * (k - Decimal(1)), x.d);
  // Repayment never goes below zero or above what remains. An advance of 5000 with 4500 repaid and
  // a 10 % rate on a 10 000 period gives min(1000, 500) = 500.
  Decimal reste = std::max(x.avance - rembourse, Decimal(0));
  r.remboursementAvance =
      std::min(std::max(arrondi(r.montantPeriode * x.tauxRemboursement / Decimal(100), x.d), Decimal(0)), reste);
  // The holdback applies to the period plus revision. VAT applies to that sum less the advance
  // repaid, and the net adds the VAT and takes off the holdback.
  r.retenue = arrondi((r.montantPeriode + r.revision) * x.tauxRetenue / Decimal(100), x.d);
  r.baseTva = r.montantPeriode + r.revision - r.remboursementAvance;
  r.tva = arrondi(r.baseTva * x.tauxTva / Decimal(100), x.d);
  r.netAPayer = r.baseTva + r.tva - r.retenue;
  return r;
}

Decimal taux(const Valeur& reglages, const char* champ, const char* code) {
  // A blank rate reads as 0.
  Decimal t = lire(texteDe(reglages, champ), code);
  if (t.isNegative()) throw CalcError(code, {{"texte", std::string(texteDe(reglages, champ))}});
  return t;
}

}  // namespace

CalculSituations calculerSituations(const Valeur& document, const std::vector<PosteMarche>& postes,
                                    const std::optional<Decimal>& marche, std::string_view tauxTva, int decimales) {
  CalculSituations c;
  // Without a contract amount nothing can be capped or advanced, so no situation is computed.
  if (!marche) {
    c.erreur = {"situations.marcheInconnu", {}};
    return c;
  }
  try {
    const Valeur& reglages = document["reglages"];
    Contexte x{postes,
               *marche,
               Decimal(),
               taux(reglages, "tauxRemboursement", "situations.tauxRemboursementInvalide"),
               taux(reglages, "tauxRetenue", "situations.tauxRetenueInvalide"),
               lire(tauxTva, "situations.tvaInvalide"),
               decimales};
    // The advance is the rounded rate of the contract amount: 10 % of 84 000 gives 8400.
    c.avance = arrondi(*marche * taux(reglages, "avance", "situations.tauxAvanceInvalide") / Decimal(100), decimales);
    x.avance = c.avance;
    Decimal rembourse;
    const std::vector<PosteSituation> aucun;
    for (const Valeur& s : liste(document)) {
      const std::vector<PosteSituation>& precedents = c.situations.empty() ? aucun : c.situations.back().postes;
      ResultatSituation r = calculerUne(x, document, s, precedents, rembourse);
      rembourse += r.remboursementAvance;
      c.situations.push_back(std::move(r));
    }
    c.disponible = true;
  } catch (const CalcError& e) {
    // One failure drops every result, leaving only the error with `disponible` still false.
    c.situations.clear();
    c.erreur = e.detail();
  }
  return c;
}

Valeur resultatEnValeur(const ResultatSituation& r, const std::vector<PosteMarche>* postes) {
  std::vector<Membre> m{{"montantCumul", Valeur(r.montantCumul.toString())},
                        {"montantPrecedent", Valeur(r.montantPrecedent.toString())},
                        {"montantPeriode", Valeur(r.montantPeriode.toString())},
                        {"plafonnee", Valeur(r.plafonnee)},
                        {"etatRevision", Valeur(r.coefficient.etat)},
                        {"coefficient", Valeur(r.coefficient.coefficient)},
                        {"revision", Valeur(r.revision.toString())},
                        {"remboursementAvance", Valeur(r.remboursementAvance.toString())},
                        {"retenue", Valeur(r.retenue.toString())},
                        {"baseTva", Valeur(r.baseTva.toString())},
                        {"tva", Valeur(r.tva.toString())},
                        {"netAPayer", Valeur(r.netAPayer.toString())}};
  // Per-poste detail is keyed by poste id over the shorter of the two lists.
  if (postes) {
    std::vector<Membre> parPoste;
    parPoste.reserve(postes->size());
    for (std::size_t i = 0; i < postes->size() && i < r.postes.size(); ++i) {
      const PosteSituation& s = r.postes[i];
      std::vector<Valeur> alertes;
      if (s.depassement) alertes.emplace_back("depassement_quantite");
      if (s.recul) alertes.emplace_back("recul");
      parPoste.emplace_back((*postes)[i].id, Valeur::objet({{"cumul", Valeur(s.cumul.toString())},
                                                            {"periode", Valeur(s.periode.toString())},
                                                            {"montantCumul", Valeur(s.montantCumul.toString())},
                                                            {"montantPeriode", Valeur(s.montantPeriode.toString())},
                                                            {"alertes", Valeur::tableau(std::move(alertes))}}));
    }
    m.emplace_back("postes", Valeur::objet(std::move(parPoste)));
  }
  return Valeur::objet(std::move(m));
}

}  // namespace ovrelia
