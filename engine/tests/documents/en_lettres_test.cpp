/*
 * Tests the spelling of whole numbers in words and the closing sentence built from them. enLettres
 * writes a non-negative integral Decimal in French, or in English for any other language code.
 * montantEnLettres wraps that into the sentence of a quote or a progress statement, adding the
 * currency name and, for a two-decimal currency, the cents. It returns no sentence for a language
 * it has no wording for. The French cases fix where vingt and cent take their plural s: when
 * nothing follows them and before millions, but not before mille. A data-driven test checks
 * tab-separated word lists read from a corpus directory when that directory exists.
 */
#include "documents/en_lettres.hpp"
#include "core/calc_error.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace ovrelia {
namespace {

// The text is parsed into a Decimal first. Trailing zeros after the point are therefore accepted,
// as the "5.000" case shows, while a real fraction is refused by enLettres.
std::string mots(const char* n, const char* langue) { return enLettres(Decimal::parse(n), langue); }

TEST(EnLettres, French) {
  struct Case {
    const char* n;
    const char* mots;
  };
  const Case cases[] = {
      {"0", "zéro"},
      {"71", "soixante et onze"},
      {"80", "quatre-vingts"},
      {"81", "quatre-vingt-un"},
      {"91", "quatre-vingt-onze"},
      {"99", "quatre-vingt-dix-neuf"},
      {"21", "vingt et un"},
      {"61", "soixante et un"},
      {"72", "soixante-douze"},
      {"100", "cent"},
      {"180", "cent quatre-vingts"},
      {"200", "deux cents"},
      {"201", "deux cent un"},
      {"1000", "mille"},
      {"1181", "mille cent quatre-vingt-un"},
      {"180000", "cent quatre-vingt mille"},
      {"200000", "deux cent mille"},
      {"80000", "quatre-vingt mille"},
      {"1000000", "un million"},
      {"2000000", "deux millions"},
      {"21000000", "vingt et un millions"},
      {"280000000", "deux cent quatre-vingts millions"},
      {"1000000000", "un milliard"},
      {"1000000000000000", "mille billions"},
      {"5.000", "cinq"},
  };
  // The streamed number names the failing case in the gtest message.
  for (const Case& c : cases) EXPECT_EQ(mots(c.n, "fr"), c.mots) << c.n;
}

TEST(EnLettres, English) {
  struct Case {
    const char* n;
    const char* words;
  };
  const Case cases[] = {
      {"0", "zero"},
      {"115", "one hundred fifteen"},
      {"40020", "forty thousand twenty"},
      {"1181", "one thousand one hundred eighty-one"},
      {"1000000000000000", "one thousand trillion"},
      {"101", "one hundred one"},
      {"90", "ninety"},
  };
  for (const Case& c : cases) EXPECT_EQ(mots(c.n, "en"), c.words) << c.n;
  EXPECT_EQ(mots("3", "ar"), "three");  // any language other than fr is English
}

TEST(EnLettres, RefusesNegativeOrFractional) {
  // Negative numbers and fractions share one message. -0.5 is both and gets that same message.
  for (const char* n : {"-1", "1.5", "-0.5"}) {
    try {
      mots(n, "fr");
      ADD_FAILURE() << n;
    } catch (const CalcError& e) {
      EXPECT_STREQ(e.what(), "Seul un entier positif s'écrit en lettres");
    }
  }
}

// Public word lists from other projects that follow the same conventions.
TEST(EnLettres, PublicWordLists) {
  for (const char* langue : {"fr", "en"}) {
    // OVRELIA_CORPUS_DIR is a string macro pasted before the literal. Each line of the file is a
    // number, a tab, then the expected words.
    std::ifstream in(std::string(OVRELIA_CORPUS_DIR "/words/") + langue + ".tsv");
    // GTEST_SKIP ends the whole test, so a missing French file also skips the English one.
    if (!in) GTEST_SKIP() << "corpus not found";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
      auto tab = line.find('\t');
      // Lines without a tab, such as blank lines, are ignored and not counted.
      if (tab == std::string::npos) continue;
      ++rows;
      EXPECT_EQ(mots(line.substr(0, tab).c_str(), langue), line.substr(tab + 1)) << langue << " " << line;
    }
    // This fails a file that opens but yields too few pairs to be a meaningful check.
    EXPECT_GT(rows, 30);
  }
}

TEST(MontantEnLettres, Sentences) {
  auto phrase = [](const char* m, const char* devise, int dec, const char* langue) {
    // value_or turns an absent sentence into a marker string, so the case with no sentence can be
    // checked by plain equality.
    return montantEnLettres(Decimal::parse(m), devise, dec, langue).value_or("<aucune>");
  };
  EXPECT_EQ(phrase("1181", "XOF", 0, "fr"),
            "Arrêté le présent devis à la somme de mille cent quatre-vingt-un francs CFA.");
  EXPECT_EQ(phrase("1234.50", "EUR", 2, "fr"),
            "Arrêté le présent devis à la somme de mille deux cent trente-quatre euros et cinquante centimes.");
  // Cents come from the decimal part at dec digits: 1200.05 gives cinq centimes. A zero decimal
  // part drops the cents clause entirely.
  EXPECT_EQ(phrase("1200.05", "EUR", 2, "fr"),
            "Arrêté le présent devis à la somme de mille deux cents euros et cinq centimes.");
  EXPECT_EQ(phrase("1200.00", "EUR", 2, "fr"), "Arrêté le présent devis à la somme de mille deux cents euros.");
  // At 2 decimals, 1234.5 reads as 50 cents.
  EXPECT_EQ(phrase("1234.5", "USD", 2, "en"),
            "This quote amounts to one thousand two hundred thirty-four US dollars and fifty cents.");
  EXPECT_EQ(phrase("12", "XAF", 0, "en"), "This quote amounts to twelve CFA francs.");
  // A currency with no known name is written as its bare code, with no cents clause even at 2
  // decimals.
  EXPECT_EQ(phrase("12", "CHF", 2, "fr"), "Arrêté le présent devis à la somme de douze CHF.");
  EXPECT_EQ(phrase("1181", "XOF", 0, "ar"), "<aucune>");
  // A progress statement states its net to pay in its own words.
  EXPECT_EQ(montantEnLettres(Decimal(2597467), "XOF", 0, "fr", "decompte"),
            "Arrêté le présent décompte à la somme de deux millions cinq cent quatre-vingt-dix-sept mille quatre cent "
            "soixante-sept francs CFA.");
  EXPECT_EQ(montantEnLettres(Decimal(12), "XOF", 0, "en", "decompte"), "This statement amounts to twelve CFA francs.");
}

}  // namespace
}  // namespace ovrelia
