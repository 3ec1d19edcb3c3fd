#include "core/valeur.hpp"

#include <gtest/gtest.h>

namespace ovrelia {
namespace {

// A name and a number ("k" and 5 give "k5").
std::string nomNumero(const char* prefixe, int n) {
  std::string s = prefixe;
  return s += std::to_string(n);
}

TEST(Valeur, JsonRoundTripKeepsNumbersExactAndSortsMembers) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {R"({"b":1,"a":[true,false,null],"c":"x"})", R"({"a":[true,false,null],"b":1,"c":"x"})"},
      {R"( { "n" : 0.1000000000000000055511151231257827 , "e": -1.5E+300 } )",
       R"({"e":-1.5E+300,"n":0.1000000000000000055511151231257827})"},
      {R"("\u00e9\n\t\"\\\/\ud83d\ude00")", "\"é\\n\\t\\\"\\\\/😀\""},
      {R"({"a":1,"a":2})", R"({"a":2})"},
      {R"("\u0001")", R"("\u0001")"},
      {R"([])", "[]"},
      {R"({})", "{}"},
      // Long texts, read and written eight bytes at a time: what must be escaped or checked
      // falls inside, at the edge of and after such runs.
      {R"("abcdefghijklmnop\"qrstuvw\\xyz\u0001abcdefgh\u00e9abcdefghi\n")",
       "\"abcdefghijklmnop\\\"qrstuvw\\\\xyz\\u0001abcdefgh\xC3\xA9"
       "abcdefghi\\n\""},
      {R"("12345678\"")", R"("12345678\"")"},
  };
  for (const Case& c : cases) EXPECT_EQ(Valeur::depuisJson(c.in).enJson(), c.out) << c.in;
}

TEST(Valeur, WritesBrokenUtf8AfterALongRunAsReplacementCharacters) {
  EXPECT_EQ(Valeur(std::string("abcdefghij\xFF"
                               "klmnopqrstuvwxyz\xC3"))
                .enJson(),
            "\"abcdefghij\xEF\xBF\xBD"
            "klmnopqrstuvwxyz\xEF\xBF\xBD\"");
}

TEST(Valeur, RejectsInvalidJsonAndHostileNesting) {
  for (const char* bad : {"", "{", "[1,]", "{\"a\":}", "01", "1.", "-", "tru", "\"abc", "{\"a\" 1}", "[1] x", "\"\t\"",
                          "\"abcdefghijklmnop\tq\""}) {
    EXPECT_THROW(Valeur::depuisJson(bad), ErreurJson) << bad;
  }
  EXPECT_THROW(Valeur::depuisJson(std::string(100000, '[')), ErreurJson);
}

TEST(Valeur, UpdatesShareWhatDidNotChange) {
  std::vector<Membre> membres;
  for (int i = 0; i < 1000; ++i) membres.emplace_back(nomNumero("k", i), Valeur::entier(i));
  Valeur grand = Valeur::objet(std::move(membres));
  EXPECT_EQ(grand.nombreDeMembres(), 1000u);

  Valeur meme = grand.avec("k5", Valeur::entier(5));
  EXPECT_TRUE(meme.memeValeur(grand));  // identical value: the very same object
  Valeur change = grand.avec("k5", Valeur("cinq"));
  EXPECT_FALSE(change.memeValeur(grand));
  EXPECT_EQ(grand["k5"].texte(), "5");  // the old value is untouched
  EXPECT_EQ(change["k5"].texte(), "cinq");
  EXPECT_FALSE(change == grand);
  EXPECT_TRUE(change.avec("k5", Valeur::entier(5)) == grand);
  // An edit keeps every block but one; the same object read again shares none.
  EXPECT_EQ(grand.membresPartages(grand), 1000u);
  EXPECT_GE(change.membresPartages(grand), 900u);
  EXPECT_LT(change.membresPartages(grand), 1000u);
  EXPECT_EQ(Valeur::depuisJson(grand.enJson()).membresPartages(grand), 0u);
  EXPECT_EQ(Valeur("texte").membresPartages(grand), 0u);

  // Many inserts and removals keep the members sorted and countable.
  Valeur v = Valeur::objet();
  for (int i = 999; i >= 0; --i) v = v.avec(nomNumero("n", i * 7919 % 1000), Valeur::entier(i));
  EXPECT_EQ(v.nombreDeMembres(), 1000u);
  for (int i = 0; i < 1000; i += 2) v = v.sans(nomNumero("n", i));
  EXPECT_EQ(v.nombreDeMembres(), 500u);
  EXPECT_EQ(v.sans("absent").memeValeur(v), true);
  std::string precedent;
  v.pourChaqueMembre([&](const std::string& nom, const Valeur&) {
    EXPECT_LT(precedent, nom);
    precedent = nom;
  });
  EXPECT_EQ(Valeur::depuisJson(v.enJson()), v);
}

