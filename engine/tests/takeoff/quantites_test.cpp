/*
 * Checks how take-off quantities are computed, from one ligne up to a whole take-off held as JSON.
 * quantiteLigne turns a ligne's text fields and a unit into an exact decimal or an error.
 * quantitePoste adds the quantities of a poste's lignes, or falls back to the typed quantity.
 * calculerMetre does the same over the node tree. It must give the same output whether or not an
 * earlier computation is passed in, and it is meant to run after verifierMetre has accepted the
 * tree.
 */
#include "takeoff/quantites.hpp"
#include "takeoff/calcul_json.hpp"
#include "takeoff/metre.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace ovrelia {
namespace {

// Every field is given as text, as the take-off stores it, so each case also exercises parsing:
// decimal commas, padding spaces, signs and formulas.
Valeur ligne(const char* nombre, const char* longueur, const char* largeur, const char* hauteur,
             const char* formule = "", bool deduction = false) {
  return nouvelleLigne("l", "p",
                       Valeur::objet({{"nombre", Valeur(nombre)},
                                      {"longueur", Valeur(longueur)},
                                      {"largeur", Valeur(largeur)},
                                      {"hauteur", Valeur(hauteur)},
                                      {"formule", Valeur(formule)},
                                      {"deduction", Valeur(deduction)}}));
}

// Flattens a result into one string: the quantity on success, otherwise the error kind, then
// "/dimension" only when one is named, then the message. One expected string thus checks all three
// parts, for example "incomplet/hauteur: Dimension manquante : hauteur".
std::string resume(const ResultatLigne& r) {
  if (r.ok) return r.quantite.toString();
  return r.erreur + (r.dimension ? std::string("/") + nomDimension(*r.dimension) : "") + ": " + r.message;
}

// The unit picks which dimensions are multiplied with nombre: 2 × 3,5 × 4 = 28 for m². A formula
// replaces the dimensions and nombre; the nombre 9 case gives 2 × 7,70 × 2,80 = 43.12, not nine
// times that. Deduction forces the sign negative instead of flipping it, since 5 and -5 both give
// -5, and a zero result stays 0. The first missing dimension is reported in the order longueur,
// largeur, hauteur, and an invalid number comes before any missing one. Division keeps 40
// significant digits.
TEST(QuantiteLigne, ByUnitAndFormula) {
  struct Case {
    Valeur ligne;
    const char* unite;
    const char* attendu;
  };
  const Case cases[] = {
      {ligne("2", "3,5", "4", ""), "m²", "28"},
      {ligne("2", "3,5", "4", "9"), "m²", "28"},  // unused dimension ignored
      {ligne("", "3", "2", ""), "m3", "incomplet/hauteur: Dimension manquante : hauteur"},
      {ligne("", "", "", ""), "u", "1"},
      {ligne("3", "", "", ""), "u", "3"},
      {ligne("", "1", "2", ""), "boite", "incomplet/hauteur: Dimension manquante : hauteur"},
      {ligne("", "1", "2", "3"), "boite", "6"},
      {ligne("", "", "2", ""), "", "incomplet/longueur: Dimension manquante : longueur"},
      {ligne("x", "", "", ""), "m", "invalide: Nombre invalide : x"},  // invalid nombre reported first
      {ligne("", "2", "abc", ""), "m²", "invalide: Nombre invalide : abc"},
      {ligne("9", "9", "9", "9", "=2*(3,50+4,20)*2,80"), "m³", "43.12"},
      {ligne("", "", "", "", "-5", true), "u", "-5"},
      {ligne("", "", "", "", "5", true), "u", "-5"},
      {ligne("", "", "", "", "=-10/3", true), "u", "-3.333333333333333333333333333333333333333"},
      {ligne("", "", "", "", "10/3", false), "u", "3.333333333333333333333333333333333333333"},
      {ligne("", "", "", "", "-0*4", true), "u", "0"},
      {ligne("-2", "3", "", ""), "m", "-6"},
      {ligne("2", "3", "", "", "", true), "m", "-6"},
      {ligne("-2", "3", "", "", "", true), "m", "-6"},
      {ligne("0", "3", "", "", "", true), "m", "0"},
      {ligne(" 2 ", "1,50", "", ""), "m", "3"},
      {ligne("", "9999999999999999999", "9999999999999999999", "9999999999999999999"), "m3",
       "999999999999999999700000000000000000030000000000000000000"},  // rounded to 40 digits
      {ligne("", "", "", "", "2(3)"), "u", "invalide: Symbole inattendu : ("},
      {ligne("2", "4", "", "", "", true), "ml", "-8"},
  };
  // The unit is streamed with a failure so that cases sharing an expected string can be told
  // apart.
  for (const Case& c : cases) EXPECT_EQ(resume(quantiteLigne(c.ligne, c.unite)), c.attendu) << c.unite;
}

// The poste's unit m needs only longueur, so the empty ligne fails on it.
TEST(QuantitePoste, LinesOrTypedQuantity) {
  Valeur poste = nouveauPoste("p", "racine", Valeur::objet({{"unite", Valeur("m")}}));
  Valeur bonne = ligne("", "4", "", "");
  Valeur mauvaise = ligne("", "", "", "");

  // The sum is 4 from the good ligne, and the failing ligne is counted in lignesEnErreur instead
  // of blocking the total.
  ResultatPoste r = quantitePoste(poste, {&bonne, &mauvaise});
  EXPECT_EQ(r.quantite->toString(), "4");
  EXPECT_EQ(r.origine, "calculee");
  EXPECT_EQ(r.lignesEnErreur, 1);

  // A poste whose only ligne fails still gets a quantity of 0, not an absent one.
  r = quantitePoste(poste, {&mauvaise});
  ASSERT_TRUE(r.quantite);
  EXPECT_EQ(r.quantite->toString(), "0");

  // A typed quantity is parsed like a ligne field, with the comma becoming a point. Its origine
  // defaults to "saisie", while a stored origine such as "importee" is reported as it is.
  poste = poste.avec("quantiteSaisie", Valeur("12,5"));
  r = quantitePoste(poste, {});
  EXPECT_EQ(r.quantite->toString(), "12.5");
  EXPECT_EQ(r.origine, "saisie");
  poste = poste.avec("origine", Valeur("importee"));
  EXPECT_EQ(quantitePoste(poste, {}).origine, "importee");

  // Unparseable typed text gives no quantity but keeps the stored origine.
  poste = poste.avec("quantiteSaisie", Valeur("douze"));
  r = quantitePoste(poste, {});
  EXPECT_FALSE(r.quantite);
  EXPECT_EQ(r.origine, "importee");

  // A blank typed quantity counts as none: with no lignes there is neither a quantity nor an
  // origine, even though "importee" is still stored.
  poste = poste.avec("quantiteSaisie", Valeur(" "));
  r = quantitePoste(poste, {});
  EXPECT_FALSE(r.quantite);
  EXPECT_EQ(r.origine, "");
}

// P1 has lignes, so its typed 99 is ignored. Ligne a gives 28, b is a deduction of 1,5 × 2 = -3,
// and c lacks largeur for m², so P1 totals 25 with one error. P2 has no lignes and a blank typed
// quantity, so its values are null, and lot L1 is absent from "postes".
TEST(CalculerMetre, WholeTakeOffFromJson) {
  Valeur m = Valeur::depuisJson(R"({
    "noeuds": {
      "L1": {"id":"L1","parent":"racine","type":"lot","code":"1","designation":"Gros oeuvre"},
      "P1": {"id":"P1","parent":"L1","type":"poste","code":"1.1","designation":"Dalle","unite":"m²",
             "quantiteSaisie":"99","origine":"saisie","referencePlan":"","note":""},
      "a": {"id":"a","parent":"P1","type":"ligne","designation":"RDC","deduction":false,"nombre":"2",
            "longueur":"3,5","largeur":"4","hauteur":"","formule":"","referencePlan":"","note":""},
      "b": {"id":"b","parent":"P1","type":"ligne","deduction":true,"formule":"1,5*2"},
      "c": {"id":"c","parent":"P1","type":"ligne","longueur":"2"},
      "P2": {"id":"P2","parent":"racine","type":"poste","unite":"ff","quantiteSaisie":""},
      "P3": {"id":"P3","parent":"racine","type":"poste","unite":"u","quantiteSaisie":"4","origine":"cité \"A\"\\"}
    },
    "enfants": {"racine": ["L1","P2","P3"], "L1": ["P1"], "P1": ["a","b","c"], "P2": [], "P3": []}
  })");
  // verifierMetre throws std::invalid_argument on a malformed tree, so the checks below only run
  // on one it accepts.
  verifierMetre(m);
  CalculMetre calcul = calculerMetre(m);
  Valeur out = calculMetreEnValeur(calcul);
  // The direct JSON writer must produce exactly the text of the Valeur form.
  EXPECT_EQ(calculMetreEnJson(calcul), out.enJson());
  EXPECT_EQ(out["postes"]["P1"].enJson(), R"({"lignesEnErreur":1,"origine":"calculee","quantite":"25"})");
  EXPECT_EQ(out["postes"]["P2"].enJson(), R"({"lignesEnErreur":0,"origine":null,"quantite":null})");
  // An origine as stored, quotes and backslash included, stays a JSON string.
  EXPECT_EQ(out["postes"]["P3"]["origine"].texte(), "cité \"A\"\\");
  EXPECT_EQ(out["lignes"]["b"]["quantite"].texte(), "-3");
  EXPECT_EQ(out["lignes"]["c"]["dimension"].texte(), "largeur");
  EXPECT_FALSE(out["postes"].contient("L1"));

