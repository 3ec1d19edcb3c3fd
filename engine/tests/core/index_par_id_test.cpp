#include "core/index_par_id.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ovrelia {
namespace {

// Ids that share their first eight bytes, are shorter than eight, hold a NUL
// byte or bytes above 0x7f: each is found at its place, and texts that only
// share a prefix with one of them are not found.
TEST(IndexParId, FindsEveryIdAndOnlyThem) {
  std::vector<std::string> textes = {"",
                                     "a",
                                     "ab",
                                     std::string("ab\0", 3),
                                     std::string("ab\0z", 4),
                                     "abcdefgh",
                                     "abcdefgh-1",
                                     "abcdefgh-2",
                                     "abcdefghij",
                                     "zz",
                                     "\xc3\xa9t\xc3\xa9",
                                     "\xff\xff\xff\xff\xff\xff\xff\xff\xff"};
  std::sort(textes.begin(), textes.end());
  std::vector<std::string_view> ids(textes.begin(), textes.end());
  const IndexParId index(ids);
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(index.position(ids[i]), static_cast<std::ptrdiff_t>(i)) << i;
  const std::string_view absents[] = {"abcdefgh-3", "abcdefg", "abc", std::string_view("ab\0y", 4), "b", "\xff"};
  for (std::string_view absent : absents) {
    EXPECT_EQ(index.position(absent), -1) << absent;
  }
  EXPECT_EQ(IndexParId().position("a"), -1);

  // Batches answer as the lookups one by one.
  std::vector<std::string_view> lot(ids.begin(), ids.end());
  lot.insert(lot.begin() + 3, std::begin(absents), std::end(absents));
  ASSERT_GT(lot.size(), IndexParId::kLot);
  std::vector<std::ptrdiff_t> trouvees(lot.size());
  index.positions(lot.data(), lot.size(), trouvees.data());
  for (std::size_t j = 0; j < lot.size(); ++j) EXPECT_EQ(trouvees[j], index.position(lot[j])) << j;
  IndexParId().positions(lot.data(), 2, trouvees.data());
  EXPECT_EQ(trouvees[0], -1);
  EXPECT_EQ(trouvees[1], -1);
}

}  // namespace
}  // namespace ovrelia
