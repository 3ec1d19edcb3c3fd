/*
 * Exercises the take-off tree operations. These add lots, postes and lignes relative to a
 * selection, number codes, move, indent and delete nodes, duplicate subtrees, filter field
 * updates, paste lignes, and export or rebuild the lot/poste structure. Each operation takes a
 * Valeur and the tests keep the one it returns. An unchanged result is detected with memeValeur,
 * which is how refusals and no-ops are asserted. Ids hands out predictable node ids, so the
 * expectations can name the nodes they check.
 */
#include "takeoff/metre.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// Ids n1, n2, ... in creation order, so expectations can name nodes.
struct Ids {
  // One counter is shared by every generator obtained from gen(). It is pre-incremented, so the
  // first id is "n1". The lambda captures this, so the Ids object must outlive its generators.
  int n = 0;
  GenerateurId gen() {
    return [this] { return "n" + std::to_string(++n); };
  }
};

// Lists the children of a parent in order, separated by spaces. Lignes have no code and print as
// "L".
std::string codes(const Valeur& m, std::string_view parent = kRacine) {
  std::string out;
  for (const Valeur& id : enfantsDe(m, parent)) {
    if (!out.empty()) out += " ";
    const Valeur* n = noeudDe(m, id.texte());
    out += typeDe(*n) == "ligne" ? std::string("L") : std::string(texteDe(*n, "code"));
  }
  return out;
}

// An empty take-off has no nodes and an empty child list under the root.
TEST(Metre, EmptyTakeOff) { EXPECT_EQ(metreVide().enJson(), R"({"enfants":{"racine":[]},"noeuds":{}})"); }

TEST(Metre, NumberingOfLotsAndPostes) {
  Ids ids;
  Valeur m = metreVide();
  // With no selection, each lot is appended at the root and numbered after the last one.
  for (int i = 0; i < 3; ++i) m = ajouterLot(m, std::nullopt, ids.gen()).metre;
  EXPECT_EQ(codes(m), "1 2 3");
  // With lot 1 selected, the new lot goes second, coded 2; the old lot 2 keeps its code.
  m = ajouterLot(m, "n1", ids.gen()).metre;
  EXPECT_EQ(codes(m), "1 2 2 3");

  // Lot 200 holding a sub-lot and a poste: the next poste is 203.
  Valeur r = inserer(metreVide(), nouveauLot("L", "racine", Valeur::objet({{"code", Valeur("200")}})), 0);
  r = inserer(r, nouveauLot("S", "L", Valeur::objet({{"code", Valeur("200.1")}})), 0);
  r = inserer(r, nouveauPoste("P", "L", Valeur::objet({{"code", Valeur("202")}})), 1);
  // Four ids were already used by lots (n1 to n4), so this poste is n5.
  EXPECT_EQ(texteDe(*noeudDe(ajouterPoste(r, "L", ids.gen()).metre, "n5"), "code"), "203");
  EXPECT_EQ(codeSuivant(r, "L", 200), "203");
  // Parent 000 gives 001; 1.2 gives 1.2.1; the root with two lots gives 3; parent 200 at r = 100 gives 200.100.
  Valeur z = inserer(metreVide(), nouveauLot("Z", "racine", Valeur::objet({{"code", Valeur("000")}})), 0);
  EXPECT_EQ(codeSuivant(z, "Z", 0), "001");
  Valeur s = inserer(metreVide(), nouveauLot("S", "racine", Valeur::objet({{"code", Valeur("1.2")}})), 0);
  EXPECT_EQ(codeSuivant(s, "S", 0), "1.2.1");
  EXPECT_EQ(codeSuivant(m, kRacine, 2), "3");
  Valeur cent = r;
  // Lot L starts with S and P, so after 97 more postes it holds 99 children.
  for (int i = 0; i < 97; ++i) cent = ajouterPoste(cent, "L", ids.gen()).metre;
  EXPECT_EQ(codeSuivant(cent, "L", 99), "200.100");
}