  // Ligne a sits under an m² poste, so two dimensions apply; P1 is not a ligne, so it yields none.
  EXPECT_EQ(dimensionsDeLigne(m, "a")->size(), 2u);
  EXPECT_FALSE(dimensionsDeLigne(m, "P1"));
}

// A computation that reuses an earlier one gives exactly what a new one gives,
// whatever changed between the two values: a field, a unit, lignes added,
// removed or moved to another poste, a ligne turned into something else.
TEST(CalculerMetre, ReusingAnEarlierComputationChangesNothing) {
  Valeur m = Valeur::depuisJson(R"({
    "noeuds": {
      "P1": {"id":"P1","parent":"racine","type":"poste","unite":"m²"},
      "P2": {"id":"P2","parent":"racine","type":"poste","unite":"ml","quantiteSaisie":"7"},
      "a": {"id":"a","parent":"P1","type":"ligne","longueur":"3,5","largeur":"4"},
      "b": {"id":"b","parent":"P1","type":"ligne","formule":"10/3","deduction":true},
      "c": {"id":"c","parent":"P1","type":"ligne","longueur":"2"}
    },
    "enfants": {"racine": ["P1","P2"], "P1": ["a","b","c"], "P2": []}
  })");
  // Counter behind the ids given to lignes added by the "added" edit, so each run of that edit
  // gets a new id.
  int n = 0;
  auto nouvelId = [&] {
    std::string id = "n";
    return id += std::to_string(++n);
  };
  using Edition = std::function<Valeur(const Valeur&)>;
  // The edits are applied one after another to the same take-off, so each later edit meets the
  // changes of all earlier ones.
  const std::pair<const char*, Edition> editions[] = {
      {"field",
       [](const Valeur& v) {
         return modifierChamps(v, Valeur::depuisJson(R"([{"id":"a","champs":{"longueur":"5"}}])"));
       }},
      {"unit",
       [](const Valeur& v) {
         return modifierChamps(v, Valeur::depuisJson(R"([{"id":"P1","champs":{"unite":"ml"}}])"));
       }},
      {"added", [&](const Valeur& v) { return ajouterLigneMetre(v, std::string_view("P2"), nouvelId)->metre; }},
      {"moved", [](const Valeur& v) { return deplacer(v, "P2", -1); }},
      {"removed", [](const Valeur& v) { return supprimerNoeud(v, "a"); }},
      {"retyped",
       [](const Valeur& v) { return v.avec("noeuds", v["noeuds"].avec("b", noeudDe(v, "b")->avec("type", "note"))); }},
      {"shared",
       [](const Valeur& v) {
         return v.avec("enfants", v["enfants"].avec("P2", v["enfants"]["P2"].ajoute(Valeur("c"))));
       }},
      {"nothing", [](const Valeur& v) { return v; }},
  };
  CalculMetre precedent = calculerMetre(m);
  for (const auto& [quoi, editer] : editions) {
    Valeur avant = m;
    m = editer(m);
    // Only the identity edit may return a value that memeValeur finds the same as before; every
    // real edit must yield a different one.
    EXPECT_EQ(m.memeValeur(avant), std::string_view(quoi) == "nothing") << quoi;
    // The reused result must serialize exactly like a computation started from scratch on the same
    // take-off.
    CalculMetre repris = calculerMetre(m, &precedent);
    EXPECT_EQ(calculMetreEnJson(repris), calculMetreEnJson(calculerMetre(m))) << quoi;
    // Each result becomes the earlier computation for the next edit, so the reuse is tested over a
    // chain of changes.
    precedent = std::move(repris);
  }
}