TEST(Valeur, ObjectsOfEverySizeAgreeHoweverTheyWereBuilt) {
  // Around the sizes where an object changes from one block to several.
  auto nom = [](int k) { return nomNumero("c", 1000 + k); };
  for (int n : {0, 1, 31, 32, 33, 64, 65, 130}) {
    SCOPED_TRACE(n);
    std::vector<Membre> tries;
    Valeur pasAPas = Valeur::objet();
    for (int i = 0; i < n; ++i) tries.emplace_back(nom(i), Valeur::entier(i));
    for (int i = 0; i < n; ++i) {
      int k = (i * 37) % n;  // scrambled order
      pasAPas = pasAPas.avec(nom(k), Valeur::entier(k));
    }
    Valeur dUnCoup = Valeur::objet(tries);
    EXPECT_EQ(pasAPas, dUnCoup);
    EXPECT_EQ(pasAPas.enJson(), dUnCoup.enJson());
    EXPECT_EQ(Valeur::depuisJson(dUnCoup.enJson()), pasAPas);
    EXPECT_EQ(pasAPas.nombreDeMembres(), static_cast<std::size_t>(n));
    if (n > 0) {
      EXPECT_EQ(pasAPas[nom(n - 1)].texte(), std::to_string(n - 1));
    }
    Valeur vide = dUnCoup;
    for (int i = 0; i < n; ++i) vide = vide.sans(nom((i * 37) % n));
    EXPECT_EQ(vide, Valeur::objet());
    EXPECT_EQ(vide.enJson(), "{}");
    EXPECT_EQ(vide.nombreDeMembres(), 0u);
  }
}

TEST(Valeur, TextsOfEveryLengthSurviveCopiesAndMoves) {
  for (std::size_t n : {0, 1, 11, 12, 13, 15, 16, 17, 40}) {
    std::string t(n, 'x');
    if (n > 0) t.back() = 'y';
    Valeur a(t);
    Valeur copie = a;
    Valeur deplacee = std::move(copie);
    std::vector<Valeur> liste{deplacee};
    for (int i = 0; i < 50; ++i) liste.push_back(liste.back());  // moves them as the vector grows
    EXPECT_EQ(liste.front().texte(), t);
    EXPECT_EQ(liste.back().texte(), t);
    EXPECT_TRUE(liste.back().memeValeur(a));
    EXPECT_EQ(Valeur::nombre(t).texte(), t);
    EXPECT_FALSE(Valeur::nombre(t) == a);  // a number is not a text with the same characters
    a = a;                                 // NOLINT: assigning a value to itself keeps it
    EXPECT_EQ(a.texte(), t);
    Valeur objet = Valeur::objet({{"t", a}});
    objet = objet["t"];  // a value taking one of its own members
    EXPECT_EQ(objet.texte(), t);
  }
}

TEST(Valeur, BrokenUtf8IsWrittenAsReplacementCharacter) {
  EXPECT_EQ(Valeur(std::string("a\xff"
                               "b\xc3"))
                .enJson(),
            "\"a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD\"");
  EXPECT_EQ(Valeur(std::string("é€😀")).enJson(), "\"é€😀\"");
  // Bytes that never start a sequence, even followed by continuation bytes.
  EXPECT_EQ(Valeur(std::string("\xFC\x9B\x9A"
                               "a\xF8\x80\x80\x80"))
                .enJson(),
            "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
            "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace ovrelia