TEST(Metre, AddingFollowsTheSelection) {
  Ids ids;
  Valeur m = metreVide();
  // With no selection, the poste goes to the root and is coded 1.
  auto poste = ajouterPoste(m, std::nullopt, ids.gen());  // n1 at the root
  m = poste.metre;
  // A lot added while a root poste is selected is appended at the end of the root.
  m = ajouterLot(m, "n1", ids.gen()).metre;  // n2
  EXPECT_EQ(codes(m), "1 2");
  // A ligne needs a poste or a ligne selected.
  EXPECT_FALSE(ajouterLigneMetre(m, std::nullopt, ids.gen()));
  EXPECT_FALSE(ajouterLigneMetre(m, "n2", ids.gen()));
  m = ajouterLigneMetre(m, "n1", ids.gen())->metre;  // n3: refusals consume no id
  // With ligne n3 selected, the new ligne becomes its sibling under n1. The trailing true marks it
  // as a deduction.
  auto deduction = ajouterLigneMetre(m, enfantsDe(m, "n1")[0].texte(), ids.gen(), true);
  ASSERT_TRUE(deduction);
  EXPECT_TRUE((*noeudDe(deduction->metre, deduction->id))["deduction"].booleen());
  EXPECT_EQ(enfantsDe(deduction->metre, "n1").size(), 2u);
  // A poste added with a ligne selected goes right after its poste.
  auto apres = ajouterPoste(deduction->metre, deduction->id, ids.gen());
  // The new poste lands right after n1, the poste that owns the selected ligne, so it sits at
  // index 1 of the root.
  EXPECT_EQ(enfantsDe(apres.metre, kRacine)[1].texte(), apres.id);
  // inserer checks placement: a ligne under a lot, or a lot under a poste, raises ErreurMetre.
  EXPECT_THROW(inserer(m, nouvelleLigne("x", "n2"), 0), ErreurMetre);
  try {
    inserer(m, nouveauLot("x", "n1"), 0);
  } catch (const ErreurMetre& e) {
    EXPECT_STREQ(e.what(), "Un lot ne peut pas être placé ici");
  }
  try {
    // Looking up an unknown id raises ErreurMetre with the id in the message.
    localiser(m, "inconnu");
  } catch (const ErreurMetre& e) {
    EXPECT_STREQ(e.what(), "Noeud inconnu : inconnu");
  }
}

TEST(Metre, ReshapingKeepsCodesAndIdentityWhenNothingChanges) {
  Ids ids;
  Valeur m = metreVide();
  m = ajouterLot(m, std::nullopt, ids.gen()).metre;    // n1 lot 1
  m = ajouterLot(m, std::nullopt, ids.gen()).metre;    // n2 lot 2
  m = ajouterPoste(m, std::nullopt, ids.gen()).metre;  // n3 poste 3
  m = ajouterPoste(m, std::nullopt, ids.gen()).metre;  // n4 poste 4

  // Moving the first node up, the last node down or an unknown id returns the take-off unchanged.
  EXPECT_TRUE(deplacer(m, "n1", -1).memeValeur(m));
  EXPECT_TRUE(deplacer(m, "n4", +1).memeValeur(m));
  EXPECT_TRUE(deplacer(m, "inconnu", +1).memeValeur(m));
  // Moving n3 up swaps it with n2, and both nodes keep their codes.
  EXPECT_EQ(codes(deplacer(m, "n3", -1)), "1 3 2 4");

  // Indenting needs a previous sibling that is a lot. Here the nodes that lack one come back
  // unchanged.
  EXPECT_TRUE(indenter(m, "n4").memeValeur(m));  // previous sibling is a poste
  EXPECT_TRUE(indenter(m, "n1").memeValeur(m));  // first child
  Valeur i = indenter(m, "n2");                  // into lot 1, code unchanged
  EXPECT_EQ(codes(i), "1 3 4");
  EXPECT_EQ(codes(i, "n1"), "2");
  EXPECT_EQ(texteDe(*noeudDe(i, "n2"), "parent"), "n1");
  // Outdenting a node whose parent is the root changes nothing.
  Valeur o = desindenter(i, "n2");  // right after its former parent lot
  EXPECT_EQ(codes(o), "1 2 3 4");
  EXPECT_TRUE(desindenter(o, "n2").memeValeur(o));

  // Deleting lot n1 also removes n2 beneath it, both its node entry and its child list.
  Valeur sansLot = supprimerNoeud(i, "n1");
  EXPECT_EQ(codes(sansLot), "3 4");
  EXPECT_FALSE(noeudDe(sansLot, "n2"));
  EXPECT_FALSE(sansLot["enfants"].contient("n2"));
  EXPECT_TRUE(supprimerNoeud(m, "inconnu").memeValeur(m));
}

TEST(Metre, DuplicatingCopiesTheSubtreeWithFreshIds) {
  Ids ids;
  Valeur m = ajouterPoste(metreVide(), std::nullopt, ids.gen()).metre;  // n1
  for (int k = 0; k < 3; ++k) {
    // Each new ligne is appended last, then given a longueur of 1, 2 or 3 through a change list of
    // {id, champs} objects.
    m = ajouterLigneMetre(m, "n1", ids.gen())->metre;
    std::string l(enfantsDe(m, "n1").back().texte());
    m = modifierChamps(
        m, Valeur::tableau({Valeur::objet(
               {{"id", Valeur(l)}, {"champs", Valeur::objet({{"longueur", Valeur(std::to_string(k + 1))}})}})}));
  }
  // The copy takes the next position after the original and keeps its code, so the root reads "1
  // 1". Its lignes are copied in order with fresh ids and re-parented to the copy.
  auto d = dupliquerNoeud(m, "n1", ids.gen());
  ASSERT_TRUE(d);
  EXPECT_EQ(codes(d->metre), "1 1");
  EXPECT_EQ(enfantsDe(d->metre, kRacine)[1].texte(), d->id);
  const auto& copies = enfantsDe(d->metre, d->id);
  ASSERT_EQ(copies.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NE(copies[k].texte(), enfantsDe(m, "n1")[k].texte());
    EXPECT_EQ(texteDe(*noeudDe(d->metre, copies[k].texte()), "longueur"), std::to_string(k + 1));
    EXPECT_EQ(texteDe(*noeudDe(d->metre, copies[k].texte()), "parent"), d->id);
  }
  EXPECT_FALSE(dupliquerNoeud(m, "inconnu", ids.gen()));
}