// A ligne listed under two postes (or twice under one), as a malformed
// take-off may hold it: each poste counts it with its own unit, and the
// ligne keeps the result of the last poste in id order.
TEST(CalculerMetre, ALigneListedTwiceCountsForEachPoste) {
  Valeur m = Valeur::depuisJson(R"({
    "noeuds": {
      "P1": {"id":"P1","parent":"racine","type":"poste","unite":"ml"},
      "P2": {"id":"P2","parent":"racine","type":"poste","unite":"m²"},
      "P3": {"id":"P3","parent":"racine","type":"poste","unite":"u"},
      "a": {"id":"a","parent":"P1","type":"ligne","longueur":"2","largeur":"3"},
      "b": {"id":"b","parent":"P3","type":"ligne","nombre":"4"}
    },
    "enfants": {"racine": ["P1","P2","P3"], "P1": ["a"], "P2": ["a"], "P3": ["b","b"]}
  })");
  // Ligne a gives 2 as ml (longueur only) under P1 and 6 as m² under P2. It keeps 6, P2 being the
  // later id, and b, listed twice under P3, adds 4 + 4 = 8.
  Valeur out = calculMetreEnValeur(calculerMetre(m));
  EXPECT_EQ(out["postes"]["P1"]["quantite"].texte(), "2");
  EXPECT_EQ(out["postes"]["P2"]["quantite"].texte(), "6");
  EXPECT_EQ(out["postes"]["P3"]["quantite"].texte(), "8");
  EXPECT_EQ(out["lignes"]["a"]["quantite"].texte(), "6");
  EXPECT_EQ(out["lignes"]["b"]["quantite"].texte(), "4");
}

