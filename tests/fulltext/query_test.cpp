// What a typed query asks for, and the same query for the index.
#include "fulltext/query.h"

#include <gtest/gtest.h>

namespace fulltext {
namespace {

// Puts each phrase in its own brackets, so two words, "[open][file]", cannot be taken for the
// phrase "[open file]".
std::string phrases_of(const Query& q) {
  std::string out;
  for (const auto& p : q.phrases()) {
    out += "[";
    for (std::size_t i = 0; i < p.size(); ++i) out += (i ? " " : "") + p[i];
    out += "]";
  }
  return out;
}

TEST(Query, WordsPhrasesAndTheIndexExpression) {
  struct Case {
    const char* typed;
    const char* phrases;
    const char* fts5;
  };
  const Case cases[] = {
      {"printing", "[printing]", "\"printing\""},
      {"  Open   FILE ", "[open][file]", "\"open\" AND \"file\""},
      {"\"open file\" cafe", "[open file][cafe]", "\"open file\" AND \"cafe\""},
      {"O_RDONLY", "[o rdonly]", "\"o rdonly\""},
      {"Caf\x82 cafe CAFE", "[cafe]", "\"cafe\""},
      {"\"unclosed phrase here", "[unclosed phrase here]", "\"unclosed phrase here\""},
      {"a\"b c\"d", "[a][b c][d]", "\"a\" AND \"b c\" AND \"d\""},
      {"\x91sop", "[\x91sop]", "\"\xC3\xA6sop\""},
      {"-- \xC4\xC4 \"\"", "", ""},
  };
  // The table pins the rules: an underscore parts words yet keeps them in one phrase, spellings
  // that fold to the same word are asked for once, an unclosed quote runs to the end, and a query
  // without words is empty.
  for (const Case& c : cases) {
    const Query q = Query::parse(c.typed);
    EXPECT_EQ(phrases_of(q), c.phrases) << c.typed;
    EXPECT_EQ(q.fts5_expression(), c.fts5) << c.typed;
    EXPECT_EQ(q.empty(), std::string(c.phrases).empty()) << c.typed;
  }
}

}  // namespace
}  // namespace fulltext

namespace fulltext {
namespace {

TEST(Query, TheCellsOfALineThatHoldItsWords) {
  const Query q = Query::parse("caf\x82 \"open file\"");
  using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
  // Each pair is a start and the cell after the end: Cafe fills cells 2 to 5, so {2, 6}. Neither
  // "reopen" nor "files" is marked, since only whole words count.
  EXPECT_EQ(q.word_cells("A Cafe, the OPEN file; reopen files"), (Runs{{2, 6}, {12, 16}, {17, 21}}));
  const Query label = Query::parse("a open");
  EXPECT_EQ(label.word_cells("<A> open"), (Runs{{4, 8}}));  // a link mark is no word
  // As plain text the same angle brackets are ordinary characters, so the A at cell 1 is a word
  // again.
  EXPECT_EQ(label.word_cells("<A> open", TextKind::Plain), (Runs{{1, 2}, {4, 8}}));
  EXPECT_EQ(q.word_cells("nothing here"), Runs{});
}

}  // namespace
}  // namespace fulltext