TEST(Metre, FieldUpdatesKeepOnlyKnownFields) {
  Ids ids;
  Valeur m = ajouterPoste(metreVide(), std::nullopt, ids.gen()).metre;  // n1
  m = ajouterLigneMetre(m, "n1", ids.gen())->metre;                     // n2
  auto change = [](const char* id, Valeur champs) {
    return Valeur::tableau({Valeur::objet({{"id", Valeur(id)}, {"champs", std::move(champs)}})});
  };
  // On a ligne, quantiteSaisie is not a known field. type, parent and id cannot be changed, and
  // unknown keys are dropped, so nothing changes.
  Valeur r = modifierChamps(m, change("n2", Valeur::objet({{"quantiteSaisie", Valeur("3")},
                                                           {"type", Valeur("lot")},
                                                           {"parent", Valeur("x")},
                                                           {"id", Valeur("y")},
                                                           {"inconnu", Valeur("z")}})));
  EXPECT_TRUE(r.memeValeur(m));
  // prestation and natureQuantite are accepted on a poste, but prestation is refused on a ligne.
  r = modifierChamps(
      m, change("n1", Valeur::objet({{"prestation", Valeur("pose")}, {"natureQuantite", Valeur("forfaitaire")}})));
  EXPECT_EQ(texteDe(*noeudDe(r, "n1"), "prestation"), "pose");
  EXPECT_EQ(texteDe(*noeudDe(r, "n1"), "natureQuantite"), "forfaitaire");
  EXPECT_TRUE(modifierChamps(m, change("n2", Valeur::objet({{"prestation", Valeur("pose")}}))).memeValeur(m));
  EXPECT_TRUE(modifierChamps(m, change("absent", Valeur::objet({{"designation", Valeur("x")}}))).memeValeur(m));
  // Setting a field to the value it holds changes nothing.
  EXPECT_TRUE(modifierChamps(m, change("n2", Valeur::objet({{"longueur", Valeur("")}}))).memeValeur(m));
}

TEST(Metre, ATypedQuantityMarksThePosteAsTyped) {
  // The poste starts with an imported quantity of 12. Typing a different text, including an empty
  // one, sets origine to "saisie". Resending "12", editing another field, or giving origine in the
  // same change keeps "importee".
  Valeur importe = nouveauPoste("p", std::string(kRacine),
                                Valeur::objet({{"quantiteSaisie", Valeur("12")}, {"origine", Valeur("importee")}}));
  Valeur m = inserer(metreVide(), importe, 0);
  auto modifier = [&](Valeur champs) {
    Valeur r =
        modifierChamps(m, Valeur::tableau({Valeur::objet({{"id", Valeur("p")}, {"champs", std::move(champs)}})}));
    return std::string(texteDe(*noeudDe(r, "p"), "origine"));
  };
  struct Cas {
    const char* quoi;
    Valeur champs;
    const char* origine;
  };
  const Cas cas[] = {
      {"typed", Valeur::objet({{"quantiteSaisie", Valeur("15")}}), "saisie"},
      {"emptied", Valeur::objet({{"quantiteSaisie", Valeur("")}}), "saisie"},
      {"same text", Valeur::objet({{"quantiteSaisie", Valeur("12")}}), "importee"},
      {"other field", Valeur::objet({{"designation", Valeur("Dalle")}}), "importee"},
      {"origine given", Valeur::objet({{"quantiteSaisie", Valeur("15")}, {"origine", Valeur("importee")}}), "importee"},
  };
  for (const Cas& c : cas) EXPECT_EQ(modifier(c.champs), c.origine) << c.quoi;
  // The same text again is no change at all.
  EXPECT_TRUE(
      modifierChamps(m, Valeur::tableau({Valeur::objet(
                            {{"id", Valeur("p")}, {"champs", Valeur::objet({{"quantiteSaisie", Valeur("12")}})}})}))
          .memeValeur(m));
}