// Quantities too long for the short sum are added with the general arithmetic, errors still counted.
TEST(CalculerMetre, LongQuantitiesAreSummedExactly) {
  Valeur m = Valeur::depuisJson(R"({
    "noeuds": {
      "P": {"id":"P","parent":"racine","type":"poste","unite":"u"},
      "a": {"id":"a","parent":"P","type":"ligne","nombre":"12345678901234567890123"},
      "b": {"id":"b","parent":"P","type":"ligne","nombre":"0,5"},
      "c": {"id":"c","parent":"P","type":"ligne","nombre":"abc"}
    },
    "enfants": {"racine": ["P"], "P": ["a","b","c"]}
  })");
  // 12345678901234567890123 + 0,5 is summed with no loss, and the invalid nombre "abc" is still
  // counted in lignesEnErreur.
  Valeur out = calculMetreEnValeur(calculerMetre(m));
  EXPECT_EQ(out["postes"]["P"].enJson(),
            R"({"lignesEnErreur":1,"origine":"calculee","quantite":"12345678901234567890123.5"})");
}

TEST(CalculerMetre, RejectsWhatIsNotATakeOff) {
  // In order: the root is not an object, "enfants" is missing, the "racine" entry is missing, a
  // node type is unknown, a dimension is a number instead of text, and a child id has no node.
  const char* invalides[] = {
      R"([])",
      R"({"noeuds":{}})",
      R"({"noeuds":{},"enfants":{}})",
      R"({"noeuds":{"x":{"type":"chapitre"}},"enfants":{"racine":["x"]}})",
      R"({"noeuds":{"x":{"type":"ligne","longueur":3.5}},"enfants":{"racine":["x"]}})",
      R"({"noeuds":{},"enfants":{"racine":["fantome"]}})",
  };
  for (const char* texte : invalides) {
    EXPECT_THROW(verifierMetre(Valeur::depuisJson(texte)), std::invalid_argument) << texte;
  }
}

}  // namespace
}  // namespace ovrelia
