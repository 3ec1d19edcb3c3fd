#include "core/json_survol.hpp"
#include "core/octets.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ovrelia {
namespace {

TEST(JsonSurvol, FindsWhereAValueEnds) {
  struct Cas {
    std::string texte;
    std::optional<std::size_t> fin;
  };
  const std::vector<Cas> cas = {
      {R"("abc",)", 5},
      {R"("a\"}]b" x)", 8},                         // an escaped quote and brackets inside a text
      {R"("a\\" x)", 5},                            // an escaped backslash ends before the quote
      {R"(  {"a":[1,{"b":"}"}],"c":null} ,)", 30},  // white space before, nesting, a bracket in a text
      {"[[],{}]]", 7},
      {"-12.5e3,", 7},
      {"true}", 4},
      {R"("open)", std::nullopt},
      {R"({"a":[1,2})", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"}", std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(finDeValeurJson(c.texte, 0), c.fin) << c.texte;
}

// Members (names and value spans) of the container that is the whole of `t`, or none.
std::optional<std::vector<std::pair<std::string, std::string>>> parcourirTout(std::string_view t, bool objet) {
  std::vector<std::pair<std::string, std::string>> vus;
  auto visiteur = [&](std::string_view nom, std::size_t d) {
    auto f = finDeValeurJson(t, d);
    if (f) vus.emplace_back(nom, t.substr(d, *f - d));
    return f;
  };
  auto fin = objet ? parcourirObjetJson(t, 0, visiteur) : parcourirTableauJson(t, 0, visiteur);
  if (!fin || sauterBlancsJson(t, *fin) != t.size()) return std::nullopt;
  return vus;
}

TEST(JsonSurvol, WalksMembersAndElementsByPosition) {
  using Vus = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(parcourirTout(R"( { "a" : 1 , "b\"c":{"x":[1,"]"]} ,"d":"t"} )", true),
            (Vus{{"a", "1"}, {R"(b\"c)", R"({"x":[1,"]"]})"}, {"d", R"("t")"}}));
  EXPECT_EQ(parcourirTout(R"([{"a":1}, "x" ,3])", false), (Vus{{"", R"({"a":1})"}, {"", R"("x")"}, {"", "3"}}));
  EXPECT_EQ(parcourirTout("[ ]", false), Vus{});
  EXPECT_EQ(parcourirTout("{}", true), Vus{});

  // Broken containers, or a visitor that stops, make the walk fail.
  for (const char* t : {R"({"a":1,})", R"({"a" 1})", R"({a:1})", R"({"a":})", R"({"a":1)", "3"}) {
    EXPECT_EQ(parcourirTout(t, true), std::nullopt) << t;
  }
  for (const char* t : {"[1,2", "[1 2]", "[1,]", "{}"}) EXPECT_EQ(parcourirTout(t, false), std::nullopt) << t;
  std::string_view deux = R"({"a":1,"b":2})";
  EXPECT_EQ(parcourirObjetJson(deux, 0,
                               [&](std::string_view nom, std::size_t d) {
                                 return nom == "b" ? std::nullopt : finDeValeurJson(deux, d);
                               }),
            std::nullopt);
  // Nested walks: the end of the inner container is where the outer one goes on.
  std::string_view imbrique = R"([[1,[2]],{"k":[3]}] )";
  int feuilles = 0;
  std::function<std::optional<std::size_t>(std::string_view, std::size_t)> compter = [&](std::string_view,
                                                                                         std::size_t d) {
    if (imbrique[d] == '[') return parcourirTableauJson(imbrique, d, compter);
    if (imbrique[d] == '{') return parcourirObjetJson(imbrique, d, compter);
    ++feuilles;
    return finDeValeurJson(imbrique, d);
  };
  EXPECT_EQ(parcourirTableauJson(imbrique, 0, compter), imbrique.size() - 1);
  EXPECT_EQ(feuilles, 3);
}

// Every size from none to past 16, at every offset: exactly the bytes asked
// for, none around them touched.
TEST(CopierCourt, CopiesExactlyTheBytesAskedFor) {
  const std::string source = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (std::size_t debut = 0; debut < 4; ++debut) {
    for (std::size_t n = 0; n + debut <= 24; ++n) {
      std::string cible(40, '#');
      copierCourt(cible.data() + 3, source.data() + debut, n);
      EXPECT_EQ(cible, std::string(3, '#') + source.substr(debut, n) + std::string(37 - n, '#')) << debut << " " << n;
    }
  }
}

}  // namespace
}  // namespace ovrelia