TEST(Metre, PastingPastThePostesLastLigneAddsLignesToIt) {
  int n = 0;
  // This generator shares n by reference, unlike Ids, so the ids continue across every call.
  GenerateurId gen = [&n] { return "n" + std::to_string(++n); };
  Valeur m = ajouterLot(metreVide(), std::nullopt, gen).metre;   // n1
  m = ajouterPoste(m, std::string_view("n1"), gen).metre;        // n2
  m = ajouterLigneMetre(m, std::string_view("n2"), gen)->metre;  // n3
  // With poste n2 selected, the new poste goes right after it inside lot n1.
  m = ajouterPoste(m, std::string_view("n2"), gen).metre;        // n4, after the poste
  Valeur changements = Valeur::depuisJson(R"([{"id":"n3","champs":{"longueur":"4"}}])");
  Valeur nouvelles =
      Valeur::depuisJson(R"([{"longueur":"5","largeur":"2","parent":"n4","inconnu":"x"},{"longueur":"6"}])");
  // Changes update the existing ligne n3. The new lignes are appended under the selected poste n2
  // whatever "parent" they carry, and their unknown keys are dropped. n4 receives nothing, and the
  // result must pass verifierMetre.
  Valeur c = collerLignes(m, "n2", changements, nouvelles, gen);
  EXPECT_EQ(c["noeuds"]["n3"]["longueur"].texte(), "4");
  ASSERT_EQ(enfantsDe(c, "n2").size(), 3u);
  const Valeur& cinquieme = c["noeuds"][enfantsDe(c, "n2")[1].texte()];
  EXPECT_EQ(cinquieme["parent"].texte(), "n2");
  EXPECT_EQ(cinquieme["longueur"].texte(), "5");
  EXPECT_EQ(cinquieme["largeur"].texte(), "2");
  EXPECT_FALSE(cinquieme.contient("inconnu"));
  EXPECT_EQ(c["noeuds"][enfantsDe(c, "n2")[2].texte()]["longueur"].texte(), "6");
  EXPECT_TRUE(enfantsDe(c, "n4").empty());
  verifierMetre(c);
}

TEST(Metre, SummaryAndStructures) {
  Ids ids;
  Valeur m = metreVide();
  m = ajouterLot(m, std::nullopt, ids.gen()).metre;  // n1 lot 1
  m = ajouterLot(m, std::nullopt, ids.gen()).metre;  // n2 lot 2
  // n2 becomes a child of n1 and keeps code 2, so the poste added under it is coded 2.1.
  m = indenter(m, "n2");                             // sub-lot of 1 (code 2 kept)
  m = ajouterPoste(m, "n2", ids.gen()).metre;        // n3 in the sub-lot
  m = ajouterLigneMetre(m, "n3", ids.gen())->metre;  // n4
  m = ajouterLot(m, std::nullopt, ids.gen()).metre;  // n5 at the end of the root
  m = modifierChamps(m, Valeur::tableau({Valeur::objet(
                            {{"id", Valeur("n3")},
                             {"champs", Valeur::objet({{"unite", Valeur("m²")}, {"quantiteSaisie", Valeur("7")}})}})}));

  // The summary lists lots and postes in tree order with their depth, and leaves out ligne n4.
  auto s = sommaire(m);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].id, "n1");
  EXPECT_EQ(s[1].id, "n2");
  EXPECT_EQ(s[1].profondeur, 1);
  EXPECT_EQ(s[2].id, "n3");
  EXPECT_EQ(s[2].profondeur, 2);
  EXPECT_EQ(s[3].id, "n5");

  // Without postes, the structure holds lots n1, n2 and n5.
  Valeur sansPostes = extraireStructure(m, false);
  EXPECT_EQ(compterStructure(sansPostes).lots, 3);
  EXPECT_EQ(compterStructure(sansPostes).postes, 0);
  Valeur avecPostes = extraireStructure(m, true);
  // The exported structure keeps the code, designation, type and children of each node, plus the
  // unit for postes. Neither the typed quantity 7 nor the ligne appears.
  EXPECT_EQ(
      avecPostes.enJson(),
      R"([{"code":"1","designation":"","enfants":[{"code":"2","designation":"","enfants":[{"code":"2.1","designation":"","enfants":[],"type":"poste","unite":"m²"}],"type":"lot"}],"type":"lot"},{"code":"2","designation":"","enfants":[],"type":"lot"}])");

  Ids autres;
  // A fresh generator restarts the ids at n1. Rebuilding and exporting again must give the same
  // structure, with no quantity carried over.
  Valeur reconstruit = construireDepuisStructure(avecPostes, autres.gen());
  EXPECT_EQ(extraireStructure(reconstruit, true), avecPostes);
  EXPECT_EQ(texteDe(*noeudDe(reconstruit, "n3"), "quantiteSaisie"), "");  // never a quantity
  EXPECT_NO_THROW(verifierMetre(reconstruit));
}

}  // namespace
}  // namespace ovrelia
