#include "core/json_survol.hpp"

#include <gtest/gtest.h>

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
      {R"("a\"}]b" x)", 8},                        // an escaped quote and brackets inside a text
      {R"("a\\" x)", 5},                           // an escaped backslash ends before the quote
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

TEST(JsonSurvol, WalksMembersAndElementsAsSpans) {
  std::vector<std::pair<std::string, std::string>> membres;
  EXPECT_TRUE(pourChaqueMembreJson(R"( { "a" : 1 , "b\"c":{"x":[1,"]"]} ,"d":"t"} )", [&](std::string_view n, std::string_view v) {
    membres.emplace_back(n, v);
    return true;
  }));
  EXPECT_EQ(membres, (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {R"(b\"c)", R"({"x":[1,"]"]})"}, {"d", R"("t")"}}));

  std::vector<std::string> elements;
  EXPECT_TRUE(pourChaqueElementJson(R"([{"a":1}, "x" ,3])", [&](std::string_view v) {
    elements.emplace_back(v);
    return true;
  }));
  EXPECT_EQ(elements, (std::vector<std::string>{R"({"a":1})", R"("x")", "3"}));
  EXPECT_TRUE(pourChaqueElementJson("[ ]", [](std::string_view) { return false; }));

  // Broken containers, and a refusal from the callback, stop the walk with false.
  auto tout = [](std::string_view, std::string_view) { return true; };
  for (const char* t : {R"({"a":1,})", R"({"a" 1})", R"({a:1})", R"({"a":})", R"([1,2)", "[1 2]", "3"}) {
    EXPECT_FALSE(pourChaqueMembreJson(t, tout) && pourChaqueElementJson(t, [](std::string_view) { return true; })) << t;
  }
  EXPECT_FALSE(pourChaqueMembreJson(R"({"a":1,"b":2})", [](std::string_view n, std::string_view) { return n != "b"; }));
}

}  // namespace
}  // namespace ovrelia
