// F7 in a document passes over the lines that cannot hold the pattern's
// first character a chunk at a time; it must stop at exactly the line and
// column that walking every line gives, and stop at an end line as that walk
// does. Random documents of many chunks: lines up to the longest a buffer holds,
// format lines, end lines, letters in both cases.
#include <random>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "reader/search/pattern_match.h"
#include "tests/commands/scenario.h"
#include "tests/search/search_walk.h"

namespace lumo::testing {
namespace {

// Each seed a document of its own, read by a reader of its own.
class DocumentSearchEquivalence : public Scenario, public ::testing::WithParamInterface<unsigned> {
 protected:
  std::vector<Hit> walked_hits(std::string_view folded, std::size_t most) {
    return testing::walked_hits(t.reader, folded, most);
  }
  void f7(std::string_view typed) { press(f7_keys(typed)); }
};

std::string random_document(std::mt19937& rng) {
  const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  std::string text = "[Random]\n\n";
  const int lines = 200 + pick(2000);
  for (int i = 0; i < lines; ++i) {
    const int kind = pick(100);
    if (kind == 0) {
      text += ".Fformat line with the word zebra\n";
    } else if (kind == 1 && pick(4) == 0) {
      text += pick(2) ? ".Q\n" : "/q the end\n";
    } else {
      // Mostly short lines, some near the longest a text buffer holds.
      const int length = kind < 4 ? 3000 + pick(1000) : pick(90);
      std::string line;
      for (int c = 0; c < length; ++c) {
        const int r = pick(200);
        line += r == 0 ? 'Z' : r == 1 ? 'z' : r < 40 ? ' ' : static_cast<char>('b' + pick(20));
      }
      if (pick(30) == 0) line += pick(2) ? " Zebra" : " zEBRA";
      text += line + "\n";
    }
  }
  return text;
}

TEST_P(DocumentSearchEquivalence, StopsWhereTheLineWalkFindsTheHits) {
  std::mt19937 rng(GetParam());
  write(one_volume({{.name = "Random", .kind = hdx::Kind::Text, .raw_text = random_document(rng)}}, "Random"));
  start();
  for (const std::string typed : {"zebra", "ZE", "z", "zz", "qqq", "bra", "a z", "cZ"}) {
    const std::string folded = fold_pattern(typed);
    const std::vector<Hit> expected = walked_hits(folded, 4);
    t.reader.search.set_search_pos(0);
    for (std::size_t i = 0; i <= expected.size() && i < 4; ++i) {
      f7(i == 0 ? typed : "");  // Enter alone goes on after the last hit
      if (i == expected.size()) {
        EXPECT_EQ(message(), "Not found.") << typed;
        break;
      }
      const Hit got{t.reader.search.found_line(), t.reader.search.found_column()};
      ASSERT_EQ(got, expected[i]) << typed << " hit " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DocumentSearchEquivalence, ::testing::Range(1u, 13u));

}  // namespace
}  // namespace lumo::testing
